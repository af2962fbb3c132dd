// ZoraderoMesh border records: the open border edges of the processed region, their indexes and normals.
#include "redov/core/string.h"
#include "tools/zoradero_mesh.h"
#include "tools/zoradero_utils.h"
#include "tools/zoradero_walkorder.h"

using namespace redov;

Bool ZoraderoMesh::HasProcessedNeighbour(MeshValue polygon, MeshValue a, MeshValue b,
                                         const BaseArray<Bool>& processed) const
{
  // A polygon with an edge joining a and b is around both: walk the two ascending lists side by side
  // and test only the polygons they share.
  const MeshPolygonList aroundA = _mesh->GetVertexPolygons(Int(a));
  const MeshPolygonList aroundB = _mesh->GetVertexPolygons(Int(b));
  const MeshValue* atA = aroundA.begin();
  const MeshValue* atB = aroundB.begin();
  while (atA != aroundA.end() && atB != aroundB.end())
  {
    if (*atA < *atB)
    {
      ++atA;
      continue;
    }
    if (*atB < *atA)
    {
      ++atB;
      continue;
    }
    const MeshValue other = *atA;
    ++atA;
    ++atB;
    if (other == polygon || Int(other) >= processed.GetCount() || !processed[Int(other)])
      continue;
    Int32 outline = -1;
    if (_mesh->GetPolygon(Int(other))->FindEdge(a, b, outline) >= 0)
      return true;
  }
  return false;
}

namespace
{
// Edges of one polygon record that no other processed polygon shares: bit j of mask for edge j (in
// the order of the polygon's edges) among the first kMarkedEdges, and how many there are in all.
struct OpenEdgeMarks
{
  UInt32 mask;
  Int32 count;
};
constexpr Int32 kMarkedEdges = 32;
} // namespace

void ZoraderoMesh::PrefetchWalkPolygons(Int k, Int end) const
{
  // The record and the polygon far ahead first, the polygon lists of its corners once the polygon
  // has had time to arrive.
  if (k + ZoraderoWalkOrder::kPrefetchDistance < end)
  {
    const Int far = _polygonWalk[k + ZoraderoWalkOrder::kPrefetchDistance];
    ZoraderoWalkOrder::PrefetchRead(&_polygonData[far]);
    ZoraderoWalkOrder::PrefetchRead(_mesh->GetPolygon(far));
  }
  const UInt32* starts = _mesh->_vertexPolygonList.Starts().GetFirst();
  const Int vertexCount = _mesh->GetVertexCount();
  if (k + ZoraderoWalkOrder::kPrefetchDistance / 2 < end)
  {
    const MeshPolygon& polygon = *_mesh->GetPolygon(_polygonWalk[k + ZoraderoWalkOrder::kPrefetchDistance / 2]);
    const MeshValue* vertices = polygon.GetAllVertexPtr();
    const Int32 count = polygon.IsNgon() ? 0 : polygon.GetAllVertexCount();
    for (Int32 c = 0; c < count; ++c)
    {
      if (Int(vertices[c]) < vertexCount)
        ZoraderoWalkOrder::PrefetchRead(starts + vertices[c]);
    }
  }
  // The lists themselves once their starts have had time to arrive.
  if (k + ZoraderoWalkOrder::kPrefetchDistance / 4 < end)
  {
    const MeshPolygon& polygon = *_mesh->GetPolygon(_polygonWalk[k + ZoraderoWalkOrder::kPrefetchDistance / 4]);
    const MeshValue* vertices = polygon.GetAllVertexPtr();
    const Int32 count = polygon.IsNgon() ? 0 : polygon.GetAllVertexCount();
    const UInt32* entries = _mesh->_vertexPolygonList.Entries().GetFirst();
    for (Int32 c = 0; c < count; ++c)
    {
      if (Int(vertices[c]) < vertexCount)
        ZoraderoWalkOrder::PrefetchRead(entries + starts[vertices[c]]);
    }
  }
}

Result<void> ZoraderoMesh::InitBorderData()
{
  RETURN_IF_ERROR(CheckMeshMaps("InitBorderData"));
  if (_mesh->GetPolygonCount() == 0)
    return IndexBorderRecords();

  // The processed marks side by side, one byte per polygon: the neighbours of a scrambled mesh then
  // read a small dense array instead of scattered records.
  const Int polygonCount = _mesh->GetPolygonCount();
  BaseArray<Bool> processed;
  RETURN_IF_ERROR(processed.Resize(polygonCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  RETURN_IF_ERROR(ZoraderoBlocks::ForEachBlock(polygonCount, [&](Int, Int from, Int to) -> Result<void> {
    for (Int p = from; p < to; ++p)
      processed[p] = IsProcessedPolygon(p);
    return OK;
  }));

  // The open edges are marked per polygon record in parallel blocks, the records visited in the
  // polygon walk order when there is one (neighbours then share their polygon lists in the cache),
  // and then recorded in record order.
  const Int recordCount = _polygonData.GetCount();
  BaseArray<OpenEdgeMarks> marks;
  RETURN_IF_ERROR(marks.Resize(recordCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  const Bool walk = recordCount == _polygonCount && _polygonWalk.GetCount() == recordCount;
  const Result<void> marked = ZoraderoBlocks::ForEachBlock(recordCount, [&](Int, Int from, Int to) -> Result<void> {
    for (Int k = from; k < to; ++k)
    {
      if (walk)
        PrefetchWalkPolygons(k, to);
      const Int i = walk ? Int(_polygonWalk[k]) : k;
      OpenEdgeMarks& open = marks[i];
      open = OpenEdgeMarks{0, 0};
      const ZoraderoPolygonData& polygonRecord = _polygonData[i];
      if (!polygonRecord._selected)
        continue;
      const MeshValue p = MeshValue(polygonRecord._polygon);
      const MeshPolygon& polygon = *_mesh->GetPolygon(Int(p));
      Int32 j = 0;
      for (const MeshEdge edge : polygon.GetEdges(p))
      {
        ASSIGN_OR_RETURN(const MeshVertexPair ends, edge.GetVertices(polygon));
        if (!HasProcessedNeighbour(p, ends._first, ends._second, processed))
        {
          ++open.count;
          if (j < kMarkedEdges)
            open.mask |= UInt32(1) << j;
        }
        ++j;
      }
    }
    return OK;
  });
  RETURN_IF_ERROR(marked);

  for (Int i = 0; i < recordCount; ++i)
  {
    if (marks[i].count == 0)
      continue;
    const MeshValue p = MeshValue(_polygonData[i]._polygon);
    const MeshPolygon& polygon = *_mesh->GetPolygon(Int(p));
    Int32 j = 0;
    for (const MeshEdge edge : polygon.GetEdges(p))
    {
      ASSIGN_OR_RETURN(const MeshVertexPair ends, edge.GetVertices(polygon));
      const Bool open = j < kMarkedEdges ? ((marks[i].mask >> j) & 1) != 0
                                         : !HasProcessedNeighbour(p, ends._first, ends._second, processed);
      ++j;
      if (open)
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

  // By source vertex at base entry 0 or 3: count, prefix sums, then fill in record order.
  _borderByVertexStart.Reset();
  _borderByVertex.Reset();
  RETURN_IF_ERROR(_borderByVertexStart.Resize(_vertexCount + 1));
  RETURN_IF_ERROR(_borderByVertex.Resize(2 * recordCount));
  for (const ZoraderoBorderData& record : _borderData)
  {
    for (Int end : {0, 3})
    {
      const Int32 vertex = record._baseVertices[end];
      if (vertex >= 0 && vertex < _vertexCount)
        ++_borderByVertexStart[vertex + 1];
    }
  }
  for (Int32 v = 0; v < _vertexCount; ++v)
    _borderByVertexStart[v + 1] += _borderByVertexStart[v];
  BaseArray<UInt32> fill;
  RETURN_IF_ERROR(fill.CopyFrom(_borderByVertexStart));
  for (Int r = 0; r < recordCount; ++r)
  {
    const BaseArray<Int32>& base = _borderData[r]._baseVertices;
    for (Int end : {0, 3})
    {
      // A record whose two ends are one vertex is listed once.
      if (end == 3 && base[3] == base[0])
        continue;
      const Int32 vertex = base[end];
      if (vertex >= 0 && vertex < _vertexCount)
        _borderByVertex[fill[vertex]++] = UInt32(r);
    }
  }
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
    if (distanceBeforeA < distanceAfterB)
      normal = Cross(w, positionBeforeA - positionA).GetNormalized();
    else if (distanceBeforeA > distanceAfterB)
      normal = Cross(w, positionAfterB - positionB).GetNormalized();
    // At a reflex corner or on a hole edge the triangle can face against the polygon.
    if (Dot(normal, polygonNormal) < 0.0)
      normal = -normal;
  }
  border._normal = normal;
  return normal;
}
