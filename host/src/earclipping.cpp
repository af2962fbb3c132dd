// The n-gon builder's ear clipping: a strictly convex ring is cut at once, any other ring corner by
// corner with each corner's state kept and the ring's points in a k-d tree.
#include "earclipping.h"

#include <algorithm>
#include <functional>

namespace
{
// Cuts a strictly convex ring (IsStrictlyConvex) into the triangles that cutting the first ear in
// ring order gives, without testing any: in such a ring every corner is an ear, so the first corner
// is cut each time, a fan around the last point, and the last three points close it in ring order.
redov::Result<void> CutConvexRing(const redov::BaseArray<Int32>& ring, redov::BaseArray<Int32>& triangles)
{
  const Int count = ring.GetCount();
  RETURN_IF_ERROR(triangles.EnsureCapacity(triangles.GetCount() + 3 * (count - 2)));
  for (Int i = 0; i + 3 < count; ++i)
  {
    RETURN_IF_ERROR(triangles.Append(ring[count - 1]));
    RETURN_IF_ERROR(triangles.Append(ring[i]));
    RETURN_IF_ERROR(triangles.Append(ring[i + 1]));
  }
  for (Int i = count - 3; i < count; ++i)
    RETURN_IF_ERROR(triangles.Append(ring[i]));
  return redov::OK;
}

// The closed counter-clockwise triangle of an ear a, b, c as a search region of the point tree:
// it accepts the points inside or on it other than its corners' own points (exact tests).
class EarTriangle
{
public:
  EarTriangle(const redov::BaseArray<Point2>& points, Int32 a, Int32 b, Int32 c)
    : _points(points), _corners{a, b, c}, _at{points[a], points[b], points[c]}
  {
    _box = redov::PlaneBox{std::min({_at[0].x, _at[1].x, _at[2].x}), std::min({_at[0].y, _at[1].y, _at[2].y}),
                           std::max({_at[0].x, _at[1].x, _at[2].x}), std::max({_at[0].y, _at[1].y, _at[2].y})};
  }

  // True when no point inside or on box lies in the triangle: the boxes do not meet, or box lies
  // wholly right of an edge p -> q. (q - p) x (corner - p) is largest at the corner that is
  // rightmost where q.y < p.y and topmost where q.x > p.x. A box that holds the triangle's box
  // meets the triangle.
  Bool Misses(const redov::PlaneBox& box) const
  {
    if (box.maxX < _box.minX || box.minX > _box.maxX || box.maxY < _box.minY || box.minY > _box.maxY)
      return true;
    if (box.minX <= _box.minX && box.maxX >= _box.maxX && box.minY <= _box.minY && box.maxY >= _box.maxY)
      return false;
    for (Int32 k = 0; k < 3; ++k)
    {
      const Point2& p = _at[k];
      const Point2& q = _at[(k + 1) % 3];
      const Point2 corner{q.y < p.y ? box.maxX : box.minX, q.x > p.x ? box.maxY : box.minY};
      if (Turn(p, q, corner) < 0)
        return true;
    }
    return false;
  }

  // True when point, no corner's own point, lies inside or on the triangle.
  Bool Accepts(Int32 point) const
  {
    if (point == _corners[0] || point == _corners[1] || point == _corners[2])
      return false;
    const Point2& p = _points[point];
    return Turn(_at[0], _at[1], p) >= 0 && Turn(_at[1], _at[2], p) >= 0 && Turn(_at[2], _at[0], p) >= 0;
  }

private:
  const redov::BaseArray<Point2>& _points;
  Int32 _corners[3];
  Point2 _at[3];
  redov::PlaneBox _box;
};

// A corner's state: still to be tested (and waiting among the candidates), tested and no ear
// (reflex, or blocked by a point), or cut.
constexpr UChar kUntested = 0;
constexpr UChar kNoEar = 1;
constexpr UChar kCut = 2;

// The cut of one ring. Corners are the ring's positions, linked to their neighbours still in the
// ring; the candidates are a min-heap of positions whose corners may be ears, so the foremost one
// is tested first. A corner blocked by a point is listed under that point and becomes a candidate
// again when the point leaves the ring (its last corner is cut).
class EarClipper
{
public:
  EarClipper(const redov::BaseArray<Int32>& ring, const redov::BaseArray<Point2>& projected)
    : _ring(ring), _projected(projected)
  {
  }

  // Cuts the whole ring into triangles (see ClipEars).
  redov::Result<void> Cut(redov::BaseArray<Int32>& triangles)
  {
    RETURN_IF_ERROR(Prepare());
    Int32 remaining = static_cast<Int32>(_ring.GetCount());
    Int32 first = 0;
    RETURN_IF_ERROR(triangles.EnsureCapacity(triangles.GetCount() + 3 * (remaining - 2)));
    while (remaining > 3)
    {
      if (_candidates.IsEmpty())
        return redov::IllegalArgumentError("AddNgonFromOutlines: the outlines cannot be cut into triangles");
      std::pop_heap(_candidates.begin(), _candidates.end(), std::greater<Int32>());
      const Int32 corner = *_candidates.GetLast();
      _candidates.Pop();
      if (_states[corner] != kUntested)
        continue;
      ASSIGN_OR_RETURN(const Bool ear, TestCorner(corner));
      if (!ear)
        continue;
      RETURN_IF_ERROR(triangles.Append(_ring[_previous[corner]]));
      RETURN_IF_ERROR(triangles.Append(_ring[corner]));
      RETURN_IF_ERROR(triangles.Append(_ring[_next[corner]]));
      first = corner == first ? _next[corner] : first;
      RETURN_IF_ERROR(CutCorner(corner));
      --remaining;
    }
    RETURN_IF_ERROR(triangles.Append(_ring[first]));
    RETURN_IF_ERROR(triangles.Append(_ring[_next[first]]));
    RETURN_IF_ERROR(triangles.Append(_ring[_next[_next[first]]]));
    return redov::OK;
  }

private:
  // Links the corners, counts each point's corners, builds the tree of the points and makes every
  // corner a candidate.
  redov::Result<void> Prepare()
  {
    const Int32 count = static_cast<Int32>(_ring.GetCount());
    const Int32 pointCount = static_cast<Int32>(_projected.GetCount());
    RETURN_IF_ERROR(_previous.Resize(count));
    RETURN_IF_ERROR(_next.Resize(count));
    RETURN_IF_ERROR(_states.Resize(count));
    RETURN_IF_ERROR(_blockers.Resize(count));
    RETURN_IF_ERROR(_candidates.Resize(count));
    for (Int32 i = 0; i < count; ++i)
    {
      _previous[i] = (i + count - 1) % count;
      _next[i] = (i + 1) % count;
      _states[i] = kUntested;
      _blockers[i] = -1;
      // Ascending positions are a min-heap already.
      _candidates[i] = i;
    }
    RETURN_IF_ERROR(_pointCorners.Resize(pointCount));
    RETURN_IF_ERROR(_firstBlocked.Resize(pointCount));
    std::fill(_pointCorners.begin(), _pointCorners.end(), 0);
    std::fill(_firstBlocked.begin(), _firstBlocked.end(), -1);
    for (Int32 point : _ring)
      ++_pointCorners[point];
    RETURN_IF_ERROR(_tree.Build(_projected.GetFirst(), pointCount));
    // Points of the projection that the ring does not pass are no part of it.
    for (Int32 point = 0; point < pointCount; ++point)
    {
      if (_pointCorners[point] == 0)
        _tree.Remove(point);
    }
    return redov::OK;
  }

  // Tests whether corner is an ear; a corner that is none keeps its state until a neighbour
  // changes or, when a point blocked it, until that point leaves the ring.
  redov::Result<Bool> TestCorner(Int32 corner)
  {
    const Int32 a = _ring[_previous[corner]];
    const Int32 b = _ring[corner];
    const Int32 c = _ring[_next[corner]];
    if (Turn(_projected[a], _projected[b], _projected[c]) <= 0)
    {
      _states[corner] = kNoEar;
      _blockers[corner] = -1;
      return false;
    }
    const Int32 blocker = _tree.FindNear(b, EarTriangle(_projected, a, b, c));
    if (blocker < 0)
      return true;
    _states[corner] = kNoEar;
    _blockers[corner] = blocker;
    RETURN_IF_ERROR(_blockedCorners.Append(corner));
    RETURN_IF_ERROR(_nextBlocked.Append(_firstBlocked[blocker]));
    _firstBlocked[blocker] = static_cast<Int32>(_blockedCorners.GetCount() - 1);
    return false;
  }

  // Takes corner out of the ring: its neighbours become candidates, and when its point leaves the
  // ring, so do the corners that point blocked.
  redov::Result<void> CutCorner(Int32 corner)
  {
    const Int32 before = _previous[corner];
    const Int32 after = _next[corner];
    _next[before] = after;
    _previous[after] = before;
    _states[corner] = kCut;
    RETURN_IF_ERROR(MakeCandidate(before));
    RETURN_IF_ERROR(MakeCandidate(after));
    const Int32 point = _ring[corner];
    if (--_pointCorners[point] > 0)
      return redov::OK;
    _tree.Remove(point);
    for (Int32 entry = _firstBlocked[point]; entry >= 0; entry = _nextBlocked[entry])
    {
      // A corner tested again since it was listed here may be listed under another point now.
      const Int32 blocked = _blockedCorners[entry];
      if (_states[blocked] == kNoEar && _blockers[blocked] == point)
        RETURN_IF_ERROR(MakeCandidate(blocked));
    }
    _firstBlocked[point] = -1;
    return redov::OK;
  }

  // Marks corner to be tested again and puts it among the candidates.
  redov::Result<void> MakeCandidate(Int32 corner)
  {
    _states[corner] = kUntested;
    RETURN_IF_ERROR(_candidates.Append(corner));
    std::push_heap(_candidates.begin(), _candidates.end(), std::greater<Int32>());
    return redov::OK;
  }

  const redov::BaseArray<Int32>& _ring;
  const redov::BaseArray<Point2>& _projected;
  redov::PlanePointTree _tree;
  // Per corner: its neighbours in the ring, its state and the point that blocked it (or -1).
  redov::BaseArray<Int32> _previous;
  redov::BaseArray<Int32> _next;
  redov::BaseArray<UChar> _states;
  redov::BaseArray<Int32> _blockers;
  // Per point: its corners still in the ring, and the first entry of the list of corners it blocked.
  redov::BaseArray<Int32> _pointCorners;
  redov::BaseArray<Int32> _firstBlocked;
  // The entries of the blocked lists: a corner and the next entry of its list (or -1).
  redov::BaseArray<Int32> _blockedCorners;
  redov::BaseArray<Int32> _nextBlocked;
  redov::BaseArray<Int32> _candidates;
};
} // namespace

redov::Result<void> ClipEars(const redov::BaseArray<Int32>& ring, const redov::BaseArray<Point2>& projected,
                             redov::BaseArray<Int32>& triangles)
{
  if (ring.GetCount() > 3 &&
      IsStrictlyConvex(ring.GetCount(), [&](Int i) -> const Point2& { return projected[ring[i]]; }))
    return CutConvexRing(ring, triangles);
  EarClipper clipper(ring, projected);
  return clipper.Cut(triangles);
}
