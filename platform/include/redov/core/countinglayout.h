// The layout step of a counting sort done in blocks: where each block's items of each range go.
#pragma once

#include "redov/core/types.h"

namespace redov
{

// Turns the counts per block and range in place (block-major, rangeCount per block) into where each
// block's first item of each range goes: range by range, and block by block within a range, so that
// every range holds its items in block order. rangeStart gets where each range begins (rangeCount + 1
// entries). Returns the item count.
inline Int LayOutPerRange(Int* place, Int blockCount, Int rangeCount, Int* rangeStart)
{
  Int total = 0;
  for (Int range = 0; range < rangeCount; ++range)
  {
    rangeStart[range] = total;
    for (Int block = 0; block < blockCount; ++block)
    {
      const Int count = place[block * rangeCount + range];
      place[block * rangeCount + range] = total;
      total += count;
    }
  }
  rangeStart[rangeCount] = total;
  return total;
}

} // namespace redov
