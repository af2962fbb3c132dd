/*
 * Keeps a set of 32-bit indices in one of two forms: a sorted array for sparse sets, or a bitmap
 * of 64-bit words for dense ones, with _count kept right in both. Insert and InsertRange first
 * call ChooseForm, which may convert between the forms from the count and top index the set will
 * hold. Every query branches on _dense, using a binary search in the sparse form and word scans
 * with bit counting in the dense one. Erase and Renumber never switch forms.
 */
#include "redov/core/indexset.h"

#include <algorithm>
#include <bit>

namespace redov
{

namespace
{
constexpr Int WORD_BITS = 64;

// Word that holds the bit of index.
constexpr Int WordOf(UInt64 index) { return static_cast<Int>(index / WORD_BITS); }

// Mask of the bit of index inside its word.
constexpr UInt64 BitOf(UInt64 index) { return UInt64(1) << (index % WORD_BITS); }
} // namespace

Result<void> IndexSet::EnsureWords(Int wordCount)
{
  // The array grows its capacity geometrically, so ascending insertion stays linear overall.
  if (wordCount <= _words.GetCount())
    return OK;
  return _words.Resize(wordCount);
}

Int IndexSet::LowerBound(UInt32 index) const
{
  // Position of the first stored index not below index, or the array length when there is none.
  return std::lower_bound(_sorted.begin(), _sorted.end(), index) - _sorted.begin();
}

void IndexSet::SetBit(UInt64 index)
{
  // The caller must already have grown _words to cover index; setting a bit that is already set
  // leaves _count unchanged.
  UInt64& word = _words[WordOf(index)];
  if (!(word & BitOf(index)))
  {
    word |= BitOf(index);
    ++_count;
  }
}

Result<void> IndexSet::MakeDense(UInt32 maxIndex)
{
  UInt32 top = maxIndex;
  // The bitmap must cover both the coming index and every index already stored.
  if (!_sorted.IsEmpty() && *_sorted.GetLast() > top)
    top = *_sorted.GetLast();
  _words.Reset();
  RETURN_IF_ERROR(EnsureWords(WordOf(top) + 1));
  for (UInt32 index : _sorted)
    _words[WordOf(index)] |= BitOf(index);
  _sorted.Reset();
  _dense = true;
  return OK;
}

Result<void> IndexSet::MakeSparse()
{
  BaseArray<UInt32> sorted;
  // Sized from _count, which must equal the number of set bits.
  RETURN_IF_ERROR(sorted.Resize(_count, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  Int at = 0;
  for (Int w = 0; w < _words.GetCount(); ++w)
  {
    // bits &= bits - 1 clears the lowest set bit, so the indices come out in ascending order.
    for (UInt64 bits = _words[w]; bits; bits &= bits - 1)
      sorted[at++] = static_cast<UInt32>(w * WORD_BITS + std::countr_zero(bits));
  }
  _sorted.Swap(sorted);
  _words.Reset();
  _dense = false;
  return OK;
}

Result<void> IndexSet::ChooseForm(UInt64 maxIndex, UInt64 count)
{
  if (!_dense)
  {
    const UInt64 top = _sorted.IsEmpty() ? maxIndex : std::max<UInt64>(maxIndex, *_sorted.GetLast());
    // Goes dense only past SMALL_LIMIT members, and only when the words needed up to the top index
    // are at most DENSE_WORDS per member.
    if (count > UInt64(SMALL_LIMIT) && UInt64(WordOf(top)) + 1 <= UInt64(DENSE_WORDS) * count)
      return MakeDense(static_cast<UInt32>(maxIndex));
    return OK;
  }
  // Goes sparse only when maxIndex lies beyond the current words and the words it would need
  // exceed SPARSE_WORDS per member.
  if (WordOf(maxIndex) >= _words.GetCount() && UInt64(WordOf(maxIndex)) + 1 > UInt64(SPARSE_WORDS) * count)
    return MakeSparse();
  return OK;
}

Result<void> IndexSet::MergeRange(UInt32 first, UInt32 last)
{
  const Int begin = LowerBound(first);
  Int end = begin;
  while (end < _sorted.GetCount() && _sorted[end] <= last)
    ++end;
  // The indices from begin to end are in the range: they give way to the whole range.
  const Int length = static_cast<Int>(UInt64(last) - first + 1);
  BaseArray<UInt32> merged;
  RETURN_IF_ERROR(
    merged.Resize(_sorted.GetCount() - (end - begin) + length, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  std::copy(_sorted.begin(), _sorted.begin() + begin, merged.begin());
  for (Int i = 0; i < length; ++i)
    merged[begin + i] = static_cast<UInt32>(first + i);
  std::copy(_sorted.begin() + end, _sorted.end(), merged.begin() + begin + length);
  _sorted.Swap(merged);
  // Range indices that were already present were replaced, so the count is just the new length.
  _count = _sorted.GetCount();
  return OK;
}

Result<void> IndexSet::Insert(UInt32 index)
{
  // A duplicate changes nothing, not even the form.
  if (Contains(index))
    return OK;
  // The form is chosen for the size the set will have after this insertion.
  RETURN_IF_ERROR(ChooseForm(index, UInt64(_count) + 1));
  if (!_dense)
  {
    RETURN_IF_ERROR(_sorted.Insert(LowerBound(index), index));
    ++_count;
    return OK;
  }
  RETURN_IF_ERROR(EnsureWords(WordOf(index) + 1));
  SetBit(index);
  return OK;
}

Result<void> IndexSet::InsertRange(UInt32 first, UInt32 last)
{
  if (first > last)
    return OK;
  // The count may be too high when part of the range is present already; here it only steers the
  // choice of form.
  RETURN_IF_ERROR(ChooseForm(last, UInt64(_count) + (UInt64(last) - first + 1)));
  if (!_dense)
    return MergeRange(first, last);
  RETURN_IF_ERROR(EnsureWords(WordOf(last) + 1));
  // The loop variable is UInt64, so a last of 4294967295 ends the loop instead of wrapping.
  for (UInt64 index = first; index <= last; ++index)
    SetBit(index);
  return OK;
}

Bool IndexSet::Erase(UInt32 index)
{
  if (!Contains(index))
    return false;
  // Words are never shrunk here, so the bitmap may end in zero words.
  if (_dense)
    _words[WordOf(index)] &= ~BitOf(index);
  else
    (void)_sorted.Erase(LowerBound(index));
  --_count;
  return true;
}

Bool IndexSet::Contains(UInt32 index) const
{
  if (!_dense)
  {
    const Int position = LowerBound(index);
    return position < _sorted.GetCount() && _sorted[position] == index;
  }
  const Int wordIndex = WordOf(index);
  return wordIndex < _words.GetCount() && (_words[wordIndex] & BitOf(index)) != 0;
}

Int IndexSet::GetFirst() const
{
  if (_count == 0)
    return InvalidIndex;
  if (!_dense)
    return _sorted[0];
  for (Int w = 0; w < _words.GetCount(); ++w)
  {
    if (_words[w])
      return w * WORD_BITS + std::countr_zero(_words[w]);
  }
  return InvalidIndex;
}

Int IndexSet::GetLast() const
{
  if (_count == 0)
    return InvalidIndex;
  if (!_dense)
    return *_sorted.GetLast();
  for (Int w = _words.GetCount() - 1; w >= 0; --w)
  {
    if (_words[w])
      return w * WORD_BITS + (WORD_BITS - 1 - std::countl_zero(_words[w]));
  }
  return InvalidIndex;
}

Int IndexSet::GetNext(UInt32 index) const
{
  if (!_dense)
  {
    const Int position = LowerBound(index);
    // Skips index itself when it is present, giving the first stored value above it.
    const Int next = position < _sorted.GetCount() && _sorted[position] == index ? position + 1 : position;
    return next < _sorted.GetCount() ? Int(_sorted[next]) : InvalidIndex;
  }
  // UInt64, so index 4294967295 gives a start of 2^32 instead of wrapping to 0.
  const UInt64 start = UInt64(index) + 1;
  Int w = WordOf(start);
  if (w >= _words.GetCount())
    return InvalidIndex;
  // Bits at and above start in the first word, then whole words.
  UInt64 bits = _words[w] & ~(BitOf(start) - 1);
  while (true)
  {
    if (bits)
      return w * WORD_BITS + std::countr_zero(bits);
    if (++w >= _words.GetCount())
      return InvalidIndex;
    bits = _words[w];
  }
}

Int IndexSet::GetPrevious(UInt32 index) const
{
  if (!_dense)
  {
    const Int position = LowerBound(index);
    // position holds the first value not below index, so the one before it is the largest below.
    return position > 0 ? Int(_sorted[position - 1]) : InvalidIndex;
  }
  if (index == 0 || _words.IsEmpty())
    return InvalidIndex;
  UInt64 end = UInt64(index) - 1;
  const UInt64 lastBit = static_cast<UInt64>(_words.GetCount() * WORD_BITS - 1);
  // Clamps end to the last bit held, so the walk starts inside the bitmap.
  if (end > lastBit)
    end = lastBit;
  Int w = WordOf(end);
  // Bits at and below end in the first word, then whole words downwards.
  // (bit << 1) - 1 wraps to all ones for the top bit of a word.
  const UInt64 keep = (BitOf(end) << 1) - 1;
  UInt64 bits = _words[w] & keep;
  while (true)
  {
    if (bits)
      return w * WORD_BITS + (WORD_BITS - 1 - std::countl_zero(bits));
    if (--w < 0)
      return InvalidIndex;
    bits = _words[w];
  }
}

void IndexSet::Reset()
{
  _sorted.Reset();
  _words.Reset();
  _dense = false;
  _count = 0;
}

void IndexSet::Free()
{
  _sorted.Free();
  _words.Free();
  _dense = false;
  _count = 0;
}

void IndexSet::Renumber(const UInt32* newIndex, Int oldCount)
{
  if (!_dense)
  {
    // The list keeps its order: renamed in place and closed up.
    Int kept = 0;
    for (Int i = 0; i < _sorted.GetCount(); ++i)
    {
      const UInt32 old = _sorted[i];
      // Indices at or beyond oldCount, and those mapped to DROPPED, leave the set.
      const UInt32 renamed = Int(old) < oldCount ? newIndex[old] : DROPPED;
      if (renamed != DROPPED)
        _sorted[kept++] = renamed;
    }
    static_cast<void>(_sorted.Resize(kept));
    _count = kept;
    return;
  }
  // Each index moves down to a place the ascending walk has passed: its bit is there already.
  for (Int index = GetFirst(); index != InvalidIndex;)
  {
    const UInt32 old = static_cast<UInt32>(index);
    index = GetNext(old);
    const UInt32 renamed = Int(old) < oldCount ? newIndex[old] : DROPPED;
    // An index that keeps its number keeps its bit and its count.
    if (renamed == old)
      continue;
    _words[WordOf(old)] &= ~BitOf(old);
    --_count;
    if (renamed != DROPPED)
      SetBit(renamed);
  }
}

Result<void> IndexSet::CopyFrom(const IndexSet& other)
{
  if (this == &other)
    return OK;
  // Copies into temporaries first, so a failed copy leaves this set unchanged.
  BaseArray<UInt32> sorted;
  BaseArray<UInt64> words;
  RETURN_IF_ERROR(sorted.CopyFrom(other._sorted));
  RETURN_IF_ERROR(words.CopyFrom(other._words));
  _sorted.Swap(sorted);
  _words.Swap(words);
  _dense = other._dense;
  _count = other._count;
  return OK;
}

Bool IndexSet::IsEqual(const IndexSet& other) const
{
  if (_count != other._count)
    return false;
  // Equal counts: walking both in step finds any difference.
  Int a = GetFirst();
  Int b = other.GetFirst();
  // Works across forms, since it uses only GetFirst and GetNext.
  while (a != InvalidIndex)
  {
    if (a != b)
      return false;
    a = GetNext(static_cast<UInt32>(a));
    b = other.GetNext(static_cast<UInt32>(b));
  }
  return true;
}

} // namespace redov
