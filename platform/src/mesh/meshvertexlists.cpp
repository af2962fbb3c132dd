#include "meshvertexlists.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "redov/core/countinglayout.h"
#include "redov/core/jobsystem.h"
#include "redov/core/parallelfor.h"
#include "redov/core/string.h"

namespace redov::meshvertexlists
{

namespace
{
// Most blocks or ranges a pass is split into: per-block and per-range results live in fixed arrays.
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

// Calls visit(v) for each corner's vertex v of polygons from..to in order; stops at the first vertex out
// of range and returns it.
template <typename VISIT>
BadCorner ForEachCheckedCorner(const MeshPolygon* polygons, Int from, Int to, Int vertexCount, VISIT&& visit)
{
  for (Int p = from; p < to; ++p)
  {
    const MeshValue* vertices = polygons[p].GetAllVertexPtr();
    const Int32 corners = polygons[p].GetAllVertexCount();
    for (Int32 i = 0; i < corners; ++i)
    {
      const MeshValue v = vertices[i];
      if (v >= static_cast<MeshValue>(vertexCount))
        return BadCorner{static_cast<MeshValue>(p), v};
      visit(v);
    }
  }
  return BadCorner();
}

// The vertex window of polygons from..to; stops at the first vertex out of range and returns it.
BadCorner FindVertexWindow(const MeshPolygon* polygons, Int from, Int to, Int vertexCount, VertexWindow& window)
{
  window = VertexWindow();
  return ForEachCheckedCorner(polygons, from, to, vertexCount, [&](MeshValue v) {
    window.first = std::min(window.first, v);
    window.last = std::max(window.last, v);
  });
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

// The polygons each vertex range reads, in index order: the blocks whose window meets the range or,
// when listed is set, the range's own list of the polygons with a corner in it.
struct RangePolygons
{
  const Blocks& blocks;
  const VertexWindow* windows;
  // Range r's polygons are listed[listStart[r]] to listed[listStart[r + 1]] (null: read by window).
  const MeshValue* listed = nullptr;
  const Int* listStart = nullptr;

  // Calls visit(p) for each polygon p that range (vertices from..to) reads.
  template <typename VISIT>
  void ForEach(Int range, Int from, Int to, VISIT&& visit) const
  {
    if (listed)
    {
      for (Int i = listStart[range]; i < listStart[range + 1]; ++i)
        visit(static_cast<Int>(listed[i]));
      return;
    }
    for (Int block = 0; block < blocks.count; ++block)
    {
      for (Int p = blocks.Begin(block); WindowMeets(windows[block], from, to) && p < blocks.End(block); ++p)
        visit(p);
    }
  }
};

// Calls visit(p, v) for each corner whose vertex v lies in from..to of the polygons the range reads,
// polygon by polygon in index order.
template <typename VISIT>
void ForEachCornerInRange(const MeshPolygon* polygons, const RangePolygons& read, Int range, Int from, Int to,
                          VISIT&& visit)
{
  const MeshValue first = static_cast<MeshValue>(from);
  const MeshValue width = static_cast<MeshValue>(to - from);
  read.ForEach(range, from, to, [&](Int p) {
    const MeshValue* vertices = polygons[p].GetAllVertexPtr();
    const Int32 corners = polygons[p].GetAllVertexCount();
    for (Int32 i = 0; i < corners; ++i)
    {
      if (vertices[i] - first < width)
        visit(static_cast<MeshValue>(p), vertices[i]);
    }
  });
}

// Vertex ranges made of whole buckets of 2^shift vertices: range r holds the buckets groups.Begin(r)
// to groups.End(r). A shift of 0 makes every vertex its own bucket.
struct VertexRanges
{
  Blocks groups;
  Int shift;
  Int vertexCount;

  Int From(Int range) const { return std::min(vertexCount, groups.Begin(range) << shift); }
  Int To(Int range) const { return std::min(vertexCount, groups.End(range) << shift); }
};

// Counts each polygon once into counts[v + 1] of every vertex v from..to it uses (marker[v] remembers
// the last polygon counted, plus one), then turns those counts into running sums within the range;
// returns the range's total. forEachCorner(visit) calls visit(p, v) for the range's corners in polygon
// order. Touches only the range's own entries of counts and marker.
template <typename CORNERS>
UInt32 CountRange(Int from, Int to, const CORNERS& forEachCorner, UInt32* counts, UInt32* marker)
{
  std::fill(counts + from + 1, counts + to + 1, 0u);
  std::fill(marker + from, marker + to, 0u);
  forEachCorner([&](MeshValue p, MeshValue v) {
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
// enters each polygon once into the list of every vertex from..to it uses, in the order forEachCorner
// gives them. Without repeats (no polygon names a vertex of the range twice) every corner is entered
// without looking back. Touches only the range's own entries of starts, cursor and entries.
template <typename CORNERS>
void EnterRange(Int from, Int to, const CORNERS& forEachCorner, UInt32 offset, UInt32* starts, UInt32* cursor,
                MeshValue* entries, Bool repeats = true)
{
  UInt32 before = 0;
  for (Int v = from; v < to; ++v)
  {
    cursor[v] = offset + before;
    before = starts[v + 1];
    starts[v + 1] = offset + before;
  }
  if (!repeats)
  {
    forEachCorner([&](MeshValue p, MeshValue v) { entries[cursor[v]++] = p; });
    return;
  }
  forEachCorner([&](MeshValue p, MeshValue v) {
    // The range's first start is the range before's last, which that range may be writing.
    const UInt32 listStart = v == static_cast<MeshValue>(from) ? offset : starts[v];
    if (cursor[v] == listStart || entries[cursor[v] - 1] != p)
      entries[cursor[v]++] = p;
  });
}

// Counts, then enters the lists of every vertex range, the ranges in parallel; forEachCorner(range,
// visit) calls visit(p, v) for each corner whose vertex lies in the range, polygon by polygon in index
// order. Running out of memory for the entries leaves the lists empty; a loop stopped from outside
// falls back to RebuildSerial.
template <typename CORNERS_OF>
Result<void> FillRanges(const MeshPolygon* polygons, Int polygonCount, const VertexRanges& ranges,
                        const CORNERS_OF& forEachCorner, UInt32* starts, BaseArray<MeshValue>& entries, UInt32* cursor)
{
  const Int vertexCount = ranges.vertexCount;
  UInt32 rangeOffset[MAX_BLOCKS];
  if (ForEachBlock(ranges.groups, [&](Int range, Int, Int) {
        rangeOffset[range] = CountRange(
          ranges.From(range), ranges.To(range), [&](auto visit) { forEachCorner(range, visit); }, starts, cursor);
      }).IsError())
    return RebuildSerial(polygons, polygonCount, vertexCount, starts, entries, cursor);
  // Each range's total becomes the entry count of the ranges before it.
  UInt32 entryCount = 0;
  for (Int range = 0; range < ranges.groups.count; ++range)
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
  if (ForEachBlock(ranges.groups, [&](Int range, Int, Int) {
        EnterRange(
          ranges.From(range), ranges.To(range), [&](auto visit) { forEachCorner(range, visit); }, rangeOffset[range],
          starts, cursor, entries.GetFirst());
      }).IsError())
    return RebuildSerial(polygons, polygonCount, vertexCount, starts, entries, cursor);
  return OK;
}

// The distinct vertex ranges (of rangeSize vertices each) that polygon's corners fall in, as bits.
struct RangeMask
{
  RangeMask(const MeshPolygon& polygon, Int rangeSize)
  {
    const MeshValue* vertices = polygon.GetAllVertexPtr();
    const Int32 corners = polygon.GetAllVertexCount();
    for (Int32 i = 0; i < corners; ++i)
    {
      const Int range = static_cast<Int>(vertices[i]) / rangeSize;
      bits[range / 64] |= UInt64(1) << (range % 64);
    }
  }
  // Calls visit(range) for each range in the mask, ascending.
  template <typename VISIT>
  void ForEach(VISIT&& visit) const
  {
    for (Int word = 0; word < MAX_BLOCKS / 64; ++word)
      for (UInt64 rest = bits[word]; rest != 0; rest &= rest - 1)
        visit(word * 64 + std::countr_zero(rest));
  }

  UInt64 bits[MAX_BLOCKS / 64] = {};
};

// Lists, for every vertex range, the polygons with a corner in it, in index order: each polygon block
// counts its polygons per range, the counts are laid out range by range and block by block, and each
// block enters its polygons at its own places. Fails only when out of memory or stopped from outside.
Result<void> ListPolygonsByRange(const MeshPolygon* polygons, const Blocks& blocks, const Blocks& ranges,
                                 BaseArray<MeshValue>& listed, BaseArray<Int>& listStart)
{
  BaseArray<Int> place; // per block and range: where the block's next polygon of the range goes
  RETURN_IF_ERROR(place.Resize(blocks.count * ranges.count));
  RETURN_IF_ERROR(listStart.Resize(ranges.count + 1, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  RETURN_IF_ERROR(ForEachBlock(blocks, [&](Int block, Int from, Int to) {
    Int* count = place.GetFirst() + block * ranges.count;
    for (Int p = from; p < to; ++p)
      RangeMask(polygons[p], ranges.size).ForEach([&](Int range) { ++count[range]; });
  }));
  const Int total = LayOutPerRange(place.GetFirst(), blocks.count, ranges.count, listStart.GetFirst());
  RETURN_IF_ERROR(listed.Resize(total, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  return ForEachBlock(blocks, [&](Int block, Int from, Int to) {
    Int* next = place.GetFirst() + block * ranges.count;
    for (Int p = from; p < to; ++p)
      RangeMask(polygons[p], ranges.size).ForEach([&](Int range) {
        listed[next[range]++] = static_cast<MeshValue>(p);
      });
  });
}

// Number of vertex ranges for sizes: its own count, or the job system's size.
Int VertexRangeCount(const BlockSizes& sizes)
{
  const Int ranges = sizes.vertexRanges > 0 ? sizes.vertexRanges : GetJobSystemSize();
  return std::clamp<Int>(ranges, 1, MAX_BLOCKS);
}

// Most polygon blocks of the rebuild through buckets: each keeps a count per bucket.
constexpr Int MAX_BUCKET_BLOCKS = 64;
// Buckets hold at least 2^MIN_VERTEX_BITS_PER_BUCKET vertices, and there are at most 2^MAX_BUCKET_BITS.
constexpr Int MIN_VERTEX_BITS_PER_BUCKET = 10;
constexpr Int MAX_BUCKET_BITS = 9;

// A corner as the buckets hold it: the polygon and the vertex it names.
struct BucketCorner
{
  MeshValue polygon;
  MeshValue vertex;
};

// The exponent of the vertices per bucket: the sizes' own (at most 31, which holds every vertex index
// in one bucket), or the smallest that keeps the buckets few.
Int VertexBitsPerBucket(Int vertexCount, const BucketSizes& sizes)
{
  if (sizes.vertexBitsPerBucket >= 0)
    return std::min<Int>(sizes.vertexBitsPerBucket, 31);
  Int bits = MIN_VERTEX_BITS_PER_BUCKET;
  while (((vertexCount - 1) >> bits) >= (Int(1) << MAX_BUCKET_BITS))
    ++bits;
  return bits;
}

// Adds the corners of polygons from..to to count[bucket] (bucket = vertex >> shift); stops at the first
// vertex out of range and returns it.
BadCorner CountCornersPerBucket(const MeshPolygon* polygons, Int from, Int to, Int vertexCount, Int shift, Int* count)
{
  return ForEachCheckedCorner(polygons, from, to, vertexCount, [&](MeshValue v) { ++count[v >> shift]; });
}

// Writes each corner of polygons from..to, in order, to corners[place[bucket]++] of its bucket.
void SortCornersIntoBuckets(const MeshPolygon* polygons, Int from, Int to, Int shift, Int* place, BucketCorner* corners)
{
  for (Int p = from; p < to; ++p)
  {
    const MeshValue* vertices = polygons[p].GetAllVertexPtr();
    const Int32 count = polygons[p].GetAllVertexCount();
    for (Int32 i = 0; i < count; ++i)
      corners[place[vertices[i] >> shift]++] = BucketCorner{static_cast<MeshValue>(p), vertices[i]};
  }
}

// How far apart two vertices may be and still share the cache.
constexpr MeshValue NEAR_VERTEX_DISTANCE = MeshValue(1) << 15;
// Runs of consecutive polygons CornersAreScattered samples, and polygons per run.
constexpr Int SAMPLE_RUNS = 16;
constexpr Int SAMPLE_RUN_LENGTH = 64;

// Counts and enters the lists of each range of buckets in one go, while its corners are in cache; the
// ranges run in parallel. Range r has the corners cornerStart(r) to cornerStart(r + 1) and writes its entries from
// cornerStart(r) (a range has at most as many entries as corners); then the ranges move down in order over the gaps
// left by polygons that repeat a vertex. forEachCorner(range, visit) calls visit(p, v) for the range's
// corners in polygon order. Running out of memory for the entries leaves the lists empty; a loop
// stopped from outside falls back to RebuildSerial.
template <typename CORNER_START, typename CORNERS_OF>
Result<void> FillBucketRanges(const MeshPolygon* polygons, Int polygonCount, const VertexRanges& ranges,
                              Int cornerCount, const CORNER_START& cornerStart, const CORNERS_OF& forEachCorner,
                              UInt32* starts, BaseArray<MeshValue>& entries, UInt32* cursor)
{
  const Int vertexCount = ranges.vertexCount;
  if (Result<void> grown = entries.Resize(cornerCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED); grown.IsError())
  {
    ClearLists(starts, vertexCount, entries);
    return grown;
  }
  UInt32 rangeTotal[MAX_BLOCKS];
  if (ForEachBlock(ranges.groups, [&](Int range, Int, Int) {
        const Int from = ranges.From(range);
        const Int to = ranges.To(range);
        const auto corners = [&](auto visit) { forEachCorner(range, visit); };
        rangeTotal[range] = CountRange(from, to, corners, starts, cursor);
        // Each corner makes an entry unless its polygon names its vertex again.
        const Int rangeCorners = cornerStart(range + 1) - cornerStart(range);
        EnterRange(from, to, corners, static_cast<UInt32>(cornerStart(range)), starts, cursor, entries.GetFirst(),
                   rangeTotal[range] != rangeCorners);
      }).IsError())
    return RebuildSerial(polygons, polygonCount, vertexCount, starts, entries, cursor);
  UInt32 entryCount = 0;
  for (Int range = 0; range < ranges.groups.count; ++range)
  {
    const UInt32 written = static_cast<UInt32>(cornerStart(range));
    if (written != entryCount)
    {
      MeshValue* first = entries.GetFirst();
      std::memmove(first + entryCount, first + written, rangeTotal[range] * sizeof(MeshValue));
      for (Int v = ranges.From(range); v < ranges.To(range); ++v)
        starts[v + 1] -= written - entryCount;
    }
    entryCount += rangeTotal[range];
  }
  starts[0] = 0;
  return entries.Resize(entryCount);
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
  const VertexRanges vertexRanges{Blocks(vertexCount, (vertexCount + rangeCount - 1) / rangeCount), 0, vertexCount};
  const Blocks& ranges = vertexRanges.groups;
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
  // Polygons whose vertices come in no order would make every range read every block: each range then
  // gets its own list of polygons.
  RangePolygons read{polygonBlocks, windows};
  BaseArray<MeshValue> listed;
  BaseArray<Int> listStart;
  if (PolygonsReadByRanges(polygonBlocks, windows, ranges) > sizes.readsPerPolygon * polygonCount)
  {
    if (ListPolygonsByRange(polygons, polygonBlocks, ranges, listed, listStart).IsError())
      return RebuildSerial(polygons, polygonCount, vertexCount, starts, entries, cursor);
    read.listed = listed.GetFirst();
    read.listStart = listStart.GetFirst();
  }
  return FillRanges(
    polygons, polygonCount, vertexRanges,
    [&](Int range, auto visit) {
      ForEachCornerInRange(polygons, read, range, vertexRanges.From(range), vertexRanges.To(range), visit);
    },
    starts, entries, cursor);
}

Result<void> RebuildInBuckets(const MeshPolygon* polygons, Int polygonCount, Int vertexCount, UInt32* starts,
                              BaseArray<MeshValue>& entries, UInt32* cursor, const BucketSizes& sizes)
{
  const Int shift = VertexBitsPerBucket(vertexCount, sizes);
  const Int bucketCount = vertexCount > 0 ? ((vertexCount - 1) >> shift) + 1 : 0;
  const Blocks polygonBlocks(
    polygonCount, std::max(sizes.polygonsPerBlock, (polygonCount + MAX_BUCKET_BLOCKS - 1) / MAX_BUCKET_BLOCKS));
  BaseArray<Int> place; // per block and bucket: where the block's next corner of the bucket goes
  BaseArray<Int> bucketStart;
  if (place.Resize(polygonBlocks.count * bucketCount).IsError() ||
      bucketStart.Resize(bucketCount + 1, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED).IsError())
    return RebuildSerial(polygons, polygonCount, vertexCount, starts, entries, cursor);
  BadCorner blockBad[MAX_BUCKET_BLOCKS];
  if (ForEachBlock(polygonBlocks, [&](Int block, Int from, Int to) {
        blockBad[block] =
          CountCornersPerBucket(polygons, from, to, vertexCount, shift, place.GetFirst() + block * bucketCount);
      }).IsError())
    return RebuildSerial(polygons, polygonCount, vertexCount, starts, entries, cursor);
  if (const BadCorner bad = FirstBadCorner(blockBad, polygonBlocks.count); bad.Found())
  {
    ClearLists(starts, vertexCount, entries);
    return BadCornerError(bad, vertexCount);
  }
  const Int cornerCount = LayOutPerRange(place.GetFirst(), polygonBlocks.count, bucketCount, bucketStart.GetFirst());
  BaseArray<BucketCorner> corners;
  if (cornerCount > static_cast<Int>(UINT32_MAX) ||
      corners.Resize(cornerCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED).IsError() ||
      ForEachBlock(polygonBlocks, [&](Int block, Int from, Int to) {
        SortCornersIntoBuckets(polygons, from, to, shift, place.GetFirst() + block * bucketCount, corners.GetFirst());
      }).IsError())
    return RebuildSerial(polygons, polygonCount, vertexCount, starts, entries, cursor);
  // Each range takes whole buckets; its corners are theirs, in polygon order within each bucket.
  const VertexRanges ranges{Blocks(bucketCount, 1), shift, vertexCount};
  return FillBucketRanges(
    polygons, polygonCount, ranges, cornerCount, [&](Int range) { return bucketStart[ranges.groups.Begin(range)]; },
    [&](Int range, auto visit) {
      const Int end = bucketStart[ranges.groups.End(range)];
      for (Int i = bucketStart[ranges.groups.Begin(range)]; i < end; ++i)
        visit(corners[i].polygon, corners[i].vertex);
    },
    starts, entries, cursor);
}

Bool CornersAreScattered(const MeshPolygon* polygons, Int polygonCount)
{
  Int sampled = 0;
  Int far = 0;
  const Int step = std::max(SAMPLE_RUN_LENGTH, polygonCount / SAMPLE_RUNS);
  for (Int run = 0; run < polygonCount; run += step)
  {
    // The previous polygon's first vertex; none at the start of a run.
    MeshValue anchor = MeshConstant::INVALID;
    for (Int p = run; p < std::min(polygonCount, run + SAMPLE_RUN_LENGTH); ++p)
    {
      const MeshValue* vertices = polygons[p].GetAllVertexPtr();
      const Int32 count = polygons[p].GetAllVertexCount();
      for (Int32 i = 0; i < count && anchor != MeshConstant::INVALID; ++i)
      {
        const MeshValue distance = vertices[i] > anchor ? vertices[i] - anchor : anchor - vertices[i];
        far += distance > NEAR_VERTEX_DISTANCE ? 1 : 0;
        ++sampled;
      }
      if (count > 0)
        anchor = vertices[0];
    }
  }
  return far * 4 > sampled;
}

Result<void> Rebuild(const MeshPolygon* polygons, Int polygonCount, Int vertexCount, UInt32* starts,
                     BaseArray<MeshValue>& entries, UInt32* cursor)
{
  if (vertexCount >= BUCKET_VERTEX_COUNT && CornersAreScattered(polygons, polygonCount))
    return RebuildInBuckets(polygons, polygonCount, vertexCount, starts, entries, cursor);
  const Bool inBlocks = polygonCount >= PARALLEL_POLYGON_COUNT && g_enableParallelFor.load(std::memory_order_relaxed) &&
                        GetJobSystemSize() > 1;
  if (inBlocks)
    return RebuildInBlocks(polygons, polygonCount, vertexCount, starts, entries, cursor);
  return RebuildSerial(polygons, polygonCount, vertexCount, starts, entries, cursor);
}

} // namespace redov::meshvertexlists
