/*
 * Keeps a vertex selection along with selected corners. Each corner is a (vertex, polygon) pair
 * stored at the same position of two parallel arrays, sorted by vertex and, within one vertex, by
 * polygon. Every corner lookup finds a vertex's run by binary search on the vertex array, so every
 * insert, erase and renumbering must keep both arrays the same length and in this order. Selecting
 * a corner also selects its vertex, and deselecting a vertex drops all its corners.
 */
#include "redov/mesh/meshvertexselection.h"

#include <algorithm>
#include <utility>

namespace redov
{

// Positions [first, last) of vertex's corner entries (the entries are sorted by vertex).
static std::pair<Int, Int> CornerRun(const BaseArray<MeshValue>& vertices, MeshValue vertex)
{
  // equal_range needs _cornerVertex sorted. For vertices [2, 5, 5, 7], vertex 5 gives {1, 3},
  // while vertex 4 gives the empty run {1, 1}. An empty array gives {0, 0}.
  const auto run = std::equal_range(vertices.begin(), vertices.end(), vertex);
  return {run.first - vertices.begin(), run.second - vertices.begin()};
}

void MeshVertexSelection::Reset()
{
  MeshIndexSelection::Reset();
  _cornerVertex.Reset();
  _cornerPolygon.Reset();
}

void MeshVertexSelection::Deselect(MeshValue vertex)
{
  MeshIndexSelection::Deselect(vertex);
  const auto [first, last] = CornerRun(_cornerVertex, vertex);
  if (last > first)
  {
    // Both arrays lose the same range so that they stay aligned position by position.
    static_cast<void>(_cornerVertex.Erase(first, last - first));
    static_cast<void>(_cornerPolygon.Erase(first, last - first));
  }
}

Result<void> MeshVertexSelection::SelectCorner(MeshValue vertex, MeshValue polygon)
{
  const auto [first, last] = CornerRun(_cornerVertex, vertex);
  const MeshValue* polygons = _cornerPolygon.GetFirst();
  // The search covers only this vertex's run, so the new polygon keeps the run sorted. When the
  // run is empty, first equals last and at is where the vertex's run would begin.
  const Int at = std::lower_bound(polygons + first, polygons + last, polygon) - polygons;
  // A corner that is already recorded adds no entry; only its vertex is selected again.
  if (at < last && polygons[at] == polygon)
    return Select(vertex);
  // Capacity for both arrays is reserved before the vertex is selected, so a failure up to here
  // leaves the selection as it was.
  RETURN_IF_ERROR(_cornerVertex.EnsureCapacity(_cornerVertex.GetCount() + 1));
  RETURN_IF_ERROR(_cornerPolygon.EnsureCapacity(_cornerPolygon.GetCount() + 1));
  RETURN_IF_ERROR(Select(vertex));
  static_cast<void>(_cornerVertex.Insert(at, vertex));
  static_cast<void>(_cornerPolygon.Insert(at, polygon));
  return OK;
}

Bool MeshVertexSelection::GetCornerList(MeshValue vertex, MeshPolygonList& corners) const
{
  const auto [first, last] = CornerRun(_cornerVertex, vertex);
  // The list is made from a pointer into _cornerPolygon and the run's length. A vertex without
  // corners gives a zero-length list and false.
  corners = MeshPolygonList(_cornerPolygon.GetFirst() + first, last - first);
  return last > first;
}

Result<void> MeshVertexSelection::CopyFrom(const MeshVertexSelection& other)
{
  // The index part is copied first, so a failure in a later step leaves it copied while the
  // corners are not.
  RETURN_IF_ERROR(MeshIndexSelection::CopyFrom(other));
  RETURN_IF_ERROR(_cornerVertex.CopyFrom(other._cornerVertex));
  return _cornerPolygon.CopyFrom(other._cornerPolygon);
}

Result<void> MeshVertexSelection::Renumber(const MeshValue* newVertex, Int oldVertexCount, const MeshValue* newPolygon,
                                           Int oldPolygonCount)
{
  RETURN_IF_ERROR(MeshIndexSelection::Renumber(newVertex, oldVertexCount));
  // Renumbering keeps the order of vertices and of polygons, so the kept entries stay sorted.
  Int kept = 0;
  for (Int i = 0; i < _cornerVertex.GetCount(); ++i)
  {
    const MeshValue v = _cornerVertex[i];
    const MeshValue p = _cornerPolygon[i];
    // Corners whose vertex or polygon lies beyond the old counts are dropped instead of indexing
    // the maps.
    if (v >= static_cast<MeshValue>(oldVertexCount) || p >= static_cast<MeshValue>(oldPolygonCount))
      continue;
    // A corner is dropped when its vertex or its polygon was removed. With newVertex = [0,
    // INVALID, 1], corner (2, p) becomes (1, newPolygon[p]) and corner (1, p) is dropped.
    if (newVertex[v] == MeshConstant::INVALID || newPolygon[p] == MeshConstant::INVALID)
      continue;
    _cornerVertex[kept] = newVertex[v];
    _cornerPolygon[kept] = newPolygon[p];
    ++kept;
  }
  // The arrays shrink to the kept entries, which were compacted to the front in order.
  static_cast<void>(_cornerVertex.Resize(kept));
  static_cast<void>(_cornerPolygon.Resize(kept));
  return OK;
}

} // namespace redov
