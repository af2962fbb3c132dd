// Closed shells by their edges: the sides spread into buckets of their lower point, each bucket
// sorted and its edges' uses counted each way.
#include "closedshell.h"

#include <algorithm>

#include "failure.h"
#include "inputfaces.h"
#include "redov/core/basearray.h"
#include "redov/core/countinglayout.h"
#include "redov/core/parallelfor.h"

namespace zhost
{
namespace
{
using redov::BaseArray;
using redov::Result;

// At most this many buckets: their counts per chunk stay small, and each bucket's sides fit in cache.
constexpr Int kMaxBuckets = 2048;
// Polygons per chunk of the passes that spread the sides into the buckets.
constexpr Int kChunkPolygons = 16384;

// A side as it is matched: its lower point in the high 32 bits, its higher point above the lowest
// bit, and in the lowest bit 1 when it runs down (from the higher point to the lower). Sorted, the
// uses of one edge come together; the key without its lowest bit names the edge.
using SideKey = UInt64;

// The key of the side from point from to point to.
SideKey KeyOf(Int32 from, Int32 to)
{
  const UInt64 low = UInt32(std::min(from, to));
  const UInt64 high = UInt32(std::max(from, to));
  return (low << 32) | (high << 1) | (from > to ? 1 : 0);
}

// Calls visit(from, to) for every side of the polygons of chunk that joins two of the pointCount
// points: a triangle's three, a quad's four.
template <typename VISIT>
void ForEachSide(const CPolygon* polygons, Int polygonCount, Int32 pointCount, Int chunk, VISIT&& visit)
{
  const Int end = std::min(polygonCount, (chunk + 1) * kChunkPolygons);
  for (Int p = chunk * kChunkPolygons; p < end; ++p)
  {
    const CPolygon& polygon = polygons[p];
    const Int32 corners[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
    const Int count = polygon.IsTriangle() ? 3 : 4;
    for (Int i = 0; i < count; ++i)
    {
      const Int32 from = corners[i];
      const Int32 to = corners[i + 1 < count ? i + 1 : 0];
      if (from != to && UInt32(from) < UInt32(pointCount) && UInt32(to) < UInt32(pointCount))
        visit(from, to);
    }
  }
}

// The first edge of the sorted sides [first, last) used more often one way than the other, or none.
UnpairedEdge FindInSorted(const SideKey* first, const SideKey* last)
{
  while (first < last)
  {
    const SideKey edge = *first >> 1;
    Int32 uses[2] = {0, 0};
    for (; first < last && *first >> 1 == edge; ++first)
      ++uses[*first & 1];
    if (uses[0] != uses[1])
      return UnpairedEdge{Int32(edge >> 31), Int32(edge & 0x7fffffff), uses[0], uses[1]};
  }
  return UnpairedEdge();
}

// Sorts the few sides of one lower point by insertion (a point of many by the library's sort).
void SortGroup(SideKey* first, SideKey* last)
{
  if (last - first > 16)
  {
    std::sort(first, last);
    return;
  }
  for (SideKey* at = first + 1; at < last; ++at)
  {
    const SideKey side = *at;
    SideKey* hole = at;
    for (; hole > first && side < hole[-1]; --hole)
      *hole = hole[-1];
    *hole = side;
  }
}

// The lowest unpaired edge of the count sides of one bucket, whose lower points run from base to
// base + span - 1: the sides are counted out by their lower point into sorted (count of them), and
// each group of one lower point is sorted and matched. lowStarts needs span + 1 entries.
UnpairedEdge MatchBucket(const SideKey* sides, Int count, Int32 base, Int span, SideKey* sorted, Int* lowStarts)
{
  const auto lowOf = [base](SideKey side) { return Int(side >> 32) - base; };
  std::fill(lowStarts, lowStarts + span + 1, 0);
  for (Int i = 0; i < count; ++i)
    ++lowStarts[lowOf(sides[i]) + 1];
  for (Int low = 0; low < span; ++low)
    lowStarts[low + 1] += lowStarts[low];
  for (Int i = 0; i < count; ++i)
    sorted[lowStarts[lowOf(sides[i])]++] = sides[i];
  // Each start has moved to the next group's start.
  for (Int low = 0, groupStart = 0; low < span; groupStart = lowStarts[low++])
  {
    SortGroup(sorted + groupStart, sorted + lowStarts[low]);
    const UnpairedEdge found = FindInSorted(sorted + groupStart, sorted + lowStarts[low]);
    if (found.low >= 0)
      return found;
  }
  return UnpairedEdge();
}
} // namespace

Result<UnpairedEdge> FindUnpairedEdge(const PolygonObject& object)
{
  const Int polygonCount = object.GetPolygonCount();
  const Int32 pointCount = object.GetPointCount();
  const CPolygon* polygons = object.GetPolygonR();
  Int32 shift = 0;
  while ((pointCount >> shift) >= kMaxBuckets)
    ++shift;
  const Int bucketCount = (pointCount >> shift) + 1;
  const auto bucketOf = [&](Int32 from, Int32 to) {
    return std::min<Int>(std::min(from, to) >> shift, bucketCount - 1);
  };
  const Int chunkCount = (polygonCount + kChunkPolygons - 1) / kChunkPolygons;

  // Count the sides of every chunk per bucket of their lower point.
  BaseArray<Int> places;
  RETURN_IF_ERROR(places.Resize(chunkCount * bucketCount));
  RETURN_IF_ERROR(redov::ParallelFor(
    0, chunkCount,
    [&](Int chunk) -> Result<void> {
      ForEachSide(polygons, polygonCount, pointCount, chunk,
                  [&](Int32 from, Int32 to) { ++places[chunk * bucketCount + bucketOf(from, to)]; });
      return redov::OK;
    },
    redov::PARALLELFOR_DEFAULT_THREADS, 1));

  // Bucket by bucket, the chunks' sides follow one another.
  BaseArray<Int> bucketStarts;
  RETURN_IF_ERROR(bucketStarts.Resize(bucketCount + 1, redov::COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  const Int sideCount = redov::LayOutPerRange(places.GetFirst(), chunkCount, bucketCount, bucketStarts.GetFirst());
  BaseArray<SideKey> sides;
  RETURN_IF_ERROR(sides.Resize(sideCount, redov::COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  RETURN_IF_ERROR(redov::ParallelFor(
    0, chunkCount,
    [&](Int chunk) -> Result<void> {
      ForEachSide(polygons, polygonCount, pointCount, chunk, [&](Int32 from, Int32 to) {
        sides[places[chunk * bucketCount + bucketOf(from, to)]++] = KeyOf(from, to);
      });
      return redov::OK;
    },
    redov::PARALLELFOR_DEFAULT_THREADS, 1));

  // Each bucket matched on its own; the lowest bucket's find is the lowest edge.
  BaseArray<UnpairedEdge> found;
  RETURN_IF_ERROR(found.Resize(bucketCount));
  const Int span = Int(1) << shift;
  const Result<void> matched = redov::ParallelFor(
    0, bucketCount,
    [&](Int bucket) -> Result<void> {
      SideKey* first = sides.GetFirst() + bucketStarts[bucket];
      const Int count = bucketStarts[bucket + 1] - bucketStarts[bucket];
      BaseArray<SideKey> sorted;
      BaseArray<Int> lowStarts;
      RETURN_IF_ERROR(sorted.Resize(count, redov::COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
      RETURN_IF_ERROR(lowStarts.Resize(span + 1, redov::COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
      found[bucket] = MatchBucket(first, count, Int32(bucket << shift), span, sorted.GetFirst(), lowStarts.GetFirst());
      return redov::OK;
    },
    redov::PARALLELFOR_DEFAULT_THREADS, 1);
  RETURN_IF_ERROR(matched);
  for (const UnpairedEdge& edge : found)
  {
    if (edge.low >= 0)
      return edge;
  }
  return UnpairedEdge();
}

bool AsksForClosedShell(const ThickenOptions& options)
{
  return options.only.empty() && !options.removeSource && !options.noOffsetSurface && !options.noCaps;
}

Result<void> CheckClosedShell(const PolygonObject& shell, const ThickenOptions& options, Int32 inputPoints)
{
  if (!AsksForClosedShell(options))
    return redov::OK;
  ASSIGN_OR_RETURN(const UnpairedEdge edge, FindUnpairedEdge(shell));
  if (edge.low < 0)
    return redov::OK;
  if (edge.high < inputPoints)
  {
    ASSIGN_OR_RETURN(const std::string why, DescribeUnpairedInputEdge(options.input, edge.low, edge.high));
    if (!why.empty())
      return redov::IllegalArgumentError(why);
  }
  const std::string uses = edge.up + edge.down == 1 ? std::string("one face only")
                                                    : FormatCountOf(edge.up, "face") + " running one way and " +
                                                        std::to_string(edge.down) + " the other";
  return redov::IllegalStateError(
    redov::FormatString("@: the shell made of it is not closed (the edge between its points @ and @ is a side of @)",
                        options.input, edge.low + 1, edge.high + 1, uses));
}

} // namespace zhost
