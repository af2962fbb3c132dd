// Vertex-to-corner lookup inside large n-gons, built once per step that needs it.
#include "tools/zoradero_cornerindex.h"

#include <algorithm>

using namespace redov;

Result<void> ZoraderoCornerIndex::Build(const MeshObjectInterface& mesh)
{
  Reset();
  const Int polygonCount = mesh.GetPolygonCount();
  Int pairCount = 0;
  for (Int p = 0; p < polygonCount; ++p)
  {
    const MeshPolygon* polygon = mesh.GetPolygon(p);
    if (!polygon || !polygon->IsNgon() || polygon->GetAllVertexCount() <= kMinCorners)
      continue;
    const Result<void> appended = _polygons.Append(IndexedPolygon{MeshValue(p), pairCount});
    if (appended.IsError())
    {
      Reset();
      return appended;
    }
    pairCount += polygon->GetAllVertexCount();
  }
  Result<void> sized = _polygons.Append(IndexedPolygon{MeshConstant::INVALID, pairCount});
  if (sized.IsOk())
    sized = _corners.Resize(pairCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED);
  if (sized.IsError())
  {
    Reset();
    return sized;
  }
  for (Int k = 0; k + 1 < _polygons.GetCount(); ++k)
  {
    const MeshPolygon* polygon = mesh.GetPolygon(Int(_polygons[k].polygon));
    const MeshValue* vertices = polygon->GetAllVertexPtr();
    Corner* pairs = _corners.GetFirst() + _polygons[k].pairStart;
    const Int32 count = polygon->GetAllVertexCount();
    for (Int32 i = 0; i < count; ++i)
      pairs[i] = Corner{vertices[i], i};
    std::sort(pairs, pairs + count, [](const Corner& x, const Corner& y) {
      return x.vertex < y.vertex || (x.vertex == y.vertex && x.position < y.position);
    });
  }
  return OK;
}

void ZoraderoCornerIndex::Reset()
{
  _polygons.Free();
  _corners.Free();
}

Bool ZoraderoCornerIndex::Find(MeshValue polygon, MeshValue vertex, const Corner*& first, const Corner*& last) const
{
  if (_polygons.GetCount() < 2)
    return false;
  const IndexedPolygon* end = _polygons.GetFirst() + _polygons.GetCount() - 1;
  const IndexedPolygon* found = std::lower_bound(_polygons.GetFirst(), end, polygon,
                                                 [](const IndexedPolygon& x, MeshValue p) { return x.polygon < p; });
  if (found == end || found->polygon != polygon)
    return false;
  const Corner* pairs = _corners.GetFirst() + found->pairStart;
  const Corner* pairsEnd = _corners.GetFirst() + found[1].pairStart;
  first = std::lower_bound(pairs, pairsEnd, vertex, [](const Corner& x, MeshValue v) { return x.vertex < v; });
  last = first;
  while (last != pairsEnd && last->vertex == vertex)
    ++last;
  return true;
}
