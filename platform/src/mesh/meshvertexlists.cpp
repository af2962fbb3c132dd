#include "meshvertexlists.h"

#include <algorithm>

#include "redov/core/jobsystem.h"
#include "redov/core/parallelfor.h"
#include "redov/core/string.h"

namespace redov::meshvertexlists
{

namespace
{
// Most blocks or ranges a pass is split into: per-block results live in fixed arrays, so the rebuild
// allocates nothing besides the entries.
constexpr Int MAX_BLOCKS = 256;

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

// The lowest and highest vertex a block of polygons uses; first > last when it uses none.
struct VertexWindow
{
  MeshValue first = MeshConstant::INVALID;
  MeshValue last = 0;
};

// The vertex window of polygons from..to; stops at the first vertex out of range and returns it.
BadCorner FindVertexWindow(const MeshPolygon* polygons, Int from, Int to, Int vertexCount, VertexWindow& window)
{
  window = VertexWindow();
  for (Int p = from; p < to; ++p)
  {
    const MeshValue* vertices = polygons[p].GetAllVertexPtr();
    const Int32 corners = polygons[p].GetAllVertexCount();
    for (Int32 i = 0; i < corners; ++i)
    {
      const MeshValue v = vertices[i];
      if (v >= static_cast<MeshValue>(vertexCount))
        return BadCorner{static_cast<MeshValue>(p), v};
      window.first = std::min(window.first, v);
      window.last = std::max(window.last, v);
    }
  }
  return BadCorner();
}

// The first corner out of range over all blocks (each block stopped at its first).
BadCorner FirstBadCorner(const BadCorner* blockBad, Int blockCount)
{
  for (Int block = 0; block < blockCount; ++block)
  {
    if (blockBad[block].Found())
      return blockBad[block];
  }
  return BadCorner();
}

// True when block's window meets the vertices from..to.
Bool WindowMeets(const VertexWindow& window, Int from, Int to)
{
  return window.first < static_cast<MeshValue>(to) && window.last >= static_cast<MeshValue>(from);
}

// Polygons read by all ranges together: a range reads every block whose window meets it.
Int PolygonsReadByRanges(const Blocks& blocks, const VertexWindow* windows, const Blocks& ranges)
{
  Int read = 0;
  for (Int range = 0; range < ranges.count; ++range)
    for (Int block = 0; block < blocks.count; ++block)
    {
      if (WindowMeets(windows[block], ranges.Begin(range), ranges.End(range)))
        read += blocks.End(block) - blocks.Begin(block);
    }
  return read;
}

// Calls visit(p, v) for each corner whose vertex v lies in from..to, polygon by polygon in index order,
// reading only the blocks whose window meets the range.
template <typename VISIT>
void ForEachCornerInRange(const MeshPolygon* polygons, const Blocks& blocks, const VertexWindow* windows, Int from,
                          Int to, VISIT&& visit)
{
  const MeshValue first = static_cast<MeshValue>(from);
  const MeshValue width = static_cast<MeshValue>(to - from);
  for (Int block = 0; block < blocks.count; ++block)
  {
    if (!WindowMeets(windows[block], from, to))
      continue;
    for (Int p = blocks.Begin(block); p < blocks.End(block); ++p)
    {
      const MeshValue* vertices = polygons[p].GetAllVertexPtr();
      const Int32 corners = polygons[p].GetAllVertexCount();
      for (Int32 i = 0; i < corners; ++i)
      {
        if (vertices[i] - first < width)
          visit(static_cast<MeshValue>(p), vertices[i]);
      }
    }
  }
}

// Counts each polygon once into counts[v + 1] of every vertex v from..to it uses (marker[v] remembers
// the last polygon counted, plus one), then turns those counts into running sums within the range;
// returns the range's total. Touches only the range's own entries of counts and marker.
UInt32 CountRange(const MeshPolygon* polygons, const Blocks& blocks, const VertexWindow* windows, Int from, Int to,
                  UInt32* counts, UInt32* marker)
{
  std::fill(counts + from + 1, counts + to + 1, 0u);
  std::fill(marker + from, marker + to, 0u);
  ForEachCornerInRange(polygons, blocks, windows, from, to, [&](MeshValue p, MeshValue v) {
    if (marker[v] != p + 1)
    {
      marker[v] = p + 1;
      ++counts[v + 1];
    }
  });
  UInt32 sum = 0;
  for (Int v = from; v < to; ++v)
  {
    sum += counts[v + 1];
    counts[v + 1] = sum;
  }
  return sum;
}

// Makes the range's starts global by adding offset (the entry count of the ranges before it), then
// enters each polygon once into the list of every vertex from..to it uses, in index order. Touches only
// the range's own entries of starts, cursor and entries.
void EnterRange(const MeshPolygon* polygons, const Blocks& blocks, const VertexWindow* windows, Int from, Int to,
                UInt32 offset, UInt32* starts, UInt32* cursor, MeshValue* entries)
{
  UInt32 before = 0;
  for (Int v = from; v < to; ++v)
  {
    cursor[v] = offset + before;
    before = starts[v + 1];
    starts[v + 1] = offset + before;
  }
  ForEachCornerInRange(polygons, blocks, windows, from, to, [&](MeshValue p, MeshValue v) {
    // The range's first start is the range before's last, which that range may be writing.
    const UInt32 listStart = v == static_cast<MeshValue>(from) ? offset : starts[v];
    if (cursor[v] == listStart || entries[cursor[v] - 1] != p)
      entries[cursor[v]++] = p;
  });
}

// Number of vertex ranges for sizes: its own count, or the job system's size.
Int VertexRangeCount(const BlockSizes& sizes)
{
  const Int ranges = sizes.vertexRanges > 0 ? sizes.vertexRanges : GetJobSystemSize();
  return std::clamp<Int>(ranges, 1, MAX_BLOCKS);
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
  const Int rangeCount = VertexRangeCount(sizes);
  const Blocks ranges(vertexCount, (vertexCount + rangeCount - 1) / rangeCount);
  VertexWindow windows[MAX_BLOCKS];
  BadCorner blockBad[MAX_BLOCKS];
  if (ForEachBlock(polygonBlocks, [&](Int block, Int from, Int to) {
        blockBad[block] = FindVertexWindow(polygons, from, to, vertexCount, windows[block]);
      }).IsError())
    return RebuildSerial(polygons, polygonCount, vertexCount, starts, entries, cursor);
  if (const BadCorner bad = FirstBadCorner(blockBad, polygonBlocks.count); bad.Found())
  {
    ClearLists(starts, vertexCount, entries);
    return BadCornerError(bad, vertexCount);
  }
  // Polygons whose vertices come in no order make every range read every polygon, and each corner an
  // unpredictable branch in every range: the serial rebuild does less.
  if (PolygonsReadByRanges(polygonBlocks, windows, ranges) > sizes.readsPerPolygon * polygonCount)
    return RebuildSerial(polygons, polygonCount, vertexCount, starts, entries, cursor);
  UInt32 rangeOffset[MAX_BLOCKS];
  if (ForEachBlock(ranges, [&](Int range, Int from, Int to) {
        rangeOffset[range] = CountRange(polygons, polygonBlocks, windows, from, to, starts, cursor);
      }).IsError())
    return RebuildSerial(polygons, polygonCount, vertexCount, starts, entries, cursor);
  // Each range's total becomes the entry count of the ranges before it.
  UInt32 entryCount = 0;
  for (Int range = 0; range < ranges.count; ++range)
  {
    const UInt32 total = rangeOffset[range];
    rangeOffset[range] = entryCount;
    entryCount += total;
  }
  starts[0] = 0;
  if (Result<void> grown = entries.Resize(entryCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED); grown.IsError())
  {
    ClearLists(starts, vertexCount, entries);
    return grown;
  }
  if (ForEachBlock(ranges, [&](Int range, Int from, Int to) {
        EnterRange(polygons, polygonBlocks, windows, from, to, rangeOffset[range], starts, cursor, entries.GetFirst());
      }).IsError())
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
