#include "meshtessellation.h"

#include <algorithm>
#include <cmath>

#include "redov/geom/planepointtree.h"

namespace redov::meshtessellation
{

namespace
{
// A point of the projected polygon.
using Point2 = PlanePoint;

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

// The ear a, c, b as a search region of the tree of ring positions: it accepts the positions
// other than its own three that IsInsideTriangle counts as inside or on it, and misses a box lying
// wholly beyond the tolerance outside one of its sides. (q - p) x (x - p) is largest over a box at
// the corner that is rightmost where q.y < p.y and topmost where q.x > p.x; a margin far above its
// rounding error keeps the box when in doubt.
class EarRegion
{
public:
  EarRegion(const Work& work, const Point2* ringPoints, Int32 ia, Int32 ic, Int32 ib)
    : _work(work),
      _ringPoints(ringPoints), _positions{ia, ic, ib}, _corners{ringPoints[ia], ringPoints[ic], ringPoints[ib]}
  {
  }

  // True when no position inside or on box is accepted.
  Bool Misses(const PlaneBox& box) const
  {
    for (Int32 k = 0; k < 3; ++k)
    {
      const Point2& p = _corners[k];
      const Point2& q = _corners[k == 2 ? 0 : k + 1];
      const Point2 corner{q.y < p.y ? box.maxX : box.minX, q.x > p.x ? box.maxY : box.minY};
      const Float64 reachX = std::max(std::fabs(box.minX - p.x), std::fabs(box.maxX - p.x));
      const Float64 reachY = std::max(std::fabs(box.minY - p.y), std::fabs(box.maxY - p.y));
      const Float64 margin = 1e-14 * (std::fabs(q.x - p.x) * reachY + std::fabs(q.y - p.y) * reachX);
      if (Cross(p, q, corner) < -_work.epsilon - margin)
        return true;
    }
    return false;
  }

  // True when position i, none of the ear's own, counts as inside or on the ear.
  Bool Accepts(Int32 i) const
  {
    return i != _positions[0] && i != _positions[1] && i != _positions[2] &&
           IsInsideTriangle(_work, _corners[0], _corners[1], _corners[2], _ringPoints[i]);
  }

private:
  const Work& _work;
  const Point2* _ringPoints;
  Int32 _positions[3];
  Point2 _corners[3];
};

// Writes entry t of entries as the triangle of ring positions ia, ic, ib (its fourth vertex repeats
// the third).
void EmitTriangle(const Work& work, const MeshValue* vertices, MeshValue* entries, Int32 t, Int32 ia, Int32 ic,
                  Int32 ib)
{
  entries[4 * t] = vertices[work.ring[ia]];
  entries[4 * t + 1] = vertices[work.ring[ic]];
  entries[4 * t + 2] = vertices[work.ring[ib]];
  entries[4 * t + 3] = entries[4 * t + 2];
}

// Ear-clips the ring into entries (counter-clockwise triangles of vertex indices); false when stuck.
// The ear search that IndexedEarSearch must match: from current along the ring, the first strictly
// convex corner whose triangle holds no other ring point; when there is none, the first corner that
// turns left within the tolerance (flat) and holds none, each test a walk over the whole ring.
Result<Bool> ClipEarsByWalk(Work& work, const MeshValue* vertices, MeshValue* entries, Int32 room)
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
  auto turnAt = [&](Int32 i) {
    return Cross(work.points[work.ring[prev[i]]], work.points[work.ring[i]], work.points[work.ring[next[i]]]);
  };
  auto isEar = [&](Int32 i) { return IsEmptyTriangleByWalk(work, next, prev[i], i, next[i]); };
  Int32 remaining = count;
  Int32 current = 0;
  Int32 t = 0;
  while (remaining > 3 && t < room)
  {
    Int32 ear = -1;
    Int32 candidate = current;
    for (Int32 k = 0; k < remaining && ear < 0; ++k, candidate = next[candidate])
      ear = turnAt(candidate) > work.epsilon && isEar(candidate) ? candidate : -1;
    candidate = current;
    for (Int32 k = 0; k < remaining && ear < 0; ++k, candidate = next[candidate])
      ear = turnAt(candidate) >= -work.epsilon && isEar(candidate) ? candidate : -1;
    if (ear < 0)
      return false;
    EmitTriangle(work, vertices, entries, t++, prev[ear], ear, next[ear]);
    next[prev[ear]] = next[ear];
    prev[next[ear]] = prev[ear];
    current = next[ear];
    --remaining;
  }
  if (t < room)
    EmitTriangle(work, vertices, entries, t++, prev[current], current, next[current]);
  return t == room;
}

// The walk's ear search (ClipEarsByWalk) without its walks. A corner's test answer holds until a
// neighbour changes (its triangle and turn change) or, when a ring point blocked it, until that
// point is clipped (the remaining points only become fewer). So the strictly convex and the flat
// corners not known to be blocked are kept in two position sets, searched from current as the
// walk goes; a blocked corner leaves its set and is listed under its blocker, and returns when a
// neighbour is clipped or its blocker is. The remaining ring points are kept in a k-d tree, so a
// test reads only the points near the ear.
class IndexedEarSearch
{
public:
  IndexedEarSearch(Work& work, const MeshValue* vertices, MeshValue* entries, Int32 room)
    : _work(work), _vertices(vertices), _entries(entries), _room(room)
  {
  }

  // Ear-clips the ring into entries; false when stuck.
  Result<Bool> Clip()
  {
    RETURN_IF_ERROR(Prepare());
    Int32 remaining = static_cast<Int32>(_work.ring.GetCount());
    Int32 current = 0;
    Int32 t = 0;
    while (remaining > 3 && t < _room)
    {
      ASSIGN_OR_RETURN(Int32 ear, FindEar(_convex, current));
      if (ear < 0)
      {
        ASSIGN_OR_RETURN(ear, FindEar(_flat, current));
      }
      if (ear < 0)
        return false;
      EmitTriangle(_work, _vertices, _entries, t++, _prev[ear], ear, _next[ear]);
      RETURN_IF_ERROR(ClipCorner(ear));
      current = _next[ear];
      --remaining;
    }
    if (t < _room)
      EmitTriangle(_work, _vertices, _entries, t++, _prev[current], current, _next[current]);
    return t == _room;
  }

private:
  // Links the ring, builds the tree of its points and sorts every corner into its set.
  Result<void> Prepare()
  {
    const Int32 count = static_cast<Int32>(_work.ring.GetCount());
    RETURN_IF_ERROR(_prev.Resize(count));
    RETURN_IF_ERROR(_next.Resize(count));
    RETURN_IF_ERROR(_blockers.Resize(count));
    RETURN_IF_ERROR(_firstBlocked.Resize(count));
    RETURN_IF_ERROR(_ringPoints.Resize(count));
    for (Int32 i = 0; i < count; ++i)
    {
      _prev[i] = i == 0 ? count - 1 : i - 1;
      _next[i] = i + 1 < count ? i + 1 : 0;
      _blockers[i] = -1;
      _firstBlocked[i] = -1;
      _ringPoints[i] = _work.points[_work.ring[i]];
    }
    RETURN_IF_ERROR(_tree.Build(_ringPoints.GetFirst(), count));
    RETURN_IF_ERROR(_convex.Init(count));
    RETURN_IF_ERROR(_flat.Init(count));
    for (Int32 i = 0; i < count; ++i)
      Sort(i);
    return OK;
  }

  // Twice the signed area of corner i's triangle.
  Float64 TurnAt(Int32 i) const { return Cross(_ringPoints[_prev[i]], _ringPoints[i], _ringPoints[_next[i]]); }

  // Puts corner i, no longer known to be blocked, into the set its turn calls for.
  void Sort(Int32 i)
  {
    const Float64 turn = TurnAt(i);
    _blockers[i] = -1;
    _convex.Set(i, turn > _work.epsilon);
    _flat.Set(i, turn >= -_work.epsilon && !(turn > _work.epsilon));
  }

  // The first corner of set from current along the ring (positions ascend along it) whose triangle
  // holds no other ring point, or -1; the corners found blocked on the way leave set.
  Result<Int32> FindEar(PositionSet& set, Int32 current)
  {
    for (Int32 candidate = set.NextFrom(current); candidate >= 0; candidate = set.NextFrom(candidate + 1))
    {
      ASSIGN_OR_RETURN(const Bool ear, TestCorner(set, candidate));
      if (ear)
        return candidate;
    }
    for (Int32 candidate = set.NextFrom(0); candidate >= 0 && candidate < current;
         candidate = set.NextFrom(candidate + 1))
    {
      ASSIGN_OR_RETURN(const Bool ear, TestCorner(set, candidate));
      if (ear)
        return candidate;
    }
    return -1;
  }

  // True when corner i's triangle holds no other ring point; otherwise i leaves set and is listed
  // under the point that blocked it.
  Result<Bool> TestCorner(PositionSet& set, Int32 i)
  {
    const Int32 blocker = _tree.FindNear(i, EarRegion(_work, _ringPoints.GetFirst(), _prev[i], i, _next[i]));
    if (blocker < 0)
      return true;
    set.Set(i, false);
    _blockers[i] = blocker;
    RETURN_IF_ERROR(_blockedCorners.Append(i));
    RETURN_IF_ERROR(_nextBlocked.Append(_firstBlocked[blocker]));
    _firstBlocked[blocker] = static_cast<Int32>(_blockedCorners.GetCount() - 1);
    return false;
  }

  // Takes corner ear out of the ring: its neighbours are sorted anew, and so is every corner it
  // blocked that it still blocks.
  Result<void> ClipCorner(Int32 ear)
  {
    _tree.Remove(ear);
    _convex.Set(ear, false);
    _flat.Set(ear, false);
    _next[_prev[ear]] = _next[ear];
    _prev[_next[ear]] = _prev[ear];
    Sort(_prev[ear]);
    Sort(_next[ear]);
    for (Int32 entry = _firstBlocked[ear]; entry >= 0; entry = _nextBlocked[entry])
    {
      // A corner sorted anew since it was listed here may be listed under another point now.
      const Int32 blocked = _blockedCorners[entry];
      if (_blockers[blocked] == ear && _tree.IsIn(blocked))
        Sort(blocked);
    }
    return OK;
  }

  Work& _work;
  const MeshValue* _vertices;
  MeshValue* _entries;
  Int32 _room;
  // Per ring position: its neighbours still in the ring, its point, the position that blocked it
  // (-1: none known) and the first entry of the list of the corners it blocked.
  BaseArray<Int32> _prev;
  BaseArray<Int32> _next;
  BaseArray<Point2> _ringPoints;
  BaseArray<Int32> _blockers;
  BaseArray<Int32> _firstBlocked;
  // The entries of the blocked lists: a corner and the next entry of its list (or -1).
  BaseArray<Int32> _blockedCorners;
  BaseArray<Int32> _nextBlocked;
  PlanePointTree _tree;
  PositionSet _convex;
  PositionSet _flat;
};

// Ear-clips the ring into entries (counter-clockwise triangles of vertex indices); false when stuck.
Result<Bool> ClipEars(Work& work, const MeshValue* vertices, MeshValue* entries, Int32 room, EARSEARCH search)
{
  if (search == EARSEARCH::WALK)
    return ClipEarsByWalk(work, vertices, entries, room);
  IndexedEarSearch indexed(work, vertices, entries, room);
  return indexed.Clip();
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
