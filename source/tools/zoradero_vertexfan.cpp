// Fans of polygons around one vertex, by union-find over the edges that meet at the vertex.
#include "tools/zoradero_vertexfan.h"

#include <algorithm>

using namespace redov;

Int32 ZoraderoVertexFan::FindRoot(Int32 i)
{
  Int32 root = i;
  while (_parent[root] != root)
    root = _parent[root];
  while (_parent[i] != root)
  {
    const Int32 next = _parent[i];
    _parent[i] = root;
    i = next;
  }
  return root;
}

namespace
{
// The outline of polygon that holds position of its full vertex list (outline starts ascend).
Int32 OutlineOf(const MeshPolygon& polygon, Int32 position)
{
  Int32 low = 0, high = polygon.GetOutlineCount() - 1;
  while (low < high)
  {
    const Int32 middle = (low + high + 1) / 2;
    if (polygon.GetOutlineStart(middle) <= position)
      low = middle;
    else
      high = middle - 1;
  }
  return low;
}
} // namespace

Result<void> ZoraderoVertexFan::AppendOutlineCorners(const MeshPolygon& polygon, Int32 i)
{
  for (Int32 outline = 0; outline < polygon.GetOutlineCount(); ++outline)
  {
    const Int32 length = polygon.GetOutlineVertexCount(outline);
    const MeshValue* vertices = polygon.GetOutlineVertexPtr(outline);
    for (Int32 s = 0; s < length; ++s)
    {
      if (vertices[s] != _vertex)
        continue;
      RETURN_IF_ERROR(AppendNeighbours(vertices, length, s, i));
    }
  }
  return OK;
}

Result<void> ZoraderoVertexFan::AppendNeighbours(const MeshValue* outline, Int32 length, Int32 s, Int32 i)
{
  RETURN_IF_ERROR(_corners.Append(NeighbourCorner{outline[(s + length - 1) % length], i}));
  return _corners.Append(NeighbourCorner{outline[(s + 1) % length], i});
}

Result<void> ZoraderoVertexFan::Build(const MeshObjectInterface& mesh, MeshValue vertex,
                                      const ZoraderoCornerIndex* cornerIndex)
{
  _mesh = &mesh;
  _vertex = vertex;
  _polygons.Reset();
  _fanOf.Reset();
  _fanSize.Reset();
  _parent.Reset();
  _corners.Reset();

  const MeshPolygonList around = mesh.GetVertexPolygons(Int(vertex));
  RETURN_IF_ERROR(_polygons.AppendBlock(around.begin(), around.GetCount()));
  const Int32 count = Int32(_polygons.GetCount());
  RETURN_IF_ERROR(_parent.Resize(count));
  for (Int32 i = 0; i < count; ++i)
    _parent[i] = i;

  // Every corner of a polygon at the vertex gives its two outline neighbours.
  for (Int32 i = 0; i < count; ++i)
  {
    const MeshPolygon* polygon = mesh.GetPolygon(Int(_polygons[i]));
    if (!polygon)
      continue;
    const ZoraderoCornerIndex::Corner* first = nullptr;
    const ZoraderoCornerIndex::Corner* last = nullptr;
    if (!cornerIndex || !cornerIndex->Find(_polygons[i], vertex, first, last))
    {
      RETURN_IF_ERROR(AppendOutlineCorners(*polygon, i));
      continue;
    }
    // The indexed corners come by ascending position, so in the order the walk above finds them.
    for (; first != last; ++first)
    {
      const Int32 outline = OutlineOf(*polygon, first->position);
      const Int32 start = polygon->GetOutlineStart(outline);
      RETURN_IF_ERROR(AppendNeighbours(polygon->GetOutlineVertexPtr(outline), polygon->GetOutlineVertexCount(outline),
                                       first->position - start, i));
    }
  }

  // Polygons that reach the same neighbour share the edge to it: join them.
  std::sort(_corners.begin(), _corners.end(), [](const NeighbourCorner& x, const NeighbourCorner& y) {
    return x._neighbour < y._neighbour || (x._neighbour == y._neighbour && x._position < y._position);
  });
  for (Int c = 1; c < _corners.GetCount(); ++c)
  {
    if (_corners[c]._neighbour != _corners[c - 1]._neighbour || _corners[c]._neighbour == vertex)
      continue;
    const Int32 rootA = FindRoot(_corners[c - 1]._position);
    const Int32 rootB = FindRoot(_corners[c]._position);
    if (rootA != rootB)
      _parent[std::max(rootA, rootB)] = std::min(rootA, rootB);
  }

  // Number the fans by their smallest polygon; a root is always the smallest position of its fan.
  RETURN_IF_ERROR(_fanOf.Resize(count));
  for (Int32 i = 0; i < count; ++i)
  {
    const Int32 root = FindRoot(i);
    if (root == i)
    {
      _fanOf[i] = Int32(_fanSize.GetCount());
      RETURN_IF_ERROR(_fanSize.Append(0));
    }
    else
      _fanOf[i] = _fanOf[root];
    ++_fanSize[_fanOf[i]];
  }
  return OK;
}

Int ZoraderoVertexFan::FindPosition(MeshValue polygon) const
{
  const MeshValue* found = std::lower_bound(_polygons.begin(), _polygons.end(), polygon);
  if (found == _polygons.end() || *found != polygon)
    return -1;
  return found - _polygons.begin();
}

Result<void> ZoraderoVertexFan::GetFanPolygons(Int32 fan, ZoraderoPolygonSet& polygons) const
{
  polygons.Reset();
  for (Int i = 0; i < _polygons.GetCount(); ++i)
  {
    if (_fanOf[i] == fan)
      RETURN_IF_ERROR(polygons.Append(_polygons[i]));
  }
  return OK;
}
