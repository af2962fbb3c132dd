#include "redov/mesh/meshvertexselection.h"

namespace redov
{

// Position of the first corner entry not less than (vertex, polygon).
static Int LowerCorner(const BaseArray<MeshValue>& vertices, const BaseArray<MeshValue>& polygons, MeshValue vertex,
                       MeshValue polygon)
{
  Int low = 0;
  Int high = vertices.GetCount();
  while (low < high)
  {
    const Int mid = (low + high) / 2;
    const Bool less = vertices[mid] < vertex || (vertices[mid] == vertex && polygons[mid] < polygon);
    if (less)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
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
  const Int first = LowerCorner(_cornerVertex, _cornerPolygon, vertex, 0);
  Int last = first;
  while (last < _cornerVertex.GetCount() && _cornerVertex[last] == vertex)
    ++last;
  if (last > first)
  {
    static_cast<void>(_cornerVertex.Erase(first, last - first));
    static_cast<void>(_cornerPolygon.Erase(first, last - first));
  }
}

Result<void> MeshVertexSelection::SelectCorner(MeshValue vertex, MeshValue polygon)
{
  const Int at = LowerCorner(_cornerVertex, _cornerPolygon, vertex, polygon);
  if (at < _cornerVertex.GetCount() && _cornerVertex[at] == vertex && _cornerPolygon[at] == polygon)
    return Select(vertex);
  RETURN_IF_ERROR(_cornerVertex.EnsureCapacity(_cornerVertex.GetCount() + 1));
  RETURN_IF_ERROR(_cornerPolygon.EnsureCapacity(_cornerPolygon.GetCount() + 1));
  RETURN_IF_ERROR(Select(vertex));
  static_cast<void>(_cornerVertex.Insert(at, vertex));
  static_cast<void>(_cornerPolygon.Insert(at, polygon));
  return OK;
}

Bool MeshVertexSelection::GetCornerList(MeshValue vertex, MeshPolygonList& corners) const
{
  const Int first = LowerCorner(_cornerVertex, _cornerPolygon, vertex, 0);
  Int last = first;
  while (last < _cornerVertex.GetCount() && _cornerVertex[last] == vertex)
    ++last;
  corners = MeshPolygonList(_cornerPolygon.GetFirst() + first, last - first);
  return last > first;
}

Result<void> MeshVertexSelection::CopyFrom(const MeshVertexSelection& other)
{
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
    if (v >= static_cast<MeshValue>(oldVertexCount) || p >= static_cast<MeshValue>(oldPolygonCount))
      continue;
    if (newVertex[v] == MeshConstant::INVALID || newPolygon[p] == MeshConstant::INVALID)
      continue;
    _cornerVertex[kept] = newVertex[v];
    _cornerPolygon[kept] = newPolygon[p];
    ++kept;
  }
  static_cast<void>(_cornerVertex.Resize(kept));
  static_cast<void>(_cornerPolygon.Resize(kept));
  return OK;
}

} // namespace redov
