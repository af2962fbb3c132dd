#include "redov/core/alloc.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <type_traits>
#include <sys/mman.h>
#include <vector>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif
#endif

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "redov/core/jobsystem.h"
#include "redov/core/parallelfor.h"

namespace redov
{

namespace
{
std::atomic<Int> g_failCountdown{0};
std::atomic<Bool> g_failSticky{false};

struct ThreadAllocCount;

// Allocations and blocks are counted per thread, so that parallel loops do not all write one shared
// counter; GetAllocCount and GetLiveBlockCount add up the live threads' counts and those of the threads
// that ended.
struct AllocCounts
{
  std::mutex mutex;
  std::vector<const ThreadAllocCount*> live;
  Int ended = 0;
  Int endedBlocks = 0;
};

// The registry of counts; never destroyed, so threads ending during shutdown still find it.
AllocCounts& Counts()
{
  static AllocCounts* counts = new AllocCounts();
  return *counts;
}

// This thread's counts, entered in the registry for the thread's lifetime.
struct ThreadAllocCount
{
  std::atomic<Int> count{0};
  std::atomic<Int> blocks{0}; // blocks taken on this thread minus blocks freed on it
  ThreadAllocCount()
  {
    std::lock_guard<std::mutex> lock(Counts().mutex);
    Counts().live.push_back(this);
  }
  ~ThreadAllocCount()
  {
    AllocCounts& counts = Counts();
    std::lock_guard<std::mutex> lock(counts.mutex);
    counts.ended += count.load(std::memory_order_relaxed);
    counts.endedBlocks += blocks.load(std::memory_order_relaxed);
    counts.live.erase(std::find(counts.live.begin(), counts.live.end(), this));
  }
};

thread_local ThreadAllocCount t_allocCount;
// Fallible allocations that failed on this thread (read only by this thread).
thread_local Int t_failedAllocCount = 0;

// One of the counts summed over the live threads and the threads that ended.
Int SumOverThreads(std::atomic<Int> ThreadAllocCount::*count, Int AllocCounts::*ended)
{
  AllocCounts& counts = Counts();
  std::lock_guard<std::mutex> lock(counts.mutex);
  Int total = counts.*ended;
  for (const ThreadAllocCount* thread : counts.live)
    total += (thread->*count).load(std::memory_order_relaxed);
  return total;
}

// Counts block, when there is one, as taken on this thread; answers it.
void* CountTaken(void* block)
{
  if (block)
    t_allocCount.blocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

// Answers block; a null block counts as an allocation of this thread that failed.
void* CountFailed(void* block)
{
  if (!block)
    ++t_failedAllocCount;
  return block;
}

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

// Asks the system to back a mapping that starts on a large page with large pages where they fit.
void AdviseWholeLargePages(void* start, std::size_t mapped)
{
#ifdef MADV_HUGEPAGE
  static_cast<void>(madvise(start, mapped, MADV_HUGEPAGE));
#else
  static_cast<void>(start);
  static_cast<void>(mapped);
#endif
}

// Fresh blocks of at least this many bytes are backed on several threads, in pieces of
// kTouchPieceBytes.
constexpr std::size_t kTouchMinBytes = std::size_t(1) << 20;
constexpr std::size_t kTouchPieceBytes = std::size_t(256) << 10;

#if defined(__SANITIZE_ADDRESS__)
#define REDOV_ALLOC_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REDOV_ALLOC_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define REDOV_ALLOC_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define REDOV_ALLOC_TSAN 1
#endif
#endif

// Most bytes of freed large blocks the process keeps for later allocations, unless set otherwise.
// None under AddressSanitizer: a freed large block is unmapped at once, so a later use of it faults.
#if defined(REDOV_ALLOC_ASAN)
constexpr std::size_t kDefaultFreedBlockLimit = 0;
#else
constexpr std::size_t kDefaultFreedBlockLimit = std::size_t(512) << 20;
#endif

// Whether large blocks are mappings of this allocator's own. Not under ThreadSanitizer, which does
// not follow a mapping moved to another address: there large blocks come from malloc and are not kept.
#if defined(REDOV_ALLOC_TSAN)
constexpr Bool kMapLargeBlocks = false;
#else
constexpr Bool kMapLargeBlocks = true;
#endif

// Marks [block, block + usable) usable and the rest of the mapping, up to mapped bytes, out of
// bounds for AddressSanitizer (nothing elsewhere), so that a read past a large block is caught as
// one past a block from malloc is.
void MarkUsable(void* block, std::size_t usable, std::size_t mapped)
{
#if defined(REDOV_ALLOC_ASAN)
  ASAN_UNPOISON_MEMORY_REGION(block, usable);
  ASAN_POISON_MEMORY_REGION(static_cast<Byte*>(block) + usable, mapped - usable);
#else
  static_cast<void>(block);
  static_cast<void>(usable);
  static_cast<void>(mapped);
#endif
}

// Marks a whole kept or unmapped block out of bounds for AddressSanitizer.
void MarkFreed(void* block, std::size_t mapped)
{
#if defined(REDOV_ALLOC_ASAN)
  ASAN_POISON_MEMORY_REGION(block, mapped);
#else
  static_cast<void>(block);
  static_cast<void>(mapped);
#endif
}

// Tells the leak checker to look for pointers in a mapping (it only looks in blocks from malloc), or
// no longer to.
void WatchForPointers(void* block, std::size_t mapped, Bool watch)
{
#if defined(REDOV_ALLOC_ASAN)
  if (watch)
    __lsan_register_root_region(block, mapped);
  else
    __lsan_unregister_root_region(block, mapped);
#else
  static_cast<void>(block);
  static_cast<void>(mapped);
  static_cast<void>(watch);
#endif
}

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
// that nothing the caller may read changes. Blocks under kTouchMinBytes are left alone, and so is
// every block where the job system has one thread: touching ahead pays only where several threads
// share the faults, and one thread would fault in pages the caller may never write.
void TouchFreshPages(void* first, std::size_t bytes)
{
  if (!first || bytes < kTouchMinBytes || !g_enableParallelFor.load(std::memory_order_relaxed) ||
      tbb::this_task_arena::max_concurrency() < 2 || GetJobSystemSize() < 2)
    return;
  ForEachPiece(static_cast<Byte*>(first), bytes, TouchPageRange);
}

// The large blocks: mappings of their own, each starting on a large page and spanning whole large
// pages (but for a short end, see MappedFor), so that the system backs a block with large pages (a fault and a clear per 2 MiB
// instead of one per 4 KiB page, which on some systems costs as much as clearing the 2 MiB) and a
// block that grows moves its pages to a larger mapping without copying them. The registry maps a
// block's start to its mapped bytes; a start not on a large page is never one of them.
class LargeBlocks
{
public:
  constexpr LargeBlocks() = default;

  // The mapped bytes of the large block at block; 0 when block is not one.
  std::size_t MappedBytes(const void* block)
  {
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    if (!kMapLargeBlocks || (start & (kLargePageBytes - 1)) != 0)
      return 0;
    std::lock_guard<std::mutex> lock(_mutex);
    const std::size_t slot = Find(start);
    return _slots[slot].start == start ? _slots[slot].mapped : 0;
  }

  // A fresh mapping for bytes (MappedFor); null when the system has no memory for it, or
  // when the registry is full (the caller then takes a block from malloc).
  void* Map(std::size_t bytes, std::size_t& mapped)
  {
    mapped = MappedFor(bytes);
    Byte* start = Reserve(mapped);
    if (!start)
      return nullptr;
    if (!Enter(reinterpret_cast<std::uintptr_t>(start), mapped))
    {
      munmap(start, mapped);
      return nullptr;
    }
    WatchForPointers(start, mapped, true);
    return start;
  }

  // Grows the large block at block to hold bytes: in place where the addresses after it are free,
  // else by moving its pages to the start of a fresh larger mapping. Answers the block's new start
  // (its values kept, its grown end fresh) and sets mapped; null, the block untouched, when the
  // system has no memory for it.
  void* Grow(void* block, std::size_t oldMapped, std::size_t bytes, std::size_t& mapped)
  {
    mapped = MappedFor(bytes);
    void* grown = mremap(block, oldMapped, mapped, 0);
    if (grown != MAP_FAILED)
    {
      AdviseWholeLargePages(grown, mapped);
      Update(reinterpret_cast<std::uintptr_t>(block), reinterpret_cast<std::uintptr_t>(block), mapped);
      WatchForPointers(block, oldMapped, false);
      WatchForPointers(block, mapped, true);
      return block;
    }
    Byte* target = Reserve(mapped);
    if (!target)
      return nullptr;
    grown = mremap(block, oldMapped, oldMapped, MREMAP_MAYMOVE | MREMAP_FIXED, target);
    if (grown == MAP_FAILED)
    {
      munmap(target, mapped);
      return nullptr;
    }
    Update(reinterpret_cast<std::uintptr_t>(block), reinterpret_cast<std::uintptr_t>(target), mapped);
    WatchForPointers(block, oldMapped, false);
    WatchForPointers(target, mapped, true);
    return target;
  }

  // Gives the end of the large block at block, of mapped bytes, beyond what a block of bytes maps back
  // to the system; answers the mapped bytes left.
  std::size_t Trim(void* block, std::size_t mapped, std::size_t bytes)
  {
    const std::size_t kept = MappedFor(bytes);
    if (kept >= mapped)
      return mapped;
    Byte* end = static_cast<Byte*>(block) + kept;
    Update(reinterpret_cast<std::uintptr_t>(block), reinterpret_cast<std::uintptr_t>(block), kept);
    WatchForPointers(block, mapped, false);
    WatchForPointers(block, kept, true);
    MarkUsable(end, mapped - kept, mapped - kept);
    munmap(end, mapped - kept);
    return kept;
  }

  // Gives the large block at block, of mapped bytes, back to the system.
  void Unmap(void* block, std::size_t mapped)
  {
    {
      std::lock_guard<std::mutex> lock(_mutex);
      Erase(reinterpret_cast<std::uintptr_t>(block));
    }
    WatchForPointers(block, mapped, false);
    // The addresses may next be mapped by anyone: they must not stay out of bounds.
    MarkUsable(block, mapped, mapped);
    munmap(block, mapped);
  }

private:
  struct Slot
  {
    std::uintptr_t start; // 0 when free
    std::size_t mapped;
  };
  // Most large blocks alive at once (each at least 1 MiB, so 64 GiB and more); beyond, blocks come
  // from malloc.
  static constexpr std::size_t kSlots = std::size_t(1) << 16;
  static constexpr std::size_t kMaxEntries = kSlots / 2;

  // bytes rounded up to whole large pages.
  // The bytes mapped for a block of bytes: its pages, and when they end in half a large page or more,
  // up to the next whole large page. A shorter end stays in normal pages: backing it costs more per
  // byte, but never holds up to a large page of memory that nothing uses.
  static std::size_t MappedFor(std::size_t bytes)
  {
    const std::size_t pages = (bytes + kPageBytes - 1) & ~(kPageBytes - 1);
    const std::size_t end = pages & (kLargePageBytes - 1);
    return end >= kLargePageBytes / 2 ? pages - end + kLargePageBytes : pages;
  }

  // A fresh mapping of mapped bytes starting on a large page, advised to take large pages; null when
  // the system refuses it.
  static Byte* Reserve(std::size_t mapped)
  {
    if (mapped > PTRDIFF_MAX - kLargePageBytes)
      return nullptr;
    const std::size_t reserved = mapped + kLargePageBytes;
    void* region = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
      return nullptr;
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(region);
    const std::uintptr_t aligned = (first + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    if (aligned > first)
      munmap(region, aligned - first);
    const std::uintptr_t end = first + reserved;
    if (end > aligned + mapped)
      munmap(reinterpret_cast<void*>(aligned + mapped), end - (aligned + mapped));
    AdviseWholeLargePages(reinterpret_cast<void*>(aligned), mapped);
    return reinterpret_cast<Byte*>(aligned);
  }

  // The slot of start, or the free slot where it would go (linear probing from its hash).
  std::size_t Find(std::uintptr_t start) const
  {
    std::size_t slot = ((start >> 21) * 0x9E3779B97F4A7C15ull) >> 48;
    while (_slots[slot].start != 0 && _slots[slot].start != start)
      slot = (slot + 1) & (kSlots - 1);
    return slot;
  }

  // Enters a block; false when the registry is full.
  Bool Enter(std::uintptr_t start, std::size_t mapped)
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_entries == kMaxEntries)
      return false;
    const std::size_t slot = Find(start);
    _slots[slot] = Slot{start, mapped};
    ++_entries;
    return true;
  }

  // Moves the entry of a block from start to newStart with its new mapped bytes.
  void Update(std::uintptr_t start, std::uintptr_t newStart, std::size_t mapped)
  {
    std::lock_guard<std::mutex> lock(_mutex);
    Erase(start);
    _slots[Find(newStart)] = Slot{newStart, mapped};
    ++_entries;
  }

  // Removes the entry of start, moving later entries of its probe run back into the hole (the mutex
  // held).
  void Erase(std::uintptr_t start)
  {
    std::size_t hole = Find(start);
    if (_slots[hole].start != start)
      return;
    _slots[hole] = Slot{0, 0};
    --_entries;
    for (std::size_t next = (hole + 1) & (kSlots - 1); _slots[next].start != 0; next = (next + 1) & (kSlots - 1))
    {
      const Slot moved = _slots[next];
      _slots[next] = Slot{0, 0};
      _slots[Find(moved.start)] = moved;
    }
  }

  std::mutex _mutex;
  std::size_t _entries = 0;
  Slot _slots[kSlots] = {};
};

// The process's large blocks: initialized before any code runs and never destroyed, so blocks freed
// during shutdown still find it; its registry lies in pages the system backs only once written.
static_assert(std::is_trivially_destructible_v<LargeBlocks>);
constinit LargeBlocks g_largeBlocks;

LargeBlocks& Large() { return g_largeBlocks; }

// Freed large blocks kept for the next large allocation, so that a later stage of a run, and the
// next run of a long-lived host, write into pages the system already backs instead of having fresh
// ones mapped and cleared. A request takes the smallest kept block that holds it and is at most half
// as large again. A request that no kept block serves gives every kept block back before fresh
// memory is mapped for it: the kept blocks only take the place of blocks freed since the last fresh
// mapping, so a run never holds more memory at its peak than it would without them (beyond the slack
// of the blocks it was handed).
class FreedBlockCache
{
public:
  // The kept block of the fewest mapped bytes that hold bytes, else the largest kept block (which
  // holds fewer), taken out of the cache with its mapped bytes; null when none is kept.
  void* Take(std::size_t bytes, std::size_t& mapped)
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_blocks.empty())
      return nullptr;
    std::size_t best = 0;
    for (std::size_t k = 1; k < _blocks.size(); ++k)
    {
      const std::size_t size = _blocks[k].bytes;
      const std::size_t bestSize = _blocks[best].bytes;
      if (bestSize >= bytes ? size >= bytes && size < bestSize : size > bestSize)
        best = k;
    }
    const Block block = _blocks[best];
    _blocks[best] = _blocks.back();
    _blocks.pop_back();
    _keptBytes -= block.bytes;
    mapped = block.bytes;
    return block.start;
  }

  // Keeps a freed large block of mapped bytes; false (the block not taken) when it would pass the
  // limit.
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
      Large().Unmap(block.start, block.bytes);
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
    std::size_t bytes; // mapped bytes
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

// Blocks from malloc of 1 MiB and more (smaller ones growing past it, or all large ones where this
// allocator maps none) are mappings of their own (the system's default moves its mapping threshold
// up as mapped blocks are freed, after which large blocks come from the heap and are copied as they
// grow). Fixing the threshold also fixes the heap's trim threshold, which is set high so that the
// heap keeps its freed memory for the next stage too instead of giving it back and having it mapped
// and cleared again.
constexpr int kHeapKeptBytes = 64 << 20;
[[maybe_unused]] const Bool g_mallocThresholdsSet =
  mallopt(M_MMAP_THRESHOLD, int(kTouchMinBytes)) == 1 && mallopt(M_TRIM_THRESHOLD, kHeapKeptBytes) == 1;

// A large block of bytes, from the kept blocks where there are any: the one of the fewest bytes that
// holds bytes, its end beyond them given back to the system, else the largest grown to hold them
// (its pages kept, fresh ones mapped for the rest, every other kept block given back first so that
// the fresh pages take their place); else a fresh mapping with its pages touched. Null when the
// system has no memory. Sets fresh when every byte comes from the system, zero.
void* TakeLargeBlock(std::size_t bytes, Bool& fresh)
{
  std::size_t mapped = 0;
  fresh = false;
  if (void* kept = Cache().Take(bytes, mapped))
  {
    if (mapped >= bytes)
    {
      mapped = Large().Trim(kept, mapped, bytes);
      MarkUsable(kept, bytes, mapped);
      return kept;
    }
    Cache().ReleaseAll();
    std::size_t grownMapped = 0;
    if (void* grown = Large().Grow(kept, mapped, bytes, grownMapped))
    {
      MarkUsable(grown, bytes, grownMapped);
      TouchFreshPages(static_cast<Byte*>(grown) + mapped, bytes - mapped);
      return grown;
    }
    Large().Unmap(kept, mapped);
  }
  void* block = Large().Map(bytes, mapped);
  if (!block)
    return nullptr;
  fresh = true;
  MarkUsable(block, bytes, mapped);
  TouchFreshPages(block, bytes);
  return block;
}

// A block of bytes from malloc (set to zero with cleared), its fresh pages touched when it is large.
void* TakeHeapBlock(std::size_t bytes, Bool cleared)
{
  void* block = cleared ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  AdviseLargePages(block, bytes);
  TouchFreshPages(block, bytes);
  return block;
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

// A new block of bytes, not counted: AllocMemory without its injected failures.
void* TakeBlock(std::size_t bytes)
{
  if (kMapLargeBlocks && bytes >= kTouchMinBytes)
  {
    Bool fresh = false;
    if (void* block = TakeLargeBlock(bytes, fresh))
      return block;
  }
  return TakeHeapBlock(bytes, false);
}
} // namespace

void* AllocMemory(std::size_t bytes)
{
  if (InjectedFailureDue())
    return CountFailed(nullptr);
  return CountFailed(CountTaken(TakeBlock(bytes)));
}

void* AllocClearedMemory(std::size_t bytes)
{
  if (InjectedFailureDue())
    return CountFailed(nullptr);
  if (kMapLargeBlocks && bytes >= kTouchMinBytes)
  {
    Bool fresh = false;
    if (void* block = TakeLargeBlock(bytes, fresh))
    {
      if (!fresh)
        ForEachPiece(static_cast<Byte*>(block), bytes, [](Byte* first, std::size_t count) { std::memset(first, 0, count); });
      return CountTaken(block);
    }
  }
  return CountFailed(CountTaken(TakeHeapBlock(bytes, true)));
}

void* ReallocMemory(void* block, std::size_t bytes)
{
  if (InjectedFailureDue())
    return CountFailed(nullptr);
  // Resizing no block takes one; resizing a block keeps the number of blocks.
  if (!block)
    return CountFailed(CountTaken(TakeBlock(bytes)));
  if (const std::size_t mapped = Large().MappedBytes(block))
  {
    // A large block keeps its mapping while it holds bytes; growing past it, it takes fresh pages for
    // its new end, which take the place of the kept blocks.
    if (bytes <= mapped)
    {
      MarkUsable(block, bytes, mapped);
      return block;
    }
    Cache().ReleaseAll();
    std::size_t grownMapped = 0;
    void* grown = Large().Grow(block, mapped, bytes, grownMapped);
    if (!grown)
      return CountFailed(nullptr);
    MarkUsable(grown, bytes, grownMapped);
    TouchFreshPages(static_cast<Byte*>(grown) + mapped, bytes - mapped);
    return grown;
  }
  const std::size_t kept = malloc_usable_size(block);
  // A block from malloc that becomes large moves into a large block, its values copied.
  if (kMapLargeBlocks && bytes >= kTouchMinBytes)
  {
    Bool fresh = false;
    if (void* large = TakeLargeBlock(bytes, fresh))
    {
      std::memcpy(large, block, std::min(kept, bytes));
      std::free(block);
      return large;
    }
  }
  void* grown = std::realloc(block, bytes ? bytes : 1);
  AdviseLargePages(grown, bytes);
  if (grown && bytes > kept)
    TouchFreshPages(static_cast<Byte*>(grown) + kept, bytes - kept);
  return CountFailed(grown);
}

void FreeMemory(void* block)
{
  if (!block)
    return;
  t_allocCount.blocks.fetch_sub(1, std::memory_order_relaxed);
  if (const std::size_t mapped = Large().MappedBytes(block))
  {
    MarkFreed(block, mapped);
    if (!Cache().Keep(block, mapped))
      Large().Unmap(block, mapped);
    return;
  }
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

Int GetAllocCount() { return SumOverThreads(&ThreadAllocCount::count, &AllocCounts::ended); }

Int GetFailedAllocCount() { return t_failedAllocCount; }

Int GetLiveBlockCount() { return SumOverThreads(&ThreadAllocCount::blocks, &AllocCounts::endedBlocks); }

} // namespace redov
