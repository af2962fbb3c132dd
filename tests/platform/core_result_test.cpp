#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "redov/core/basearray.h"
#include "redov/core/id.h"
#include "redov/core/parallelfor.h"
#include "redov/core/result.h"
#include "redov/core/string.h"
#include "support/diagnostics.h"

using namespace redov;

namespace
{
// When set, the next allocation of this thread through operator new fails as the standard library's
// allocations fail when memory has run out: by throwing std::bad_alloc.
thread_local bool t_failNextNew = false;
} // namespace

// This binary's operator new, which can be made to fail.
void* operator new(std::size_t bytes)
{
  if (t_failNextNew)
  {
    t_failNextNew = false;
    throw std::bad_alloc();
  }
  void* block = std::malloc(bytes > 0 ? bytes : 1);
  if (!block)
    throw std::bad_alloc();
  return block;
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace
{
Result<Int> Half(Int v)
{
  if (v % 2)
    return IllegalArgumentError(FormatString("@: odd value @", "Half", v));
  return v / 2;
}

Result<Int> Quarter(Int v)
{
  ASSIGN_OR_RETURN(Int half, Half(v));
  ASSIGN_OR_RETURN(Int quarter, Half(half));
  return quarter;
}

Result<void> CheckQuarter(Int v)
{
  RETURN_IF_ERROR(Quarter(v));
  return OK;
}
} // namespace

TEST(Result, PropagatesTheFirstErrorUnchanged)
{
  EXPECT_EQ(*Quarter(8), 2);
  const Result<Int> bad = Quarter(6);
  ASSERT_TRUE(bad.IsError());
  EXPECT_EQ(bad.GetError().GetType(), ERROR_TYPE::ILLEGAL_ARGUMENT);
  EXPECT_EQ(bad.GetError().GetMessage(), "Half: odd value 3");
  EXPECT_TRUE(CheckQuarter(4).IsOk());
  const Result<void> v = CheckQuarter(2);
  ASSERT_TRUE(v.IsError());
  EXPECT_EQ(v.GetError().GetMessage(), "Half: odd value 1");
  EXPECT_GT(v.GetError().GetLine(), 0);
}

TEST(Result, ANullErrorNeverReadsAsSuccess)
{
  testsupport::CaptureDiagnostics capture;
  const auto fails = []() -> Result<Int> { return Error(); };
  const auto passesOn = [&]() -> Result<void> {
    RETURN_IF_ERROR(fails());
    return OK;
  };
  const Result<void> passed = passesOn();
  ASSERT_TRUE(passed.IsError());
  EXPECT_TRUE(passed.GetError().Is(ERROR_TYPE::ILLEGAL_STATE));
  EXPECT_TRUE(Result<Int&>(Error()).GetError().Is(ERROR_TYPE::ILLEGAL_STATE));
  EXPECT_TRUE(capture.Contains("Assertion failed"));
}

TEST(Result, ErrorClassesCarryTheirTypeAndMessage)
{
  struct Case
  {
    Error error;
    ERROR_TYPE type;
  };
  const Case cases[] = {
    {IllegalArgumentError("a"), ERROR_TYPE::ILLEGAL_ARGUMENT},
    {IllegalStateError("a"), ERROR_TYPE::ILLEGAL_STATE},
    {NullptrError("a"), ERROR_TYPE::NULLPTR},
    {ThreadCancelledError("a"), ERROR_TYPE::THREAD_CANCELLED},
    {FunctionNotImplementedError("a"), ERROR_TYPE::FUNCTION_NOT_IMPLEMENTED},
    {UnknownError("a"), ERROR_TYPE::UNKNOWN},
    {OutOfMemoryError("a"), ERROR_TYPE::OUT_OF_MEMORY},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.error.GetType(), c.type);
    EXPECT_EQ(c.error.GetMessage(), "a");
    EXPECT_NE(String(c.error.GetFile()).find("core_result_test"), String::npos);
  }
  const Int32 line = __LINE__ + 1;
  const Error here = NullptrError("here");
  EXPECT_EQ(here.GetLine(), line) << "the maker records its caller's line";
  EXPECT_TRUE(OutOfMemoryError().GetMessage().empty());
  EXPECT_TRUE(OutOfMemoryError().Is(ERROR_TYPE::OUT_OF_MEMORY));
}

TEST(Result, ErrorsAreMadeWhenMemoryHasRunOut)
{
  // The plain out-of-memory error asks for no memory: the failure set up stays pending.
  t_failNextNew = true;
  const Int32 plainLine = __LINE__ + 1;
  const Error plain = OutOfMemoryError();
  EXPECT_TRUE(t_failNextNew) << "no allocation";
  t_failNextNew = false;
  EXPECT_TRUE(plain.Is(ERROR_TYPE::OUT_OF_MEMORY));
  EXPECT_EQ(plain.GetLine(), plainLine);

  // An error whose message finds no memory is the out-of-memory error, made at the same place.
  String message(100, 'm');
  t_failNextNew = true;
  const Int32 line = __LINE__ + 1;
  const Error unstored = IllegalArgumentError(std::move(message));
  EXPECT_FALSE(t_failNextNew) << "the message asked for memory";
  t_failNextNew = false;
  EXPECT_TRUE(unstored.Is(ERROR_TYPE::OUT_OF_MEMORY));
  EXPECT_EQ(unstored.GetMessage(), "");
  EXPECT_EQ(unstored.GetLine(), line);
  EXPECT_NE(String(unstored.GetFile()).find("core_result_test"), String::npos);

  // Work that throws std::bad_alloc answers the out-of-memory error instead.
  const Result<Int> thrown = CatchAllocFailure([]() -> Result<Int> {
    t_failNextNew = true;
    void* block = ::operator new(64);
    ::operator delete(block);
    return 64;
  });
  ASSERT_TRUE(thrown.IsError());
  EXPECT_TRUE(thrown.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY));
  EXPECT_EQ(CatchAllocFailure([]() -> Result<Int> { return 7; }).GetValueOr(0), 7);
}

TEST(FormatString, ReplacesEachAtInTurn)
{
  EXPECT_EQ(FormatString("@: invalid PolygonObject", "GetPolyMeshState"), "GetPolyMeshState: invalid PolygonObject");
  EXPECT_EQ(FormatString("@ @ @ @", 7, -2.5, Id("net.a"), String("s")), "7 -2.5 net.a s");
  EXPECT_EQ(FormatString("@ and @", 1), "1 and @");
  EXPECT_EQ(FormatString("no args @"), "no args @");
  const Int32 value = 0;
  EXPECT_EQ(FormatString("@ @ @", 'x', true, UInt32(7)), "x true 7");
  EXPECT_NE(FormatString("@", &value), "true") << "a pointer prints as its address";
}

TEST(Id, HashWords)
{
  const std::pair<const char*, UInt64> known[] = {
    {"net.zidavirav.zoradero", 0x16628db24ff99},
    {"net.redov.re3.veriri.framework", 0x1e2fc28e9dfe2},
    {"net.redov.re3.veriri_redov.framework", 0x2468dcf84305b},
    {"net.redov.core.framework", 0x18088e693bc96},
    {"net.redov.geom.framework", 0x18227acfd47f3},
    {"net.redov.mesh.framework", 0x184582e7f1964},
  };
  for (const auto& [text, word] : known)
    EXPECT_EQ(Id(text).GetHashCode(), word) << text;
  EXPECT_EQ(Id("net.a"), Id(String("net.a")));
  EXPECT_FALSE(Id("net.a") == Id("net.b"));
}

TEST(BaseArray, GrowthFailsWithOutOfMemoryAndKeepsContent)
{
  BaseArray<Int> values;
  ASSERT_TRUE(values.Resize(8).IsOk());
  values[3] = 42;
  {
    AllocFailureScope fail(1);
    const Result<void> grown = values.Resize(100);
    ASSERT_TRUE(grown.IsError());
    EXPECT_TRUE(grown.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY));
  }
  EXPECT_EQ(values.GetCount(), 8);
  EXPECT_EQ(values[3], 42);
  ASSERT_TRUE(values.Insert(0, 5).IsOk());
  ASSERT_TRUE(values.Erase(1, 2).IsOk());
  EXPECT_EQ(values.GetCount(), 7);
  EXPECT_EQ(values[0], 5);
  EXPECT_EQ(values[2], 42);
}

TEST(AllocMemory, ClearedBlocksAreZeroCountedAndFailOnDemand)
{
  for (std::size_t bytes : {std::size_t(0), std::size_t(24), std::size_t(1) << 22})
  {
    SCOPED_TRACE(bytes);
    const Int before = GetAllocCount();
    unsigned char* block = static_cast<unsigned char*>(AllocClearedMemory(bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GetAllocCount(), before + 1);
    for (std::size_t i = 0; i < bytes; i += 4093)
      EXPECT_EQ(block[i], 0);
    FreeMemory(block);
    AllocFailureScope fail(1);
    EXPECT_EQ(AllocClearedMemory(bytes), nullptr);
  }
}

// Large blocks have their fresh pages touched on several threads: the values a block holds stay
// what the caller may rely on, with parallel loops on and off.
TEST(AllocMemory, LargeBlocksKeepTheirValues)
{
  struct Row
  {
    std::size_t bytes;
    std::size_t grownBytes;
  };
  const Row rows[] = {{24, 100},
                      {std::size_t(3) << 20, std::size_t(9) << 20},
                      {(std::size_t(5) << 20) + 3, (std::size_t(5) << 20) + 4099}};
  for (const Bool parallel : {true, false})
  {
    g_enableParallelFor = parallel;
    for (const Row& row : rows)
    {
      SCOPED_TRACE(FormatString("parallel @, @ bytes", parallel, Int(row.bytes)));
      unsigned char* cleared = static_cast<unsigned char*>(AllocClearedMemory(row.grownBytes));
      ASSERT_NE(cleared, nullptr);
      EXPECT_EQ(std::count(cleared, cleared + row.grownBytes, 0), std::ptrdiff_t(row.grownBytes));
      FreeMemory(cleared);

      unsigned char* block = static_cast<unsigned char*>(AllocMemory(row.bytes));
      ASSERT_NE(block, nullptr);
      for (std::size_t i = 0; i < row.bytes; ++i)
        block[i] = static_cast<unsigned char>(i % 251 + 1);
      block = static_cast<unsigned char*>(ReallocMemory(block, row.grownBytes));
      ASSERT_NE(block, nullptr);
      std::size_t kept = 0;
      while (kept < row.bytes && block[kept] == static_cast<unsigned char>(kept % 251 + 1))
        ++kept;
      EXPECT_EQ(kept, row.bytes);
      block[row.grownBytes - 1] = 7;
      EXPECT_EQ(block[row.grownBytes - 1], 7);
      FreeMemory(block);
    }
  }
  g_enableParallelFor = true;
}

// A large allocation inside a parallel loop, under a lock the loop's other bodies take, finishes:
// the thread touching the block's pages takes none of those bodies while it waits.
TEST(AllocMemory, LargeBlockUnderALockInAParallelLoopFinishes)
{
  std::mutex lock;
  std::size_t allocated = 0;
  const Result<void> result = ParallelFor(
    0, 64,
    [&](Int) -> Result<void> {
      std::lock_guard<std::mutex> held(lock);
      void* block = AllocMemory(std::size_t(4) << 20);
      if (!block)
        return OutOfMemoryError();
      FreeMemory(block);
      ++allocated;
      return OK;
    },
    PARALLELFOR_DEFAULT_THREADS, 1);
  EXPECT_TRUE(result.IsOk());
  EXPECT_EQ(allocated, std::size_t(64));
}

// Freed large blocks are kept within the limit and serve later large allocations: a kept block is
// handed out again, cleared where asked, and the limit gives blocks back.
TEST(AllocMemory, FreedLargeBlocksAreKeptWithinTheLimit)
{
  const std::size_t limit = GetFreedBlockLimit();
  const std::size_t large = std::size_t(3) << 20;
  for (const Bool parallel : {true, false})
  {
    SCOPED_TRACE(parallel);
    g_enableParallelFor = parallel;
    SetFreedBlockLimit(0);
    SetFreedBlockLimit(std::size_t(16) << 20);
    unsigned char* block = static_cast<unsigned char*>(AllocMemory(large));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAB, large);
    FreeMemory(block);
    EXPECT_GE(GetFreedBlockBytes(), large);
    FreeMemory(AllocMemory(100)); // small blocks are not kept
    EXPECT_GE(GetFreedBlockBytes(), large);

    // A cleared request served by the kept block has no byte of its old values left.
    unsigned char* cleared = static_cast<unsigned char*>(AllocClearedMemory(large - 5));
    ASSERT_NE(cleared, nullptr);
    EXPECT_EQ(GetFreedBlockBytes(), 0u);
    EXPECT_EQ(std::count(cleared, cleared + large - 5, 0), std::ptrdiff_t(large - 5));
    FreeMemory(cleared);

    // A small block grown past 1 MiB moves into a kept block with its values.
    FreeMemory(AllocMemory(large));
    EXPECT_GE(GetFreedBlockBytes(), large);
    unsigned char* growing = static_cast<unsigned char*>(AllocMemory(1000));
    ASSERT_NE(growing, nullptr);
    for (std::size_t i = 0; i < 1000; ++i)
      growing[i] = static_cast<unsigned char>(i % 251 + 1);
    growing = static_cast<unsigned char*>(ReallocMemory(growing, large));
    ASSERT_NE(growing, nullptr);
    EXPECT_EQ(GetFreedBlockBytes(), 0u);
    std::size_t same = 0;
    while (same < 1000 && growing[same] == static_cast<unsigned char>(same % 251 + 1))
      ++same;
    EXPECT_EQ(same, std::size_t(1000));
    FreeMemory(growing);

    // A request far smaller than the kept block takes it, its end given back; one larger than every
    // kept block grows the largest and gives the others back.
    EXPECT_GE(GetFreedBlockBytes(), large);
    unsigned char* small = static_cast<unsigned char*>(AllocMemory(std::size_t(1) << 20));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(GetFreedBlockBytes(), 0u);
    FreeMemory(small);
    EXPECT_GT(GetFreedBlockBytes(), 0u);
    EXPECT_LT(GetFreedBlockBytes(), large);
    void* other = AllocMemory(large);
    ASSERT_NE(other, nullptr);
    FreeMemory(other);
    unsigned char* larger = static_cast<unsigned char*>(AllocClearedMemory(std::size_t(6) << 20));
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(GetFreedBlockBytes(), 0u);
    EXPECT_EQ(std::count(larger, larger + (std::size_t(6) << 20), 0), std::ptrdiff_t(6) << 20);
    FreeMemory(larger);

    // Blocks beyond the limit go back to the system, at once when the limit falls.
    SetFreedBlockLimit(0);
    SetFreedBlockLimit(std::size_t(16) << 20);
    unsigned char* first = static_cast<unsigned char*>(AllocMemory(std::size_t(12) << 20));
    unsigned char* second = static_cast<unsigned char*>(AllocMemory(std::size_t(12) << 20));
    ASSERT_TRUE(first && second);
    FreeMemory(first);
    FreeMemory(second);
    EXPECT_LE(GetFreedBlockBytes(), std::size_t(16) << 20);
    SetFreedBlockLimit(0);
    EXPECT_EQ(GetFreedBlockBytes(), 0u);
  }
  g_enableParallelFor = true;
  SetFreedBlockLimit(limit);
}

// Large blocks keep their values however they grow: in place, or moved to a larger mapping when the
// addresses after them are taken; a block shrunk and grown within its mapping stays where it is; and
// many large blocks alive at once are each freed and found again.
TEST(AllocMemory, LargeBlocksKeepTheirValuesAsTheyGrow)
{
  const std::size_t limit = GetFreedBlockLimit();
  SetFreedBlockLimit(0);
  auto fill = [](unsigned char* block, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; i += 4093)
      block[i] = static_cast<unsigned char>(i / 4093 % 251 + 1);
  };
  auto kept = [](const unsigned char* block, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; i += 4093)
      if (block[i] != static_cast<unsigned char>(i / 4093 % 251 + 1))
        return false;
    return true;
  };
  const std::size_t start = (std::size_t(3) << 20) + 100;
  unsigned char* block = static_cast<unsigned char*>(AllocMemory(start));
  ASSERT_NE(block, nullptr);
  fill(block, start);
  // Blocks taken after it leave it no room to grow where it is.
  void* neighbours[4];
  for (void*& neighbour : neighbours)
    ASSERT_NE(neighbour = AllocMemory(std::size_t(2) << 20), nullptr);
  for (const std::size_t bytes : {std::size_t(5) << 20, std::size_t(40) << 20, (std::size_t(40) << 20) + 1})
  {
    SCOPED_TRACE(bytes);
    block = static_cast<unsigned char*>(ReallocMemory(block, bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(kept(block, start));
    block[bytes - 1] = 7; // the whole block is writable
  }
  unsigned char* shrunk = static_cast<unsigned char*>(ReallocMemory(block, std::size_t(2) << 20));
  ASSERT_NE(shrunk, nullptr);
  EXPECT_TRUE(kept(shrunk, std::size_t(2) << 20));
  EXPECT_EQ(ReallocMemory(shrunk, std::size_t(30) << 20), shrunk);
  FreeMemory(shrunk);
  for (void* neighbour : neighbours)
    FreeMemory(neighbour);

  std::vector<unsigned char*> many;
  for (int k = 0; k < 40; ++k)
  {
    many.push_back(static_cast<unsigned char*>(AllocClearedMemory(std::size_t(1) << 20)));
    ASSERT_NE(many.back(), nullptr);
    EXPECT_EQ(many.back()[(std::size_t(1) << 20) - 1], 0);
    many.back()[0] = static_cast<unsigned char>(k + 1);
  }
  for (int k = 0; k < 40; k += 2)
    FreeMemory(many[std::size_t(k)]);
  for (int k = 1; k < 40; k += 2)
  {
    EXPECT_EQ(many[std::size_t(k)][0], k + 1);
    many[std::size_t(k)] = static_cast<unsigned char*>(ReallocMemory(many[std::size_t(k)], std::size_t(9) << 20));
    ASSERT_NE(many[std::size_t(k)], nullptr);
    EXPECT_EQ(many[std::size_t(k)][0], k + 1);
    FreeMemory(many[std::size_t(k)]);
  }
  SetFreedBlockLimit(limit);
}

TEST(Assert, ReportsAndContinues)
{
  testsupport::CaptureDiagnostics capture;
  const Int index = 5;
  const Int count = 3;
  DebugAssert(index < count);
  EXPECT_TRUE(capture.Contains("Assertion failed: index < count"));
}

// Allocations are counted on every thread, also after the thread has ended.
TEST(CoreAlloc, CountIncludesOtherThreads)
{
  const Int before = GetAllocCount();
  std::thread worker([] {
    for (int i = 0; i < 10; ++i)
      FreeMemory(AllocMemory(16));
  });
  worker.join();
  void* block = AllocMemory(16);
  FreeMemory(block);
  EXPECT_EQ(GetAllocCount() - before, 11);
}

// A block counts as live from its allocation to its free, whichever threads take and free it; a
// resized block stays one block, also when it moves into a large block.
TEST(CoreAlloc, LiveBlocksAreCountedUntilFreed)
{
  const Int before = GetLiveBlockCount();
  void* kept = nullptr;
  std::thread worker([&kept] {
    kept = AllocMemory(16);
    FreeMemory(AllocClearedMemory(8));
  });
  worker.join();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(GetLiveBlockCount(), before + 1);
  void* grown = ReallocMemory(kept, std::size_t(1) << 21);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(GetLiveBlockCount(), before + 1);
  void* fresh = ReallocMemory(nullptr, 32);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(GetLiveBlockCount(), before + 2);
  {
    AllocFailureScope failure(1);
    EXPECT_EQ(ReallocMemory(fresh, 64), nullptr);
  }
  EXPECT_EQ(GetLiveBlockCount(), before + 2);
  FreeMemory(fresh);
  FreeMemory(grown);
  FreeMemory(nullptr);
  EXPECT_EQ(GetLiveBlockCount(), before);
}

// A failed allocation counts on the thread that asked for it; allocations that succeed and failures
// on other threads leave the count as it was.
TEST(CoreAlloc, FailedAllocationsAreCountedOnTheirThread)
{
  const Int before = GetFailedAllocCount();
  void* block = AllocMemory(16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GetFailedAllocCount(), before);
  {
    AllocFailureScope failure(1, true);
    EXPECT_EQ(AllocMemory(16), nullptr);
    EXPECT_EQ(AllocClearedMemory(16), nullptr);
    EXPECT_EQ(ReallocMemory(block, 64), nullptr);
    std::thread worker([] { EXPECT_EQ(AllocMemory(16), nullptr); });
    worker.join();
  }
  EXPECT_EQ(GetFailedAllocCount(), before + 3);
  FreeMemory(block);
}
