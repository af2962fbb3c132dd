#include "redov/core/alloc.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "redov/core/parallelfor.h"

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

// Size of a large page; blocks of at least two of them ask the system for large pages.
constexpr std::uintptr_t kLargePageBytes = std::uintptr_t(2) << 20;
// Size of a normal page.
constexpr std::uintptr_t kPageBytes = 4096;

// Asks the system to back block with large pages where it can, so that first touching a
// mesh-sized array costs one fault per 2 MiB instead of one per 4 KiB (faults on fresh memory
// otherwise dominate filling such arrays, however many threads fill them). The advice covers the
// whole pages the block lies on, so that a block mapped on its own stays one mapping, which a later
// resize can still move without copying. Only advice: nothing changes for small blocks or where
// the system has no large pages.
void AdviseLargePages(void* block, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
  if (!block || bytes < 2 * kLargePageBytes)
    return;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = start & ~(kPageBytes - 1);
  const std::uintptr_t last = (start + bytes + kPageBytes - 1) & ~(kPageBytes - 1);
  static_cast<void>(madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE));
#else
  static_cast<void>(block);
  static_cast<void>(bytes);
#endif
}

// Fresh blocks of at least this many bytes are backed on several threads, in pieces of
// kTouchPieceBytes.
constexpr std::size_t kTouchMinBytes = std::size_t(1) << 20;
constexpr std::size_t kTouchPieceBytes = std::size_t(256) << 10;

// Writes a zero byte into each page of [first, first + bytes).
void TouchPageRange(Byte* first, std::size_t bytes)
{
  for (std::size_t at = 0; at < bytes; at += kPageBytes)
    static_cast<volatile Byte*>(first)[at] = Byte{0};
}

// Touches every page of a fresh block of bytes at first, a piece of kTouchPieceBytes per task on the
// job system's threads: the system then backs the block on many threads at once, where the one thread that fills
// it first would wait for every page alone (backing a fresh page costs far more than writing it).
// Only for bytes the caller has not been handed a value in (fresh from malloc or calloc, or the
// grown end of a realloc), so that nothing the caller may read changes. Blocks under kTouchMinBytes
// are left alone. The loop is isolated: a thread waiting for it takes no unrelated task, so a caller
// that allocates while holding a lock cannot be handed a task that waits for that lock.
void TouchFreshPages(void* first, std::size_t bytes)
{
  if (!first || bytes < kTouchMinBytes)
    return;
  Byte* const start = static_cast<Byte*>(first);
  if (!g_enableParallelFor.load(std::memory_order_relaxed))
  {
    TouchPageRange(start, bytes);
    return;
  }
  const std::size_t pieces = (bytes + kTouchPieceBytes - 1) / kTouchPieceBytes;
  tbb::this_task_arena::isolate([&] {
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, pieces, 1), [&](const tbb::blocked_range<std::size_t>& range) {
      const std::size_t from = range.begin() * kTouchPieceBytes;
      const std::size_t to = std::min(bytes, range.end() * kTouchPieceBytes);
      TouchPageRange(start + from, to - from);
    });
  });
}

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
} // namespace

void* AllocMemory(std::size_t bytes)
{
  if (InjectedFailureDue())
    return nullptr;
  void* block = std::malloc(bytes ? bytes : 1);
  AdviseLargePages(block, bytes);
  TouchFreshPages(block, bytes);
  return block;
}

void* AllocClearedMemory(std::size_t bytes)
{
  if (InjectedFailureDue())
    return nullptr;
  void* block = std::calloc(bytes ? bytes : 1, 1);
  AdviseLargePages(block, bytes);
  TouchFreshPages(block, bytes);
  return block;
}

void* ReallocMemory(void* block, std::size_t bytes)
{
  if (InjectedFailureDue())
    return nullptr;
  const std::size_t kept = block ? malloc_usable_size(block) : 0;
  void* grown = std::realloc(block, bytes ? bytes : 1);
  AdviseLargePages(grown, bytes);
  if (grown && bytes > kept)
    TouchFreshPages(static_cast<Byte*>(grown) + kept, bytes - kept);
  return grown;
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
