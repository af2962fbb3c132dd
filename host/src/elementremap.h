// Moves fixed-size elements through a count-change record.
#pragma once

#include "redov/core/basearray.h"
#include "veriri/tagdata.h"

class BaseList2D;
class BaseSelect;

// Sets bytes bytes of dest to zero; large blocks in parallel pieces, so that fresh pages are
// touched on every thread of the job system.
void ClearBytes(void* dest, std::size_t bytes);

// Copies bytes bytes from source to dest (the two do not overlap); large blocks in parallel pieces.
void CopyBytes(void* dest, const void* source, std::size_t bytes);

// Copies the count elements of data (elementSize bytes each, null for none) into dest, a
// zero-filled block of change.newCount elements, moved as the record says: through its
// map, or kept in place when the map is null; elements moved to -1 or out of range stay out.
void MoveElements(const void* data, Int32 count, Int32 elementSize, const VariableChanged& change, void* dest);

// A new zero-filled block of change.newCount elements holding the elements of data
// (count elements of elementSize bytes) moved as the record says: through its map, or
// kept in place when the map is null. Null when memory runs out or newCount is 0 (ok
// tells the two apart).
void* RemapElementBlock(const void* data, Int32 count, Int32 elementSize, const VariableChanged& change, Bool& ok);

// Moves a selection through a count-change record, groupSize indices per element (edges:
// four per polygon): through its map, or clipped to the new count when the map is null;
// false when memory runs out.
Bool RemapSelection(BaseSelect& select, const VariableChanged& change, Int32 groupSize);

// Remaps a BaseArray of per-element values (groupSize values per element) in place;
// false when memory runs out.
template <typename T>
Bool RemapElementArray(redov::BaseArray<T>& values, Int32 groupSize, const VariableChanged& change)
{
  const Int32 count = static_cast<Int32>(values.GetCount() / groupSize);
  if (!change.map && change.newCount == count)
    return true;
  redov::BaseArray<T> result;
  if (!result.Resize(static_cast<Int>(change.newCount) * groupSize).IsOk())
    return false;
  MoveElements(values.GetFirst(), count, static_cast<Int32>(sizeof(T)) * groupSize, change, result.GetFirst());
  values.Swap(result);
  return true;
}

// Moves the points and tangents of every key of node's point-level animation track through a
// point count-change record, as the node's own points move; false when memory runs out.
Bool FollowPointCountInTracks(BaseList2D& node, const VariableChanged& change);
