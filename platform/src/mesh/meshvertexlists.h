// Kernel-private: the polygon lists of every vertex rebuilt from the polygons, serially, in parallel
// blocks or through buckets of corners. All give the same arrays: vertex v owns entries starts[v] to
// starts[v + 1], its polygons in ascending order, each once even when a polygon repeats the vertex.
#pragma once

#include "redov/core/basearray.h"
#include "redov/mesh/meshpolygon.h"

namespace redov::meshvertexlists
{

// How the parallel rebuild splits its work. Tests shrink the sizes so that small meshes reach every path.
struct BlockSizes
{
  // Fewest polygons per block (the polygons are split into at most 256 blocks); each block notes the
  // lowest and highest vertex it uses.
  Int polygonsPerBlock = 4096;
  // Number of vertex ranges (at most 256): one task fills the lists of one range from the polygon blocks
  // that use its vertices. 0 takes the job system's size.
  Int vertexRanges = 0;
  // Most times the ranges may read each polygon on average through the blocks' vertex windows; beyond
  // that (vertices in no order) each range first gets a list of its own polygons.
  Int readsPerPolygon = 2;
};

// How the rebuild through buckets splits its work. Tests shrink the sizes so that small meshes reach every path.
struct BucketSizes
{
  // Vertices per bucket as a power of two (its exponent, at most 31); -1 picks buckets of at least 1024 vertices,
  // at most 512 of them.
  Int vertexBitsPerBucket = -1;
  // Fewest polygons per block in the passes over the polygons (the polygons are split into at most
  // 64 blocks).
  Int polygonsPerBlock = 16384;
};

// Polygon count from which Rebuild works in parallel blocks (when parallel loops are enabled and
// the job system has more than one thread).
inline constexpr Int PARALLEL_POLYGON_COUNT = 32768;

// Fills starts (vertexCount + 1 entries) and entries from the polygons, one polygon after the other.
// cursor is work room of vertexCount + 1 entries. Allocates only when entries lacks the capacity.
// A vertex index out of range fails with an illegal-state error naming the first such polygon in
// index order; that, or running out of memory, leaves starts all zero and entries empty.
Result<void> RebuildSerial(const MeshPolygon* polygons, Int polygonCount, Int vertexCount, UInt32* starts,
                           BaseArray<MeshValue>& entries, UInt32* cursor);

// The same arrays and the same errors as RebuildSerial, built in parallel: the vertices are cut into
// ranges, and each range counts and enters the polygons around its own vertices as RebuildSerial does,
// reading only the polygon blocks that use them or, when the vertices come in no order, a list of its
// polygons made first (an extra 4 bytes per polygon and range it meets). Running out of memory for
// those lists, or a loop stopped from outside (an enclosing loop failed), falls back to RebuildSerial.
Result<void> RebuildInBlocks(const MeshPolygon* polygons, Int polygonCount, Int vertexCount, UInt32* starts,
                             BaseArray<MeshValue>& entries, UInt32* cursor, const BlockSizes& sizes = BlockSizes());

// The same arrays and the same errors as RebuildSerial, for polygons whose vertices come in no order:
// a first pass sorts the corners (polygon, vertex) stably into buckets of neighbouring vertices
// (8 bytes per corner, written as a few hundred streams), then each range of buckets counts and enters
// its corners in one go while its vertices' counters and lists stay in cache, writing its lists from
// the place of its first corner; a last pass closes the gaps that polygons repeating a vertex leave.
// The passes run in parallel blocks when parallel loops are enabled. Running out of memory for the
// corners, or a loop stopped from outside, falls back to RebuildSerial.
Result<void> RebuildInBuckets(const MeshPolygon* polygons, Int polygonCount, Int vertexCount, UInt32* starts,
                              BaseArray<MeshValue>& entries, UInt32* cursor, const BucketSizes& sizes = BucketSizes());

// Vertex count from which Rebuild considers the buckets: below it the counters and lists of all
// vertices stay in cache anyway.
inline constexpr Int BUCKET_VERTEX_COUNT = 65536;

// True when a sample of the polygons (runs of consecutive polygons spread over the array) finds more
// than a quarter of their corners far (beyond the cache) from the previous polygon's first vertex:
// direct counting would then miss the cache on most corners. Reads at most about 1K polygons; never fails.
Bool CornersAreScattered(const MeshPolygon* polygons, Int polygonCount);

// RebuildInBuckets for meshes of BUCKET_VERTEX_COUNT vertices and more whose corners are scattered;
// otherwise RebuildInBlocks for meshes of PARALLEL_POLYGON_COUNT polygons and more when parallel loops
// may use several threads, RebuildSerial for the rest.
Result<void> Rebuild(const MeshPolygon* polygons, Int polygonCount, Int vertexCount, UInt32* starts,
                     BaseArray<MeshValue>& entries, UInt32* cursor);

} // namespace redov::meshvertexlists
