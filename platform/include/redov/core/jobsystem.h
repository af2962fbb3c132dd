// Size of the platform's job system: how many threads parallel loops may use at most.
#pragma once

#include "redov/core/result.h"

namespace redov
{

// Limits every parallel loop of the process to threadCount threads (the caller's included);
// 0 lifts the limit again (all cores). Fails with an illegal-argument error for a negative count.
Result<void> SetJobSystemSize(Int threadCount);

// The number of threads parallel loops may use now.
Int GetJobSystemSize();

} // namespace redov
