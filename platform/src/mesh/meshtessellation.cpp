#include "meshtessellation.h"

#include <algorithm>
#include <cmath>

namespace redov::meshtessellation
{

namespace
{
// A point of the projected polygon.
struct Point2
{
  Float64 x;
  Float64 y;
};

// Twice the signed area of triangle (a, b, c): positive when counter-clockwise.
Float64 Cross(const Point2& a, const Point2& b, const Point2& c)
{
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Work data of one triangulation: projected points by full-list position, and the ring of positions
// that the bridged outline walks.
struct Work
{
  BaseArray<Point2> points;
  BaseArray<Int32> ring;
  Float64 epsilon = 0.0;
};

// Projects the positions onto the plane of normal (a right-handed frame keeps counter-clockwise).
Result<void> Project(const Vector* positions, Int32 count, const Vector& normal, Work& work)
{
  const Vector n = normal.GetNormalized();
  Vector u = std::fabs(n.x) < 0.9 ? Cross(Vector(1.0, 0.0, 0.0), n) : Cross(Vector(0.0, 1.0, 0.0), n);
  u.Normalize();
  const Vector w = Cross(n, u);
  RETURN_IF_ERROR(work.points.Resize(count));
  Float64 minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
  for (Int32 i = 0; i < count; ++i)
  {
    const Point2 p{Dot(positions[i], u), Dot(positions[i], w)};
    work.points[i] = p;
    minX = i ? std::min(minX, p.x) : p.x;
    maxX = i ? std::max(maxX, p.x) : p.x;
    minY = i ? std::min(minY, p.y) : p.y;
    maxY = i ? std::max(maxY, p.y) : p.y;
  }
  const Float64 extent = std::max(maxX - minX, maxY - minY);
  work.epsilon = 1e-12 * extent * extent;
  return OK;
}

// Twice the signed area of an outline given by full-list positions first .. first + count - 1.
Float64 OutlineArea(const Work& work, Int32 first, Int32 count)
{
  Float64 area = 0.0;
  for (Int32 i = 0; i < count; ++i)
  {
    const Point2& a = work.points[first + i];
    const Point2& b = work.points[first + (i + 1 < count ? i + 1 : 0)];
    area += a.x * b.y - b.x * a.y;
  }
  return area;
}

// Joins a hole (full-list positions first .. first + count - 1, walked clockwise) into the ring
// through a bridge from its rightmost point to a visible ring point; false when none is found.
Result<Bool> BridgeHole(Work& work, Int32 first, Int32 count, Bool reversed)
{
  auto holePosition = [&](Int32 k) { return first + (reversed ? (count - k) % count : k); };
  Int32 mk = 0;
  for (Int32 k = 1; k < count; ++k)
  {
    if (work.points[holePosition(k)].x > work.points[holePosition(mk)].x)
      mk = k;
  }
  const Point2 m = work.points[holePosition(mk)];
  const Int ringCount = work.ring.GetCount();

  // Nearest ring edge crossed by the ray from m towards +x.
  Int bestEdge = -1;
  Float64 bestX = 0.0;
  for (Int i = 0; i < ringCount; ++i)
  {
    const Point2& a = work.points[work.ring[i]];
    const Point2& b = work.points[work.ring[i + 1 < ringCount ? i + 1 : 0]];
    if ((a.y > m.y && b.y > m.y) || (a.y < m.y && b.y < m.y) || a.y == b.y)
      continue;
    const Float64 x = a.x + (m.y - a.y) * (b.x - a.x) / (b.y - a.y);
    if (x >= m.x && (bestEdge < 0 || x < bestX))
    {
      bestEdge = i;
      bestX = x;
    }
  }
  if (bestEdge < 0)
    return false;
  const Int nextOfBest = bestEdge + 1 < ringCount ? bestEdge + 1 : 0;
  const Point2& ea = work.points[work.ring[bestEdge]];
  const Point2& eb = work.points[work.ring[nextOfBest]];
  Int bridge = ea.x >= eb.x ? bestEdge : nextOfBest;
  const Point2 hit{bestX, m.y};
  // A reflex ring point inside triangle (m, hit, bridge) blocks the view: take the one closest in angle.
  const Point2 p = work.points[work.ring[bridge]];
  Float64 bestAngle = 2.0;
  for (Int i = 0; i < ringCount; ++i)
  {
    const Point2& r = work.points[work.ring[i]];
    const Point2& prev = work.points[work.ring[i == 0 ? ringCount - 1 : i - 1]];
    const Point2& next = work.points[work.ring[i + 1 < ringCount ? i + 1 : 0]];
    if (i == bridge || Cross(prev, r, next) > work.epsilon || r.x < m.x)
      continue;
    const Float64 s1 = Cross(m, hit, r), s2 = Cross(hit, p, r), s3 = Cross(p, m, r);
    const Bool inside = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
    if (!inside)
      continue;
    const Float64 dx = r.x - m.x, dy = r.y - m.y;
    const Float64 length = std::sqrt(dx * dx + dy * dy);
    const Float64 angle = length > 0.0 ? 1.0 - dx / length : 0.0;
    if (angle < bestAngle)
    {
      bestAngle = angle;
      bridge = i;
    }
  }
  // ring = ... bridge, hole from m around back to m, bridge again, ...
  BaseArray<Int32> joined;
  RETURN_IF_ERROR(joined.EnsureCapacity(ringCount + count + 2));
  RETURN_IF_ERROR(joined.AppendBlock(work.ring.GetFirst(), bridge + 1));
  for (Int32 k = 0; k <= count; ++k)
    RETURN_IF_ERROR(joined.Append(holePosition((mk + k) % count)));
  RETURN_IF_ERROR(joined.Append(work.ring[bridge]));
  RETURN_IF_ERROR(joined.AppendBlock(work.ring.GetFirst() + bridge + 1, ringCount - bridge - 1));
  work.ring.Swap(joined);
  return true;
}

// True when no other ring point lies inside or on triangle (a, c, b) (points at a corner's spot excepted).
Bool IsEmptyTriangle(const Work& work, const Int32* next, Int32 ia, Int32 ic, Int32 ib)
{
  const Point2& a = work.points[work.ring[ia]];
  const Point2& c = work.points[work.ring[ic]];
  const Point2& b = work.points[work.ring[ib]];
  for (Int32 i = next[ib]; i != ia; i = next[i])
  {
    const Point2& p = work.points[work.ring[i]];
    if ((p.x == a.x && p.y == a.y) || (p.x == b.x && p.y == b.y) || (p.x == c.x && p.y == c.y))
      continue;
    if (Cross(a, c, p) >= -work.epsilon && Cross(c, b, p) >= -work.epsilon && Cross(b, a, p) >= -work.epsilon)
      return false;
  }
  return true;
}

// Ear-clips the ring into entries (counter-clockwise triangles of vertex indices); false when stuck.
Result<Bool> ClipEars(Work& work, const MeshValue* vertices, MeshValue* entries, Int32 room)
{
  const Int32 count = static_cast<Int32>(work.ring.GetCount());
  BaseArray<Int32> links;
  RETURN_IF_ERROR(links.Resize(2 * count));
  Int32* prev = links.GetFirst();
  Int32* next = prev + count;
  for (Int32 i = 0; i < count; ++i)
  {
    prev[i] = i == 0 ? count - 1 : i - 1;
    next[i] = i + 1 < count ? i + 1 : 0;
  }
  auto emit = [&](Int32 t, Int32 ia, Int32 ic, Int32 ib) {
    entries[4 * t] = vertices[work.ring[ia]];
    entries[4 * t + 1] = vertices[work.ring[ic]];
    entries[4 * t + 2] = vertices[work.ring[ib]];
    entries[4 * t + 3] = entries[4 * t + 2];
  };
  Int32 remaining = count;
  Int32 current = 0;
  Int32 t = 0;
  while (remaining > 3 && t < room)
  {
    // Strictly convex ears first; a flat corner only when nothing else is left.
    Int32 ear = -1;
    for (Int32 pass = 0; pass < 2 && ear < 0; ++pass)
    {
      Int32 candidate = current;
      for (Int32 k = 0; k < remaining; ++k, candidate = next[candidate])
      {
        const Float64 turn = Cross(work.points[work.ring[prev[candidate]]], work.points[work.ring[candidate]],
                                   work.points[work.ring[next[candidate]]]);
        const Bool convex = pass == 0 ? turn > work.epsilon : turn >= -work.epsilon;
        if (convex && IsEmptyTriangle(work, next, prev[candidate], candidate, next[candidate]))
        {
          ear = candidate;
          break;
        }
      }
    }
    if (ear < 0)
      return false;
    emit(t++, prev[ear], ear, next[ear]);
    next[prev[ear]] = next[ear];
    prev[next[ear]] = prev[ear];
    current = next[ear];
    --remaining;
  }
  if (t < room)
    emit(t++, prev[current], current, next[current]);
  return t == room;
}
} // namespace

Result<void> Tessellate(MeshPolygon& polygon, const Vector* positions)
{
  if (!polygon.IsNgon())
    return OK;
  const Int32 outlineCount = polygon.GetOutlineCount();
  const Int32 vertexCount = polygon.GetAllVertexCount();
  const Int32 room = polygon.GetTessellationPolygonCount(true);

  // Hull normal (Newell); a vanishing one means a degenerate outline.
  const Int32 hullCount = polygon.GetOutlineVertexCount(0);
  Vector normal;
  Float64 squaredPerimeter = 0.0;
  for (Int32 i = 0; i < hullCount; ++i)
  {
    const Vector& a = positions[i];
    const Vector& b = positions[i + 1 < hullCount ? i + 1 : 0];
    normal += Cross(a, b);
    squaredPerimeter += (b - a).GetSquaredLength();
  }
  if (!(normal.GetLength() > 1e-12 * squaredPerimeter) || !normal.IsFinite())
  {
    WriteHullFan(polygon);
    return OK;
  }

  Work work;
  RETURN_IF_ERROR(Project(positions, vertexCount, normal, work));
  RETURN_IF_ERROR(work.ring.Resize(hullCount));
  for (Int32 i = 0; i < hullCount; ++i)
    work.ring[i] = i;

  // Holes by rightmost point, rightmost first; each walked clockwise whatever its stored winding.
  BaseArray<Int32> holes;
  for (Int32 o = 1; o < outlineCount; ++o)
    RETURN_IF_ERROR(holes.Append(o));
  auto rightmost = [&](Int32 o) {
    Float64 x = -HUGE_VAL;
    for (Int32 k = 0; k < polygon.GetOutlineVertexCount(o); ++k)
      x = std::max(x, work.points[polygon.GetOutlineStart(o) + k].x);
    return x;
  };
  std::sort(holes.begin(), holes.end(), [&](Int32 a, Int32 b) { return rightmost(a) > rightmost(b); });
  for (Int32 o : holes)
  {
    const Int32 first = polygon.GetOutlineStart(o);
    const Int32 count = polygon.GetOutlineVertexCount(o);
    ASSIGN_OR_RETURN(const Bool bridged, BridgeHole(work, first, count, OutlineArea(work, first, count) > 0.0));
    if (!bridged)
    {
      WriteHullFan(polygon);
      return OK;
    }
  }
  ASSIGN_OR_RETURN(const Bool clipped, ClipEars(work, polygon.GetAllVertexPtr(), polygon.GetTessellationPtr(), room));
  if (!clipped)
    WriteHullFan(polygon);
  return OK;
}

} // namespace redov::meshtessellation
