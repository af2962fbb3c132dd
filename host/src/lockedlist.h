// A process-wide list of pointers guarded by its own lock (open documents, live plugin instances).
#pragma once

#include <mutex>

#include "redov/core/basearray.h"
#include "veriri/types.h"

template <typename T>
class LockedList
{
public:
  // Appends item; false when memory runs out.
  Bool Add(T* item)
  {
    std::lock_guard lock(_mutex);
    return _items.Append(item).IsOk();
  }
  // Takes item out; false when it was not listed.
  Bool Remove(T* item)
  {
    std::lock_guard lock(_mutex);
    for (redov::Int index = 0; index < _items.GetCount(); ++index)
    {
      if (_items[index] == item)
      {
        (void)_items.Erase(index);
        return true;
      }
    }
    return false;
  }
  // The first item for which accept answers true, or null.
  template <typename ACCEPT>
  T* Find(ACCEPT&& accept)
  {
    std::lock_guard lock(_mutex);
    for (T* item : _items)
    {
      if (accept(item))
        return item;
    }
    return nullptr;
  }
  // Item index, or null when out of range.
  T* Get(redov::Int index)
  {
    std::lock_guard lock(_mutex);
    return index >= 0 && index < _items.GetCount() ? _items[index] : nullptr;
  }
  // Number of items.
  Int32 GetCount()
  {
    std::lock_guard lock(_mutex);
    return static_cast<Int32>(_items.GetCount());
  }

private:
  std::mutex _mutex;
  redov::BaseArray<T*> _items;
};
