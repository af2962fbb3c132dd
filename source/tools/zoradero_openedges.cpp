// ZoraderoOpenEdges: open edges found by matching the edges' ends bucket by bucket.
#include "tools/zoradero_openedges.h"

#include <algorithm>
#include <limits>

#include "redov/core/countinglayout.h"
#include "redov/core/parallelfor.h"

using namespace redov;

namespace
{
// One edge of a processed polygon: its ends, lower first, its polygon and its number.
struct EndsEdge
{
  UInt32 low;
  UInt32 high;
  UInt32 polygon;
  UInt32 edge;
};

// At most this many buckets: their counts per chunk stay small, and each bucket's edges fit in cache.
constexpr Int kMaxBuckets = 2048;
// Records per chunk of the passes that spread the edges into the buckets.
constexpr Int kChunkRecords = 16384;
// Groups of edges sharing a lower end up to this size are sorted by insertion.
constexpr Int kInsertionSortMax = 16;

// Number of low bits of a vertex index below its bucket number, so that vertexCount vertices need at
// most kMaxBuckets buckets.
Int32 BucketShift(Int vertexCount)
{
  Int32 shift = 0;
  while ((vertexCount >> shift) >= kMaxBuckets)
    ++shift;
  return shift;
}

// Number of chunks of kChunkRecords records covering recordCount records.
Int ChunkCount(Int recordCount) { return (recordCount + kChunkRecords - 1) / kChunkRecords; }

// Calls visit(chunk, a, b, polygon, edge) for every edge joining a to b of the processed records,
// chunk by chunk on ParallelFor and in record order within a chunk, each edge numbered from its
// record's first edge.
template <typename VISIT>
Result<void> ForEachProcessedEdge(const MeshObjectInterface& mesh, const BaseArray<ZoraderoPolygonData>& records,
                                  const BaseArray<Int>& firstEdge, VISIT&& visit)
{
  const Int recordCount = records.GetCount();
  return ParallelFor(
    0, ChunkCount(recordCount),
    [&](Int chunk) -> Result<void> {
      const Int to = std::min(recordCount, (chunk + 1) * kChunkRecords);
      for (Int r = chunk * kChunkRecords; r < to; ++r)
      {
        if (!records[r]._selected)
          continue;
        const MeshPolygon& polygon = *mesh.GetPolygon(records[r]._polygon);
        Int edge = firstEdge[r];
        for (Int32 o = 0; o < polygon.GetOutlineCount(); ++o)
        {
          const MeshValue* points = polygon.GetOutlineVertexPtr(o);
          const Int32 count = polygon.GetOutlineVertexCount(o);
          for (Int32 s = 0; s < count; ++s)
            visit(chunk, points[s], points[s + 1 < count ? s + 1 : 0], UInt32(records[r]._polygon), edge++);
        }
      }
      return OK;
    },
    PARALLELFOR_DEFAULT_THREADS, 1);
}

// Number of edges of polygon: one per outline corner.
Int CountEdges(const MeshPolygon& polygon)
{
  Int count = 0;
  for (Int32 o = 0; o < polygon.GetOutlineCount(); ++o)
    count += polygon.GetOutlineVertexCount(o);
  return count;
}

// Orders edges sharing their lower end by their higher end, then by polygon.
Bool IsBefore(const EndsEdge& a, const EndsEdge& b)
{
  return a.high != b.high ? a.high < b.high : a.polygon < b.polygon;
}

// Sorts a group of edges sharing their lower end with IsBefore.
void SortGroup(EndsEdge* first, EndsEdge* last)
{
  if (last - first > kInsertionSortMax)
  {
    std::sort(first, last, IsBefore);
    return;
  }
  for (EndsEdge* at = first + 1; at < last; ++at)
  {
    const EndsEdge edge = *at;
    EndsEdge* hole = at;
    for (; hole > first && IsBefore(edge, hole[-1]); --hole)
      *hole = hole[-1];
    *hole = edge;
  }
}

// Marks the open edges of one group sharing their lower end, sorted with IsBefore: the edges joining
// the same two vertices are open when they all belong to one polygon.
void MarkGroup(const EndsEdge* first, const EndsEdge* last, BaseArray<Bool>& open)
{
  while (first < last)
  {
    const EndsEdge* runEnd = first + 1;
    while (runEnd < last && runEnd->high == first->high)
      ++runEnd;
    // Only open edges are written: they are few, and the array starts all closed.
    if (first->polygon == runEnd[-1].polygon)
    {
      for (; first < runEnd; ++first)
        open[Int(first->edge)] = true;
    }
    first = runEnd;
  }
}

// Marks the edges of one bucket (lower ends from base to base + span - 1): they are counted out by
// lower end into sorted, and each group of one lower end is sorted and marked. lowStarts needs span + 1
// entries.
void MarkBucket(const EndsEdge* edges, Int count, UInt32 base, Int span, BaseArray<EndsEdge>& sorted,
                BaseArray<Int>& lowStarts, BaseArray<Bool>& open)
{
  for (Int v = 0; v <= span; ++v)
    lowStarts[v] = 0;
  for (Int i = 0; i < count; ++i)
    ++lowStarts[Int(edges[i].low - base) + 1];
  for (Int v = 0; v < span; ++v)
    lowStarts[v + 1] += lowStarts[v];
  for (Int i = 0; i < count; ++i)
    sorted[lowStarts[Int(edges[i].low - base)]++] = edges[i];
  // Each start has moved to the next group's start.
  Int groupStart = 0;
  for (Int v = 0; v < span; ++v)
  {
    const Int groupEnd = lowStarts[v];
    if (groupEnd > groupStart)
    {
      SortGroup(&sorted[groupStart], &sorted[groupStart] + (groupEnd - groupStart));
      MarkGroup(&sorted[groupStart], &sorted[groupStart] + (groupEnd - groupStart), open);
    }
    groupStart = groupEnd;
  }
}
} // namespace

namespace ZoraderoOpenEdges
{

Result<void> Find(const MeshObjectInterface& mesh, const BaseArray<ZoraderoPolygonData>& records, Int vertexCount,
                  BaseArray<Int>& firstEdge, BaseArray<Bool>& open)
{
  // Every processed record's edges are numbered in record order.
  const Int recordCount = records.GetCount();
  RETURN_IF_ERROR(firstEdge.Resize(recordCount + 1, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  firstEdge[0] = 0;
  RETURN_IF_ERROR(ParallelForRanges(0, recordCount, [&](Int from, Int to) -> Result<void> {
    for (Int r = from; r < to; ++r)
      firstEdge[r + 1] = records[r]._selected ? CountEdges(*mesh.GetPolygon(records[r]._polygon)) : 0;
    return OK;
  }));
  for (Int r = 0; r < recordCount; ++r)
    firstEdge[r + 1] += firstEdge[r];
  const Int edgeCount = firstEdge[recordCount];
  if (edgeCount >= Int(std::numeric_limits<UInt32>::max()))
    return OutOfMemoryError("ZoraderoOpenEdges::Find: too many edges");
  RETURN_IF_ERROR(open.Resize(edgeCount));
  if (edgeCount == 0)
    return OK;

  // Count the edges of every chunk of records per bucket of their lower end; an edge with an end
  // out of range matches nothing and is open at once.
  const Int32 shift = BucketShift(vertexCount);
  const Int bucketCount = vertexCount > 0 ? ((vertexCount - 1) >> shift) + 1 : 0;
  const Int chunkCount = ChunkCount(recordCount);
  BaseArray<Int> cursors;
  RETURN_IF_ERROR(cursors.Resize(chunkCount * bucketCount));
  const auto inRange = [vertexCount](MeshValue a, MeshValue b) { return Int(a) < vertexCount && Int(b) < vertexCount; };
  RETURN_IF_ERROR(
    ForEachProcessedEdge(mesh, records, firstEdge, [&](Int chunk, MeshValue a, MeshValue b, UInt32, Int edge) {
      if (inRange(a, b))
        ++cursors[chunk * bucketCount + (Int(std::min(a, b)) >> shift)];
      else
        open[edge] = true;
    }));

  // Bucket by bucket, the chunks' edges follow one another in chunk order.
  BaseArray<Int> bucketStarts;
  RETURN_IF_ERROR(bucketStarts.Resize(bucketCount + 1, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  const Int next = LayOutPerRange(cursors.GetFirst(), chunkCount, bucketCount, bucketStarts.GetFirst());

  BaseArray<EndsEdge> edges;
  RETURN_IF_ERROR(edges.Resize(next, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  RETURN_IF_ERROR(
    ForEachProcessedEdge(mesh, records, firstEdge, [&](Int chunk, MeshValue a, MeshValue b, UInt32 polygon, Int edge) {
      if (!inRange(a, b))
        return;
      const MeshValue low = std::min(a, b);
      edges[cursors[chunk * bucketCount + (Int(low) >> shift)]++] =
        EndsEdge{low, std::max(a, b), polygon, UInt32(edge)};
    }));
  cursors.Free();

  // Each bucket is matched on its own; every edge is written once, by its own bucket.
  const Int span = Int(1) << shift;
  return ParallelForRanges(
    0, bucketCount,
    [&](Int from, Int to) -> Result<void> {
      Int largest = 0;
      for (Int b = from; b < to; ++b)
        largest = std::max(largest, bucketStarts[b + 1] - bucketStarts[b]);
      BaseArray<EndsEdge> sorted;
      BaseArray<Int> lowStarts;
      RETURN_IF_ERROR(sorted.Resize(largest, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
      RETURN_IF_ERROR(lowStarts.Resize(span + 1, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
      for (Int b = from; b < to; ++b)
      {
        const Int first = bucketStarts[b];
        MarkBucket(edges.GetFirst() + first, bucketStarts[b + 1] - first, UInt32(b << shift), span, sorted, lowStarts,
                   open);
      }
      return OK;
    },
    PARALLELFOR_DEFAULT_THREADS, 4);
}

} // namespace ZoraderoOpenEdges
