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
  // Fewest polygons per block (the polygons are split into at most 256 blocks); each block notes the
  // lowest and highest vertex it uses.
  Int polygonsPerBlock = 4096;
  // Number of vertex ranges (at most 256): one task fills the lists of one range from the polygon blocks
  // that use its vertices. 0 takes the job system's size.
  Int vertexRanges = 0;
  // Most times the ranges may read each polygon on average; beyond that (vertices in no order) the
  // serial rebuild is faster and runs instead.
  Int readsPerPolygon = 2;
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
// reading only the polygon blocks that use them. Polygons whose vertices come in no order, or a loop
// stopped from outside (an enclosing loop failed), fall back to RebuildSerial.
Result<void> RebuildInBlocks(const MeshPolygon* polygons, Int polygonCount, Int vertexCount, UInt32* starts,
                             BaseArray<MeshValue>& entries, UInt32* cursor, const BlockSizes& sizes = BlockSizes());

// RebuildInBlocks for meshes of PARALLEL_POLYGON_COUNT polygons and more when parallel loops may use
// several threads; RebuildSerial otherwise.
Result<void> Rebuild(const MeshPolygon* polygons, Int polygonCount, Int vertexCount, UInt32* starts,
                     BaseArray<MeshValue>& entries, UInt32* cursor);

} // namespace redov::meshvertexlists
