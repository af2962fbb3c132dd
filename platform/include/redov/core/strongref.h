// Counted references: RefCounted objects live until their last StrongRef is gone.
#pragma once

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

#include "redov/core/alloc.h"
#include "redov/core/result.h"

namespace redov
{

// Base of every reference-counted platform object. Objects are made only by NewObject (plain
// new is not available) and destroyed when the last reference goes.
class RefCounted
{
public:
  RefCounted() = default;
  virtual ~RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  // Adds one reference.
  void AddReference() const { _references.fetch_add(1, std::memory_order_relaxed); }

  // Drops one reference; the last one destroys the object.
  void RemoveReference() const
  {
    if (_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete this;
  }

  // Current number of references (for tests and diagnostics).
  Int GetReferenceCount() const { return _references.load(std::memory_order_relaxed); }

  // Placement construction only: NewObject provides the memory from the fallible allocator.
  static void* operator new(std::size_t, void* memory) noexcept { return memory; }
  static void* operator new(std::size_t) = delete;
  // Frees the memory of a destroyed object (reached through the virtual destructor).
  static void operator delete(void* memory) { FreeMemory(memory); }

private:
  mutable std::atomic<Int> _references{0};
};

// A counted reference to a T derived from RefCounted; null or one reference held.
template <typename T>
class StrongRef
{
public:
  StrongRef() = default;
  StrongRef(std::nullptr_t) {}
  explicit StrongRef(T* object) : _object(object)
  {
    if (_object)
      _object->AddReference();
  }
  StrongRef(const StrongRef& other) : StrongRef(other._object) {}
  StrongRef(StrongRef&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  StrongRef(const StrongRef<U>& other) : StrongRef(other.Get())
  {
  }
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  StrongRef(StrongRef<U>&& other) noexcept : _object(other.Disconnect())
  {
  }
  ~StrongRef() { Reset(); }
  StrongRef& operator=(StrongRef other) noexcept
  {
    std::swap(_object, other._object);
    return *this;
  }

  T* Get() const { return _object; }
  T* operator->() const { return _object; }
  T& operator*() const { return *_object; }
  explicit operator bool() const { return _object != nullptr; }
  Bool operator==(const StrongRef& other) const { return _object == other._object; }

  // Drops the reference held, if any.
  void Reset()
  {
    if (T* object = std::exchange(_object, nullptr))
      object->RemoveReference();
  }

  // Hands the held reference to the caller (who must remove it later) and becomes null.
  T* Disconnect() { return std::exchange(_object, nullptr); }

private:
  T* _object = nullptr;
};

// Makes a T from args on the fallible allocator and returns the first reference to it.
template <typename T, typename... ARGS>
Result<StrongRef<T>> NewObject(ARGS&&... args)
{
  static_assert(std::is_base_of_v<RefCounted, T>, "NewObject makes RefCounted objects");
  void* memory = AllocMemory(sizeof(T));
  if (!memory)
    return OutOfMemoryError();
  return StrongRef<T>(new (memory) T(std::forward<ARGS>(args)...));
}

} // namespace redov
