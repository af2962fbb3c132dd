// MeshPolygonList: a read-only view of the polygons around one vertex; MeshVertexPolygonLists: all of them.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/string.h"
#include "redov/mesh/meshtypes.h"

namespace redov
{

// The polygons around a vertex in ascending order, each once (a view into the mesh's lists).
class MeshPolygonList
{
public:
  MeshPolygonList() = default;
  MeshPolygonList(const MeshValue* polygons, Int count) : _polygons(polygons), _count(count) {}

  Int GetCount() const { return _count; }
  Bool IsEmpty() const { return _count == 0; }
  // Polygon at position i (0 <= i < GetCount()).
  MeshValue operator[](Int i) const { return _polygons[i]; }
  const MeshValue* begin() const { return _polygons; }
  const MeshValue* end() const { return _polygons + _count; }
  // True when polygon is in the list (binary search).
  Bool Contains(MeshValue polygon) const;
  // Text form "[p0, p1, ...]".
  String ToString() const;

private:
  const MeshValue* _polygons = nullptr;
  Int _count = 0;
};

// Polygon lists of every vertex in two flat arrays: vertex v owns the entries from _start[v] to
// _start[v + 1]. Appending a vertex appends an empty list; MeshObjectInterface::Initialize rebuilds all.
class MeshVertexPolygonLists
{
public:
  // Number of vertices.
  Int GetCount() const { return _start.GetCount() > 0 ? _start.GetCount() - 1 : 0; }
  // The list of vertex v (asserts and gives an empty list when v is out of range).
  MeshPolygonList operator[](Int v) const
  {
    if (v < 0 || v >= GetCount())
    {
      DebugAssert(v >= 0 && v < GetCount());
      return {};
    }
    const UInt32 first = _start[v];
    return MeshPolygonList(_polygons.GetFirst() + first, static_cast<Int>(_start[v + 1] - first));
  }
  // Total number of entries over all vertices.
  Int GetEntryCount() const { return _polygons.GetCount(); }

  // Appends count vertices with empty lists.
  Result<void> AppendEmpty(Int count);
  // Removes every vertex.
  void Reset();
  // Bytes held (for memory reports).
  Int GetMemoryUsage() const;

  // Rebuild access for the mesh object: start offsets (count + 1 entries) and the flat polygon entries.
  BaseArray<UInt32>& Starts() { return _start; }
  BaseArray<MeshValue>& Entries() { return _polygons; }
  const BaseArray<UInt32>& Starts() const { return _start; }
  const BaseArray<MeshValue>& Entries() const { return _polygons; }

private:
  BaseArray<UInt32> _start;
  BaseArray<MeshValue> _polygons;
};

} // namespace redov
