// Set of selected element indices, kept as sorted disjoint ranges.
#pragma once

#include "redov/core/basearray.h"
#include "veriri/types.h"

class FileStream;

class BaseSelect
{
public:
  // Allocates an empty selection; null when memory runs out.
  static BaseSelect* Alloc();
  // Frees a selection (null is fine) and clears the caller's pointer.
  static void Free(BaseSelect*& select);

  BaseSelect() = default;
  BaseSelect(const BaseSelect&) = delete;
  BaseSelect& operator=(const BaseSelect&) = delete;

  // Number of selected elements.
  Int32 GetCount() const;
  // Number of maximal ranges.
  Int32 GetSegments() const { return static_cast<Int32>(_ranges.GetCount()); }
  // Range number seg of the ranges clipped to [0, maxElements - 1]; false when there is
  // no such range (first and last are inclusive).
  Bool GetRange(Int32 seg, Int32 maxElements, Int32* first, Int32* last) const;
  // True when index is selected.
  Bool IsSelected(Int32 index) const;
  // Selects one index (negative indices are ignored); false when memory runs out.
  Bool Select(Int32 index);
  // Deselects one index; false when memory runs out.
  Bool Deselect(Int32 index);
  // Selects (select true) or deselects every index from first to last inclusive; false for
  // a negative first, last below first, or when memory runs out.
  Bool SelectAll(Int32 first, Int32 last, Bool select = true);
  // Deselects everything.
  void DeselectAll() { _ranges.Reset(); }
  // Replaces the selection by the indices whose byte is non-zero among count bytes;
  // false (selection unchanged) on a null array with count > 0 or when memory runs out.
  Bool FromArray(const UChar* selection, Int32 count);
  // Test switch: FromArray answers false (selection unchanged) while set.
  static void SetFromArrayFails(Bool fails);
  // Replaces this selection by a copy of source; false when memory runs out.
  Bool CopyFrom(const BaseSelect& source);
  // Rebuilds the selection through a map of old group -> new group or -1, where index i
  // belongs to group i / groupSize (edges: 4 per polygon); indices of groups not below
  // oldGroupCount are dropped; false when memory runs out.
  Bool Remap(const Int32* map, Int32 oldGroupCount, Int32 groupSize = 1);
  // Drops every index at or above count.
  void Clip(Int32 count);

  // Writes the ranges: their count, then first and last of each; false when the stream
  // cannot grow.
  Bool Write(FileStream& stream) const;
  // Replaces the selection by ranges that Write wrote; false (selection unchanged) when the
  // stream is damaged (ranges not ascending, overlapping, touching or negative) or memory
  // runs out.
  Bool Read(FileStream& stream);

private:
  struct Range
  {
    Int32 first = 0;
    Int32 last = 0;
  };
  redov::BaseArray<Range> _ranges;
};
