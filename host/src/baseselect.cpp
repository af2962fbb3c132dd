// Selections as sorted, disjoint, non-adjacent inclusive ranges.
#include "veriri/baseselect.h"

#include <algorithm>
#include <atomic>

#include "storedvalues.h"
#include "veriri/filestream.h"
#include "veriri/hostalloc.h"

namespace
{
std::atomic<Bool> g_fromArrayFails{false};
} // namespace

BaseSelect* BaseSelect::Alloc() { return HostNew<BaseSelect>(); }

void BaseSelect::Free(BaseSelect*& select)
{
  HostDelete(select);
  select = nullptr;
}

Int32 BaseSelect::GetCount() const
{
  Int64 count = 0;
  for (const Range& range : _ranges)
    count += static_cast<Int64>(range.last) - range.first + 1;
  return static_cast<Int32>(count);
}

Bool BaseSelect::GetRange(Int32 seg, Int32 maxElements, Int32* first, Int32* last) const
{
  if (!first || !last || seg < 0 || maxElements <= 0 || seg >= _ranges.GetCount())
    return false;
  // Ranges are ascending and disjoint, so the visible ones are a prefix of the list.
  const Range& range = _ranges[seg];
  if (range.first > maxElements - 1)
    return false;
  *first = range.first;
  *last = std::min(range.last, maxElements - 1);
  return true;
}

Bool BaseSelect::IsSelected(Int32 index) const
{
  // The first range that ends at or after index is the only one that can hold it.
  const Range* range =
    std::lower_bound(_ranges.begin(), _ranges.end(), index, [](const Range& r, Int32 i) { return r.last < i; });
  return range != _ranges.end() && range->first <= index;
}

Bool BaseSelect::Select(Int32 index)
{
  if (index < 0)
    return true;
  return SelectAll(index, index, true);
}

Bool BaseSelect::Deselect(Int32 index)
{
  if (index < 0)
    return true;
  return SelectAll(index, index, false);
}

Bool BaseSelect::SelectAll(Int32 first, Int32 last, Bool select)
{
  if (first < 0 || last < first)
    return false;
  // Selecting at or after the start of the last range extends or appends in place, so
  // selections made in ascending order cost constant time per call.
  Range* tail = _ranges.GetLast();
  if (select && (!tail || static_cast<Int64>(tail->last) + 1 < first))
    return _ranges.Append(Range{first, last}).IsOk();
  if (select && first >= tail->first)
  {
    tail->last = std::max(tail->last, last);
    return true;
  }
  // Rebuild into a fresh array: ranges before, the merged or cut middle, ranges after.
  redov::BaseArray<Range> result;
  if (!result.EnsureCapacity(_ranges.GetCount() + 2).IsOk())
    return false;
  Int64 mergedFirst = first;
  Int64 mergedLast = last;
  Bool inserted = false;
  for (const Range& range : _ranges)
  {
    if (select)
    {
      // Ranges touching or overlapping [first, last] merge into it.
      if (static_cast<Int64>(range.last) + 1 < mergedFirst)
      {
        (void)result.Append(range);
        continue;
      }
      if (range.first > mergedLast + 1)
      {
        if (!inserted)
        {
          (void)result.Append(Range{static_cast<Int32>(mergedFirst), static_cast<Int32>(mergedLast)});
          inserted = true;
        }
        (void)result.Append(range);
        continue;
      }
      mergedFirst = std::min<Int64>(mergedFirst, range.first);
      mergedLast = std::max<Int64>(mergedLast, range.last);
    }
    else
    {
      if (range.last < first || range.first > last)
      {
        (void)result.Append(range);
        continue;
      }
      if (range.first < first)
        (void)result.Append(Range{range.first, first - 1});
      if (range.last > last)
        (void)result.Append(Range{last + 1, range.last});
    }
  }
  if (select && !inserted)
    (void)result.Append(Range{static_cast<Int32>(mergedFirst), static_cast<Int32>(mergedLast)});
  _ranges.Swap(result);
  return true;
}

void BaseSelect::SetFromArrayFails(Bool fails) { g_fromArrayFails = fails; }

Bool BaseSelect::FromArray(const UChar* selection, Int32 count)
{
  if (g_fromArrayFails || count < 0 || (count > 0 && !selection))
    return false;
  redov::BaseArray<Range> result;
  for (Int32 i = 0; i < count; ++i)
  {
    if (!selection[i])
      continue;
    Range* last = result.GetLast();
    if (last && last->last == i - 1)
    {
      last->last = i;
      continue;
    }
    if (!result.Append(Range{i, i}).IsOk())
      return false;
  }
  _ranges.Swap(result);
  return true;
}

Bool BaseSelect::CopyFrom(const BaseSelect& source) { return _ranges.CopyFrom(source._ranges).IsOk(); }

Bool BaseSelect::Remap(const Int32* map, Int32 oldGroupCount, Int32 groupSize)
{
  if (groupSize <= 0)
    return false;
  // Collect the mapped indices, sort them, and rebuild the ranges in one pass.
  redov::BaseArray<Int32> targets;
  for (const Range& range : _ranges)
  {
    for (Int64 index = range.first; index <= range.last; ++index)
    {
      const Int64 group = index / groupSize;
      if (group >= oldGroupCount)
        break;
      const Int32 target = map ? map[group] : static_cast<Int32>(group);
      if (target < 0)
        continue;
      if (!targets.Append(static_cast<Int32>(static_cast<Int64>(target) * groupSize + index % groupSize)).IsOk())
        return false;
    }
  }
  std::sort(targets.begin(), targets.end());
  redov::BaseArray<Range> result;
  for (Int32 index : targets)
  {
    Range* last = result.GetLast();
    if (last && index <= last->last + 1)
    {
      last->last = std::max(last->last, index);
      continue;
    }
    if (!result.Append(Range{index, index}).IsOk())
      return false;
  }
  _ranges.Swap(result);
  return true;
}

void BaseSelect::Clip(Int32 count)
{
  while (!_ranges.IsEmpty())
  {
    Range* last = _ranges.GetLast();
    if (last->first >= count)
    {
      _ranges.Pop();
      continue;
    }
    if (last->last >= count)
      last->last = count - 1;
    break;
  }
}

Bool BaseSelect::Write(FileStream& stream) const
{
  if (!stream.WriteInt32(static_cast<Int32>(_ranges.GetCount())))
    return false;
  for (const Range& range : _ranges)
  {
    if (!stream.WriteInt32(range.first) || !stream.WriteInt32(range.last))
      return false;
  }
  return true;
}

Bool BaseSelect::Read(FileStream& stream)
{
  Int32 count = 0;
  redov::BaseArray<Range> ranges;
  if (!ReadStoredCount(stream, &count, 2 * STORED_INT32_BYTES) || !ranges.Resize(count).IsOk())
    return false;
  // Ranges stay sorted, disjoint and apart by at least one index, as every edit keeps them.
  Int64 nextFree = 0;
  for (Range& range : ranges)
  {
    if (!stream.ReadInt32(&range.first) || !stream.ReadInt32(&range.last) || range.first < nextFree ||
        range.last < range.first)
      return false;
    nextFree = static_cast<Int64>(range.last) + 2;
  }
  _ranges.Swap(ranges);
  return true;
}
