// Size of the platform's job system: how many threads parallel loops may use at most.
#pragma once

#include "redov/core/result.h"

namespace redov
{

// Limits every parallel loop of the process to threadCount threads (the caller's included);
// 0 lifts the limit again (all cores). Where the process has an address-space limit (RLIMIT_AS),
// the threads are started at once, before the data of a run takes the room they need, and only as
// many as fit with their stacks in a quarter of the room left, no more than the cores and at least
// the caller's: fewer threads then, never a thread the system cannot start, which would end the
// process. Fails with an illegal-argument error for a negative count, and with out of memory.
Result<void> SetJobSystemSize(Int threadCount);

// The number of threads parallel loops may use now.
Int GetJobSystemSize();

} // namespace redov
