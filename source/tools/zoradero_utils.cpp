// Mesh helpers of the engine: edge vectors, distinct polygon normals and fan walks around a vertex.
#include "tools/zoradero_utils.h"

#include <algorithm>
#include <cmath>

#include "tools/zoradero_mesh.h"

using namespace redov;

namespace ZoraderoUtils
{

Vector GetEdgeVector(const MeshObjectInterface& mesh, const MeshEdge& edge)
{
  const Result<MeshVertexPair> ends = edge.GetVertices(mesh);
  if (ends.IsError())
    return Vector();
  return mesh.GetVertexPosition(Int(ends->_second)) - mesh.GetVertexPosition(Int(ends->_first));
}

Bool IsEdgeParallel(const MeshObjectInterface& mesh, const MeshEdge& edge, const Vector& direction)
{
  const Result<MeshVertexPair> ends = edge.GetVertices(mesh);
  if (ends.IsError())
    return false;
  const Vector edgeVector = mesh.GetVertexPosition(Int(ends->_second)) - mesh.GetVertexPosition(Int(ends->_first));
  return AreParallel(edgeVector, direction);
}

Result<void> GetDistinctNormalPolygons(const ZoraderoMesh& engine, const MeshPolygonList& polygons, BaseArray<Int32>& out)
{
  const Int firstKept = out.GetCount();
  for (MeshValue polygon : polygons)
  {
    const Vector normal = engine.GetPolygonNormal(polygon);
    Bool seen = false;
    for (Int k = firstKept; k < out.GetCount() && !seen; ++k)
      seen = IsNearlyZero(normal - engine.GetPolygonNormal(MeshValue(out[k])));
    if (!seen)
      RETURN_IF_ERROR(out.Append(Int32(polygon)));
  }
  return OK;
}

namespace
{
// Size of the fan holding polygon; a polygon that is not around the vertex reaches only itself.
Int ReachableCount(const ZoraderoVertexFan& fan, MeshValue polygon)
{
  const Int position = fan.FindPosition(polygon);
  return position < 0 ? 1 : fan.GetFanSize(fan.GetFanOf(position));
}
} // namespace

Bool IsFanOfThreeOrMore(const ZoraderoVertexFan& fan, const ZoraderoPolygonSet& polygons)
{
  if (!fan.GetMesh())
    return false;
  for (MeshValue polygon : polygons)
  {
    if (ReachableCount(fan, polygon) <= 2)
      return false;
  }
  return true;
}

Result<void> CollectFanPolygons(const ZoraderoVertexFan& fan, const ZoraderoPolygonSet& polygons, ZoraderoPolygonSet& reached)
{
  reached.Reset();
  if (!fan.GetMesh())
    return IllegalArgumentError("ZoraderoUtils: illegal MeshObject argument");
  if (polygons.IsEmpty())
    return IllegalArgumentError("ZoraderoMesh: empty selection as argument");

  // Start at the first polygon whose fan is narrow, else (a wide fan) at the smallest one.
  MeshValue start = polygons[0];
  for (MeshValue polygon : polygons)
  {
    if (ReachableCount(fan, polygon) < 3)
    {
      start = polygon;
      break;
    }
  }
  RETURN_IF_ERROR(reached.Append(start));

  // Each step moves to the smallest polygon of the current fan not reached yet. The current polygon
  // never leaves the start's fan, so the walk takes that fan's polygons in ascending order.
  const Int startPosition = fan.FindPosition(start);
  const Int steps = polygons.GetCount() - 1;
  if (startPosition >= 0)
  {
    const Int32 startFan = fan.GetFanOf(startPosition);
    Int taken = 0;
    for (Int i = 0; i < fan.GetPolygonCount() && taken < steps; ++i)
    {
      if (fan.GetFanOf(i) != startFan || i == startPosition)
        continue;
      RETURN_IF_ERROR(reached.Append(fan.GetPolygon(i)));
      ++taken;
    }
  }
  std::sort(reached.begin(), reached.end());
  return OK;
}

} // namespace ZoraderoUtils
