// Kernel-private: the polygon lists of every vertex rebuilt from the polygons, serially or in parallel
// blocks. Both give the same arrays: vertex v owns entries starts[v] to starts[v + 1], its polygons in
// ascending order, each once even when a polygon repeats the vertex.
#pragma once

#include "redov/core/basearray.h"
#include "redov/mesh/meshpolygon.h"

namespace redov::meshvertexlists
{

// How the parallel rebuild splits its work. Tests shrink the sizes so that small meshes reach every path.
struct BlockSizes
{
  // Fewest polygons per block (the polygons are split into at most 256 blocks).
  Int polygonsPerBlock = 16384;
  // Fewest vertices per block for the per-vertex passes (at most 256 blocks).
  Int verticesPerBlock = 16384;
  // Polygons with more corners than this are counted and entered on one thread: finding a repeated
  // vertex among the earlier corners costs the square of the corner count.
  Int largePolygonCorners = 64;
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

// The same arrays and the same errors as RebuildSerial, built in parallel blocks: each polygon is
// counted once per distinct vertex with atomic increments, the counts are summed up in blocks,
// the polygons are entered in any order and then each vertex's list is sorted. A loop stopped from
// outside (an enclosing loop failed) falls back to RebuildSerial.
Result<void> RebuildInBlocks(const MeshPolygon* polygons, Int polygonCount, Int vertexCount, UInt32* starts,
                             BaseArray<MeshValue>& entries, UInt32* cursor, const BlockSizes& sizes = BlockSizes());

// RebuildInBlocks for meshes of PARALLEL_POLYGON_COUNT polygons and more when parallel loops may use
// several threads; RebuildSerial otherwise.
Result<void> Rebuild(const MeshPolygon* polygons, Int polygonCount, Int vertexCount, UInt32* starts,
                     BaseArray<MeshValue>& entries, UInt32* cursor);

} // namespace redov::meshvertexlists
