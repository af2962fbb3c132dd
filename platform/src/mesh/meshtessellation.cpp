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

// Projects the positions, taken in frame, onto the plane of normal (a right-handed frame keeps
// counter-clockwise).
Result<void> Project(const Vector* positions, Int32 count, const CornerFrame& frame, const Vector& normal, Work& work)
{
  const Vector n = normal.GetNormalized();
  Vector u = std::fabs(n.x) < 0.9 ? Cross(Vector(1.0, 0.0, 0.0), n) : Cross(Vector(0.0, 1.0, 0.0), n);
  u.Normalize();
  const Vector w = Cross(n, u);
  RETURN_IF_ERROR(work.points.Resize(count));
  Float64 minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
  for (Int32 i = 0; i < count; ++i)
  {
    const Vector position = frame(positions[i]);
    const Point2 p{Dot(position, u), Dot(position, w)};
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

// True when point p counts as inside or on triangle (a, c, b): within the tolerance of every side,
// and not at the spot of one of its corners.
Bool IsInsideTriangle(const Work& work, const Point2& a, const Point2& c, const Point2& b, const Point2& p)
{
  if ((p.x == a.x && p.y == a.y) || (p.x == b.x && p.y == b.y) || (p.x == c.x && p.y == c.y))
    return false;
  return Cross(a, c, p) >= -work.epsilon && Cross(c, b, p) >= -work.epsilon && Cross(b, a, p) >= -work.epsilon;
}

// The ring positions bucketed by a uniform grid of about one cell per point over their bounding box,
// so that the emptiness test of an ear reads only the points near it. Cells are stored flat: cell k
// holds the positions cellPoints[cellStart[k] .. cellStart[k] + cellLive[k] - 1]; a clipped position
// is swapped out of its cell's live part, so long thin ears do not read what was clipped before.
struct PointGrid
{
  Float64 minX = 0.0;
  Float64 minY = 0.0;
  Float64 cellsPerUnit = 0.0;
  Int32 columns = 0;
  Int32 rows = 0;
  BaseArray<Int32> cellStart;
  BaseArray<Int32> cellLive;
  BaseArray<Int32> cellPoints;
  BaseArray<Int32> cellOf; // per ring position
  BaseArray<Int32> slotOf; // per ring position: its index in cellPoints

  // Cell column of x (clamped to the grid).
  Int32 Column(Float64 x) const { return ClampCell((x - minX) * cellsPerUnit, columns); }
  // Cell row of y (clamped to the grid).
  Int32 Row(Float64 y) const { return ClampCell((y - minY) * cellsPerUnit, rows); }
  // Lowest y of row (minus infinity for the first row, which also holds what lies below).
  Float64 RowBottom(Int32 row) const { return row == 0 ? -HUGE_VAL : minY + row / cellsPerUnit; }
  // Highest y of row (infinity for the last row).
  Float64 RowTop(Int32 row) const { return row + 1 >= rows ? HUGE_VAL : minY + (row + 1) / cellsPerUnit; }
  // Cell of a scaled coordinate, clamped to 0 .. count - 1 (NaN goes to 0).
  static Int32 ClampCell(Float64 scaled, Int32 count)
  {
    if (!(scaled > 0.0))
      return 0;
    return scaled >= Float64(count - 1) ? count - 1 : static_cast<Int32>(scaled);
  }
  // Takes ring position i out of its cell.
  void Remove(Int32 i)
  {
    const Int32 cell = cellOf[i];
    const Int32 last = cellStart[cell] + --cellLive[cell];
    const Int32 moved = cellPoints[last];
    cellPoints[slotOf[i]] = moved;
    slotOf[moved] = slotOf[i];
    cellPoints[last] = i;
    slotOf[i] = last;
  }
};

// Buckets every ring position into grid; fails only for lack of memory.
Result<void> BuildPointGrid(const Work& work, PointGrid& grid)
{
  const Int32 count = static_cast<Int32>(work.ring.GetCount());
  Float64 minX = HUGE_VAL, maxX = -HUGE_VAL, minY = HUGE_VAL, maxY = -HUGE_VAL;
  for (Int32 i = 0; i < count; ++i)
  {
    const Point2& p = work.points[work.ring[i]];
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const Float64 width = maxX - minX, height = maxY - minY;
  grid.minX = minX;
  grid.minY = minY;
  grid.cellsPerUnit = std::sqrt(Float64(count) / std::max(width * height, 1e-300));
  if (!(grid.cellsPerUnit < HUGE_VAL))
    grid.cellsPerUnit = 0.0;
  grid.columns = static_cast<Int32>(std::clamp(width * grid.cellsPerUnit, 1.0, Float64(count)));
  grid.rows = static_cast<Int32>(std::clamp(height * grid.cellsPerUnit, 1.0, Float64(count)));
  const Int cellCount = Int(grid.columns) * grid.rows;
  RETURN_IF_ERROR(grid.cellStart.Resize(cellCount + 1));
  RETURN_IF_ERROR(grid.cellLive.Resize(cellCount));
  RETURN_IF_ERROR(grid.cellPoints.Resize(count, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  RETURN_IF_ERROR(grid.cellOf.Resize(count, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  RETURN_IF_ERROR(grid.slotOf.Resize(count, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  grid.cellStart.Fill(0);
  grid.cellLive.Fill(0);
  for (Int32 i = 0; i < count; ++i)
  {
    const Point2& p = work.points[work.ring[i]];
    grid.cellOf[i] = static_cast<Int32>(Int(grid.Row(p.y)) * grid.columns + grid.Column(p.x));
    ++grid.cellStart[grid.cellOf[i] + 1];
  }
  for (Int k = 0; k < cellCount; ++k)
    grid.cellStart[k + 1] += grid.cellStart[k];
  for (Int32 i = 0; i < count; ++i)
  {
    const Int32 cell = grid.cellOf[i];
    grid.slotOf[i] = grid.cellStart[cell] + grid.cellLive[cell]++;
    grid.cellPoints[grid.slotOf[i]] = i;
  }
  return OK;
}

// True when no other ring point lies inside or on triangle (a, c, b), by a walk over the whole ring.
Bool IsEmptyTriangleByWalk(const Work& work, const Int32* next, Int32 ia, Int32 ic, Int32 ib)
{
  const Point2& a = work.points[work.ring[ia]];
  const Point2& c = work.points[work.ring[ic]];
  const Point2& b = work.points[work.ring[ib]];
  for (Int32 i = next[ib]; i != ia; i = next[i])
  {
    if (IsInsideTriangle(work, a, c, b, work.points[work.ring[i]]))
      return false;
  }
  return true;
}

// The x-range [x0, x1] of triangle (corners) within the strip y0 <= y <= y1; false when they do not meet.
Bool StripRange(const Point2* corners, Float64 y0, Float64 y1, Float64& x0, Float64& x1)
{
  x0 = HUGE_VAL;
  x1 = -HUGE_VAL;
  for (Int32 k = 0; k < 3; ++k)
  {
    const Point2& p = corners[k];
    const Point2& q = corners[k == 2 ? 0 : k + 1];
    if (p.y >= y0 && p.y <= y1)
    {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
    }
    for (const Float64 y : {y0, y1})
    {
      if ((p.y - y) * (q.y - y) < 0.0)
      {
        const Float64 x = p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y);
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
      }
    }
  }
  return x0 <= x1;
}

// True when no other ring point lies inside or on triangle (a, c, b). The points that pass the
// tolerant side tests are those whose barycentric weights are all at least -delta, delta = epsilon /
// turn: the triangle scaled by 1 + 3 delta about its centroid. Only the grid cells that this scaled
// triangle (widened by a rounding margin) crosses are read, row by row. A corner that does not turn
// left (whose region is unbounded) walks the whole ring instead; both give the same answer.
Bool IsEmptyTriangle(const Work& work, const PointGrid& grid, const Int32* next, Int32 ia, Int32 ic, Int32 ib)
{
  const Point2& a = work.points[work.ring[ia]];
  const Point2& c = work.points[work.ring[ic]];
  const Point2& b = work.points[work.ring[ib]];
  const Float64 turn = Cross(a, c, b);
  if (!(turn > 0.0))
    return IsEmptyTriangleByWalk(work, next, ia, ic, ib);
  const Float64 scale = 1.0 + 3.0 * work.epsilon / turn;
  const Point2 centroid{(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0};
  Point2 region[3] = {a, c, b};
  for (Point2& corner : region)
    corner = Point2{centroid.x + scale * (corner.x - centroid.x), centroid.y + scale * (corner.y - centroid.y)};
  const Float64 minY = std::min({region[0].y, region[1].y, region[2].y});
  const Float64 maxY = std::max({region[0].y, region[1].y, region[2].y});
  const Float64 margin = 1e-9 * (std::fabs(centroid.x) + std::fabs(centroid.y) + scale * (maxY - minY) +
                                 scale * (std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x})));
  if (!(margin < HUGE_VAL))
    return IsEmptyTriangleByWalk(work, next, ia, ic, ib);
  const Int32 row1 = grid.Row(maxY + margin);
  for (Int32 row = grid.Row(minY - margin); row <= row1; ++row)
  {
    Float64 x0 = 0.0, x1 = 0.0;
    if (!StripRange(region, grid.RowBottom(row) - margin, grid.RowTop(row) + margin, x0, x1))
      continue;
    const Int32 column1 = grid.Column(x1 + margin);
    for (Int32 column = grid.Column(x0 - margin); column <= column1; ++column)
    {
      const Int32 cell = row * grid.columns + column;
      const Int32 end = grid.cellStart[cell] + grid.cellLive[cell];
      for (Int32 k = grid.cellStart[cell]; k < end; ++k)
      {
        const Int32 i = grid.cellPoints[k];
        if (i != ia && i != ic && i != ib && IsInsideTriangle(work, a, c, b, work.points[work.ring[i]]))
          return false;
      }
    }
  }
  return true;
}

// A set of ring positions as a bit field with one summary bit per word, so that the next member at
// or after a position is found in about n / 4096 steps.
struct PositionSet
{
  BaseArray<UInt64> words;
  BaseArray<UInt64> summary;

  // Sizes the set for count positions, all out; fails only for lack of memory.
  Result<void> Init(Int32 count)
  {
    RETURN_IF_ERROR(words.Resize((count + 63) / 64));
    RETURN_IF_ERROR(summary.Resize((words.GetCount() + 63) / 64));
    words.Fill(0);
    summary.Fill(0);
    return OK;
  }
  // Puts position i in the set (member true) or takes it out.
  void Set(Int32 i, Bool member)
  {
    UInt64& word = words[i / 64];
    word = member ? word | UInt64(1) << (i % 64) : word & ~(UInt64(1) << (i % 64));
    UInt64& bit = summary[i / 4096];
    bit = word ? bit | UInt64(1) << (i / 64 % 64) : bit & ~(UInt64(1) << (i / 64 % 64));
  }
  // The smallest member at or after from; -1 when there is none.
  Int32 NextFrom(Int32 from) const
  {
    Int w = from / 64;
    if (w >= words.GetCount())
      return -1;
    const UInt64 rest = words[w] & (~UInt64(0) << (from % 64));
    if (rest)
      return static_cast<Int32>(w * 64 + __builtin_ctzll(rest));
    ++w;
    for (Int s = w / 64; s < summary.GetCount(); ++s)
    {
      const UInt64 bits = w / 64 == s && w % 64 ? summary[s] & (~UInt64(0) << (w % 64)) : summary[s];
      if (w / 64 > s || !bits)
        continue;
      const Int word = s * 64 + __builtin_ctzll(bits);
      return static_cast<Int32>(word * 64 + __builtin_ctzll(words[word]));
    }
    return -1;
  }
};

// Ear-clips the ring into entries (counter-clockwise triangles of vertex indices); false when stuck.
Result<Bool> ClipEars(Work& work, const MeshValue* vertices, MeshValue* entries, Int32 room, EARSEARCH search)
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
  PointGrid grid;
  RETURN_IF_ERROR(BuildPointGrid(work, grid));
  auto emit = [&](Int32 t, Int32 ia, Int32 ic, Int32 ib) {
    entries[4 * t] = vertices[work.ring[ia]];
    entries[4 * t + 1] = vertices[work.ring[ic]];
    entries[4 * t + 2] = vertices[work.ring[ib]];
    entries[4 * t + 3] = entries[4 * t + 2];
  };
  auto turnAt = [&](Int32 i) {
    return Cross(work.points[work.ring[prev[i]]], work.points[work.ring[i]], work.points[work.ring[next[i]]]);
  };
  // The strictly convex positions, kept current as ears are clipped (only an ear's two neighbours turn anew).
  PositionSet convex;
  RETURN_IF_ERROR(convex.Init(count));
  for (Int32 i = 0; i < count; ++i)
    convex.Set(i, turnAt(i) > work.epsilon);
  auto isEar = [&](Int32 i) {
    return search == EARSEARCH::WALK ? IsEmptyTriangleByWalk(work, next, prev[i], i, next[i])
                                     : IsEmptyTriangle(work, grid, next, prev[i], i, next[i]);
  };
  Int32 remaining = count;
  Int32 current = 0;
  Int32 t = 0;
  while (remaining > 3 && t < room)
  {
    // Strictly convex ears first, in ring order from current (positions ascend along the ring, so
    // that order is ascending from current, then from 0); a flat corner only when nothing else is left.
    Int32 ear = -1;
    for (Int32 candidate = current, k = 0; search == EARSEARCH::WALK && k < remaining && ear < 0;
         ++k, candidate = next[candidate])
      ear = turnAt(candidate) > work.epsilon && isEar(candidate) ? candidate : -1;
    for (Int32 candidate = convex.NextFrom(current); candidate >= 0 && ear < 0;
         candidate = convex.NextFrom(candidate + 1))
      ear = isEar(candidate) ? candidate : -1;
    for (Int32 candidate = convex.NextFrom(0); candidate >= 0 && candidate < current && ear < 0;
         candidate = convex.NextFrom(candidate + 1))
      ear = isEar(candidate) ? candidate : -1;
    Int32 candidate = current;
    for (Int32 k = 0; k < remaining && ear < 0; ++k, candidate = next[candidate])
      ear = turnAt(candidate) >= -work.epsilon && isEar(candidate) ? candidate : -1;
    if (ear < 0)
      return false;
    emit(t++, prev[ear], ear, next[ear]);
    grid.Remove(ear);
    convex.Set(ear, false);
    next[prev[ear]] = next[ear];
    prev[next[ear]] = prev[ear];
    convex.Set(prev[ear], turnAt(prev[ear]) > work.epsilon);
    convex.Set(next[ear], turnAt(next[ear]) > work.epsilon);
    current = next[ear];
    --remaining;
  }
  if (t < room)
    emit(t++, prev[current], current, next[current]);
  return t == room;
}
} // namespace

Result<void> Tessellate(MeshPolygon& polygon, const Vector* positions, EARSEARCH search)
{
  if (!polygon.IsNgon())
    return OK;
  const Int32 outlineCount = polygon.GetOutlineCount();
  const Int32 vertexCount = polygon.GetAllVertexCount();
  const Int32 room = polygon.GetTessellationPolygonCount(true);

  // Hull normal (Newell); a vanishing one means a degenerate outline. It and the projection take the
  // positions in their product frame (the positions themselves at ordinary sizes), so that the
  // products of the cut neither overflow nor vanish for a polygon of any size anywhere.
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
  {
    WriteHullFan(polygon);
    return OK;
  }

  Work work;
  RETURN_IF_ERROR(Project(positions, vertexCount, frame, normal, work));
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
  ASSIGN_OR_RETURN(const Bool clipped,
                   ClipEars(work, polygon.GetAllVertexPtr(), polygon.GetTessellationPtr(), room, search));
  if (!clipped)
    WriteHullFan(polygon);
  return OK;
}

} // namespace redov::meshtessellation
