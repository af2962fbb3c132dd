#include "meshtessellation.h"

#include <cmath>

#include "redov/geom/convexring.h"
#include "redov/geom/planetriangulation.h"

namespace redov::meshtessellation
{

namespace
{
// Projects the positions, taken in frame, onto the plane of normal (a right-handed frame keeps
// counter-clockwise).
Result<void> Project(const Vector* positions, Int32 count, const CornerFrame& frame, const Vector& normal,
                     BaseArray<PlanePoint>& points)
{
  const Vector n = normal.GetNormalized();
  Vector u = std::fabs(n.x) < 0.9 ? Cross(Vector(1.0, 0.0, 0.0), n) : Cross(Vector(0.0, 1.0, 0.0), n);
  u.Normalize();
  const Vector w = Cross(n, u);
  RETURN_IF_ERROR(points.Resize(count));
  for (Int32 i = 0; i < count; ++i)
  {
    const Vector position = frame(positions[i]);
    points[i] = PlanePoint{Dot(position, u), Dot(position, w)};
  }
  return OK;
}

// True when two of a triangle's vertices are one.
Bool RepeatsVertex(MeshValue a, MeshValue b, MeshValue c) { return a == b || b == c || c == a; }

// Writes the triangles (three positions of the full vertex list each) as the polygon's entries:
// those of three vertices first, then those whose vertices repeat, then degenerate filler up to the
// room (readers count the entries before the first that repeats a vertex).
void WriteTriangles(MeshPolygon& polygon, const BaseArray<Int32>& triangles)
{
  const MeshValue* vertices = polygon.GetAllVertexPtr();
  MeshValue* entries = polygon.GetTessellationPtr();
  const Int32 room = polygon.GetTessellationPolygonCount(true);
  Int32 written = 0;
  for (Int32 pass = 0; pass < 2; ++pass)
  {
    for (Int t = 0; t + 2 < triangles.GetCount() && written < room; t += 3)
    {
      const MeshValue a = vertices[triangles[t]];
      const MeshValue b = vertices[triangles[t + 1]];
      const MeshValue c = vertices[triangles[t + 2]];
      if (RepeatsVertex(a, b, c) != (pass == 1))
        continue;
      MeshValue* entry = entries + 4 * written++;
      entry[0] = a;
      entry[1] = b;
      entry[2] = c;
      entry[3] = c;
    }
  }
  for (; written < room; ++written)
  {
    for (Int32 k = 0; k < 4; ++k)
      entries[4 * written + k] = vertices[0];
  }
}

// The fan for an n-gon that cannot be cut: over the hull without holes; with holes over the ring
// that runs from the hull's first corner round each hole (in its stored order) and back, then along
// the hull, fanned from a corner the ring passes once and that is no neighbour of the first (the
// third, or the second of a triangle), so that its diagonals to the first run along no hull edge.
Result<void> WriteFallbackFan(MeshPolygon& polygon)
{
  const Int32 outlineCount = polygon.GetOutlineCount();
  if (outlineCount == 1)
  {
    WriteHullFan(polygon);
    return OK;
  }
  BaseArray<Int32> ring;
  RETURN_IF_ERROR(ring.Append(0));
  for (Int32 o = 1; o < outlineCount; ++o)
  {
    const Int32 first = polygon.GetOutlineStart(o);
    for (Int32 k = 0; k < polygon.GetOutlineVertexCount(o); ++k)
      RETURN_IF_ERROR(ring.Append(first + k));
    RETURN_IF_ERROR(ring.Append(first));
    RETURN_IF_ERROR(ring.Append(0));
  }
  const Int32 hullCount = polygon.GetOutlineVertexCount(0);
  const Int32 apex = static_cast<Int32>(ring.GetCount()) + (hullCount > 3 ? 1 : 0);
  for (Int32 i = 1; i < hullCount; ++i)
    RETURN_IF_ERROR(ring.Append(i));
  const Int32 count = static_cast<Int32>(ring.GetCount());
  BaseArray<Int32> triangles;
  RETURN_IF_ERROR(triangles.EnsureCapacity(3 * Int(count - 2)));
  for (Int32 i = 1; i + 1 < count; ++i)
  {
    RETURN_IF_ERROR(triangles.Append(ring[apex]));
    RETURN_IF_ERROR(triangles.Append(ring[(apex + i) % count]));
    RETURN_IF_ERROR(triangles.Append(ring[(apex + i + 1) % count]));
  }
  WriteTriangles(polygon, triangles);
  return OK;
}
} // namespace

Result<void> Tessellate(MeshPolygon& polygon, const Vector* positions)
{
  if (!polygon.IsNgon())
    return OK;
  const Int32 outlineCount = polygon.GetOutlineCount();
  const Int32 vertexCount = polygon.GetAllVertexCount();

  // Hull normal (Newell); a vanishing one means a degenerate outline. It and the projection take the
  // positions in their product frame (the positions themselves at ordinary sizes), so that the
  // projected points neither overflow nor vanish for a polygon of any size anywhere.
  const CornerFrame frame = GetCornerFrame(vertexCount, [&](Int i) { return positions[i]; });
  const Int32 hullCount = polygon.GetOutlineVertexCount(0);
  Vector normal;
  Float64 squaredPerimeter = 0.0;
  for (Int32 i = 0; i < hullCount; ++i)
  {
    const Vector a = frame(positions[i]);
    const Vector b = frame(positions[i + 1 < hullCount ? i + 1 : 0]);
    normal += Cross(a, b);
    squaredPerimeter += (b - a).GetSquaredLength();
  }
  if (!(normal.GetLength() > 1e-12 * squaredPerimeter) || !normal.IsFinite())
    return WriteFallbackFan(polygon);

  BaseArray<PlanePoint> points;
  RETURN_IF_ERROR(Project(positions, vertexCount, frame, normal, points));
  BaseArray<Int32> triangles;
  if (outlineCount == 1 && IsStrictlyConvex(hullCount, [&](Int i) -> const PlanePoint& { return points[i]; }))
  {
    RETURN_IF_ERROR(AppendConvexFan(hullCount, triangles));
    WriteTriangles(polygon, triangles);
    return OK;
  }
  BaseArray<Int32> ringSizes;
  RETURN_IF_ERROR(ringSizes.Resize(outlineCount));
  for (Int32 o = 0; o < outlineCount; ++o)
    ringSizes[o] = polygon.GetOutlineVertexCount(o);
  const Result<void> cut = TriangulatePlaneRings(points.GetFirst(), ringSizes.GetFirst(), outlineCount, triangles);
  if (cut.IsError())
  {
    if (cut.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY))
      return cut;
    return WriteFallbackFan(polygon);
  }
  WriteTriangles(polygon, triangles);
  return OK;
}

} // namespace redov::meshtessellation
