// NewObj / DeleteObj: single objects on the fallible allocator.
#pragma once

#include <new>
#include <utility>

#include "redov/core/alloc.h"
#include "redov/core/result.h"

namespace redov
{

// Allocates and constructs a T from args; out of memory when the allocation fails.
template <typename T, typename... ARGS>
Result<T*> NewObj(ARGS&&... args)
{
  void* memory = AllocMemory(sizeof(T));
  if (!memory)
    return OutOfMemoryError();
  return new (memory) T(std::forward<ARGS>(args)...);
}

// Destroys and frees an object made by NewObj and clears the pointer; null is fine.
template <typename T>
void DeleteObj(T*& object)
{
  if (object)
  {
    object->~T();
    FreeMemory(const_cast<void*>(static_cast<const void*>(object)));
    object = nullptr;
  }
}

} // namespace redov
