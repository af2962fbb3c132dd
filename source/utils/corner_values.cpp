/*
 * Answers reads of a mesh map's value at a polygon corner. Init prepares a view of each vertex's
 * slot and, for large disjoint blocks, an index of their entries sorted by polygon. Init must run
 * before any Get or GetJoined, and it discards what an earlier Init prepared. A map with plain
 * value storage skips all preparation and is read by offset. Get picks the joined value, a scan of
 * the entries or a binary search, depending on the block's kind and size.
 */
#include "utils/corner_values.h"

#include <algorithm>

#include "redov/core/parallelfor.h"

using namespace redov;

namespace
{

// The slot of vertex, or false when the map holds none for it; never builds an error text, as
// maps with a sparse index miss often.
Bool LookUpSlot(const MeshMap& map, UInt32 vertex, ConstGenericVertex& slot)
{
  const MeshValue index = map.GetSlotIndex(vertex);
  if (index == MeshConstant::INVALID)
    return false;
  const Result<ConstGenericVertex> found = map.GetSlot(index);
  if (found.IsError())
    return false;
  slot = found.GetValue();
  return true;
}

} // namespace

Result<void> CornerValues::Init(const MeshMap& map)
{
  _sortedStart.Reset();
  _sortedEntries.Reset();
  // Non-null value storage means a plain array: vertex v's value starts at v * _valueSize, so with
  // a size of 12, vertex 3 starts at byte 36.
  _dense = static_cast<const Byte*>(map.GetValueStorage());
  _valueSize = map.GetDataType() ? Int(map.GetDataType()->size) : 0;
  _vertexCount = map.GetVertexCount();
  _slots.Reset();
  _hasSlot.Reset();
  if (_dense)
    return OK;
  RETURN_IF_ERROR(_slots.Resize(_vertexCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  RETURN_IF_ERROR(_hasSlot.Resize(_vertexCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  // Each iteration writes only its own vertex's elements of _slots and _hasSlot, so the ranges can
  // run in parallel without locking.
  RETURN_IF_ERROR(ParallelForRanges(0, _vertexCount, [&](Int from, Int to) -> Result<void> {
    for (Int v = from; v < to; ++v)
      _hasSlot[v] = LookUpSlot(map, static_cast<UInt32>(v), _slots[v]) ? 1 : 0;
    return OK;
  }));
  for (Int v = 0; v < _vertexCount; ++v)
  {
    ConstGenericVertex slot;
    // Only disjoint blocks with more than kScanLimit entries get a sorted run: a pole with 12
    // entries gets one, a block with 8 does not.
    if (!FindSlot(static_cast<UInt32>(v), slot) || !slot.IsDisjoint() || slot.GetEntryCount() <= kScanLimit)
      continue;
    // Each run starts at the array's current end, so a vertex's entries stay contiguous and
    // _sortedStart only needs its first position.
    const Int first = _sortedEntries.GetCount();
    RETURN_IF_ERROR(_sortedStart.Set(static_cast<UInt32>(v), first));
    for (Int i = 0; i < slot.GetEntryCount(); ++i)
      RETURN_IF_ERROR(
        _sortedEntries.Append({slot.GetPolygonIndexAtIndex(i), static_cast<Int32>(slot.GetGroupStart(i))}));
    // Stable, so that a polygon listed twice finds its first entry, as a scan would.
    std::stable_sort(_sortedEntries.begin() + first, _sortedEntries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  return OK;
}

Bool CornerValues::FindSlot(UInt32 vertex, ConstGenericVertex& slot) const
{
  if (Int(vertex) >= _hasSlot.GetCount() || !_hasSlot[vertex])
    return false;
  slot = _slots[vertex];
  return true;
}

const void* CornerValues::Get(UInt32 vertex, MeshValue meshPolygon) const
{
  if (_dense)
    return Int(vertex) < _vertexCount ? _dense + Int(vertex) * _valueSize : nullptr;
  ConstGenericVertex slot;
  if (!FindSlot(vertex, slot))
    return nullptr;
  if (!slot.IsDisjoint())
    return slot.GetJoinedValue();
  const Int count = slot.GetEntryCount();
  // For small blocks a scan beats an index; the found entry is turned into its group start to
  // reach the value.
  if (count <= kScanLimit)
  {
    const Int entry = slot.FindEntry(meshPolygon);
    return entry < 0 ? nullptr : slot.GetPolyDataValueAtIndex(slot.GetGroupStart(entry));
  }
  const Int* start = _sortedStart.Find(vertex);
  if (!start)
    return nullptr;
  const auto* first = _sortedEntries.begin() + *start;
  const auto* last = first + count;
  // Finds the first entry whose polygon is not below meshPolygon; thanks to the stable sort this
  // is the first listed one, as the scan would find.
  const auto* found = std::lower_bound(first, last, meshPolygon,
                                       [](const auto& entry, MeshValue polygon) { return entry.first < polygon; });
  if (found == last || found->first != meshPolygon)
    return nullptr;
  // second is the group start stored by Init, the same index the scan path computes.
  return slot.GetPolyDataValueAtIndex(found->second);
}

const void* CornerValues::GetJoined(UInt32 vertex) const
{
  if (_dense)
    return Int(vertex) < _vertexCount ? _dense + Int(vertex) * _valueSize : nullptr;
  ConstGenericVertex slot;
  if (!FindSlot(vertex, slot))
    return nullptr;
  return slot.GetJoinedValue();
}
