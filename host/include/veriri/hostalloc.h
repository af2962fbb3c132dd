// Construction of host objects in memory from the fallible platform allocator.
#pragma once

#include <new>
#include <utility>

#include "redov/core/alloc.h"

// Allocates and constructs a T from the platform allocator; null when memory runs out.
template <typename T, typename... ARGS>
T* HostNew(ARGS&&... args)
{
  void* block = redov::AllocMemory(sizeof(T));
  if (!block)
    return nullptr;
  return new (block) T(std::forward<ARGS>(args)...);
}

// Destroys and frees an object made by HostNew; null is fine.
template <typename T>
void HostDelete(T* object)
{
  if (!object)
    return;
  object->~T();
  redov::FreeMemory(object);
}
