// ParallelFor: runs a fallible loop body over an index range on the platform's job system.
#pragma once

#include <atomic>
#include <functional>

#include "redov/core/result.h"

namespace redov
{

// When false, every ParallelFor runs serially on the caller's thread (tests use both modes).
extern std::atomic<Bool> g_enableParallelFor;

// Thread count that lets the job system use all its worker threads.
inline constexpr Int PARALLELFOR_DEFAULT_THREADS = 0;

// Indices per task that a loop hands out unless told otherwise.
inline constexpr Int PARALLELFOR_DEFAULT_GRANULARITY = 16;

// Body of a loop over a sub-range [from, to) of the indices.
using ParallelRangeBody = std::function<Result<void>(Int from, Int to)>;

// Runs rangeBody over sub-ranges covering [from, to). threadCount 1 (or a disabled
// g_enableParallelFor) runs the sub-ranges in ascending order on the caller's thread; otherwise
// up to threadCount threads (all with PARALLELFOR_DEFAULT_THREADS) share them; the job system
// splits the range no finer than about granularity indices. The first error stops the sub-ranges
// not yet started and is returned; a std::bad_alloc a body throws (or the job system's own
// bookkeeping) is the out-of-memory error. Loops may nest: a body may run a ParallelFor of its own;
// a nested loop stopped because its enclosing loop failed returns a thread-cancelled error.
Result<void> ParallelForRanges(Int from, Int to, const ParallelRangeBody& rangeBody,
                               Int threadCount = PARALLELFOR_DEFAULT_THREADS,
                               Int granularity = PARALLELFOR_DEFAULT_GRANULARITY);

// Runs body(i) -> Result<void> for every i in [from, to) as ParallelForRanges does. Once an index
// has failed, no further index starts; the first error is returned.
template <typename BODY>
Result<void> ParallelFor(Int from, Int to, BODY&& body, Int threadCount = PARALLELFOR_DEFAULT_THREADS,
                         Int granularity = PARALLELFOR_DEFAULT_GRANULARITY)
{
  std::atomic<Bool> stopped{false};
  return ParallelForRanges(
    from, to,
    [&body, &stopped](Int rangeFrom, Int rangeTo) -> Result<void> {
      for (Int i = rangeFrom; i < rangeTo; ++i)
      {
        if (stopped.load(std::memory_order_relaxed))
          return OK;
        Result<void> result = body(i);
        if (result.IsError())
        {
          stopped.store(true, std::memory_order_relaxed);
          return result;
        }
      }
      return OK;
    },
    threadCount, granularity);
}

} // namespace redov
