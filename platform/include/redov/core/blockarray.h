// BlockArray<T>: an array stored in fixed-size blocks, so appending never moves an element.
#pragma once

#include <new>
#include <utility>

#include "redov/core/basearray.h"

namespace redov
{

// Array of T kept in blocks of BLOCK_SIZE elements. An element's address stays valid until the
// array is reset; appending allocates one new block when the last one is full and fails with
// out of memory (leaving the array unchanged) when that allocation fails.
template <typename T, Int BLOCK_SIZE = 1024>
class BlockArray
{
  static_assert(BLOCK_SIZE > 0, "blocks hold at least one element");

public:
  BlockArray() = default;
  ~BlockArray() { Free(); }
  BlockArray(BlockArray&& other) noexcept { Swap(other); }
  BlockArray& operator=(BlockArray&& other) noexcept
  {
    if (this != &other)
    {
      Free();
      Swap(other);
    }
    return *this;
  }
  BlockArray(const BlockArray&) = delete;
  BlockArray& operator=(const BlockArray&) = delete;

  // Number of elements.
  Int GetCount() const { return _count; }

  // True when the array has no element.
  Bool IsEmpty() const { return _count == 0; }

  // Elements per block.
  static constexpr Int GetBlockSize() { return BLOCK_SIZE; }

  // Element at index (0 <= index < count).
  T& operator[](Int index)
  {
    DebugAssert(index >= 0 && index < _count);
    return _blocks[index / BLOCK_SIZE][index % BLOCK_SIZE];
  }
  const T& operator[](Int index) const
  {
    DebugAssert(index >= 0 && index < _count);
    return _blocks[index / BLOCK_SIZE][index % BLOCK_SIZE];
  }

  // Appends an element constructed in place from args and returns it.
  template <typename... ARGS>
  Result<T&> Append(ARGS&&... args)
  {
    const Int blockIndex = _count / BLOCK_SIZE;
    if (blockIndex == _blocks.GetCount())
    {
      RETURN_IF_ERROR(_blocks.EnsureCapacity(blockIndex + 1));
      void* memory = AllocMemory(sizeof(T) * static_cast<std::size_t>(BLOCK_SIZE));
      if (!memory)
        return OutOfMemoryError();
      RETURN_IF_ERROR(_blocks.Append(static_cast<T*>(memory)));
    }
    T* element = new (_blocks[blockIndex] + _count % BLOCK_SIZE) T(std::forward<ARGS>(args)...);
    ++_count;
    return *element;
  }

  // Removes the last element.
  void Pop()
  {
    if (_count > 0)
    {
      (*this)[_count - 1].~T();
      --_count;
    }
  }

  // Removes every element and keeps the blocks for reuse.
  void Reset()
  {
    for (Int i = 0; i < _count; ++i)
      _blocks[i / BLOCK_SIZE][i % BLOCK_SIZE].~T();
    _count = 0;
  }

  // Removes every element and releases the blocks.
  void Free()
  {
    Reset();
    for (T* block : _blocks)
      FreeMemory(block);
    _blocks.Free();
  }

  void Swap(BlockArray& other) noexcept
  {
    _blocks.Swap(other._blocks);
    std::swap(_count, other._count);
  }

private:
  BaseArray<T*> _blocks;
  Int _count = 0;
};

} // namespace redov
