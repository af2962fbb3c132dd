/*
 * Tests ParallelFor, ParallelForRanges and the job system size limit. A parameterised fixture runs
 * the core cases with g_enableParallelFor on and then off. Tear down restores the flag, so the
 * tests after it see parallel loops enabled. The cases check that each index runs once, that an
 * empty range calls nothing, that the first error is returned and stops later indices, that a
 * thrown std::bad_alloc becomes an out-of-memory error, and that nested loops pass errors up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "redov/core/jobsystem.h"
#include "redov/core/parallelfor.h"
#include "redov/core/string.h"

using namespace redov;

namespace
{
// Runs a test body once with parallel loops on and once forced serial.
class ParallelForTest : public ::testing::TestWithParam<Bool>
{
protected:
  // The flag is a process-wide global read by every loop.
  void SetUp() override { g_enableParallelFor = GetParam(); }
  void TearDown() override { g_enableParallelFor = true; }
};
} // namespace

TEST_P(ParallelForTest, VisitsEveryIndexOnce)
{
  // Atomics, because bodies on several threads increment at once.
  std::vector<std::atomic<Int>> visits(1000);
  const Result<void> result = ParallelFor(0, 1000, [&](Int i) -> Result<void> {
    visits[static_cast<std::size_t>(i)]++;
    return OK;
  });
  ASSERT_TRUE(result.IsOk());
  for (const auto& count : visits)
    EXPECT_EQ(count.load(), 1);
  // The range from 5 to 5 is empty, so the failing body never runs.
  EXPECT_TRUE(ParallelFor(5, 5, [](Int) -> Result<void> { return IllegalStateError("never called"); }).IsOk());
}

TEST_P(ParallelForTest, FirstErrorStopsTheRestAndIsReturned)
{
  // An error returned by the body, and a failed allocation the body throws (std::bad_alloc).
  for (const bool thrown : {false, true})
  {
    SCOPED_TRACE(thrown ? "std::bad_alloc thrown" : "error returned");
    std::atomic<Int> started{0};
    // With 100000 indices there is room to see that the failure at index 0 stops the rest.
    const Result<void> result = ParallelFor(0, 100000, [&](Int i) -> Result<void> {
      started++;
      if (i == 0 && thrown)
        throw std::bad_alloc();
      if (i == 0)
        return ThreadCancelledError(FormatString("@: thread interruption", "Worker"));
      return OK;
    });
    ASSERT_TRUE(result.IsError());
    EXPECT_TRUE(result.GetError().Is(thrown ? ERROR_TYPE::OUT_OF_MEMORY : ERROR_TYPE::THREAD_CANCELLED));
    // An error made from std::bad_alloc carries an empty message.
    EXPECT_EQ(result.GetError().GetMessage(), thrown ? "" : "Worker: thread interruption");
    EXPECT_LT(started.load(), 100000) << "indices after the failure do not all run";
  }
}

TEST_P(ParallelForTest, NestedLoopsFinishAndPassInnerErrorsUp)
{
  std::atomic<Int> total{0};
  const Result<void> ok = ParallelFor(0, 64, [&](Int) -> Result<void> {
    return ParallelFor(0, 64, [&](Int) -> Result<void> {
      total++;
      return OK;
    });
  });
  ASSERT_TRUE(ok.IsOk());
  EXPECT_EQ(total.load(), 64 * 64);

  // The single failure at outer 7, inner 9 must reach the outer result unchanged.
  const Result<void> failed = ParallelFor(0, 64, [&](Int outer) -> Result<void> {
    return ParallelFor(0, 64, [&](Int inner) -> Result<void> {
      if (outer == 7 && inner == 9)
        return IllegalStateError("inner failure");
      return OK;
    });
  });
  ASSERT_TRUE(failed.IsError());
  EXPECT_EQ(failed.GetError().GetMessage(), "inner failure");
}

INSTANTIATE_TEST_SUITE_P(BothModes, ParallelForTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<Bool>& mode) { return mode.param ? "Parallel" : "Serial"; });

TEST(ParallelFor, OneThreadRunsInOrderOnTheCaller)
{
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<Int> order;
  Bool otherThread = false;
  // The final 1 limits the loop to one thread, which runs the indices in order on the caller.
  const Result<void> result = ParallelFor(
    0, 100,
    [&](Int i) -> Result<void> {
      otherThread |= std::this_thread::get_id() != caller;
      order.push_back(i);
      // The Result<void> wrap gives both branches of the conditional the same type.
      return i == 50 ? UnknownError("stop at 50") : Result<void>(OK);
    },
    1);
  ASSERT_TRUE(result.IsError());
  EXPECT_FALSE(otherThread);
  ASSERT_EQ(order.size(), 51u) << "nothing runs after the failing index";
  for (std::size_t i = 0; i < order.size(); ++i)
    EXPECT_EQ(order[i], Int(i));
}

TEST(ParallelFor, RangesCoverTheIndicesWithLimitedThreads)
{
  std::mutex mutex;
  std::vector<std::pair<Int, Int>> ranges;
  // Indices 3 to 103, with 2 threads and 10 as the last argument.
  const Result<void> result = ParallelForRanges(
    3, 103,
    [&](Int from, Int to) -> Result<void> {
      std::lock_guard lock(mutex);
      ranges.emplace_back(from, to);
      return OK;
    },
    2, 10);
  ASSERT_TRUE(result.IsOk());
  // After sorting, each range must start where the previous one ended and the last must end at
  // 103, so the ranges have no gaps or overlaps.
  std::sort(ranges.begin(), ranges.end());
  Int next = 3;
  for (const auto& [from, to] : ranges)
  {
    EXPECT_EQ(from, next);
    EXPECT_GT(to, from);
    next = to;
  }
  EXPECT_EQ(next, 103);
}

TEST(JobSystem, SizeLimitsTheThreadsOfEveryLoopUntilLifted)
{
  // The size before any limit; setting it to 0 later restores this value.
  const Int unlimited = GetJobSystemSize();
  ASSERT_TRUE(SetJobSystemSize(1).IsOk());
  EXPECT_EQ(GetJobSystemSize(), 1);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<Bool> otherThread{false};
  ASSERT_TRUE(ParallelFor(0, 10000, [&](Int) -> Result<void> {
                otherThread = otherThread || std::this_thread::get_id() != caller;
                return OK;
              }).IsOk());
  EXPECT_FALSE(otherThread) << "a size of 1 keeps every loop on the caller";
  // A negative size is refused.
  EXPECT_TRUE(SetJobSystemSize(-1).IsError());
  EXPECT_EQ(GetJobSystemSize(), 1) << "a refused size leaves the limit as it was";
  ASSERT_TRUE(SetJobSystemSize(0).IsOk());
  EXPECT_EQ(GetJobSystemSize(), unlimited);
}
