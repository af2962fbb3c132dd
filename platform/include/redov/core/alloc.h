// Fallible raw allocation with failure injection for tests.
#pragma once

#include "redov/core/types.h"

namespace redov
{

// Allocates bytes; null when the system is out of memory or an injected failure is due. The pages
// of a block of 1 MiB and more are touched on the job system's threads before it is answered, so
// that the system backs them on many threads at once.
void* AllocMemory(std::size_t bytes);

// Allocates bytes set to zero, as AllocMemory fails; large blocks come zeroed from the system
// without a pass over them (their pages only touched, as AllocMemory does).
void* AllocClearedMemory(std::size_t bytes);

// Resizes a block from AllocMemory; null (old block untouched) on failure. A grown end of 1 MiB and
// more has its pages touched as AllocMemory does; the values kept are not written.
void* ReallocMemory(void* block, std::size_t bytes);

// Frees a block from AllocMemory, AllocClearedMemory or ReallocMemory; null is fine.
void FreeMemory(void* block);

// Makes the nth fallible allocation from now fail (1 = the next one); with sticky every
// later one fails too. n <= 0 clears any pending failure.
void InjectAllocFailure(Int nth, Bool sticky = false);

// Clears any pending injected failure.
void ClearAllocFailure();

// Number of fallible allocations made since start (tests count them to walk every failure point).
Int GetAllocCount();

// Clears injected failures on scope exit.
struct AllocFailureScope
{
  AllocFailureScope(Int nth, Bool sticky = false) { InjectAllocFailure(nth, sticky); }
  ~AllocFailureScope() { ClearAllocFailure(); }
  AllocFailureScope(const AllocFailureScope&) = delete;
  AllocFailureScope& operator=(const AllocFailureScope&) = delete;
};

} // namespace redov
