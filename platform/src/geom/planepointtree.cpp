// Building the k-d tree of plane points and taking points out of it.
#include "redov/geom/planepointtree.h"

#include <algorithm>
#include <cmath>

namespace redov
{

Result<void> PlanePointTree::Build(const PlanePoint* points, Int32 count)
{
  _points = points;
  _count = count;
  RETURN_IF_ERROR(_slotPoints.Resize(count));
  RETURN_IF_ERROR(_pointSlots.Resize(count));
  RETURN_IF_ERROR(_out.Resize(count));
  _out.Fill(0);
  for (Int32 i = 0; i < count; ++i)
    _slotPoints[i] = i;
  _nodes.Reset();
  // Leaves hold at least kLeafSize / 2 points, so there are fewer than count / 2 nodes.
  RETURN_IF_ERROR(_nodes.EnsureCapacity(count / 2 + 1));
  RETURN_IF_ERROR(BuildNode(0, count));
  for (Int32 slot = 0; slot < count; ++slot)
    _pointSlots[_slotPoints[slot]] = slot;
  return OK;
}

Result<Int32> PlanePointTree::BuildNode(Int32 from, Int32 to)
{
  const Int32 index = static_cast<Int32>(_nodes.GetCount());
  Node node;
  node.inCount = to - from;
  node.box = BoxOfSlots(from, to);
  RETURN_IF_ERROR(_nodes.Append(node));
  if (to - from <= kLeafSize)
    return index;
  // Split along the longer side; ties in the coordinate are ordered by point, so that the tree
  // does not depend on the order the points came in, and a coordinate that is no number comes
  // after all others (a box leaves such points out; no region accepts them).
  const Bool alongX = node.box.maxX - node.box.minX >= node.box.maxY - node.box.minY;
  const Int32 middle = from + (to - from) / 2;
  std::nth_element(_slotPoints.GetFirst() + from, _slotPoints.GetFirst() + middle, _slotPoints.GetFirst() + to,
                   [this, alongX](Int32 p, Int32 q) {
                     const Float64 pc = alongX ? _points[p].x : _points[p].y;
                     const Float64 qc = alongX ? _points[q].x : _points[q].y;
                     if (std::isnan(pc) || std::isnan(qc))
                       return std::isnan(pc) != std::isnan(qc) ? std::isnan(qc) : p < q;
                     return pc != qc ? pc < qc : p < q;
                   });
  RETURN_IF_ERROR(BuildNode(from, middle));
  ASSIGN_OR_RETURN(const Int32 second, BuildNode(middle, to));
  _nodes[index].second = second;
  return index;
}

void PlanePointTree::Remove(Int32 point)
{
  _out[point] = 1;
  const Int32 slot = _pointSlots[point];
  // Down to the point's leaf, counting it out of every node on the way.
  Int32 path[64];
  Int32 depth = 0;
  Int32 from = 0;
  Int32 to = _count;
  path[0] = 0;
  while (true)
  {
    --_nodes[path[depth]].inCount;
    if (to - from <= kLeafSize)
      break;
    const Int32 middle = from + (to - from) / 2;
    path[depth + 1] = slot < middle ? path[depth] + 1 : _nodes[path[depth]].second;
    from = slot < middle ? from : middle;
    to = slot < middle ? middle : to;
    ++depth;
  }
  // Then the boxes shrink to the points still in, from the leaf up.
  _nodes[path[depth]].box = BoxOfSlots(from, to);
  for (Int32 level = depth - 1; level >= 0; --level)
  {
    Node& node = _nodes[path[level]];
    const PlaneBox& first = _nodes[path[level] + 1].box;
    const PlaneBox& second = _nodes[node.second].box;
    node.box = PlaneBox{std::min(first.minX, second.minX), std::min(first.minY, second.minY),
                        std::max(first.maxX, second.maxX), std::max(first.maxY, second.maxY)};
  }
}

PlaneBox PlanePointTree::BoxOfSlots(Int32 from, Int32 to) const
{
  PlaneBox box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (Int32 slot = from; slot < to; ++slot)
  {
    const Int32 point = _slotPoints[slot];
    if (_out[point])
      continue;
    const PlanePoint& at = _points[point];
    box.minX = at.x < box.minX ? at.x : box.minX;
    box.maxX = at.x > box.maxX ? at.x : box.maxX;
    box.minY = at.y < box.minY ? at.y : box.minY;
    box.maxY = at.y > box.maxY ? at.y : box.maxY;
  }
  return box;
}

} // namespace redov
