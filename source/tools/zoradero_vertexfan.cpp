// Fans of polygons around one vertex, by union-find over the edges that meet at the vertex.
#include "tools/zoradero_vertexfan.h"

#include <algorithm>
#include <bit>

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
  RETURN_IF_ERROR(_corners.Append(NeighbourCorner{outline[s == 0 ? length - 1 : s - 1], i}));
  return _corners.Append(NeighbourCorner{outline[s + 1 == length ? 0 : s + 1], i});
}

Result<void> ZoraderoVertexFan::AppendPlainCorners(const MeshPolygon& polygon, Int32 i)
{
  const MeshValue* words = polygon.GetAllVertexPtr();
  if (!words)
    return OK;
  const Int32 length = polygon.IsTriangle() ? 3 : 4;
  for (Int32 s = 0; s < length; ++s)
  {
    if (words[s] == _vertex)
      RETURN_IF_ERROR(AppendNeighbours(words, length, s, i));
  }
  return OK;
}

Result<void> ZoraderoVertexFan::AppendIndexedCorners(const MeshPolygon& polygon, Int32 i,
                                                     const ZoraderoCornerIndex::Corner* first,
                                                     const ZoraderoCornerIndex::Corner* last)
{
  // The indexed corners come by ascending position, so in the order a walk over the outlines finds them.
  for (; first != last; ++first)
  {
    const Int32 outline = OutlineOf(polygon, first->position);
    const Int32 start = polygon.GetOutlineStart(outline);
    RETURN_IF_ERROR(AppendNeighbours(polygon.GetOutlineVertexPtr(outline), polygon.GetOutlineVertexCount(outline),
                                     first->position - start, i));
  }
  return OK;
}

Result<void> ZoraderoVertexFan::AppendCorners(const MeshObjectInterface& mesh, const ZoraderoCornerIndex* cornerIndex)
{
  const Int32 count = Int32(_polygons.GetCount());
  for (Int32 i = 0; i < count; ++i)
  {
    const MeshPolygon* polygon = mesh.GetPolygon(Int(_polygons[i]));
    if (!polygon)
      continue;
    if (!polygon->IsNgon())
    {
      RETURN_IF_ERROR(AppendPlainCorners(*polygon, i));
      continue;
    }
    const ZoraderoCornerIndex::Corner* first = nullptr;
    const ZoraderoCornerIndex::Corner* last = nullptr;
    if (cornerIndex && cornerIndex->Find(_polygons[i], _vertex, first, last))
      RETURN_IF_ERROR(AppendIndexedCorners(*polygon, i, first, last));
    else
      RETURN_IF_ERROR(AppendOutlineCorners(*polygon, i));
  }
  return OK;
}

void ZoraderoVertexFan::Join(Int32 a, Int32 b)
{
  const Int32 rootA = FindRoot(a);
  const Int32 rootB = FindRoot(b);
  if (rootA != rootB)
    _parent[std::max(rootA, rootB)] = std::min(rootA, rootB);
}

void ZoraderoVertexFan::JoinSharedNeighbours()
{
  // Few corners (the common case): each corner joins the first earlier corner with its neighbour,
  // which links every corner of that neighbour to one polygon without sorting.
  const Int cornerCount = _corners.GetCount();
  if (cornerCount <= kFewCorners)
  {
    for (Int c = 1; c < cornerCount; ++c)
    {
      const MeshValue neighbour = _corners[c]._neighbour;
      if (neighbour == _vertex)
        continue;
      Int d = 0;
      while (d < c && _corners[d]._neighbour != neighbour)
        ++d;
      if (d < c)
        Join(_corners[d]._position, _corners[c]._position);
    }
    return;
  }
  // Many corners: sorted by neighbour, equal neighbours come together.
  std::sort(_corners.begin(), _corners.end(), [](const NeighbourCorner& x, const NeighbourCorner& y) {
    return x._neighbour < y._neighbour || (x._neighbour == y._neighbour && x._position < y._position);
  });
  for (Int c = 1; c < cornerCount; ++c)
  {
    if (_corners[c]._neighbour != _corners[c - 1]._neighbour || _corners[c]._neighbour == _vertex)
      continue;
    Join(_corners[c - 1]._position, _corners[c]._position);
  }
}

Result<void> ZoraderoVertexFan::NumberFans()
{
  // A root is always the smallest position of its fan, so fans are numbered by their smallest polygon.
  const Int32 count = Int32(_polygons.GetCount());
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

Bool ZoraderoVertexFan::LinkPlainPolygons(const MeshObjectInterface& mesh, UInt32* link) const
{
  // Each corner at the vertex gives its two outline neighbours (with the polygon's position); each
  // neighbour other than the vertex links the polygon to the first earlier polygon reaching it.
  constexpr Int kMaxNeighbours = 2 * 4 * kMaskPolygons;
  MeshValue neighbours[kMaxNeighbours];
  Int32 owners[kMaxNeighbours];
  Int found = 0;
  const Int32 count = Int32(_polygons.GetCount());
  for (Int32 i = 0; i < count; ++i)
  {
    link[i] = UInt32(1) << i;
    const MeshPolygon* polygon = mesh.GetPolygon(Int(_polygons[i]));
    if (!polygon)
      continue;
    if (polygon->IsNgon())
      return false;
    const MeshValue* words = polygon->GetAllVertexPtr();
    if (!words)
      continue;
    const Int32 length = polygon->IsTriangle() ? 3 : 4;
    for (Int32 s = 0; s < length; ++s)
    {
      if (words[s] != _vertex)
        continue;
      neighbours[found] = words[s == 0 ? length - 1 : s - 1];
      owners[found++] = i;
      neighbours[found] = words[s + 1 == length ? 0 : s + 1];
      owners[found++] = i;
    }
  }
  for (Int c = 1; c < found; ++c)
  {
    if (neighbours[c] == _vertex)
      continue;
    Int d = 0;
    while (d < c && neighbours[d] != neighbours[c])
      ++d;
    if (d == c)
      continue;
    link[owners[c]] |= UInt32(1) << owners[d];
    link[owners[d]] |= UInt32(1) << owners[c];
  }
  return true;
}

Result<void> ZoraderoVertexFan::NumberLinkedFans(const UInt32* link)
{
  // A fan is the closure of its smallest polygon under the links; fans come in the order of their
  // smallest polygon.
  const Int32 count = Int32(_polygons.GetCount());
  UInt32 fans[kMaskPolygons];
  Int32 fanCount = 0;
  UInt32 taken = 0;
  for (Int32 i = 0; i < count; ++i)
  {
    if ((taken >> i) & 1)
      continue;
    UInt32 fan = UInt32(1) << i;
    UInt32 reached = 0;
    while (reached != fan)
    {
      const UInt32 fresh = fan & ~reached;
      reached = fan;
      for (UInt32 bits = fresh; bits != 0; bits &= bits - 1)
        fan |= link[std::countr_zero(bits)];
    }
    taken |= fan;
    fans[fanCount++] = fan;
  }
  RETURN_IF_ERROR(_fanSize.Resize(fanCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  for (Int32 f = 0; f < fanCount; ++f)
  {
    Int size = 0;
    for (UInt32 bits = fans[f]; bits != 0; bits &= bits - 1, ++size)
      _fanOf[std::countr_zero(bits)] = f;
    _fanSize[f] = size;
  }
  return OK;
}

Result<void> ZoraderoVertexFan::Build(const MeshObjectInterface& mesh, MeshValue vertex,
                                      const ZoraderoCornerIndex* cornerIndex)
{
  _mesh = &mesh;
  _vertex = vertex;
  _fanSize.Reset();
  _corners.Reset();

  // Every array below is written whole before it is read: none is cleared first.
  const MeshPolygonList around = mesh.GetVertexPolygons(Int(vertex));
  const Int32 count = Int32(around.GetCount());
  RETURN_IF_ERROR(_polygons.Resize(count, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  RETURN_IF_ERROR(_fanOf.Resize(count, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  for (Int32 i = 0; i < count; ++i)
    _polygons[i] = around[i];

  // The common vertex, among a few triangles and quads: the fans come from bit masks on the stack.
  UInt32 link[kMaskPolygons];
  if (count <= kMaskPolygons && LinkPlainPolygons(mesh, link))
    return NumberLinkedFans(link);

  // Every corner of a polygon at the vertex gives its two outline neighbours; polygons that reach the
  // same neighbour share the edge to it and join one fan.
  RETURN_IF_ERROR(_parent.Resize(count, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  for (Int32 i = 0; i < count; ++i)
    _parent[i] = i;
  RETURN_IF_ERROR(AppendCorners(mesh, cornerIndex));
  JoinSharedNeighbours();
  return NumberFans();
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
