// ZoraderoMesh border records: the open border edges of the processed region, their indexes and normals.
#include <algorithm>

#include "redov/core/string.h"
#include "tools/zoradero_mesh.h"
#include "tools/zoradero_openedges.h"
#include "tools/zoradero_utils.h"

using namespace redov;

Result<void> ZoraderoMesh::InitBorderData()
{
  RETURN_IF_ERROR(CheckMeshMaps("InitBorderData"));
  if (_mesh->GetPolygonCount() == 0)
    return IndexBorderRecords();

  // Which edges of the processed polygons are open, found for all at once (source vertices only: an
  // edge to any other index has no neighbour), then recorded in record and edge order.
  BaseArray<Int> firstEdge;
  BaseArray<Bool> open;
  RETURN_IF_ERROR(ZoraderoOpenEdges::Find(*_mesh, _polygonData, _vertexCount, firstEdge, open));
  for (Int i = 0; i < _polygonData.GetCount(); ++i)
  {
    const Int first = firstEdge[i];
    const Int end = firstEdge[i + 1];
    if (std::find(open.GetFirst() + first, open.GetFirst() + end, true) == open.GetFirst() + end)
      continue;
    const MeshValue p = MeshValue(_polygonData[i]._polygon);
    const MeshPolygon& polygon = *_mesh->GetPolygon(Int(p));
    Int e = first;
    for (const MeshEdge edge : polygon.GetEdges(p))
    {
      ASSIGN_OR_RETURN(const MeshVertexPair ends, edge.GetVertices(polygon));
      if (open[e++])
        RETURN_IF_ERROR(AppendBorderRecord(p, edge, ends));
    }
  }
  return IndexBorderRecords();
}

Result<void> ZoraderoMesh::AppendBorderRecord(MeshValue polygon, const MeshEdge& edge, const MeshVertexPair& ends)
{
  ZoraderoBorderData border;
  RETURN_IF_ERROR(border.Init(Int32(ends._first), Int32(ends._second), GetOffsetVertex(Int32(ends._first)),
                              GetOffsetVertex(Int32(ends._second)), Int32(polygon), edge._outline));
  ASSIGN_OR_RETURN(ZoraderoBorderData & stored, _borderData.Append());
  const Result<void> copied = stored.CopyFrom(border);
  if (copied.IsError())
    _borderData.Pop();
  return copied;
}

Result<void> ZoraderoMesh::IndexBorderRecords()
{
  const Int recordCount = _borderData.GetCount();

  // By source polygon: records come in polygon order, so each polygon owns one run of them.
  _borderByPolygonStart.Reset();
  RETURN_IF_ERROR(_borderByPolygonStart.Resize(_polygonCount + 1));
  for (const ZoraderoBorderData& record : _borderData)
  {
    if (record._polygon >= 0 && record._polygon < _polygonCount)
      ++_borderByPolygonStart[record._polygon + 1];
  }
  for (Int32 p = 0; p < _polygonCount; ++p)
    _borderByPolygonStart[p + 1] += _borderByPolygonStart[p];

  // By source vertex at base entry 0 or 3: count, prefix sums, then fill in record order. Counting and
  // filling name the same ends: a record whose two ends are one vertex is listed once for it.
  auto forEachEnd = [&](const ZoraderoBorderData& record, auto&& visit) {
    const Int32 first = record._baseVertices[0];
    const Int32 last = record._baseVertices[3];
    if (first >= 0 && first < _vertexCount)
      visit(first);
    if (last != first && last >= 0 && last < _vertexCount)
      visit(last);
  };
  _borderByVertexStart.Reset();
  _borderByVertex.Reset();
  RETURN_IF_ERROR(_borderByVertexStart.Resize(_vertexCount + 1));
  for (const ZoraderoBorderData& record : _borderData)
    forEachEnd(record, [&](Int32 vertex) { ++_borderByVertexStart[vertex + 1]; });
  for (Int32 v = 0; v < _vertexCount; ++v)
    _borderByVertexStart[v + 1] += _borderByVertexStart[v];
  RETURN_IF_ERROR(_borderByVertex.Resize(_borderByVertexStart[_vertexCount]));
  BaseArray<UInt32> fill;
  RETURN_IF_ERROR(fill.CopyFrom(_borderByVertexStart));
  for (Int r = 0; r < recordCount; ++r)
    forEachEnd(_borderData[r], [&](Int32 vertex) { _borderByVertex[fill[vertex]++] = UInt32(r); });
  return OK;
}

void ZoraderoMesh::GetPolygonRecords(Int polygon, Int& first, Int& end) const
{
  first = end = 0;
  if (polygon < 0 || polygon + 1 >= _borderByPolygonStart.GetCount())
    return;
  first = _borderByPolygonStart[polygon];
  end = _borderByPolygonStart[polygon + 1];
}

UInt32 ZoraderoMesh::FindBorderByVertex(UInt32 skip, Int32 vertex) const
{
  if (vertex < 0 || Int(vertex) + 1 >= _borderByVertexStart.GetCount())
    return UInt32(-1);
  // The vertex's records are ascending: the last one other than skip is the answer.
  for (Int i = Int(_borderByVertexStart[vertex + 1]) - 1; i >= Int(_borderByVertexStart[vertex]); --i)
  {
    if (_borderByVertex[i] != skip)
      return _borderByVertex[i];
  }
  return UInt32(-1);
}

UInt32 ZoraderoMesh::FindBorderByEdge(UInt32 skip, ZoraderoEdgePair edge) const
{
  // A matching record has edge's vertex at its base entry 0 or 3, so the records of both ends cover it.
  Int64 found = -1;
  for (Int32 vertex : {edge.first, edge.second})
  {
    if (vertex < 0 || Int(vertex) + 1 >= _borderByVertexStart.GetCount())
      continue;
    for (Int i = Int(_borderByVertexStart[vertex + 1]) - 1; i >= Int(_borderByVertexStart[vertex]); --i)
    {
      const UInt32 r = _borderByVertex[i];
      if (r == skip || Int64(r) <= found)
        continue;
      const BaseArray<Int32>& base = _borderData[r]._baseVertices;
      const ZoraderoEdgePair first = std::minmax(base[0], base[1]);
      const ZoraderoEdgePair second = std::minmax(base[2], base[3]);
      if (first == edge || second == edge)
      {
        found = r;
        break;
      }
    }
  }
  return found < 0 ? UInt32(-1) : UInt32(found);
}

Vector ZoraderoMesh::GetBorderNormal(UInt32 record)
{
  if (!_mesh || _mesh->GetMeshMapCount() == 0 || Int(record) >= _borderData.GetCount())
    return Vector();
  ZoraderoBorderData& border = _borderData[Int(record)];
  if (!ZoraderoUtils::IsNearlyZero(border._normal))
    return border._normal;
  const Vector polygonNormal = _mesh->CalculatePolygonNormal(border._polygon, true, 0);

  // Refine for non-planar polygons: the corner triangle at the border edge whose third vertex lies
  // nearer to the border line.
  Vector normal = polygonNormal;
  const MeshValue a = border._vertices[0];
  const MeshValue b = border._vertices[3];
  MeshEdge edge;
  if (FindPolygonEdge(a, b, MeshValue(border._polygon), edge).IsError())
    return normal;
  const Result<MeshEdge> edgeAtA = edge.GetAdjacentEdge(*_mesh, a);
  const Result<MeshEdge> edgeAtB = edge.GetAdjacentEdge(*_mesh, b);
  if (edgeAtA.IsError() || edgeAtB.IsError())
    return normal;
  const Result<MeshVertexPair> endsAtA = edgeAtA->GetVertices(*_mesh);
  const Result<MeshVertexPair> endsAtB = edgeAtB->GetVertices(*_mesh);
  if (endsAtA.IsError() || endsAtB.IsError())
    return normal;
  const MeshValue beforeA = endsAtA->_first == a ? endsAtA->_second : endsAtA->_first;
  const MeshValue afterB = endsAtB->_first == b ? endsAtB->_second : endsAtB->_first;

  const Vector positionA = GetPosition(Int32(a));
  const Vector positionB = GetPosition(Int32(b));
  const Vector positionBeforeA = GetPosition(Int32(beforeA));
  const Vector positionAfterB = GetPosition(Int32(afterB));
  const Vector w = positionB - positionA;
  if (!ZoraderoUtils::AreParallel(w, positionAfterB - positionBeforeA))
  {
    const Float64 distanceBeforeA = PointToLineDistance(positionA, w, positionBeforeA);
    const Float64 distanceAfterB = PointToLineDistance(positionA, w, positionAfterB);
    // The edge vectors are scaled before their cross product, so that it neither overflows nor
    // vanishes on a model of any size (ScaledCross: the plain cross product at ordinary sizes).
    Vector triangleNormal;
    if (distanceBeforeA < distanceAfterB)
      triangleNormal = ScaledCross(w, positionBeforeA - positionA);
    else if (distanceBeforeA > distanceAfterB)
      triangleNormal = ScaledCross(w, positionAfterB - positionB);
    // A repeated corner (the neighbour is a or b itself) makes a triangle without area: the
    // polygon's normal stays. At a reflex corner or on a hole edge the triangle can face against the
    // polygon.
    if (!triangleNormal.IsZero())
      normal = triangleNormal.GetNormalized();
    if (Dot(normal, polygonNormal) < 0.0)
      normal = -normal;
  }
  border._normal = normal;
  return normal;
}
