// Vertex-to-corner lookup inside large n-gons, built once per step that needs it.
#include "tools/zoradero_cornerindex.h"

#include <algorithm>

#include "tools/zoradero_blocks.h"

using namespace redov;

namespace
{
// The indexed polygons of one block of polygons and their corners.
struct BlockCounts
{
  Int polygons = 0;
  Int pairs = 0;
};

// True when polygon is an n-gon large enough to be indexed.
Bool IsIndexed(const MeshPolygon* polygon)
{
  return polygon && polygon->IsNgon() && polygon->GetAllVertexCount() > ZoraderoCornerIndex::kMinCorners;
}
} // namespace

Result<void> ZoraderoCornerIndex::Build(const MeshObjectInterface& mesh)
{
  Reset();
  const Result<void> built = Fill(mesh);
  if (built.IsError())
    Reset();
  return built;
}

Result<void> ZoraderoCornerIndex::Fill(const MeshObjectInterface& mesh)
{
  // Blocks of polygons count their indexed n-gons and corners; sums over the blocks before each give
  // where each block writes, so the index is laid out as one pass in polygon order lays it out.
  const Int polygonCount = mesh.GetPolygonCount();
  BaseArray<BlockCounts> starts;
  RETURN_IF_ERROR(starts.Resize(ZoraderoBlocks::GetBlockCount(polygonCount) + 1));
  RETURN_IF_ERROR(ZoraderoBlocks::ForEachBlock(polygonCount, [&](Int block, Int from, Int to) -> Result<void> {
    BlockCounts& counts = starts[block + 1];
    for (Int p = from; p < to; ++p)
    {
      const MeshPolygon* polygon = mesh.GetPolygon(p);
      if (!IsIndexed(polygon))
        continue;
      ++counts.polygons;
      counts.pairs += polygon->GetAllVertexCount();
    }
    return OK;
  }));
  for (Int block = 1; block < starts.GetCount(); ++block)
  {
    starts[block].polygons += starts[block - 1].polygons;
    starts[block].pairs += starts[block - 1].pairs;
  }
  const BlockCounts total = starts[starts.GetCount() - 1];
  RETURN_IF_ERROR(_polygons.Resize(total.polygons + 1, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  RETURN_IF_ERROR(_corners.Resize(total.pairs, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  _polygons[total.polygons] = IndexedPolygon{MeshConstant::INVALID, total.pairs};

  // Each block writes its n-gons' records and sorted pairs from its start.
  return ZoraderoBlocks::ForEachBlock(polygonCount, [&](Int block, Int from, Int to) -> Result<void> {
    Int k = starts[block].polygons;
    Int pairStart = starts[block].pairs;
    for (Int p = from; p < to; ++p)
    {
      const MeshPolygon* polygon = mesh.GetPolygon(p);
      if (!IsIndexed(polygon))
        continue;
      _polygons[k++] = IndexedPolygon{MeshValue(p), pairStart};
      const MeshValue* vertices = polygon->GetAllVertexPtr();
      const Int32 count = polygon->GetAllVertexCount();
      Corner* pairs = _corners.GetFirst() + pairStart;
      for (Int32 i = 0; i < count; ++i)
        pairs[i] = Corner{vertices[i], i};
      std::sort(pairs, pairs + count, [](const Corner& x, const Corner& y) {
        return x.vertex < y.vertex || (x.vertex == y.vertex && x.position < y.position);
      });
      pairStart += count;
    }
    return OK;
  });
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
