// IndexSet: an ordered set of UInt32 indices, a sorted list while small or sparse and a bit field
// once large and dense.
#pragma once

#include "redov/core/basearray.h"

namespace redov
{

// Ordered set of UInt32 (polygon, vertex or edge indices), iterated in ascending order.
// Up to SMALL_LIMIT indices live in a sorted list, so the small sets that per-vertex queries
// return cost nothing in proportion to the mesh; a larger set switches to a bit field (one bit
// per index up to the largest) with constant-time insertion, erasure and membership once that
// field would take at most DENSE_WORDS words per index. A sparser set stays a list (finding an
// index costs a binary search, inserting one out of order a move of the later ones), and a field
// that growth would stretch past SPARSE_WORDS words per index turns back into a list: a set's
// memory, and every walk over it, stay in proportion to its indices wherever they lie.
class IndexSet
{
public:
  class Iterator;
  class ReverseRange;

  IndexSet() = default;
  IndexSet(IndexSet&&) noexcept = default;
  IndexSet& operator=(IndexSet&&) noexcept = default;

  // Adds index; fails with out of memory when the bit field cannot grow (the set is unchanged).
  Result<void> Insert(UInt32 index);

  // Adds every index from first to last inclusive; out of memory leaves the set unchanged.
  Result<void> InsertRange(UInt32 first, UInt32 last);

  // Removes index; true when it was in the set.
  Bool Erase(UInt32 index);

  // True when index is in the set.
  Bool Contains(UInt32 index) const;

  // Number of indices in the set.
  Int GetCount() const { return _count; }

  // True when the set holds no index.
  Bool IsEmpty() const { return _count == 0; }

  // Smallest index, or InvalidIndex for an empty set.
  Int GetFirst() const;

  // Largest index, or InvalidIndex for an empty set.
  Int GetLast() const;

  // Smallest index greater than index, or InvalidIndex when there is none.
  Int GetNext(UInt32 index) const;

  // Largest index smaller than index, or InvalidIndex when there is none.
  Int GetPrevious(UInt32 index) const;

  // Removes every index and keeps the memory.
  void Reset();

  // Removes every index and releases the memory.
  void Free();

  // Replaces the content by a copy of other's; out of memory leaves this set unchanged.
  Result<void> CopyFrom(const IndexSet& other);

  // Renames every index i below oldCount to newIndex[i] and drops those whose new index is DROPPED,
  // and every index at or beyond oldCount; new indices must keep the old order and not exceed the
  // old ones. Costs the set's size and cannot fail.
  void Renumber(const UInt32* newIndex, Int oldCount);
  static constexpr UInt32 DROPPED = 0xFFFFFFFFu;

  // True when both sets hold the same indices.
  Bool IsEqual(const IndexSet& other) const;

  // Ascending iteration: for (UInt32 index : set).
  Iterator begin() const;
  Iterator end() const;

  // Descending iteration from the last index: for (UInt32 index : set.Backwards()).
  ReverseRange Backwards() const;

  // Sets of at most this many indices stay a sorted list; the words per index a bit field may take
  // when a list becomes one, and before it becomes a list again.
  static constexpr Int SMALL_LIMIT = 64;
  static constexpr Int DENSE_WORDS = 8;
  static constexpr Int SPARSE_WORDS = 32;

private:
  Result<void> EnsureWords(Int wordCount);
  // Moves the sorted list into the bit field, making room for index maxIndex.
  Result<void> MakeDense(UInt32 maxIndex);
  // Moves the bit field into the sorted list.
  Result<void> MakeSparse();
  // Chooses the form for a set that will hold at most count indices up to maxIndex: the bit field
  // when it is dense enough, the list when the field would be too sparse; out of memory changes
  // nothing.
  Result<void> ChooseForm(UInt64 maxIndex, UInt64 count);
  // Adds first to last to the sorted list (which stays one).
  Result<void> MergeRange(UInt32 first, UInt32 last);
  // Sets the bit of index in the bit field (which must reach it), counting it when it was clear.
  void SetBit(UInt64 index);
  // Position of the first listed index not below index (small form).
  Int LowerBound(UInt32 index) const;

  BaseArray<UInt32> _sorted; // the indices while the set is small
  BaseArray<UInt64> _words;  // the bit field once the set is dense
  Bool _dense = false;
  Int _count = 0;
};

// Walks the indices of a set forwards or backwards; a position of InvalidIndex is the end.
class IndexSet::Iterator
{
public:
  Iterator(const IndexSet* set, Int position, Bool backwards) : _set(set), _position(position), _backwards(backwards) {}
  UInt32 operator*() const { return static_cast<UInt32>(_position); }
  Iterator& operator++()
  {
    const UInt32 current = static_cast<UInt32>(_position);
    _position = _backwards ? _set->GetPrevious(current) : _set->GetNext(current);
    return *this;
  }
  Bool operator==(const Iterator& other) const { return _position == other._position; }
  Bool operator!=(const Iterator& other) const { return _position != other._position; }

private:
  const IndexSet* _set;
  Int _position;
  Bool _backwards;
};

// Range over the indices of a set from the largest to the smallest.
class IndexSet::ReverseRange
{
public:
  explicit ReverseRange(const IndexSet* set) : _set(set) {}
  Iterator begin() const { return Iterator(_set, _set->GetLast(), true); }
  Iterator end() const { return Iterator(_set, InvalidIndex, true); }

private:
  const IndexSet* _set;
};

inline IndexSet::Iterator IndexSet::begin() const { return Iterator(this, GetFirst(), false); }
inline IndexSet::Iterator IndexSet::end() const { return Iterator(this, InvalidIndex, false); }
inline IndexSet::ReverseRange IndexSet::Backwards() const { return ReverseRange(this); }

} // namespace redov
