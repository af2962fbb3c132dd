// Moves fixed-size elements through a count-change record.
#pragma once

#include <cstring>

#include "redov/core/basearray.h"
#include "veriri/tagdata.h"

// A new zero-filled block of change.newCount elements holding the elements of data
// (count elements of elementSize bytes) moved as the record says: through its map, or
// kept in place when the map is null. Null when memory runs out or newCount is 0 (ok
// tells the two apart).
void* RemapElementBlock(const void* data, Int32 count, Int32 elementSize, const VariableChanged& change, Bool& ok);

// Remaps a BaseArray of per-element values (groupSize values per element) in place;
// false when memory runs out.
template <typename T>
Bool RemapElementArray(redov::BaseArray<T>& values, Int32 groupSize, const VariableChanged& change)
{
  Bool ok = true;
  const Int32 count = static_cast<Int32>(values.GetCount() / groupSize);
  void* block = RemapElementBlock(values.GetFirst(), count, static_cast<Int32>(sizeof(T)) * groupSize, change, ok);
  if (!ok)
    return false;
  redov::BaseArray<T> result;
  const Int total = static_cast<Int>(change.newCount) * groupSize;
  if (!result.Resize(total).IsOk())
  {
    redov::FreeMemory(block);
    return false;
  }
  if (total > 0)
    std::memcpy(static_cast<void*>(result.GetFirst()), block, sizeof(T) * static_cast<std::size_t>(total));
  redov::FreeMemory(block);
  values.Swap(result);
  return true;
}
