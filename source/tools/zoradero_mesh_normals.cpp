// ZoraderoMesh vertex normals and offset positions.
#include <cmath>

#include "redov/core/string.h"
#include "redov/geom/geometryutils.h"
#include "tools/zoradero_mesh.h"
#include "tools/zoradero_prefetch.h"
#include "tools/zoradero_utils.h"
#include "zoradero_build.h"

using namespace redov;

namespace
{
// Below this absolute determinant three unit face normals are taken as lying in one plane: their
// offset planes meet far away or not at all, so the corner rule does not apply.
constexpr Float64 kCoplanarNormalsDeterminant = 1e-4;

// How many vertices ahead the vertex loop asks for the polygons around a vertex and their normals:
// each vertex asks for about a dozen lines, and a steady stream of requests keeps the memory busy
// without flooding it (a burst beyond what it can hold in flight is dropped).
constexpr Int kVertexPrefetchDistance = 4;

// Frees the polygon normal cache when the step ends, however it ends.
struct PolygonNormalCacheScope
{
  BaseArray<Vector>& cache;
  ~PolygonNormalCacheScope() { cache.Free(); }
};

// Frees the corner index when the offset positions are done.
struct CornerIndexScope
{
  ZoraderoCornerIndex& index;
  ~CornerIndexScope() { index.Reset(); }
};
} // namespace

Vector ZoraderoMesh::CalculatePolygonNormal(MeshValue polygon) const
{
  return _mesh ? _mesh->CalculatePolygonNormal(Int(polygon), true, 0) : Vector();
}

Result<void> ZoraderoMesh::CachePolygonNormals()
{
  const Int polygonCount = _mesh->GetPolygonCount();
  _polygonNormals.Reset();
  RETURN_IF_ERROR(_polygonNormals.Resize(polygonCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  const MeshObjectInterface& mesh = *_mesh;
  const MeshMap* positionMap = mesh.GetMeshMap(0);
  const Vector* positions = positionMap ? static_cast<const Vector*>(positionMap->GetValueStorage()) : nullptr;
  // Index order: the polygons and their normals stream; only the corner positions are scattered.
  return ZoraderoBlocks::ForEachBlock(polygonCount, [&](Int, Int from, Int to) -> Result<void> {
    CalculatePolygonNormals(positions, from, to);
    return OK;
  });
}

void ZoraderoMesh::CalculatePolygonNormals(const Vector* positions, Int from, Int to)
{
  const MeshObjectInterface& mesh = *_mesh;
  const UInt32 vertexCount = UInt32(mesh.GetVertexCount());
  for (Int p = from; p < to; ++p)
  {
    // The corners of the polygon ZoraderoPrefetch::kDistance ahead are asked for now. A 24-byte position
    // straddles two lines one time in four, and a quad has four of them: asking for the first line
    // alone would still leave most polygons waiting on the memory.
    const Int ahead = p + ZoraderoPrefetch::kDistance;
    const MeshPolygon* corners = ahead < to ? mesh.GetPolygon(ahead) : nullptr;
    if (positions && corners && !corners->IsNgon())
    {
      for (Int c = 0; c < 4; ++c)
      {
        const UInt32 vertex = UInt32((*corners)[c]);
        if (vertex < vertexCount)
        {
          PrefetchBytes(&positions[vertex], sizeof(Vector));
        }
      }
    }
    _polygonNormals[p] = mesh.CalculatePolygonNormal(p, true, 0);
  }
}

Result<void> ZoraderoMesh::ComputeOffsetVertices(Float64 offset, const Vector& direction, BaseArray<Vector>& positions)
{
  RETURN_IF_ERROR(CheckMeshMaps("ComputeOffsetVertices"));
  const Int first = positions.GetCount();
  const Int recordCount = _vertexData.GetCount();

  if (!ZoraderoUtils::IsZeroDirection(direction))
  {
    RETURN_IF_ERROR(positions.Resize(first + recordCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
    const Result<void> moved = ZoraderoBlocks::ForEachBlock(recordCount, [&](Int, Int from, Int to) -> Result<void> {
      for (Int i = from; i < to; ++i)
      {
        positions[first + i] = GetPosition(_vertexData[i]._vertex) + direction * offset;
        RETURN_IF_ERROR(CheckOffsetPosition("ComputeOffsetVertices", i, positions[first + i]));
      }
      return OK;
    });
    if (moved.IsError())
      static_cast<void>(positions.Resize(first));
    return moved;
  }

  PolygonNormalCacheScope cacheScope{_polygonNormals};
  CornerIndexScope cornerIndexScope{_cornerIndex};
  RETURN_IF_ERROR(CheckVertexNormalInput());
  RETURN_IF_ERROR(CachePolygonNormals());
  RETURN_IF_ERROR(_cornerIndex.Build(*_mesh));
  // A position reads the normal of the record at its vertex's index: with one record per vertex that
  // is its own record, so each vertex can take its normal just before its position, while the
  // polygons around it are fresh in the cache. Otherwise every normal comes first.
  const Bool normalWithPosition = recordCount == _vertexCount;
  if (!normalWithPosition)
    RETURN_IF_ERROR(ComputeVertexNormals());
  RETURN_IF_ERROR(positions.Resize(first + recordCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  // Vertices in index order, each writing only its own record and position: the records, positions
  // and polygon lists stream, and the scattered polygons around the vertices ahead are asked for early.
  const Result<void> computed = ZoraderoBlocks::ForEachBlock(recordCount, [&](Int, Int from, Int to) -> Result<void> {
    ZoraderoFanScratch scratch;
    BaseArray<Int32> distinct;
    for (Int i = from; i < to; ++i)
    {
      if (i + kVertexPrefetchDistance < to)
        PrefetchVertexPolygons(i + kVertexPrefetchDistance);
      if (normalWithPosition)
        RETURN_IF_ERROR(ComputeVertexNormal(_vertexData[i], scratch));
      ASSIGN_OR_RETURN(positions[first + i], ComputeNormalOffsetPosition(_vertexData[i]._vertex, offset, distinct));
      RETURN_IF_ERROR(CheckOffsetPosition("ComputeOffsetVertices", i, positions[first + i]));
    }
    return OK;
  });
  // A failed step leaves positions as it found them.
  if (computed.IsError())
    static_cast<void>(positions.Resize(first));
  return computed;
}

Result<void> ZoraderoMesh::CheckOffsetPosition(const char* step, Int record, const Vector& position) const
{
  if (position.IsFinite() || !_vertexData[record]._selected)
    return OK;
  return IllegalArgumentError(
    FormatString("ZoraderoMesh @: an offset vertex would lie beyond the largest coordinate (about 1.8e308)", step));
}

Result<Vector> ZoraderoMesh::ComputeNormalOffsetPosition(Int32 vertex, Float64 offset, BaseArray<Int32>& distinct) const
{
  const Vector p = GetPosition(vertex);
  const Vector k = _vertexData[vertex]._normal;
  const MeshPolygonList around = _mesh->GetVertexPolygons(vertex);
  distinct.Reset();
  RETURN_IF_ERROR(ZoraderoUtils::GetDistinctNormalPolygons(*this, around, distinct));
  const Int count = distinct.GetCount();

  if (count <= 1)
    return p + k * offset;

  if (count == 2)
  {
    // On the offset plane of the first polygon around the vertex.
    const Vector h = GetPolygonNormal(around[0]);
    Vector onPlane;
    if (IntersectLinePlane(p, k, p + h * offset, h, ZoraderoUtils::kTolerance, onPlane))
      return onPlane;
    // The normal meets the plane beyond the largest coordinate, or a product on the way left the
    // doubles: the meeting point taken from the vertex, not finite only where it lies beyond.
    if (ZoraderoUtils::CrossesPlane(k, h))
      return p + ZoraderoUtils::OffsetPlaneMeeting(k, h, offset);
    // The normal runs along the plane (back-to-back faces) or is zero: step off the first face.
    return h.IsZero() ? p + k * offset : p + h * offset;
  }

  Vector normals[3];
  for (Int i = 0; i < count && i < 3; ++i)
    normals[i] = GetPolygonNormal(MeshValue(distinct[i]));
  // The older host generations have no three-plane rule: three normals follow the smallest angle.
  if (zoradero_build::THIS_BUILD.hasThreePlaneRule && count == 3 &&
      std::abs(Dot(normals[0], Cross(normals[1], normals[2]))) >= kCoplanarNormalsDeterminant)
  {
    // The corner of the three offset planes; where a product on the way left the doubles, or the
    // corner lies beyond the largest coordinate, taken from the vertex, not finite only in the latter.
    Vector corner = ZoraderoUtils::ThreePlanePoint(p + normals[0] * offset, normals[0], p + normals[1] * offset,
                                                   normals[1], p + normals[2] * offset, normals[2]);
    if (!corner.IsFinite())
      corner = p + ZoraderoUtils::OffsetPlanesCorner(normals[0], normals[1], normals[2], offset);
    if (!corner.IsZero())
      return corner;
  }

  // Along the normal, by the offset over the cosine of the smallest angle to a face normal.
  Float64 smallestAngle = 0.0;
  for (Int i = 0; i < count; ++i)
  {
    const Float64 angle = GetAngle(k, GetPolygonNormal(MeshValue(distinct[i])));
    if (i == 0 || angle < smallestAngle)
      smallestAngle = angle;
  }
  const Float64 cosine = std::cos(smallestAngle);
  // Not reached: no angle a double holds has a cosine of exactly 0 (the right angle gives 6e-17). A
  // vertex normal that vanishes gives the point itself through the cosine of 1 instead.
  if (cosine == 0.0)
    return p;
  // The distance alone may overflow where the point does not.
  return p + ZoraderoUtils::StepAlong(k, offset, cosine);
}

void ZoraderoMesh::PrefetchVertexPolygons(Int record) const
{
  const Int32 vertex = _vertexData[record]._vertex;
  const Int normalCount = _polygonNormals.GetCount();
  for (const MeshValue polygon : _mesh->GetVertexPolygons(vertex))
  {
    PrefetchRead(_mesh->GetPolygon(Int(polygon)));
    if (Int(polygon) < normalCount)
    {
      PrefetchBytes(&_polygonNormals[Int(polygon)], sizeof(Vector));
    }
  }
}

Result<void> ZoraderoMesh::CheckVertexNormalInput() const
{
  const char* step = "ZoraderoMesh::ComputeVertexNormals";
  RETURN_IF_ERROR(CheckMesh(step));
  if (_mesh->GetVertexCount() == 0)
    return UnknownError(FormatString(zoradero_build::THIS_BUILD.invalidVertexCountMessage, step));
  return OK;
}

Result<void> ZoraderoMesh::ComputeVertexNormals()
{
  RETURN_IF_ERROR(CheckVertexNormalInput());
  // Each vertex reads the mesh and the normal cache and writes only its own record.
  return ZoraderoBlocks::ForEachBlock(_vertexData.GetCount(), [&](Int, Int from, Int to) -> Result<void> {
    ZoraderoFanScratch scratch;
    for (Int i = from; i < to; ++i)
      RETURN_IF_ERROR(ComputeVertexNormal(_vertexData[i], scratch));
    return OK;
  });
}

Result<void> ZoraderoMesh::ComputeVertexNormal(ZoraderoVertexData& record, ZoraderoFanScratch& scratch) const
{
  ASSIGN_OR_RETURN(const Vector raw, ComputeRawVertexNormal(record._vertex, scratch));
  const Float64 length = raw.GetLength();
  record._normal = length > 0.0 ? raw * (1.0 / length) : Vector();
  return OK;
}

Result<Vector> ZoraderoMesh::ComputeRawVertexNormal(Int32 vertex)
{
  return ComputeRawVertexNormal(vertex, _fanScratch);
}

Result<Vector> ZoraderoMesh::ComputeRawVertexNormal(Int32 vertex, ZoraderoFanScratch& scratch) const
{
  if (!_mesh || _mesh->GetMeshMapCount() == 0)
    return Vector();
  ZoraderoVertexFan& vertexFan = scratch.fan;
  RETURN_IF_ERROR(vertexFan.Build(*_mesh, MeshValue(vertex), &_cornerIndex));

  // Each fan's polygons are read in ascending order straight from the fan's positions (the fan lists
  // its polygons ascending, each fan numbered by its smallest one).
  Vector sum;
  const Int count = vertexFan.GetPolygonCount();
  for (Int32 fan = 0; fan < vertexFan.GetFanCount(); ++fan)
  {
    Int position = 0;
    while (vertexFan.GetFanOf(position) != fan)
      ++position;
    const Vector firstNormal = GetPolygonNormal(vertexFan.GetPolygon(position));
    const Int fanSize = vertexFan.GetFanSize(fan);
    if (fanSize < 2)
    {
      // A lone polygon ends the walk over the fans.
      sum += firstNormal;
      break;
    }

    // Sum the normals in ascending polygon order, skipping one equal to the one before it.
    sum = firstNormal;
    Vector previousNormal = firstNormal;
    Bool added = false;
    for (++position; position < count; ++position)
    {
      if (vertexFan.GetFanOf(position) != fan)
        continue;
      const Vector normal = GetPolygonNormal(vertexFan.GetPolygon(position));
      if (!ZoraderoUtils::IsNearlyZero(normal - previousNormal))
      {
        sum += normal;
        added = true;
      }
      previousNormal = normal;
    }
    // A closed fan whose last polygon faces like its first counted that direction twice.
    if (added && fanSize > 2)
    {
      const Vector difference = firstNormal - previousNormal;
      if (std::abs(difference.x) <= 0.001 && std::abs(difference.y) <= 0.001 && std::abs(difference.z) <= 0.001)
        sum -= previousNormal;
    }
  }
  return sum;
}
