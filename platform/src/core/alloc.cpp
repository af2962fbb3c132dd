#include "redov/core/alloc.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// Most bytes of freed large blocks the process keeps for later allocations, unless set otherwise.
// None under AddressSanitizer, which must see every freed block to find later uses of it.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kDefaultFreedBlockLimit = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t kDefaultFreedBlockLimit = 0;
#else
constexpr std::size_t kDefaultFreedBlockLimit = std::size_t(512) << 20;
#endif
#else
constexpr std::size_t kDefaultFreedBlockLimit = std::size_t(512) << 20;
#endif

// Writes a zero byte into each page of [first, first + bytes).
void TouchPageRange(Byte* first, std::size_t bytes)
{
  for (std::size_t at = 0; at < bytes; at += kPageBytes)
    static_cast<volatile Byte*>(first)[at] = Byte{0};
}

// Runs work(from, bytes) over [first, first + bytes) in pieces of kTouchPieceBytes on the job system's
// threads (serially when parallel loops are off). The loop is isolated: a thread waiting for it takes
// no unrelated task, so a caller that allocates while holding a lock cannot be handed a task that
// waits for that lock.
template <typename WORK>
void ForEachPiece(Byte* first, std::size_t bytes, const WORK& work)
{
  if (!g_enableParallelFor.load(std::memory_order_relaxed))
  {
    work(first, bytes);
    return;
  }
  const std::size_t pieces = (bytes + kTouchPieceBytes - 1) / kTouchPieceBytes;
  tbb::this_task_arena::isolate([&] {
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, pieces, 1), [&](const tbb::blocked_range<std::size_t>& range) {
      const std::size_t from = range.begin() * kTouchPieceBytes;
      const std::size_t to = std::min(bytes, range.end() * kTouchPieceBytes);
      work(first + from, to - from);
    });
  });
}

// Touches every page of a fresh block of bytes at first on the job system's threads: the system then
// backs the block on many threads at once, where the one thread that fills it first would wait for
// every page alone (backing a fresh page costs far more than writing it). Only for bytes the caller
// has not been handed a value in (fresh from malloc or calloc, or the grown end of a realloc), so
// that nothing the caller may read changes. Blocks under kTouchMinBytes are left alone.
void TouchFreshPages(void* first, std::size_t bytes)
{
  if (!first || bytes < kTouchMinBytes)
    return;
  ForEachPiece(static_cast<Byte*>(first), bytes, TouchPageRange);
}

// Freed blocks of at least kTouchMinBytes kept for the next large allocation, so that a later stage
// of a run, and the next run of a long-lived host, write into pages the system already backs instead
// of having fresh ones mapped and cleared. A request takes the smallest kept block that holds it and
// is at most half as large again. A request that no kept block serves gives every kept block back
// before fresh memory is mapped for it: the kept blocks only take the place of blocks freed since
// the last fresh mapping, so a run never holds more memory at its peak than it would without them
// (beyond the slack of the blocks it was handed).
class FreedBlockCache
{
public:
  // A kept block that serves a request of bytes, taken out of the cache; null when none fits.
  void* Take(std::size_t bytes)
  {
    std::lock_guard<std::mutex> lock(_mutex);
    std::size_t best = _blocks.size();
    for (std::size_t k = 0; k < _blocks.size(); ++k)
    {
      const std::size_t size = _blocks[k].bytes;
      if (size >= bytes && size - size / 3 <= bytes && (best == _blocks.size() || size < _blocks[best].bytes))
        best = k;
    }
    if (best == _blocks.size())
      return nullptr;
    const Block block = _blocks[best];
    _blocks[best] = _blocks.back();
    _blocks.pop_back();
    _keptBytes -= block.bytes;
    return block.start;
  }

  // Keeps a freed block of bytes; false (the block not taken) when it would pass the limit.
  Bool Keep(void* start, std::size_t bytes)
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_keptBytes + bytes > _limitBytes.load(std::memory_order_relaxed))
      return false;
    if (_blocks.capacity() < kMaxBlocks)
      _blocks.reserve(kMaxBlocks);
    if (_blocks.size() == kMaxBlocks)
      return false;
    _blocks.push_back(Block{start, bytes});
    _keptBytes += bytes;
    return true;
  }

  // Gives every kept block back to the system.
  void ReleaseAll() { SetLimit(GetLimit(), 0); }

  // Sets the most bytes kept and gives the blocks beyond it back to the system.
  void SetLimit(std::size_t bytes) { SetLimit(bytes, bytes); }

  // Sets the most bytes kept and gives blocks back to the system until keptBytes remain.
  void SetLimit(std::size_t bytes, std::size_t keptBytes)
  {
    std::vector<Block> released;
    {
      std::lock_guard<std::mutex> lock(_mutex);
      _limitBytes.store(bytes, std::memory_order_relaxed);
      while (_keptBytes > std::min(bytes, keptBytes))
      {
        released.push_back(_blocks.back());
        _keptBytes -= _blocks.back().bytes;
        _blocks.pop_back();
      }
    }
    for (const Block& block : released)
      std::free(block.start);
  }

  std::size_t GetLimit() const { return _limitBytes.load(std::memory_order_relaxed); }

  std::size_t GetKeptBytes()
  {
    std::lock_guard<std::mutex> lock(_mutex);
    return _keptBytes;
  }

private:
  struct Block
  {
    void* start;
    std::size_t bytes; // usable bytes
  };
  static constexpr std::size_t kMaxBlocks = 256;

  std::mutex _mutex;
  std::vector<Block> _blocks;
  std::size_t _keptBytes = 0;
  std::atomic<std::size_t> _limitBytes{kDefaultFreedBlockLimit};
};

// The process's cache; never destroyed, so blocks freed during shutdown still find it.
FreedBlockCache& Cache()
{
  static FreedBlockCache* cache = new FreedBlockCache();
  return *cache;
}

// Large blocks are always mappings of their own (the system's default moves its mapping threshold up
// as mapped blocks are freed, after which large blocks come from the heap and are copied as they
// grow); the freed ones are kept by the cache above instead. Fixing the threshold also fixes the
// heap's trim threshold, which is set high so that the heap keeps its freed memory for the next
// stage too instead of giving it back and having it mapped and cleared again.
constexpr int kHeapKeptBytes = 64 << 20;
[[maybe_unused]] const Bool g_mallocThresholdsSet =
  mallopt(M_MMAP_THRESHOLD, int(kTouchMinBytes)) == 1 && mallopt(M_TRIM_THRESHOLD, kHeapKeptBytes) == 1;

// A kept block that holds bytes, taken from the cache; null for a small request or when none fits.
// When none fits, every kept block is given back, so that the fresh block the caller maps next takes
// their place.
void* TakeFreedBlock(std::size_t bytes)
{
  if (bytes < kTouchMinBytes)
    return nullptr;
  if (void* block = Cache().Take(bytes))
    return block;
  Cache().ReleaseAll();
  return nullptr;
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
  if (void* kept = TakeFreedBlock(bytes))
    return kept;
  void* block = std::malloc(bytes ? bytes : 1);
  AdviseLargePages(block, bytes);
  TouchFreshPages(block, bytes);
  return block;
}

void* AllocClearedMemory(std::size_t bytes)
{
  if (InjectedFailureDue())
    return nullptr;
  if (void* kept = TakeFreedBlock(bytes))
  {
    ForEachPiece(static_cast<Byte*>(kept), bytes, [](Byte* first, std::size_t count) { std::memset(first, 0, count); });
    return kept;
  }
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
  // A block that becomes large is moved into a kept block that holds it, its values copied; a block
  // already large grows in place or by moving its mapping, without a copy.
  if (kept < kTouchMinBytes)
  {
    if (void* taken = TakeFreedBlock(bytes))
    {
      if (block)
        std::memcpy(taken, block, kept);
      std::free(block);
      return taken;
    }
  }
  // A large block that grows has fresh pages mapped for its new end: those take the kept blocks' place.
  if (bytes > kept && bytes >= kTouchMinBytes)
    Cache().ReleaseAll();
  void* grown = std::realloc(block, bytes ? bytes : 1);
  AdviseLargePages(grown, bytes);
  if (grown && bytes > kept)
    TouchFreshPages(static_cast<Byte*>(grown) + kept, bytes - kept);
  return grown;
}

void FreeMemory(void* block)
{
  if (!block)
    return;
  const std::size_t bytes = malloc_usable_size(block);
  if (bytes >= kTouchMinBytes && Cache().Keep(block, bytes))
    return;
  std::free(block);
}

void SetFreedBlockLimit(std::size_t bytes) { Cache().SetLimit(bytes); }

std::size_t GetFreedBlockLimit() { return Cache().GetLimit(); }

std::size_t GetFreedBlockBytes() { return Cache().GetKeptBytes(); }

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
