// Points of the plane that are taken out one by one, searched for one that a region accepts: the
// ear tests of polygon cutting, which ask whether any point still in the ring lies in a triangle.
//
// A k-d tree over the points' slots: the points are reordered so that each node's points fill a
// run of slots, and a node splits its run at the middle along the longer side of its box. A node
// keeps the box of its points still in and their number; taking a point out shrinks the boxes on
// its path, so that the points gone (an ear search's cut corners) do not keep far nodes in reach.
// A search starts at the leaf of a given point and widens to ever larger subtrees around it,
// entering only nodes with points still in whose box the region may meet, and stops at the first
// point the region accepts. Building costs n log n, taking a point out log n, and a search of a
// small region about log n box tests.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/result.h"
#include "redov/core/types.h"

namespace redov
{

// A point of the plane.
struct PlanePoint
{
  Float64 x = 0.0;
  Float64 y = 0.0;
};

// An axis-parallel box of the plane (its edges included).
struct PlaneBox
{
  Float64 minX = 0.0;
  Float64 minY = 0.0;
  Float64 maxX = 0.0;
  Float64 maxY = 0.0;
};

class PlanePointTree
{
public:
  // Builds the tree over points[0, count), all of them in. Keeps the pointer: the points must stay
  // where they are while the tree is used. Fails only for lack of memory.
  Result<void> Build(const PlanePoint* points, Int32 count);

  // Takes point (one that is in) out of the tree.
  void Remove(Int32 point);

  // True while point has not been taken out.
  Bool IsIn(Int32 point) const { return !_out[point]; }

  // A point still in that region accepts, or -1 when there is none; the points in the leaf of
  // start (a point of the tree) are read first. region answers Misses(const PlaneBox&), true only
  // when it accepts no point inside or on the box, and Accepts(Int32 point) for a point still in.
  // A point with a coordinate that is no number lies in no box: region must not accept it.
  template <typename REGION>
  Int32 FindNear(Int32 start, const REGION& region) const;

private:
  // Points per leaf at most.
  static constexpr Int32 kLeafSize = 8;

  // One node: the box of its points still in, their number, and its second child (its first
  // child follows it; nodes are stored depth first). A node covers the slots [from, to)
  // its parent gave it: the first child the first half (rounded down), the second the rest.
  struct Node
  {
    PlaneBox box;
    Int32 inCount = 0;
    Int32 second = -1;
  };

  // Builds the node of slots [from, to) and those below it; answers its index.
  Result<Int32> BuildNode(Int32 from, Int32 to);

  // The box of the points still in among slots [from, to), of their coordinates that are numbers
  // (empty, minimum above maximum, when there is none).
  PlaneBox BoxOfSlots(Int32 from, Int32 to) const;

  // A point still in that region accepts among slots [from, to) of node, or -1.
  template <typename REGION>
  Int32 Search(Int32 node, Int32 from, Int32 to, const REGION& region) const;

  const PlanePoint* _points = nullptr;
  Int32 _count = 0;
  BaseArray<Int32> _slotPoints;
  BaseArray<Int32> _pointSlots;
  BaseArray<UChar> _out;
  BaseArray<Node> _nodes;
};

template <typename REGION>
Int32 PlanePointTree::FindNear(Int32 start, const REGION& region) const
{
  if (_count == 0)
    return -1;
  // The nodes on start's path from the root, then from its leaf up each one's other child.
  struct PathNode
  {
    Int32 node;
    Int32 from;
    Int32 to;
  };
  PathNode path[64];
  Int32 depth = 0;
  path[0] = PathNode{0, 0, _count};
  const Int32 slot = _pointSlots[start];
  while (path[depth].to - path[depth].from > kLeafSize)
  {
    const PathNode& here = path[depth];
    const Int32 middle = here.from + (here.to - here.from) / 2;
    path[depth + 1] =
      slot < middle ? PathNode{here.node + 1, here.from, middle} : PathNode{_nodes[here.node].second, middle, here.to};
    ++depth;
  }
  Int32 found = Search(path[depth].node, path[depth].from, path[depth].to, region);
  for (Int32 level = depth - 1; level >= 0 && found < 0; --level)
  {
    const PathNode& parent = path[level];
    const Int32 middle = parent.from + (parent.to - parent.from) / 2;
    found = path[level + 1].from == parent.from ? Search(_nodes[parent.node].second, middle, parent.to, region)
                                                : Search(parent.node + 1, parent.from, middle, region);
  }
  return found;
}

template <typename REGION>
Int32 PlanePointTree::Search(Int32 node, Int32 from, Int32 to, const REGION& region) const
{
  while (true)
  {
    const Node& here = _nodes[node];
    if (here.inCount == 0 || region.Misses(here.box))
      return -1;
    if (to - from <= kLeafSize)
    {
      for (Int32 slot = from; slot < to; ++slot)
      {
        const Int32 point = _slotPoints[slot];
        if (!_out[point] && region.Accepts(point))
          return point;
      }
      return -1;
    }
    const Int32 middle = from + (to - from) / 2;
    const Int32 found = Search(node + 1, from, middle, region);
    if (found >= 0)
      return found;
    // The second child in the loop, not a call of its own.
    node = here.second;
    from = middle;
  }
}

} // namespace redov
