// MeshOwnedArray<T>: an array of separately allocated T with stable addresses (maps, selections).
#pragma once

#include <new>
#include <utility>

#include "redov/core/basearray.h"

namespace redov
{

template <typename T>
class MeshOwnedArray
{
public:
  MeshOwnedArray() = default;
  ~MeshOwnedArray() { Reset(); }
  MeshOwnedArray(const MeshOwnedArray&) = delete;
  MeshOwnedArray& operator=(const MeshOwnedArray&) = delete;

  Int GetCount() const { return _items.GetCount(); }
  // Element i (asserts on a bad index).
  T& operator[](Int i) { return *_items[i]; }
  const T& operator[](Int i) const { return *_items[i]; }
  // Element i, or null when i is out of range.
  T* Get(Int i) { return i >= 0 && i < _items.GetCount() ? _items[i] : nullptr; }
  const T* Get(Int i) const { return i >= 0 && i < _items.GetCount() ? _items[i] : nullptr; }

  // Appends a default-constructed element and returns it.
  Result<T*> Append()
  {
    RETURN_IF_ERROR(_items.EnsureCapacity(_items.GetCount() + 1));
    void* memory = AllocMemory(sizeof(T));
    if (!memory)
      return OutOfMemoryError();
    T* item = new (memory) T();
    static_cast<void>(_items.Append(item)); // cannot fail: the capacity is there
    return item;
  }
  // Appends an element moved from value and returns it.
  Result<T*> Append(T&& value)
  {
    ASSIGN_OR_RETURN(T * item, Append());
    *item = std::move(value);
    return item;
  }
  // Removes and destroys the last element.
  void Pop()
  {
    if (_items.IsEmpty())
      return;
    T* item = *_items.GetLast();
    item->~T();
    FreeMemory(item);
    _items.Pop();
  }
  // Removes and destroys every element.
  void Reset()
  {
    for (T* item : _items)
    {
      item->~T();
      FreeMemory(item);
    }
    _items.Reset();
  }

  void Swap(MeshOwnedArray& other) noexcept { _items.Swap(other._items); }

private:
  BaseArray<T*> _items;
};

} // namespace redov
