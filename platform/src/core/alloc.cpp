#include "redov/core/alloc.h"

#include <atomic>
#include <cstdlib>

namespace redov
{

namespace
{
std::atomic<Int> g_failCountdown{0};
std::atomic<Bool> g_failSticky{false};
std::atomic<Int> g_allocCount{0};

// True when this fallible allocation must fail by injection.
Bool InjectedFailureDue()
{
  g_allocCount.fetch_add(1, std::memory_order_relaxed);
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
  return std::malloc(bytes ? bytes : 1);
}

void* AllocClearedMemory(std::size_t bytes)
{
  if (InjectedFailureDue())
    return nullptr;
  return std::calloc(bytes ? bytes : 1, 1);
}

void* ReallocMemory(void* block, std::size_t bytes)
{
  if (InjectedFailureDue())
    return nullptr;
  return std::realloc(block, bytes ? bytes : 1);
}

void FreeMemory(void* block) { std::free(block); }

void InjectAllocFailure(Int nth, Bool sticky)
{
  g_failSticky.store(sticky, std::memory_order_relaxed);
  g_failCountdown.store(nth > 0 ? nth : 0, std::memory_order_relaxed);
}

void ClearAllocFailure() { InjectAllocFailure(0, false); }

Int GetAllocCount() { return g_allocCount.load(std::memory_order_relaxed); }

} // namespace redov
