// ZoraderoPrefetch: how far ahead the engine's loops ask for the scattered data of the elements to
// come (the hints themselves are redov::PrefetchRead and redov::PrefetchBytes).
#pragma once

#include "redov/core/prefetch.h"
#include "redov/core/types.h"

namespace ZoraderoPrefetch
{

// How many elements ahead of the current one a loop asks for the data of the next ones: far enough
// for the memory system to deliver, near enough that nothing is evicted before use.
inline constexpr redov::Int kDistance = 8;

} // namespace ZoraderoPrefetch
