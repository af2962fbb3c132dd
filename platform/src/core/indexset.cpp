#include "redov/core/indexset.h"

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

Result<void> IndexSet::Insert(UInt32 index)
{
  RETURN_IF_ERROR(EnsureWords(WordOf(index) + 1));
  UInt64& word = _words[WordOf(index)];
  if (!(word & BitOf(index)))
  {
    word |= BitOf(index);
    ++_count;
  }
  return OK;
}

Result<void> IndexSet::InsertRange(UInt32 first, UInt32 last)
{
  if (first > last)
    return OK;
  RETURN_IF_ERROR(EnsureWords(WordOf(last) + 1));
  for (UInt64 index = first; index <= last; ++index)
  {
    UInt64& word = _words[WordOf(index)];
    if (!(word & BitOf(index)))
    {
      word |= BitOf(index);
      ++_count;
    }
  }
  return OK;
}

Bool IndexSet::Erase(UInt32 index)
{
  if (!Contains(index))
    return false;
  _words[WordOf(index)] &= ~BitOf(index);
  --_count;
  return true;
}

Bool IndexSet::Contains(UInt32 index) const
{
  const Int wordIndex = WordOf(index);
  return wordIndex < _words.GetCount() && (_words[wordIndex] & BitOf(index)) != 0;
}

Int IndexSet::GetFirst() const
{
  if (_count == 0)
    return InvalidIndex;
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
  for (Int w = _words.GetCount() - 1; w >= 0; --w)
  {
    if (_words[w])
      return w * WORD_BITS + (WORD_BITS - 1 - std::countl_zero(_words[w]));
  }
  return InvalidIndex;
}

Int IndexSet::GetNext(UInt32 index) const
{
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
  if (index == 0 || _words.IsEmpty())
    return InvalidIndex;
  UInt64 end = UInt64(index) - 1;
  const UInt64 lastBit = static_cast<UInt64>(_words.GetCount() * WORD_BITS - 1);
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
  _words.Reset();
  _count = 0;
}

void IndexSet::Free()
{
  _words.Free();
  _count = 0;
}

Result<void> IndexSet::CopyFrom(const IndexSet& other)
{
  if (this == &other)
    return OK;
  BaseArray<UInt64> words;
  RETURN_IF_ERROR(words.CopyFrom(other._words));
  _words.Swap(words);
  _count = other._count;
  return OK;
}

Bool IndexSet::IsEqual(const IndexSet& other) const
{
  if (_count != other._count)
    return false;
  const Int common = _words.GetCount() < other._words.GetCount() ? _words.GetCount() : other._words.GetCount();
  for (Int w = 0; w < common; ++w)
  {
    if (_words[w] != other._words[w])
      return false;
  }
  // Equal counts and equal common words leave no bit in the longer tail.
  return true;
}

} // namespace redov
