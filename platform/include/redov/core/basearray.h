// BaseArray<T>: a contiguous growable array whose every growth can fail with out of memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "redov/core/alloc.h"
#include "redov/core/result.h"

namespace redov
{

enum class COLLECTION_RESIZE_FLAGS : Int32
{
  DEFAULT = 0,               // new elements are value-initialised (zero for scalars)
  ON_GROW_UNINITIALIZED = 1, // new trivial elements keep whatever the memory held
  POD_UNINITIALIZED = ON_GROW_UNINITIALIZED,
};

template <typename T>
class BaseArray
{
public:
  BaseArray() = default;
  ~BaseArray() { Free(); }
  BaseArray(BaseArray&& other) noexcept { Swap(other); }
  BaseArray& operator=(BaseArray&& other) noexcept
  {
    if (this != &other)
    {
      Free();
      Swap(other);
    }
    return *this;
  }
  BaseArray(const BaseArray&) = delete;
  BaseArray& operator=(const BaseArray&) = delete;

  Int GetCount() const { return _count; }
  Int GetCapacity() const { return _capacity; }
  Bool IsEmpty() const { return _count == 0; }
  T* GetFirst() { return _ptr; }
  const T* GetFirst() const { return _ptr; }
  T* GetLast() { return _count ? _ptr + _count - 1 : nullptr; }
  const T* GetLast() const { return _count ? _ptr + _count - 1 : nullptr; }
  T& operator[](Int index)
  {
    DebugAssert(index >= 0 && index < _count);
    return _ptr[index];
  }
  const T& operator[](Int index) const
  {
    DebugAssert(index >= 0 && index < _count);
    return _ptr[index];
  }
  T* begin() { return _ptr; }
  T* end() { return _ptr + _count; }
  const T* begin() const { return _ptr; }
  const T* end() const { return _ptr + _count; }

  // Makes room for at least capacity elements without changing the count.
  Result<void> EnsureCapacity(Int capacity)
  {
    if (capacity <= _capacity)
      return OK;
    return Grow(capacity);
  }

  // Appends a default-constructed element and returns it.
  Result<T&> Append()
  {
    RETURN_IF_ERROR(Reserve1());
    new (_ptr + _count) T();
    return _ptr[_count++];
  }
  // Appends a copy (or a move) of value and returns the new element.
  // The value may be an element of this array: growth moves the elements, so a source inside
  // the array is remembered by its position.
  Result<T&> Append(const T& value)
  {
    const Int ownOffset = IsOwnElement(&value) ? &value - _ptr : InvalidIndex;
    RETURN_IF_ERROR(Reserve1());
    const T& source = ownOffset != InvalidIndex ? _ptr[ownOffset] : value;
    new (_ptr + _count) T(source);
    return _ptr[_count++];
  }
  Result<T&> Append(T&& value)
  {
    const Int ownOffset = IsOwnElement(&value) ? &value - _ptr : InvalidIndex;
    RETURN_IF_ERROR(Reserve1());
    T& source = ownOffset != InvalidIndex ? _ptr[ownOffset] : value;
    new (_ptr + _count) T(std::move(source));
    return _ptr[_count++];
  }
  // Appends count copies of value (which may be an element of this array).
  Result<void> AppendCopies(const T& value, Int count)
  {
    if (count < 0)
      return IllegalArgumentError("BaseArray::AppendCopies: negative count");
    const Int ownOffset = IsOwnElement(&value) ? &value - _ptr : InvalidIndex;
    RETURN_IF_ERROR(EnsureCapacity(_count + count));
    const T& source = ownOffset != InvalidIndex ? _ptr[ownOffset] : value;
    for (Int i = 0; i < count; ++i)
      new (_ptr + _count + i) T(source);
    _count += count;
    return OK;
  }
  // Appends count elements copied from values (which may lie in this array).
  Result<void> AppendBlock(const T* values, Int count)
  {
    if (count < 0)
      return IllegalArgumentError("BaseArray::AppendBlock: negative count");
    // Growth moves the elements, so remember a source inside this array by its position.
    const Int ownOffset = IsOwnElement(values) ? values - _ptr : InvalidIndex;
    RETURN_IF_ERROR(EnsureCapacity(_count + count));
    if (ownOffset != InvalidIndex)
      values = _ptr + ownOffset;
    for (Int i = 0; i < count; ++i)
      new (_ptr + _count + i) T(values[i]);
    _count += count;
    return OK;
  }

  // Appends count elements that construct(first, count) builds in place at first: it must construct
  // every one of them, and may share them among threads. Fails only for a negative count or out of
  // memory, leaving the array as it was.
  template <typename CONSTRUCT>
  Result<void> AppendConstructed(Int count, CONSTRUCT&& construct)
  {
    if (count < 0)
      return IllegalArgumentError("BaseArray::AppendConstructed: negative count");
    if (count > MAX_COUNT - _count)
      return OutOfMemoryError();
    RETURN_IF_ERROR(EnsureCapacity(_count + count));
    construct(_ptr + _count, count);
    _count += count;
    return OK;
  }

  // Inserts value at index; later elements move up by one.
  Result<T&> Insert(Int index, T value)
  {
    if (index < 0 || index > _count)
      return IllegalArgumentError("BaseArray::Insert: index out of range");
    RETURN_IF_ERROR(Reserve1());
    if constexpr (std::is_trivially_copyable_v<T>)
    {
      std::memmove(static_cast<void*>(_ptr + index + 1), _ptr + index,
                   sizeof(T) * static_cast<std::size_t>(_count - index));
      new (_ptr + index) T(std::move(value));
    }
    else
    {
      if (index == _count)
        new (_ptr + _count) T(std::move(value));
      else
      {
        new (_ptr + _count) T(std::move(_ptr[_count - 1]));
        for (Int i = _count - 1; i > index; --i)
          _ptr[i] = std::move(_ptr[i - 1]);
        _ptr[index] = std::move(value);
      }
    }
    ++_count;
    return _ptr[index];
  }

  // Removes count elements from index on; later elements move down.
  Result<void> Erase(Int index, Int count = 1)
  {
    if (index < 0 || count < 0 || index + count > _count)
      return IllegalArgumentError("BaseArray::Erase: index out of range");
    for (Int i = index; i + count < _count; ++i)
      _ptr[i] = std::move(_ptr[i + count]);
    for (Int i = _count - count; i < _count; ++i)
      _ptr[i].~T();
    _count -= count;
    return OK;
  }

  // Removes the last element.
  void Pop()
  {
    if (_count > 0)
      _ptr[--_count].~T();
  }

  // Sets the count; new elements are zeroed, or left uninitialised for trivial types on request.
  Result<void> Resize(Int count, COLLECTION_RESIZE_FLAGS flags = COLLECTION_RESIZE_FLAGS::DEFAULT)
  {
    if (count < 0)
      return IllegalArgumentError("BaseArray::Resize: negative count");
    if (count > MAX_COUNT)
      return OutOfMemoryError();
    if (count > _count)
    {
      RETURN_IF_ERROR(EnsureCapacity(count));
      if constexpr (std::is_trivially_default_constructible_v<T> && std::is_trivially_copyable_v<T>)
      {
        if (flags != COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED)
          std::memset(static_cast<void*>(_ptr + _count), 0, sizeof(T) * static_cast<std::size_t>(count - _count));
      }
      else
      {
        for (Int i = _count; i < count; ++i)
          new (_ptr + i) T();
      }
    }
    else
    {
      for (Int i = count; i < _count; ++i)
        _ptr[i].~T();
    }
    _count = count;
    return OK;
  }

  // Fills every element with value.
  void Fill(const T& value)
  {
    for (Int i = 0; i < _count; ++i)
      _ptr[i] = value;
  }

  // Replaces the content by a copy of other's.
  Result<void> CopyFrom(const BaseArray& other)
  {
    if (this == &other)
      return OK;
    Reset();
    return AppendBlock(other._ptr, other._count);
  }

  // Removes every element and keeps the memory.
  void Reset()
  {
    for (Int i = 0; i < _count; ++i)
      _ptr[i].~T();
    _count = 0;
  }

  // Removes every element and releases the memory.
  void Free()
  {
    Reset();
    FreeMemory(_ptr);
    _ptr = nullptr;
    _capacity = 0;
  }

  void Swap(BaseArray& other) noexcept
  {
    std::swap(_ptr, other._ptr);
    std::swap(_count, other._count);
    std::swap(_capacity, other._capacity);
  }

private:
  // True when element points into the live elements of this array.
  Bool IsOwnElement(const T* element) const { return _count > 0 && element >= _ptr && element < _ptr + _count; }

  Result<void> Reserve1()
  {
    if (_count < _capacity)
      return OK;
    return Grow(_count + 1);
  }

  // A count whose byte size does not fit the address space can never be allocated.
  static constexpr Int MAX_COUNT = static_cast<Int>(PTRDIFF_MAX / sizeof(T));

  Result<void> Grow(Int minCapacity)
  {
    if (minCapacity > MAX_COUNT)
      return OutOfMemoryError();
    Int capacity = _capacity < 8 ? 8 : _capacity + _capacity / 2;
    if (capacity < minCapacity || capacity > MAX_COUNT)
      capacity = minCapacity;
    const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(capacity);
    if constexpr (std::is_trivially_copyable_v<T>)
    {
      void* block = ReallocMemory(_ptr, bytes);
      if (!block)
        return OutOfMemoryError();
      _ptr = static_cast<T*>(block);
    }
    else
    {
      T* block = static_cast<T*>(AllocMemory(bytes));
      if (!block)
        return OutOfMemoryError();
      for (Int i = 0; i < _count; ++i)
      {
        new (block + i) T(std::move(_ptr[i]));
        _ptr[i].~T();
      }
      FreeMemory(_ptr);
      _ptr = block;
    }
    _capacity = capacity;
    return OK;
  }

  T* _ptr = nullptr;
  Int _count = 0;
  Int _capacity = 0;
};

} // namespace redov
