// Array of node pointers; freeing the array leaves the nodes alone.
#pragma once

#include "redov/core/basearray.h"
#include "veriri/baselist2d.h"

class AtomArray
{
public:
  // Allocates an empty array; null when memory runs out or the test switch is on.
  static AtomArray* Alloc();
  // Frees the array (not its nodes; null is fine) and clears the caller's pointer.
  static void Free(AtomArray*& array);
  // Test switch: the next Alloc calls fail.
  static void SetAllocFails(Bool fails);

  // Number of entries.
  Int32 GetCount() const { return static_cast<Int32>(_nodes.GetCount()); }
  // Entry index, or null when out of range.
  BaseList2D* GetIndex(Int32 index) const;
  // Appends a node; false when memory runs out.
  Bool Append(BaseList2D* node);
  // Removes every entry.
  void Flush() { _nodes.Reset(); }
  // Keeps only entries of exact type (-1: any) that are instances of instanceOf (-1: any).
  void FilterObject(Int32 type, Int32 instanceOf);

  AtomArray() = default;
  AtomArray(const AtomArray&) = delete;
  AtomArray& operator=(const AtomArray&) = delete;

private:
  redov::BaseArray<BaseList2D*> _nodes;
};
