// CornerValues: the value of a mesh map at a polygon corner, that is at vertex v of mesh polygon m:
// v's joined value, or the value of the group of v's disjoint block that holds m's entry.
#pragma once

#include <utility>

#include "redov/core/basearray.h"
#include "redov/core/hashmap.h"
#include "redov/core/result.h"
#include "redov/mesh/meshmap.h"

// A map without blocks or sparse index is read as a plain array; for any other map Init looks up
// every vertex's slot once (in parallel), so corners read a view instead of searching the map. A
// disjoint block is searched entry by entry while it is small; for a vertex with many polygons
// around it (a pole), Init sorts the block's entries by polygon once, so a lookup there is a binary
// search instead of a scan per corner. Lookups are read-only and safe from parallel loops.
class CornerValues
{
public:
  // Prepares lookups into map (which must outlive this object). Fails for lack of memory.
  redov::Result<void> Init(const redov::MeshMap& map);

  // The value of vertex at meshPolygon; null when the vertex is out of range, the sparse index
  // leaves it out, or its block has no entry for meshPolygon.
  const void* Get(redov::UInt32 vertex, redov::MeshValue meshPolygon) const;

  // The joined value of vertex; null when it has none (no slot, out of range, or a disjoint block).
  const void* GetJoined(redov::UInt32 vertex) const;

private:
  // The view of vertex's slot; false when the map holds none for it.
  redov::Bool FindSlot(redov::UInt32 vertex, redov::ConstGenericVertex& slot) const;

  // Blocks with more entries than this get a sorted index.
  static constexpr redov::Int kScanLimit = 8;

  const redov::Byte* _dense = nullptr; // the values by vertex when the map stores them as a plain array
  redov::Int _valueSize = 0;
  redov::Int _vertexCount = 0;
  redov::BaseArray<redov::ConstGenericVertex> _slots;     // per vertex: its slot's view
  redov::BaseArray<redov::UChar> _hasSlot;                // per vertex: 1 when the map holds a slot for it
  redov::HashMap<redov::UInt32, redov::Int> _sortedStart; // vertex -> first of its entries
  redov::BaseArray<std::pair<redov::MeshValue, redov::Int32>> _sortedEntries; // (polygon, group start)
};
