// Blocks of the engine's parallel loops: fixed runs of elements, so that per-block results can be
// merged in block order and the output is the same however the blocks are spread over threads.
#pragma once

#include <atomic>

#include "redov/core/parallelfor.h"

// Elements per block of the engine's parallel loops (vertices, polygons); tests lower it so that small
// meshes split into many blocks.
extern std::atomic<redov::Int> g_zoraderoBlockSize;

namespace ZoraderoBlocks
{
// Elements per block, at least 1.
inline redov::Int GetBlockSize()
{
  const redov::Int size = g_zoraderoBlockSize.load(std::memory_order_relaxed);
  return size > 0 ? size : 1;
}

// Number of blocks covering count elements.
inline redov::Int GetBlockCount(redov::Int count)
{
  const redov::Int size = GetBlockSize();
  return count > 0 ? (count + size - 1) / size : 0;
}

// Runs body(block, from, to) -> Result<void> for every block [from, to) of [0, count) on ParallelFor
// (serially in block order when parallel loops are off); the first error is returned.
template <typename BODY>
redov::Result<void> ForEachBlock(redov::Int count, BODY&& body)
{
  const redov::Int size = GetBlockSize();
  return redov::ParallelFor(
    0, GetBlockCount(count),
    [&](redov::Int block) -> redov::Result<void> {
      const redov::Int from = block * size;
      return body(block, from, from + size < count ? from + size : count);
    },
    redov::PARALLELFOR_DEFAULT_THREADS, 1);
}
} // namespace ZoraderoBlocks
