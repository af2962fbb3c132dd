#include "redov/core/alloc.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <sys/mman.h>
#include <vector>

namespace redov
{

namespace
{
std::atomic<Int> g_failCountdown{0};
std::atomic<Bool> g_failSticky{false};

// Allocations are counted per thread, so that parallel loops do not all write one shared counter;
// GetAllocCount adds up the live threads' counts and those of the threads that ended.
struct AllocCounts
{
  std::mutex mutex;
  std::vector<const std::atomic<Int>*> live;
  Int ended = 0;
};

// The registry of counts; never destroyed, so threads ending during shutdown still find it.
AllocCounts& Counts()
{
  static AllocCounts* counts = new AllocCounts();
  return *counts;
}

// This thread's count, entered in the registry for the thread's lifetime.
struct ThreadAllocCount
{
  std::atomic<Int> count{0};
  ThreadAllocCount()
  {
    std::lock_guard<std::mutex> lock(Counts().mutex);
    Counts().live.push_back(&count);
  }
  ~ThreadAllocCount()
  {
    AllocCounts& counts = Counts();
    std::lock_guard<std::mutex> lock(counts.mutex);
    counts.ended += count.load(std::memory_order_relaxed);
    counts.live.erase(std::find(counts.live.begin(), counts.live.end(), &count));
  }
};

thread_local ThreadAllocCount t_allocCount;

// True when this fallible allocation must fail by injection.
Bool InjectedFailureDue()
{
  t_allocCount.count.fetch_add(1, std::memory_order_relaxed);
  Int current = g_failCountdown.load(std::memory_order_relaxed);
  while (current > 0)
  {
    if (current == 1 && g_failSticky.load(std::memory_order_relaxed))
      return true;
    if (g_failCountdown.compare_exchange_weak(current, current - 1, std::memory_order_relaxed))
      return current == 1;
  }
  return false;
}

// Size of a large page, and the smallest block worth backing with them.
constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
constexpr std::size_t kLargeBlock = std::size_t(4) << 20;

// Asks the system to back the whole large pages inside a large block with large pages: a mesh of
// a million elements then takes a few hundred page faults on its fresh memory instead of tens of
// thousands, which cost more than the work done on the pages. A hint only: the block is unchanged
// either way. Answers block.
void* PreferLargePages(void* block, std::size_t bytes)
{
  if (!block || bytes < kLargeBlock)
    return block;
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kLargePage - 1);
  if (start < end)
    static_cast<void>(madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE));
  return block;
}
} // namespace

void* AllocMemory(std::size_t bytes)
{
  if (InjectedFailureDue())
    return nullptr;
  return PreferLargePages(std::malloc(bytes ? bytes : 1), bytes);
}

void* AllocClearedMemory(std::size_t bytes)
{
  if (InjectedFailureDue())
    return nullptr;
  return PreferLargePages(std::calloc(bytes ? bytes : 1, 1), bytes);
}

void* ReallocMemory(void* block, std::size_t bytes)
{
  if (InjectedFailureDue())
    return nullptr;
  return PreferLargePages(std::realloc(block, bytes ? bytes : 1), bytes);
}

void FreeMemory(void* block) { std::free(block); }

void InjectAllocFailure(Int nth, Bool sticky)
{
  g_failSticky.store(sticky, std::memory_order_relaxed);
  g_failCountdown.store(nth > 0 ? nth : 0, std::memory_order_relaxed);
}

void ClearAllocFailure() { InjectAllocFailure(0, false); }

Int GetAllocCount()
{
  AllocCounts& counts = Counts();
  std::lock_guard<std::mutex> lock(counts.mutex);
  Int total = counts.ended;
  for (const std::atomic<Int>* count : counts.live)
    total += count->load(std::memory_order_relaxed);
  return total;
}

} // namespace redov
