// Fallible raw allocation with failure injection for tests.
#pragma once

#include "redov/core/types.h"

namespace redov
{

// Allocates bytes; null when the system is out of memory or an injected failure is due. A block of
// 1 MiB and more is a mapping of its own, starting on a large page (2 MiB) and spanning whole large
// pages (but for an end of less than 1 MiB), so that the system backs it with large pages. It is
// taken from the freed blocks the process keeps where there are any: the smallest that holds it, its
// end beyond it given back, else the largest grown to hold it (the other kept blocks given back). Where the job system has several threads, the fresh pages of a large block are
// touched on them before it is answered, so that the system backs them on many threads at once.
void* AllocMemory(std::size_t bytes);

// Allocates bytes set to zero, as AllocMemory fails; a fresh large block comes zeroed from the system
// without a pass over them (its pages only touched, as AllocMemory does), a kept one is cleared on the
// job system's threads.
void* AllocClearedMemory(std::size_t bytes);

// Resizes a block from AllocMemory; null (old block untouched) on failure. A block that grows past
// 1 MiB moves into a large block, its values copied; a large block grows within its mapping, or past
// it in place or by moving its pages to a larger mapping, without a copy. A grown end of 1 MiB and
// more has its pages touched as AllocMemory does; the values kept are not written.
void* ReallocMemory(void* block, std::size_t bytes);

// Frees a block from AllocMemory, AllocClearedMemory or ReallocMemory; null is fine. A large block is
// kept for later large allocations while the kept blocks stay within the limit below.
void FreeMemory(void* block);

// Sets the most bytes of freed large blocks the process keeps (512 MiB by default, none under
// AddressSanitizer; under ThreadSanitizer large blocks come from malloc and none is kept); the
// blocks beyond it are given back to the system at once (0 gives back all).
void SetFreedBlockLimit(std::size_t bytes);

// The most bytes of freed large blocks the process keeps.
std::size_t GetFreedBlockLimit();

// Bytes of freed large blocks the process keeps now.
std::size_t GetFreedBlockBytes();

// Makes the nth fallible allocation from now fail (1 = the next one); with sticky every
// later one fails too. n <= 0 clears any pending failure.
void InjectAllocFailure(Int nth, Bool sticky = false);

// Clears any pending injected failure.
void ClearAllocFailure();

// Number of fallible allocations made since start (tests count them to walk every failure point).
Int GetAllocCount();

// Number of fallible allocations that failed on this thread since it started, injected failures
// included: work that answers only true or false failed for lack of memory when the number grew while
// it ran on this thread (a reader tells memory that ran out from damaged data so).
Int GetFailedAllocCount();

// Number of blocks taken and not yet freed, on every thread (tests compare it before and after a call
// to see that everything the call made was freed again). Resizing a block keeps the number.
Int GetLiveBlockCount();

// Clears injected failures on scope exit.
struct AllocFailureScope
{
  AllocFailureScope(Int nth, Bool sticky = false) { InjectAllocFailure(nth, sticky); }
  ~AllocFailureScope() { ClearAllocFailure(); }
  AllocFailureScope(const AllocFailureScope&) = delete;
  AllocFailureScope& operator=(const AllocFailureScope&) = delete;
};

} // namespace redov
