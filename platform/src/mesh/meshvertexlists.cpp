#include "meshvertexlists.h"

#include <algorithm>
#include <atomic>

#include "redov/core/jobsystem.h"
#include "redov/core/parallelfor.h"
#include "redov/core/string.h"

namespace redov::meshvertexlists
{

namespace
{
// Most blocks a pass is split into: per-block results live in fixed arrays, so the rebuild
// allocates nothing besides the entries.
constexpr Int MAX_BLOCKS = 256;

// Lists up to this length are sorted by insertion.
constexpr Int SHORT_LIST = 32;

// [0, total) cut into at most MAX_BLOCKS blocks of at least minSize indices (the last ones may be shorter
// or empty).
struct Blocks
{
  Blocks(Int indexCount, Int minSize) : total(indexCount)
  {
    const Int fewest = std::max<Int>(minSize, 1);
    count = std::min<Int>(MAX_BLOCKS, (indexCount + fewest - 1) / fewest);
    size = count > 0 ? (indexCount + count - 1) / count : 0;
  }
  Int Begin(Int block) const { return std::min(total, block * size); }
  Int End(Int block) const { return std::min(total, (block + 1) * size); }

  Int total;
  Int count;
  Int size;
};

// Runs body(block, from, to) on every block at once; fails only when stopped from outside.
template <typename BODY>
Result<void> ForEachBlock(const Blocks& blocks, BODY&& body)
{
  return ParallelFor(
    0, blocks.count,
    [&](Int block) -> Result<void> {
      body(block, blocks.Begin(block), blocks.End(block));
      return OK;
    },
    PARALLELFOR_DEFAULT_THREADS, 1);
}

// The first corner whose vertex is out of range; polygon INVALID when there is none.
struct BadCorner
{
  MeshValue polygon = MeshConstant::INVALID;
  MeshValue vertex = MeshConstant::INVALID;

  Bool Found() const { return polygon != MeshConstant::INVALID; }
};

// The error for a corner whose vertex is out of range.
Error BadCornerError(const BadCorner& bad, Int vertexCount)
{
  return IllegalStateError(FormatString("MeshObjectInterface::Initialize: polygon @ uses vertex @ of @", bad.polygon,
                                        bad.vertex, vertexCount));
}

// Empties the lists after a failure: every start zero, no entry.
void ClearLists(UInt32* starts, Int vertexCount, BaseArray<MeshValue>& entries)
{
  std::fill(starts, starts + vertexCount + 1, 0u);
  entries.Reset();
}

// True when corner i of vertices names a vertex that an earlier corner names too.
Bool RepeatsEarlierCorner(const MeshValue* vertices, Int32 i)
{
  for (Int32 j = 0; j < i; ++j)
  {
    if (vertices[j] == vertices[i])
      return true;
  }
  return false;
}

// Adds one to counter from any thread.
void AtomicIncrement(UInt32& counter) { std::atomic_ref<UInt32>(counter).fetch_add(1, std::memory_order_relaxed); }

// The old value of counter, which goes up by one, from any thread.
UInt32 AtomicTakeSlot(UInt32& counter)
{
  return std::atomic_ref<UInt32>(counter).fetch_add(1, std::memory_order_relaxed);
}

// Counts polygons from..to of at most largeCorners corners into counts[v + 1], once per distinct vertex
// (atomically: other blocks count at the same time); sets hasLarge when the block holds a larger
// polygon. Stops at the first vertex out of range and returns it.
BadCorner CountSmallPolygons(const MeshPolygon* polygons, Int from, Int to, Int vertexCount, Int largeCorners,
                             UInt32* counts, Bool& hasLarge)
{
  hasLarge = false;
  for (Int p = from; p < to; ++p)
  {
    const MeshValue* vertices = polygons[p].GetAllVertexPtr();
    const Int32 corners = polygons[p].GetAllVertexCount();
    if (corners > largeCorners)
    {
      hasLarge = true;
      continue;
    }
    for (Int32 i = 0; i < corners; ++i)
    {
      const MeshValue v = vertices[i];
      if (v >= static_cast<MeshValue>(vertexCount))
        return BadCorner{static_cast<MeshValue>(p), v};
      if (!RepeatsEarlierCorner(vertices, i))
        AtomicIncrement(counts[v + 1]);
    }
  }
  return BadCorner();
}

// Calls visit(p, vertices, corners) for each polygon of more than largeCorners corners in the blocks
// flagged in hasLarge, in index order, until visit returns false.
template <typename VISIT>
void ForEachLargePolygon(const MeshPolygon* polygons, const Blocks& blocks, const Bool* hasLarge, Int largeCorners,
                         VISIT&& visit)
{
  for (Int block = 0; block < blocks.count; ++block)
  {
    for (Int p = blocks.Begin(block); hasLarge[block] && p < blocks.End(block); ++p)
    {
      const Int32 corners = polygons[p].GetAllVertexCount();
      if (corners > largeCorners && !visit(static_cast<MeshValue>(p), polygons[p].GetAllVertexPtr(), corners))
        return;
    }
  }
}

// Counts the polygons of more than largeCorners corners in the blocks flagged in hasLarge, in index
// order, into counts[v + 1]; marker[v] remembers the last polygon counted at v, plus one (all zero
// before). Stops at the first vertex out of range and returns it.
BadCorner CountLargePolygons(const MeshPolygon* polygons, const Blocks& blocks, const Bool* hasLarge, Int vertexCount,
                             Int largeCorners, UInt32* counts, UInt32* marker)
{
  BadCorner bad;
  ForEachLargePolygon(polygons, blocks, hasLarge, largeCorners,
                      [&](MeshValue p, const MeshValue* vertices, Int32 corners) {
                        for (Int32 i = 0; i < corners; ++i)
                        {
                          const MeshValue v = vertices[i];
                          if (v >= static_cast<MeshValue>(vertexCount))
                          {
                            bad = BadCorner{p, v};
                            return false;
                          }
                          if (marker[v] != p + 1)
                          {
                            marker[v] = p + 1;
                            ++counts[v + 1];
                          }
                        }
                        return true;
                      });
  return bad;
}

// Enters polygons from..to of at most largeCorners corners at the next free entry of each distinct
// vertex (atomically: other blocks enter at the same time), so each list comes out in any order.
void EnterSmallPolygons(const MeshPolygon* polygons, Int from, Int to, Int largeCorners, UInt32* cursor,
                        MeshValue* entries)
{
  for (Int p = from; p < to; ++p)
  {
    const MeshValue* vertices = polygons[p].GetAllVertexPtr();
    const Int32 corners = polygons[p].GetAllVertexCount();
    if (corners > largeCorners)
      continue;
    for (Int32 i = 0; i < corners; ++i)
    {
      if (!RepeatsEarlierCorner(vertices, i))
        entries[AtomicTakeSlot(cursor[vertices[i]])] = static_cast<MeshValue>(p);
    }
  }
}

// Enters the polygons of more than largeCorners corners in the blocks flagged in hasLarge, in index
// order: a polygon that is the last entry of a vertex's list so far already stands there.
void EnterLargePolygons(const MeshPolygon* polygons, const Blocks& blocks, const Bool* hasLarge, Int largeCorners,
                        const UInt32* starts, UInt32* cursor, MeshValue* entries)
{
  ForEachLargePolygon(polygons, blocks, hasLarge, largeCorners,
                      [&](MeshValue p, const MeshValue* vertices, Int32 corners) {
                        for (Int32 i = 0; i < corners; ++i)
                        {
                          const MeshValue v = vertices[i];
                          if (cursor[v] == starts[v] || entries[cursor[v] - 1] != p)
                            entries[cursor[v]++] = p;
                        }
                        return true;
                      });
}

// Sorts entries first..last ascending (insertion for the short lists almost every vertex has).
void SortList(MeshValue* first, MeshValue* last)
{
  if (last - first > SHORT_LIST)
  {
    std::sort(first, last);
    return;
  }
  for (MeshValue* next = first + 1; next < last; ++next)
  {
    const MeshValue value = *next;
    MeshValue* hole = next;
    for (; hole > first && hole[-1] > value; --hole)
      *hole = hole[-1];
    *hole = value;
  }
}

// Turns counts[0..total) into their running sums in place, block by block: each block sums its own
// counts, the block totals are summed in order, and each block adds its offset to its running sum.
Result<void> RunningSumInBlocks(UInt32* counts, const Blocks& blocks)
{
  UInt32 blockTotal[MAX_BLOCKS];
  RETURN_IF_ERROR(ForEachBlock(blocks, [&](Int block, Int from, Int to) {
    UInt32 sum = 0;
    for (Int i = from; i < to; ++i)
      sum += counts[i];
    blockTotal[block] = sum;
  }));
  UInt32 offset = 0;
  for (Int block = 0; block < blocks.count; ++block)
  {
    const UInt32 total = blockTotal[block];
    blockTotal[block] = offset;
    offset += total;
  }
  return ForEachBlock(blocks, [&](Int block, Int from, Int to) {
    UInt32 sum = blockTotal[block];
    for (Int i = from; i < to; ++i)
    {
      sum += counts[i];
      counts[i] = sum;
    }
  });
}

// The earliest of the corners found by the blocks and the large-polygon pass.
BadCorner FirstBadCorner(const BadCorner* blockBad, Int blockCount, const BadCorner& largeBad)
{
  BadCorner first = largeBad;
  for (Int block = 0; block < blockCount; ++block)
  {
    if (blockBad[block].Found() && (!first.Found() || blockBad[block].polygon < first.polygon))
      first = blockBad[block];
  }
  return first;
}

// The passes of RebuildInBlocks up to the entry count: counts per vertex, then their running sums in
// starts; hasLarge flags the polygon blocks that hold polygons of more than largeCorners corners. Fails
// with the first corner out of range, or when a loop is stopped from outside.
Result<void> CountInBlocks(const MeshPolygon* polygons, const Blocks& polygonBlocks, const Blocks& vertexBlocks,
                           Int vertexCount, Int largeCorners, UInt32* starts, UInt32* marker, Bool* hasLarge,
                           BadCorner& bad)
{
  RETURN_IF_ERROR(ForEachBlock(vertexBlocks, [&](Int, Int from, Int to) {
    std::fill(starts + from, starts + to, 0u);
    std::fill(marker + from, marker + to, 0u);
  }));
  BadCorner blockBad[MAX_BLOCKS];
  RETURN_IF_ERROR(ForEachBlock(polygonBlocks, [&](Int block, Int from, Int to) {
    blockBad[block] = CountSmallPolygons(polygons, from, to, vertexCount, largeCorners, starts, hasLarge[block]);
  }));
  const BadCorner largeBad =
    CountLargePolygons(polygons, polygonBlocks, hasLarge, vertexCount, largeCorners, starts, marker);
  bad = FirstBadCorner(blockBad, polygonBlocks.count, largeBad);
  if (bad.Found())
    return OK;
  return RunningSumInBlocks(starts, vertexBlocks);
}

// The passes of RebuildInBlocks after the entries are sized: every polygon entered, every list sorted.
// Fails only when a loop is stopped from outside.
Result<void> EnterInBlocks(const MeshPolygon* polygons, const Blocks& polygonBlocks, const Blocks& vertexBlocks,
                           Int vertexCount, Int largeCorners, const Bool* hasLarge, const UInt32* starts,
                           UInt32* cursor, MeshValue* entries)
{
  RETURN_IF_ERROR(
    ForEachBlock(vertexBlocks, [&](Int, Int from, Int to) { std::copy(starts + from, starts + to, cursor + from); }));
  RETURN_IF_ERROR(ForEachBlock(polygonBlocks, [&](Int, Int from, Int to) {
    EnterSmallPolygons(polygons, from, to, largeCorners, cursor, entries);
  }));
  EnterLargePolygons(polygons, polygonBlocks, hasLarge, largeCorners, starts, cursor, entries);
  return ForEachBlock(vertexBlocks, [&](Int, Int from, Int to) {
    for (Int v = from; v < to && v < vertexCount; ++v)
      SortList(entries + starts[v], entries + starts[v + 1]);
  });
}
} // namespace

Result<void> RebuildSerial(const MeshPolygon* polygons, Int polygonCount, Int vertexCount, UInt32* starts,
                           BaseArray<MeshValue>& entries, UInt32* cursor)
{
  std::fill(cursor, cursor + vertexCount + 1, 0u);
  std::fill(starts, starts + vertexCount + 1, 0u);
  // Count each polygon once per vertex (cursor[v] remembers the last polygon counted, plus one).
  for (Int p = 0; p < polygonCount; ++p)
  {
    const MeshValue* vertices = polygons[p].GetAllVertexPtr();
    const Int32 count = polygons[p].GetAllVertexCount();
    for (Int32 i = 0; i < count; ++i)
    {
      const MeshValue v = vertices[i];
      if (v >= static_cast<MeshValue>(vertexCount))
      {
        ClearLists(starts, vertexCount, entries);
        return BadCornerError(BadCorner{static_cast<MeshValue>(p), v}, vertexCount);
      }
      if (cursor[v] != static_cast<UInt32>(p) + 1)
      {
        cursor[v] = static_cast<UInt32>(p) + 1;
        ++starts[v + 1];
      }
    }
  }
  for (Int v = 0; v < vertexCount; ++v)
    starts[v + 1] += starts[v];
  if (Result<void> grown = entries.Resize(starts[vertexCount], COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED);
      grown.IsError())
  {
    ClearLists(starts, vertexCount, entries);
    return grown;
  }
  for (Int v = 0; v < vertexCount; ++v)
    cursor[v] = starts[v];
  for (Int p = 0; p < polygonCount; ++p)
  {
    const MeshValue* vertices = polygons[p].GetAllVertexPtr();
    const Int32 count = polygons[p].GetAllVertexCount();
    for (Int32 i = 0; i < count; ++i)
    {
      const MeshValue v = vertices[i];
      if (cursor[v] == starts[v] || entries[cursor[v] - 1] != static_cast<MeshValue>(p))
        entries[cursor[v]++] = static_cast<MeshValue>(p);
    }
  }
  return OK;
}

Result<void> RebuildInBlocks(const MeshPolygon* polygons, Int polygonCount, Int vertexCount, UInt32* starts,
                             BaseArray<MeshValue>& entries, UInt32* cursor, const BlockSizes& sizes)
{
  const Blocks polygonBlocks(polygonCount, sizes.polygonsPerBlock);
  const Blocks vertexBlocks(vertexCount + 1, sizes.verticesPerBlock);
  const Int largeCorners = sizes.largePolygonCorners;
  BadCorner bad;
  Bool hasLarge[MAX_BLOCKS];
  if (CountInBlocks(polygons, polygonBlocks, vertexBlocks, vertexCount, largeCorners, starts, cursor, hasLarge, bad)
        .IsError())
    return RebuildSerial(polygons, polygonCount, vertexCount, starts, entries, cursor);
  if (bad.Found())
  {
    ClearLists(starts, vertexCount, entries);
    return BadCornerError(bad, vertexCount);
  }
  if (Result<void> grown = entries.Resize(starts[vertexCount], COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED);
      grown.IsError())
  {
    ClearLists(starts, vertexCount, entries);
    return grown;
  }
  if (EnterInBlocks(polygons, polygonBlocks, vertexBlocks, vertexCount, largeCorners, hasLarge, starts, cursor,
                    entries.GetFirst())
        .IsError())
    return RebuildSerial(polygons, polygonCount, vertexCount, starts, entries, cursor);
  return OK;
}

Result<void> Rebuild(const MeshPolygon* polygons, Int polygonCount, Int vertexCount, UInt32* starts,
                     BaseArray<MeshValue>& entries, UInt32* cursor)
{
  const Bool inBlocks = polygonCount >= PARALLEL_POLYGON_COUNT && g_enableParallelFor.load(std::memory_order_relaxed) &&
                        GetJobSystemSize() > 1;
  if (inBlocks)
    return RebuildInBlocks(polygons, polygonCount, vertexCount, starts, entries, cursor);
  return RebuildSerial(polygons, polygonCount, vertexCount, starts, entries, cursor);
}

} // namespace redov::meshvertexlists
