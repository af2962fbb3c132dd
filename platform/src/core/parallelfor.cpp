#include "redov/core/parallelfor.h"

#include <mutex>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

namespace redov
{

std::atomic<Bool> g_enableParallelFor{true};

namespace
{
// Runs rangeBody over [from, to); a failed allocation that throws in it is its out-of-memory error.
Result<void> RunBody(const ParallelRangeBody& rangeBody, Int from, Int to)
{
  return CatchAllocFailure([&] { return rangeBody(from, to); });
}

// Runs the sub-ranges one after the other; the first error ends the loop.
Result<void> RunSerial(Int from, Int to, const ParallelRangeBody& rangeBody, Int granularity)
{
  for (Int start = from; start < to; start += granularity)
  {
    const Int stop = to - start > granularity ? start + granularity : to;
    RETURN_IF_ERROR(RunBody(rangeBody, start, stop));
  }
  return OK;
}

// The first error reported by any task, and the cancellation that stops the others.
struct FirstError
{
  std::mutex mutex;
  Error error;
  tbb::task_group_context context;

  // Keeps error when it is the first one and cancels the tasks not yet started.
  void Report(const Error& failure)
  {
    {
      std::lock_guard lock(mutex);
      if (!error)
        error = failure;
    }
    context.cancel_group_execution();
  }
};

// Splits [from, to) among the job system's threads; the first error cancels the rest.
Result<void> RunParallel(Int from, Int to, const ParallelRangeBody& rangeBody, Int granularity)
{
  FirstError first;
  tbb::parallel_for(
    tbb::blocked_range<Int>(from, to, static_cast<std::size_t>(granularity)),
    [&](const tbb::blocked_range<Int>& range) {
      if (first.context.is_group_execution_cancelled())
        return;
      Result<void> result = RunBody(rangeBody, range.begin(), range.end());
      if (result.IsError())
        first.Report(result.GetError());
    },
    first.context);
  if (first.error)
    return first.error;
  // Cancelled from outside: an enclosing loop failed, so this one did not finish its work.
  if (first.context.is_group_execution_cancelled())
    return ThreadCancelledError("ParallelFor: cancelled by an enclosing loop");
  return OK;
}
} // namespace

Result<void> ParallelForRanges(Int from, Int to, const ParallelRangeBody& rangeBody, Int threadCount, Int granularity)
{
  if (from >= to)
    return OK;
  if (granularity < 1)
    granularity = 1;
  if (threadCount == 1 || !g_enableParallelFor.load(std::memory_order_relaxed))
    return RunSerial(from, to, rangeBody, granularity);
  // The job system's own bookkeeping can find no memory as well.
  return CatchAllocFailure([&] {
    if (threadCount > 1)
    {
      // A private arena limits the loop to threadCount threads.
      tbb::task_arena arena(static_cast<int>(threadCount));
      Result<void> result = OK;
      arena.execute([&] { result = RunParallel(from, to, rangeBody, granularity); });
      return result;
    }
    return RunParallel(from, to, rangeBody, granularity);
  });
}

} // namespace redov
