// The plane sweep that splits a polygon with holes into monotone pieces, and the cut of each piece.
#include "redov/geom/planetriangulation.h"

#include <algorithm>
#include <cmath>

#include "redov/geom/planeorientation.h"

namespace redov
{

namespace
{
// The refusal of a polygon that cannot be cut.
Error NotCuttable() { return IllegalArgumentError("TriangulatePlaneRings: the outlines cannot be cut into triangles"); }

// The sign (-1, 0 or 1) of a - b.
Int32 CompareValues(Float64 a, Float64 b) { return (a > b) - (a < b); }

// True when two points are one.
Bool SamePoint(const PlanePoint& a, const PlanePoint& b) { return a.x == b.x && a.y == b.y; }

// The part of the directions around center that q lies in, counted counter-clockwise from the
// direction in which the sweep's tie-breaking moves a corner against a later one on its point:
// straight up, turned infinitesimally right. 0 for the left half, 1 for the right half with straight
// down, 2 for straight up, which comes last: an edge straight up from center turns right in the
// tie-breaking by more than the move does (its upper end moves further).
Int32 HalfAround(const PlanePoint& center, const PlanePoint& q)
{
  if (q.x < center.x)
    return 0;
  return q.x > center.x || q.y < center.y ? 1 : 2;
}

// True when the direction from center to a comes before that to b in that count (exact; two
// directions that are one come in no order).
Bool DirectionBefore(const PlanePoint& center, const PlanePoint& a, const PlanePoint& b)
{
  const Int32 halfA = HalfAround(center, a);
  const Int32 halfB = HalfAround(center, b);
  if (halfA != halfB)
    return halfA < halfB;
  return PlaneOrientation(center, a, b) > 0;
}

// The cut of one polygon. Its corners become nodes, a run of consecutive corners on one point one
// node; node v's ring edge runs from v to its next node, and the edge is named by v. The sweep
// visits the nodes in their rank order, from the top down.
class RingCut
{
public:
  // The cut of the polygon turned by quarterTurns quarter turns counter-clockwise (exactly).
  RingCut(const PlanePoint* points, const Int32* ringSizes, Int32 ringCount, Int32 quarterTurns)
    : _points(points), _ringSizes(ringSizes), _ringCount(ringCount), _quarterTurns(quarterTurns)
  {
  }

  // True when the cut failed because the outlines could not be cut (not for bad input or memory).
  Bool Refused() const { return _refused; }

  // Cuts the polygon into triangles of corner numbers (see TriangulatePlaneRings).
  Result<void> Cut(BaseArray<Int32>& triangles)
  {
    RETURN_IF_ERROR(MakeNodes());
    RETURN_IF_ERROR(RankNodes());
    RETURN_IF_ERROR(OrientRings());
    RETURN_IF_ERROR(OrderTouchingNodes());
    RETURN_IF_ERROR(SweepIntoMonotonePieces());
    RETURN_IF_ERROR(CutPieces());
    RETURN_IF_ERROR(CheckTriangles());
    return CornerTriangles(triangles);
  }

private:
  // Scales the points by a power of two (exactly) to coordinates of at most 1, where the exact tests
  // neither overflow nor lose their rounding errors below the smallest numbers, and makes one node
  // per run of consecutive corners on one point, linked around its ring in the given order.
  Result<void> MakeNodes()
  {
    Int32 cornerCount = 0;
    for (Int32 r = 0; r < _ringCount; ++r)
    {
      if (_ringSizes[r] < 3)
        return IllegalArgumentError("TriangulatePlaneRings: an outline has fewer than 3 corners");
      cornerCount += _ringSizes[r];
    }
    Float64 largest = 0.0;
    for (Int32 c = 0; c < cornerCount; ++c)
      largest = std::max({largest, std::fabs(_points[c].x), std::fabs(_points[c].y)});
    if (!std::isfinite(largest))
      return IllegalArgumentError("TriangulatePlaneRings: the points are too far apart to be cut");
    std::frexp(largest, &_exponent);
    RETURN_IF_ERROR(_at.EnsureCapacity(cornerCount));
    RETURN_IF_ERROR(_runBegin.EnsureCapacity(cornerCount));
    RETURN_IF_ERROR(_runLength.EnsureCapacity(cornerCount));
    RETURN_IF_ERROR(_nodeRing.EnsureCapacity(cornerCount));
    RETURN_IF_ERROR(_runCorners.EnsureCapacity(cornerCount));
    RETURN_IF_ERROR(_ringFirstNode.Resize(_ringCount + 1));
    Int32 firstCorner = 0;
    for (Int32 r = 0; r < _ringCount; ++r)
    {
      RETURN_IF_ERROR(MakeRingNodes(r, firstCorner, _ringSizes[r]));
      firstCorner += _ringSizes[r];
    }
    _ringFirstNode[_ringCount] = NodeCount();
    const Int32 nodeCount = NodeCount();
    RETURN_IF_ERROR(_previous.Resize(nodeCount));
    RETURN_IF_ERROR(_next.Resize(nodeCount));
    for (Int32 r = 0; r < _ringCount; ++r)
    {
      const Int32 first = _ringFirstNode[r];
      const Int32 count = _ringFirstNode[r + 1] - first;
      for (Int32 k = 0; k < count; ++k)
      {
        _previous[first + k] = first + (k + count - 1) % count;
        _next[first + k] = first + (k + 1) % count;
      }
    }
    return OK;
  }

  // The nodes of ring r (corners [firstCorner, firstCorner + size)): a run starts at a corner whose
  // point differs from the one before it. A ring on fewer than 3 points has no area.
  Result<void> MakeRingNodes(Int32 r, Int32 firstCorner, Int32 size)
  {
    auto corner = [&](Int32 k) { return firstCorner + k % size; };
    Int32 start = -1;
    for (Int32 k = 0; k < size && start < 0; ++k)
      start = SamePoint(_points[corner(k)], _points[corner(k + size - 1)]) ? -1 : k;
    _ringFirstNode[r] = NodeCount();
    if (start < 0)
      return Refuse();
    for (Int32 k = start; k < start + size; ++k)
    {
      if (k == start || !SamePoint(_points[corner(k)], _points[corner(k - 1)]))
      {
        const PlanePoint& point = _points[corner(k)];
        RETURN_IF_ERROR(
          _at.Append(Turned(PlanePoint{std::ldexp(point.x, -_exponent), std::ldexp(point.y, -_exponent)})));
        RETURN_IF_ERROR(_runBegin.Append(static_cast<Int32>(_runCorners.GetCount())));
        RETURN_IF_ERROR(_runLength.Append(0));
        RETURN_IF_ERROR(_nodeRing.Append(r));
      }
      RETURN_IF_ERROR(_runCorners.Append(corner(k)));
      ++*_runLength.GetLast();
    }
    if (NodeCount() - _ringFirstNode[r] < 3)
      return Refuse();
    // Corners all on one line bound no area.
    const PlanePoint& a = _at[_ringFirstNode[r]];
    const PlanePoint& b = _at[_ringFirstNode[r] + 1];
    for (Int32 v = _ringFirstNode[r] + 2; v < NodeCount(); ++v)
    {
      if (PlaneOrientation(a, b, _at[v]) != 0)
        return OK;
    }
    return Refuse();
  }

  // The refusal of outlines that cannot be cut.
  Error Refuse()
  {
    _refused = true;
    return NotCuttable();
  }

  // point turned by the cut's quarter turns.
  PlanePoint Turned(const PlanePoint& point) const
  {
    switch (_quarterTurns)
    {
      case 1: return PlanePoint{-point.y, point.x};
      case 2: return PlanePoint{-point.x, -point.y};
      case 3: return PlanePoint{point.y, -point.x};
      default: return point;
    }
  }

  // The number of nodes.
  Int32 NodeCount() const { return static_cast<Int32>(_at.GetCount()); }

  // Numbers the nodes in sweep order: from the top down and left to right along a level; nodes on
  // one point in the order of their first corners until OrderTouchingNodes orders them.
  Result<void> RankNodes()
  {
    const Int32 nodeCount = NodeCount();
    RETURN_IF_ERROR(_order.Resize(nodeCount));
    RETURN_IF_ERROR(_rank.Resize(nodeCount));
    for (Int32 v = 0; v < nodeCount; ++v)
      _order[v] = v;
    std::sort(_order.begin(), _order.end(), [this](Int32 a, Int32 b) {
      if (_at[a].y != _at[b].y)
        return _at[a].y > _at[b].y;
      if (_at[a].x != _at[b].x)
        return _at[a].x < _at[b].x;
      return _runCorners[_runBegin[a]] < _runCorners[_runBegin[b]];
    });
    for (Int32 i = 0; i < nodeCount; ++i)
      _rank[_order[i]] = i;
    return OK;
  }

  // Orders the nodes on one point (outlines touching there) as their tie-breaking moves need: the
  // earlier one moves up against the later ones (MovesApart). Each group is merge sorted, which
  // stays k log k for k nodes on one point even where the pairwise rule is not transitive.
  Result<void> OrderTouchingNodes()
  {
    const Int32 nodeCount = NodeCount();
    BaseArray<Int32> merged;
    for (Int32 i = 0; i < nodeCount;)
    {
      Int32 end = i + 1;
      while (end < nodeCount && SamePoint(_at[_order[i]], _at[_order[end]]))
        ++end;
      if (end - i > 1)
      {
        RETURN_IF_ERROR(merged.Resize(end - i));
        MergeSortGroup(_order.GetFirst() + i, end - i, merged.GetFirst());
      }
      for (Int32 j = i; j < end; ++j)
        _rank[_order[j]] = j;
      i = end;
    }
    return OK;
  }

  // Sorts the count nodes of group by MovesApart, bottom up, through work (room for count).
  void MergeSortGroup(Int32* group, Int32 count, Int32* work) const
  {
    for (Int32 width = 1; width < count; width *= 2)
    {
      for (Int32 from = 0; from < count; from += 2 * width)
      {
        const Int32 middle = std::min(from + width, count);
        const Int32 to = std::min(from + 2 * width, count);
        Int32 left = from;
        Int32 right = middle;
        for (Int32 k = from; k < to; ++k)
        {
          const Bool takeRight = left == middle || (right < to && MovesApart(group[right], group[left]) &&
                                                    !MovesApart(group[left], group[right]));
          work[k] = takeRight ? group[right++] : group[left++];
        }
      }
      std::copy(work, work + count, group);
    }
  }

  // True when node a, on one point with node b, may come before b in the sweep: the earlier node
  // moves up (turned infinitesimally right) against the other in the tie-breaking, and the outlines
  // must stay apart. An edge of a, leaving the moved corner in direction u, crosses an edge of b,
  // leaving the point in direction v, when v lies between the move and u; an edge the two share
  // (an outline walked there and back) must pass to the side of b's edges that holds a's.
  Bool MovesApart(Int32 a, Int32 b) const
  {
    const PlanePoint& center = _at[a];
    for (const Int32 u : {_previous[a], _next[a]})
    {
      for (const Int32 v : {_previous[b], _next[b]})
      {
        const Bool uLeft = HalfAround(center, _at[u]) == 0;
        if (uLeft ? DirectionBefore(center, _at[v], _at[u]) : DirectionBefore(center, _at[u], _at[v]))
          return false;
      }
    }
    PlanePoint from;
    PlanePoint to;
    SideHolding(b, a, from, to);
    for (const PlanePoint* end : {&_at[_previous[a]], &_at[_next[a]]})
    {
      if (Along(center, from, *end) && !MovesLeftOf(center, from, true))
        return false;
      if (Along(center, to, *end) && MovesLeftOf(center, to, true))
        return false;
    }
    return true;
  }

  // True when the move up (upward true) or down turns left of the direction from center to q.
  static Bool MovesLeftOf(const PlanePoint& center, const PlanePoint& q, Bool upward)
  {
    if (q.x != center.x)
      return upward == (q.x > center.x);
    return upward || q.y > center.y;
  }

  // True when the directions from center to a and to b are one.
  static Bool Along(const PlanePoint& center, const PlanePoint& a, const PlanePoint& b)
  {
    return !DirectionBefore(center, a, b) && !DirectionBefore(center, b, a);
  }

  // The side of node v's two edges (from the end of one counter-clockwise to the end of the other)
  // that holds node w's edges; told by an edge of w that runs along neither of v's.
  void SideHolding(Int32 v, Int32 w, PlanePoint& from, PlanePoint& to) const
  {
    const PlanePoint& center = _at[v];
    from = _at[_previous[v]];
    to = _at[_next[v]];
    const PlanePoint* probe = &_at[_previous[w]];
    if (Along(center, from, *probe) || Along(center, to, *probe))
      probe = &_at[_next[w]];
    const Bool wraps = DirectionBefore(center, to, from);
    const Bool afterFrom = DirectionBefore(center, from, *probe);
    const Bool beforeTo = DirectionBefore(center, *probe, to);
    if (!(wraps ? afterFrom || beforeTo : afterFrom && beforeTo))
      std::swap(from, to);
  }

  // The orientation of nodes a, b, c (distinct) as if each node were moved by its own infinitesimal
  // amount, the earlier in the sweep the larger, mostly upward: never 0. Where the exact orientation
  // is 0, a node inside the ring edge of the other two lies on the edge's inside (TouchingSide);
  // otherwise the sign is that of the first term that is not 0 of the moved determinant's expansion,
  // with the nodes in rank order i < j < k: x_k - x_j, y_j - y_k, x_i - x_k, and 1.
  Int32 Orient(Int32 a, Int32 b, Int32 c) const
  {
    const Int32 exact = PlaneOrientation(_at[a], _at[b], _at[c]);
    if (exact != 0)
      return exact;
    const Int32 touching = _ringsOriented ? TouchingSide(a, b, c) : 0;
    if (touching != 0)
      return touching;
    Int32 nodes[3] = {a, b, c};
    Int32 sign = 1;
    for (Int32 pass = 0; pass < 3; ++pass)
    {
      const Int32 i = pass == 1 ? 1 : 0;
      if (_rank[nodes[i]] > _rank[nodes[i + 1]])
      {
        std::swap(nodes[i], nodes[i + 1]);
        sign = -sign;
      }
    }
    const PlanePoint& pi = _at[nodes[0]];
    const PlanePoint& pj = _at[nodes[1]];
    const PlanePoint& pk = _at[nodes[2]];
    Int32 term = CompareValues(pk.x, pj.x);
    term = term != 0 ? term : CompareValues(pj.y, pk.y);
    term = term != 0 ? term : CompareValues(pi.x, pk.x);
    return sign * (term != 0 ? term : 1);
  }

  // For nodes a, b, c on one line of which one lies inside the ring edge of the other two (an
  // outline touching an edge of another, or of itself, at a corner): the orientation that puts that
  // node on the inside of the edge, where it must lie; 0 for any other three nodes.
  Int32 TouchingSide(Int32 a, Int32 b, Int32 c) const
  {
    const Int32 turns[3][3] = {{a, b, c}, {b, c, a}, {c, a, b}};
    for (const auto& turn : turns)
    {
      if (_next[turn[0]] == turn[1] && InsideSegment(turn[0], turn[1], turn[2]))
        return 1;
      if (_next[turn[1]] == turn[0] && InsideSegment(turn[1], turn[0], turn[2]))
        return -1;
    }
    return 0;
  }

  // True when node r, on the line through nodes p and q, lies strictly between them.
  Bool InsideSegment(Int32 p, Int32 q, Int32 r) const
  {
    const Bool alongX = _at[p].x != _at[q].x;
    const Float64 from = alongX ? _at[p].x : _at[p].y;
    const Float64 to = alongX ? _at[q].x : _at[q].y;
    const Float64 at = alongX ? _at[r].x : _at[r].y;
    return std::min(from, to) < at && at < std::max(from, to);
  }

  // Runs every ring as the cut needs it, the polygon's inside on the left of each edge: ring 0
  // counter-clockwise, the holes clockwise. A ring turns at its first node in the sweep as it runs
  // (that node is a corner of the ring's convex hull).
  Result<void> OrientRings()
  {
    RETURN_IF_ERROR(_ringReversed.Resize(_ringCount));
    for (Int32 r = 0; r < _ringCount; ++r)
    {
      Int32 top = _ringFirstNode[r];
      for (Int32 v = top; v < _ringFirstNode[r + 1]; ++v)
        top = _rank[v] < _rank[top] ? v : top;
      const Int32 wanted = r == 0 ? 1 : -1;
      _ringReversed[r] = Orient(_previous[top], top, _next[top]) != wanted;
      for (Int32 v = _ringFirstNode[r]; _ringReversed[r] && v < _ringFirstNode[r + 1]; ++v)
        std::swap(_previous[v], _next[v]);
    }
    _ringsOriented = true;
    return OK;
  }

  // The upper and the lower end of the edge of node e.
  Int32 Top(Int32 e) const { return _rank[e] < _rank[_next[e]] ? e : _next[e]; }
  Int32 Bottom(Int32 e) const { return _rank[e] < _rank[_next[e]] ? _next[e] : e; }

  // True when the polygon's inside lies east of edge e: the edge runs down.
  Bool InsideEast(Int32 e) const { return Top(e) == e; }

  // Splits the polygon into pieces monotone along the sweep by diagonals, checking on the way that
  // the rings neither cross nor overlap and that the inside is where their windings put it. Every
  // edge the sweep line crosses is in the tree; each edge whose inside lies east keeps its helper,
  // the last node seen beside it, which a node that needs a diagonal to the west is joined to.
  Result<void> SweepIntoMonotonePieces()
  {
    const Int32 nodeCount = NodeCount();
    RETURN_IF_ERROR(_left.Resize(nodeCount));
    RETURN_IF_ERROR(_right.Resize(nodeCount));
    RETURN_IF_ERROR(_parent.Resize(nodeCount));
    RETURN_IF_ERROR(_helper.Resize(nodeCount));
    RETURN_IF_ERROR(_isMerge.Resize(nodeCount));
    // A node adds at most two diagonals (a merge node: one to each side).
    RETURN_IF_ERROR(_diagonals.EnsureCapacity(4 * Int(nodeCount)));
    for (Int32 i = 0; i < nodeCount; ++i)
    {
      const Int32 v = _order[i];
      if (!SweepNode(v))
        return Refuse();
    }
    return _root < 0 ? Result<void>(OK) : Result<void>(Refuse());
  }

  // One step of the sweep at node v; false when the polygon cannot be cut.
  Bool SweepNode(Int32 v)
  {
    const Int32 p = _previous[v];
    const Bool previousBelow = _rank[p] > _rank[v];
    const Bool nextBelow = _rank[_next[v]] > _rank[v];
    if (previousBelow && nextBelow)
    {
      // A start (the inside between the edges below) or a split (the outside between them).
      const Bool start = Orient(p, v, _next[v]) > 0;
      const Int32 west = FindWestOf(v);
      if (start == (west >= 0 && InsideEast(west)))
        return false;
      if (!start)
      {
        AddDiagonal(v, _helper[west]);
        _helper[west] = v;
      }
      _helper[v] = v;
      return InsertEdge(v) && InsertEdge(p);
    }
    if (!previousBelow && !nextBelow)
    {
      // An end (the inside between the edges above) or a merge (the outside between them). The
      // previous edge runs down into v, its inside east.
      const Bool end = Orient(p, v, _next[v]) > 0;
      _isMerge[v] = !end;
      const Int32 westEdge = end ? p : v;
      if (Successor(westEdge) != (end ? v : p))
        return false;
      JoinMergeHelper(v, p);
      const Int32 west = Predecessor(westEdge);
      if (end == (west >= 0 && InsideEast(west)))
        return false;
      if (!end)
      {
        JoinMergeHelper(v, west);
        _helper[west] = v;
      }
      return RemoveEdge(p) && RemoveEdge(v);
    }
    if (!previousBelow)
    {
      // On a western side of the inside: the edge from above hands over to the edge below.
      JoinMergeHelper(v, p);
      const Int32 west = Predecessor(p);
      if (west >= 0 && InsideEast(west))
        return false;
      _helper[v] = v;
      return RemoveEdge(p) && InsertEdge(v);
    }
    // On an eastern side of the inside.
    const Int32 west = Predecessor(v);
    if (west < 0 || !InsideEast(west))
      return false;
    JoinMergeHelper(v, west);
    _helper[west] = v;
    return RemoveEdge(v) && InsertEdge(p);
  }

  // Joins node v to the helper of edge e when that helper is a merge node.
  void JoinMergeHelper(Int32 v, Int32 e)
  {
    if (_isMerge[_helper[e]])
      AddDiagonal(v, _helper[e]);
  }

  // Records the diagonal between nodes a and b (room for all was made before the sweep).
  void AddDiagonal(Int32 a, Int32 b)
  {
    static_cast<void>(_diagonals.Append(a));
    static_cast<void>(_diagonals.Append(b));
  }

  // True when the edges of nodes e and f (either -1 for none) cross: they share no node and each
  // one's ends lie on the two sides of the other.
  Bool EdgesCross(Int32 e, Int32 f) const
  {
    if (e < 0 || f < 0)
      return false;
    const Int32 a = e;
    const Int32 b = _next[e];
    const Int32 c = f;
    const Int32 d = _next[f];
    if (a == c || a == d || b == c || b == d)
      return false;
    return Orient(a, b, c) != Orient(a, b, d) && Orient(c, d, a) != Orient(c, d, b);
  }

  // True when edge e lies west of edge f where the sweep line now meets both, e having just come in
  // at its top (no earlier in the sweep than f's).
  Bool EdgeWestOf(Int32 e, Int32 f) const
  {
    const Int32 topE = Top(e);
    const Int32 topF = Top(f);
    if (topE == topF)
      return Orient(topF, Bottom(f), Bottom(e)) < 0;
    return Orient(topF, Bottom(f), topE) < 0;
  }

  // The edge of the tree nearest west of node v, or -1.
  Int32 FindWestOf(Int32 v) const
  {
    Int32 found = -1;
    for (Int32 e = _root; e >= 0;)
    {
      if (Orient(Top(e), Bottom(e), v) > 0)
      {
        found = e;
        e = _right[e];
      }
      else
        e = _left[e];
    }
    return found;
  }

  // Puts edge e into the tree; false when it crosses a neighbour there.
  Bool InsertEdge(Int32 e)
  {
    _left[e] = -1;
    _right[e] = -1;
    _parent[e] = -1;
    if (_root < 0)
      _root = e;
    else
    {
      Int32 at = _root;
      while (true)
      {
        Int32& child = EdgeWestOf(e, at) ? _left[at] : _right[at];
        if (child < 0)
        {
          child = e;
          _parent[e] = at;
          break;
        }
        at = child;
      }
      while (_parent[e] >= 0 && Priority(e) > Priority(_parent[e]))
        RotateUp(e);
    }
    return !EdgesCross(e, Predecessor(e)) && !EdgesCross(e, Successor(e));
  }

  // Takes edge e out of the tree; false when its two neighbours, now next to each other, cross.
  Bool RemoveEdge(Int32 e)
  {
    const Int32 before = Predecessor(e);
    const Int32 after = Successor(e);
    while (_left[e] >= 0 && _right[e] >= 0)
      RotateUp(Priority(_left[e]) > Priority(_right[e]) ? _left[e] : _right[e]);
    const Int32 child = _left[e] >= 0 ? _left[e] : _right[e];
    const Int32 parent = _parent[e];
    if (child >= 0)
      _parent[child] = parent;
    if (parent < 0)
      _root = child;
    else if (_left[parent] == e)
      _left[parent] = child;
    else
      _right[parent] = child;
    return !EdgesCross(before, after);
  }

  // The tree is a treap: a search tree by position along the sweep line that is a heap by a fixed
  // pseudo-random priority per edge, so its depth stays about log n whatever the order of insertion.
  static UInt32 Priority(Int32 e)
  {
    UInt32 h = static_cast<UInt32>(e) * 0x9E3779B9u;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    return h;
  }

  // Turns node x above its parent, keeping the search order.
  void RotateUp(Int32 x)
  {
    const Int32 p = _parent[x];
    const Int32 g = _parent[p];
    if (_left[p] == x)
    {
      _left[p] = _right[x];
      if (_right[x] >= 0)
        _parent[_right[x]] = p;
      _right[x] = p;
    }
    else
    {
      _right[p] = _left[x];
      if (_left[x] >= 0)
        _parent[_left[x]] = p;
      _left[x] = p;
    }
    _parent[p] = x;
    _parent[x] = g;
    if (g < 0)
      _root = x;
    else if (_left[g] == p)
      _left[g] = x;
    else
      _right[g] = x;
  }

  // The edge before (west of) and after (east of) edge e in the tree, or -1.
  Int32 Predecessor(Int32 e) const { return Neighbour(e, _left, _right); }
  Int32 Successor(Int32 e) const { return Neighbour(e, _right, _left); }
  Int32 Neighbour(Int32 e, const BaseArray<Int32>& toward, const BaseArray<Int32>& away) const
  {
    if (toward[e] >= 0)
    {
      Int32 x = toward[e];
      while (away[x] >= 0)
        x = away[x];
      return x;
    }
    Int32 x = e;
    while (_parent[x] >= 0 && toward[_parent[x]] == x)
      x = _parent[x];
    return _parent[x];
  }

  // Walks the pieces the ring edges and the diagonals bound (each with the inside on its left) and
  // cuts each one. Half-edges: node v's ring edge is v, diagonal d runs both ways as nodeCount + 2d
  // and nodeCount + 2d + 1. At a node the half-edges leaving it are ordered counter-clockwise from
  // its ring edge; a walk arriving along a half-edge leaves by the one just clockwise of it.
  Result<void> CutPieces()
  {
    const Int32 nodeCount = NodeCount();
    const Int32 diagonalEnds = static_cast<Int32>(_diagonals.GetCount());
    RETURN_IF_ERROR(_leavingStart.Resize(nodeCount + 1));
    RETURN_IF_ERROR(_leaving.Resize(diagonalEnds));
    RETURN_IF_ERROR(_leavingPosition.Resize(diagonalEnds));
    for (Int32 h = 0; h < diagonalEnds; ++h)
      ++_leavingStart[_diagonals[h] + 1];
    for (Int32 v = 0; v < nodeCount; ++v)
      _leavingStart[v + 1] += _leavingStart[v];
    {
      BaseArray<Int32> filled;
      RETURN_IF_ERROR(filled.CopyFrom(_leavingStart));
      for (Int32 h = 0; h < diagonalEnds; ++h)
        _leaving[filled[_diagonals[h]]++] = nodeCount + h;
    }
    for (Int32 v = 0; v < nodeCount; ++v)
    {
      Int32* first = _leaving.GetFirst() + _leavingStart[v];
      Int32* last = _leaving.GetFirst() + _leavingStart[v + 1];
      std::sort(first, last, [this, v](Int32 a, Int32 b) { return LeavesBefore(v, Target(a), Target(b)); });
      for (Int32* h = first; h < last; ++h)
        _leavingPosition[*h - nodeCount] = static_cast<Int32>(h - first);
    }
    const Int32 halfEdgeCount = nodeCount + diagonalEnds;
    BaseArray<UChar> walked;
    BaseArray<Int32> piece;
    RETURN_IF_ERROR(walked.Resize(halfEdgeCount));
    RETURN_IF_ERROR(_nodeTriangles.EnsureCapacity(3 * (Int(nodeCount) + 2 * Int(_ringCount) - 4)));
    for (Int32 start = 0; start < halfEdgeCount; ++start)
    {
      if (walked[start])
        continue;
      piece.Reset();
      Int32 h = start;
      do
      {
        if (walked[h] || piece.GetCount() >= halfEdgeCount)
          return Refuse();
        walked[h] = 1;
        RETURN_IF_ERROR(piece.Append(Origin(h)));
        h = NextHalfEdge(h);
      } while (h != start);
      RETURN_IF_ERROR(CutMonotonePiece(piece));
    }
    return OK;
  }

  // The node half-edge h leaves and the node it reaches.
  Int32 Origin(Int32 h) const { return h < NodeCount() ? h : _diagonals[h - NodeCount()]; }
  Int32 Target(Int32 h) const { return h < NodeCount() ? _next[h] : _diagonals[(h - NodeCount()) ^ 1]; }

  // True when the direction from node v to node a comes before that to node b, counter-clockwise
  // from v's ring edge.
  Bool LeavesBefore(Int32 v, Int32 a, Int32 b) const
  {
    const Int32 halfA = Orient(v, _next[v], a) > 0 ? 0 : 1;
    const Int32 halfB = Orient(v, _next[v], b) > 0 ? 0 : 1;
    if (halfA != halfB)
      return halfA < halfB;
    return Orient(v, a, b) > 0;
  }

  // The half-edge a walk takes after arriving along h: the one leaving h's target just clockwise of
  // the way back.
  Int32 NextHalfEdge(Int32 h) const
  {
    const Int32 w = Target(h);
    const Int32 firstLeaving = _leavingStart[w];
    const Int32 leavingCount = _leavingStart[w + 1] - firstLeaving;
    const Int32 back = h < NodeCount() ? leavingCount : _leavingPosition[(h - NodeCount()) ^ 1];
    return back == 0 ? w : _leaving[firstLeaving + back - 1];
  }

  // Cuts a piece monotone along the sweep (its nodes counter-clockwise) into triangles: its two
  // chains from the top node down are merged in sweep order, and each node is joined to the nodes
  // on a stack that it can see, which leaves the stack a reflex chain.
  Result<void> CutMonotonePiece(const BaseArray<Int32>& piece)
  {
    const Int32 count = static_cast<Int32>(piece.GetCount());
    if (count < 3)
      return Refuse();
    Int32 top = 0;
    Int32 bottom = 0;
    for (Int32 i = 1; i < count; ++i)
    {
      top = _rank[piece[i]] < _rank[piece[top]] ? i : top;
      bottom = _rank[piece[i]] > _rank[piece[bottom]] ? i : bottom;
    }
    // Merged: entry i is a node and whether it lies on the west chain (the one counter-clockwise
    // from the top node).
    _merged.Reset();
    _onWest.Reset();
    RETURN_IF_ERROR(_merged.Append(piece[top]));
    RETURN_IF_ERROR(_onWest.Append(1));
    Int32 west = (top + 1) % count;
    Int32 east = (top + count - 1) % count;
    while (west != bottom || east != bottom)
    {
      const Bool takeWest = east == bottom || (west != bottom && _rank[piece[west]] < _rank[piece[east]]);
      const Int32 node = piece[takeWest ? west : east];
      if (_rank[node] < _rank[*_merged.GetLast()])
        return Refuse();
      RETURN_IF_ERROR(_merged.Append(node));
      RETURN_IF_ERROR(_onWest.Append(takeWest));
      west = takeWest ? (west + 1) % count : west;
      east = takeWest ? east : (east + count - 1) % count;
    }
    if (_rank[piece[bottom]] < _rank[*_merged.GetLast()])
      return Refuse();
    RETURN_IF_ERROR(_merged.Append(piece[bottom]));
    RETURN_IF_ERROR(_onWest.Append(0));

    _stack.Reset();
    RETURN_IF_ERROR(_stack.Append(0));
    RETURN_IF_ERROR(_stack.Append(1));
    for (Int32 j = 2; j + 1 < count; ++j)
    {
      const Int32 u = _merged[j];
      if (_onWest[j] != _onWest[*_stack.GetLast()])
      {
        // Across from the stack: u sees all of it.
        for (Int i = 0; i + 1 < _stack.GetCount(); ++i)
          EmitTriangle(u, _merged[_stack[i]], _merged[_stack[i + 1]]);
        const Int32 last = *_stack.GetLast();
        _stack.Reset();
        RETURN_IF_ERROR(_stack.Append(last));
        RETURN_IF_ERROR(_stack.Append(j));
        continue;
      }
      // On the stack's chain: u sees down the stack while the chain turns toward the inside.
      Int32 last = *_stack.GetLast();
      _stack.Pop();
      while (!_stack.IsEmpty())
      {
        const Int32 before = _merged[*_stack.GetLast()];
        const Int32 turn = _onWest[j] ? Orient(before, _merged[last], u) : Orient(u, _merged[last], before);
        if (turn < 0)
          break;
        EmitTriangle(u, _merged[last], before);
        last = *_stack.GetLast();
        _stack.Pop();
      }
      RETURN_IF_ERROR(_stack.Append(last));
      RETURN_IF_ERROR(_stack.Append(j));
    }
    // The bottom node sees the whole stack.
    for (Int i = 0; i + 1 < _stack.GetCount(); ++i)
      EmitTriangle(_merged[count - 1], _merged[_stack[i]], _merged[_stack[i + 1]]);
    return OK;
  }

  // Records the triangle of nodes a, b, c counter-clockwise (room was made for all of them).
  void EmitTriangle(Int32 a, Int32 b, Int32 c)
  {
    if (Orient(a, b, c) < 0)
      std::swap(b, c);
    static_cast<void>(_nodeTriangles.Append(a));
    static_cast<void>(_nodeTriangles.Append(b));
    static_cast<void>(_nodeTriangles.Append(c));
  }

  // Checks that the triangles tile the polygon's outlines as a surface does: every ring edge belongs
  // to one triangle, run as the ring runs, and every other side of a triangle to one more, run the
  // other way. A cut that broke this (outlines that touch where the tie-breaking cannot keep them
  // apart) is refused rather than handed on.
  Result<void> CheckTriangles()
  {
    BaseArray<UInt64> sides;
    RETURN_IF_ERROR(sides.Resize(_nodeTriangles.GetCount()));
    for (Int t = 0; t < _nodeTriangles.GetCount(); t += 3)
    {
      for (Int k = 0; k < 3; ++k)
      {
        const UInt64 from = static_cast<UInt32>(_nodeTriangles[t + k]);
        const UInt64 to = static_cast<UInt32>(_nodeTriangles[t + (k + 1) % 3]);
        sides[t + k] = from << 32 | to;
      }
    }
    std::sort(sides.begin(), sides.end());
    Int32 ringSides = 0;
    for (Int i = 0; i < sides.GetCount(); ++i)
    {
      if (i > 0 && sides[i] == sides[i - 1])
        return Refuse();
      const Int32 from = static_cast<Int32>(sides[i] >> 32);
      const Int32 to = static_cast<Int32>(sides[i] & 0xFFFFFFFFu);
      if (_next[from] == to)
      {
        ++ringSides;
        continue;
      }
      const UInt64 back = static_cast<UInt64>(static_cast<UInt32>(to)) << 32 | static_cast<UInt32>(from);
      if (!std::binary_search(sides.begin(), sides.end(), back) || _next[to] == from)
        return Refuse();
    }
    return ringSides == NodeCount() ? Result<void>(OK) : Result<void>(Refuse());
  }

  // Corner i (from 0) of node v's run in the order its ring now runs, and the last one, which
  // stands for the node in the triangles.
  Int32 RunCorner(Int32 v, Int32 i) const
  {
    const Int32 k = _ringReversed[_nodeRing[v]] ? _runLength[v] - 1 - i : i;
    return _runCorners[_runBegin[v] + k];
  }
  Int32 StandIn(Int32 v) const { return RunCorner(v, _runLength[v] - 1); }

  // Appends the triangles in corner numbers, turning as ring 0 was given. A node standing for a run
  // c_1, ..., c_k of corners on one point is c_k in the triangles of the cut; the edges c_i c_i+1
  // get the triangles (c_i, c_i+1, p) of no area, p the corner before c_1, which also carry the ring
  // edge from p to c_1 over to c_k.
  Result<void> CornerTriangles(BaseArray<Int32>& triangles)
  {
    const Int32 nodeCount = NodeCount();
    const Int expected = 3 * (Int(nodeCount) + 2 * Int(_ringCount - 1) - 2);
    if (_nodeTriangles.GetCount() != expected)
      return Refuse();
    BaseArray<Int32> cut;
    RETURN_IF_ERROR(cut.EnsureCapacity(3 * (_runCorners.GetCount() + 2 * Int(_ringCount - 1) - 2)));
    for (Int32 node : _nodeTriangles)
      RETURN_IF_ERROR(cut.Append(StandIn(node)));
    for (Int32 v = 0; v < nodeCount; ++v)
    {
      for (Int32 i = 0; i + 1 < _runLength[v]; ++i)
      {
        RETURN_IF_ERROR(cut.Append(RunCorner(v, i)));
        RETURN_IF_ERROR(cut.Append(RunCorner(v, i + 1)));
        RETURN_IF_ERROR(cut.Append(StandIn(_previous[v])));
      }
    }
    for (Int t = 0; _ringReversed[0] && t < cut.GetCount(); t += 3)
      std::swap(cut[t + 1], cut[t + 2]);
    return triangles.AppendBlock(cut.GetFirst(), cut.GetCount());
  }

  const PlanePoint* _points;
  const Int32* _ringSizes;
  Int32 _ringCount;
  Int32 _quarterTurns;
  Bool _refused = false;
  int _exponent = 0;
  // Per node: its point (scaled), its ring, its run of corners (_runCorners[_runBegin, + _runLength),
  // in the given order), its neighbours around the ring as it now runs, and its place in the sweep.
  BaseArray<PlanePoint> _at;
  BaseArray<Int32> _nodeRing;
  BaseArray<Int32> _runBegin;
  BaseArray<Int32> _runLength;
  BaseArray<Int32> _runCorners;
  BaseArray<Int32> _previous;
  BaseArray<Int32> _next;
  BaseArray<Int32> _rank;
  BaseArray<Int32> _order;
  // Per ring: its first node (one more entry: the node count), and whether it now runs reversed.
  BaseArray<Int32> _ringFirstNode;
  BaseArray<UChar> _ringReversed;
  Bool _ringsOriented = false;
  // The tree of edges the sweep line crosses, by the edges' nodes; the helper of each edge and
  // whether a node is a merge node.
  Int32 _root = -1;
  BaseArray<Int32> _left;
  BaseArray<Int32> _right;
  BaseArray<Int32> _parent;
  BaseArray<Int32> _helper;
  BaseArray<UChar> _isMerge;
  // The diagonals, two nodes each; per node the diagonal half-edges leaving it in order and each
  // half-edge's place in that order.
  BaseArray<Int32> _diagonals;
  BaseArray<Int32> _leavingStart;
  BaseArray<Int32> _leaving;
  BaseArray<Int32> _leavingPosition;
  // The work of one piece, and the triangles in nodes.
  BaseArray<Int32> _merged;
  BaseArray<UChar> _onWest;
  BaseArray<Int32> _stack;
  BaseArray<Int32> _nodeTriangles;
};
} // namespace

Result<void> TriangulatePlaneRings(const PlanePoint* points, const Int32* ringSizes, Int32 ringCount,
                                   BaseArray<Int32>& triangles)
{
  if (ringCount < 1)
    return IllegalArgumentError("TriangulatePlaneRings: no outline");
  // The sweep runs from the top down, and its tie-breaking moves corners on one point up against
  // each other; outlines that touch where no such move keeps them apart (a hole in a corner of the
  // outer outline whose edge runs straight up) are cut turned a quarter, half or three quarters.
  Result<void> cut = OK;
  for (Int32 quarterTurns = 0; quarterTurns < 4; ++quarterTurns)
  {
    RingCut turnedCut(points, ringSizes, ringCount, quarterTurns);
    cut = turnedCut.Cut(triangles);
    if (!turnedCut.Refused())
      return cut;
  }
  return cut;
}

} // namespace redov
