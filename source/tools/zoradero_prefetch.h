// ZoraderoPrefetch: hints that let the engine's loops ask for the scattered data of the elements a
// little ahead of the current one, so that the memory system delivers it while the current one is
// worked on. Only hints: they never fault and change nothing.
#pragma once

#include "redov/core/types.h"

namespace ZoraderoPrefetch
{

// How many elements ahead of the current one a loop asks for the data of the next ones: far enough
// for the memory system to deliver, near enough that nothing is evicted before use.
inline constexpr redov::Int kDistance = 8;

// Hint that the line holding address will be read soon.
inline void Read(const void* address) { __builtin_prefetch(address, 0, 3); }

} // namespace ZoraderoPrefetch
