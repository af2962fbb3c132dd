// ZoraderoCopyList: the copies made from one source element (vertex or polygon indices). Most
// elements have one or two, so the first two entries live inside the record and only further ones
// go to a heap block: a mesh of a million elements costs no allocation per record, and a record
// stays small.
#pragma once

#include <new>
#include <utility>

#include "redov/core/basearray.h"

class ZoraderoCopyList
{
public:
  ZoraderoCopyList() = default;
  ~ZoraderoCopyList() { FreeOverflow(); }
  ZoraderoCopyList(ZoraderoCopyList&& other) noexcept { Swap(other); }
  ZoraderoCopyList& operator=(ZoraderoCopyList&& other) noexcept
  {
    if (this != &other)
    {
      FreeOverflow();
      _count = 0;
      Swap(other);
    }
    return *this;
  }
  ZoraderoCopyList(const ZoraderoCopyList&) = delete;
  ZoraderoCopyList& operator=(const ZoraderoCopyList&) = delete;

  redov::Int GetCount() const { return _count; }
  redov::Bool IsEmpty() const { return _count == 0; }
  // Entry i (0 <= i < GetCount()).
  redov::Int32& operator[](redov::Int i) { return i < kInline ? _inline[i] : (*_overflow)[i - kInline]; }
  const redov::Int32& operator[](redov::Int i) const { return i < kInline ? _inline[i] : (*_overflow)[i - kInline]; }

  // Appends value; fails only for lack of memory (from the third entry on).
  redov::Result<void> Append(redov::Int32 value)
  {
    if (_count < kInline)
      _inline[_count] = value;
    else
    {
      RETURN_IF_ERROR(EnsureOverflow());
      RETURN_IF_ERROR(_overflow->Append(value));
    }
    ++_count;
    return redov::OK;
  }

  // Replaces the entries by those of other.
  redov::Result<void> CopyFrom(const ZoraderoCopyList& other)
  {
    if (this == &other)
      return redov::OK;
    if (other._overflow)
    {
      RETURN_IF_ERROR(EnsureOverflow());
      RETURN_IF_ERROR(_overflow->CopyFrom(*other._overflow));
    }
    else if (_overflow)
      _overflow->Reset();
    _inline[0] = other._inline[0];
    _inline[1] = other._inline[1];
    _count = other._count;
    return redov::OK;
  }

private:
  static constexpr redov::Int kInline = 2;

  // Makes the heap block for entries after the inline ones.
  redov::Result<void> EnsureOverflow()
  {
    if (_overflow)
      return redov::OK;
    void* memory = redov::AllocMemory(sizeof(redov::BaseArray<redov::Int32>));
    if (!memory)
      return redov::OutOfMemoryError();
    _overflow = new (memory) redov::BaseArray<redov::Int32>();
    return redov::OK;
  }
  void FreeOverflow()
  {
    if (!_overflow)
      return;
    _overflow->~BaseArray();
    redov::FreeMemory(_overflow);
    _overflow = nullptr;
  }
  void Swap(ZoraderoCopyList& other) noexcept
  {
    std::swap(_inline, other._inline);
    std::swap(_count, other._count);
    std::swap(_overflow, other._overflow);
  }

  redov::Int32 _inline[kInline] = {-1, -1};
  redov::Int32 _count = 0;
  redov::BaseArray<redov::Int32>* _overflow = nullptr;
};
