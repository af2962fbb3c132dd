// GenericVertex: a view of one vertex's slot in a mesh map: one joined value, or a disjoint block of
// entries {polygon, joined bit, value} where a joined entry shares the value of the entry before it.
#pragma once

#include "redov/core/datatype.h"
#include "redov/core/result.h"
#include "redov/core/string.h"
#include "redov/mesh/meshtypes.h"

namespace redov
{

// Shared description of a map's slots (owned by the MeshMap).
struct MeshSlotLayout
{
  const DataType* _dataType = nullptr;
  Bool _allowDisjoint = false;
  // Values are plain bytes: copied with memcpy, nothing to construct or destroy.
  Bool _trivial = false;
  // Bytes per slot: the value size, or at least a pointer when disjoint blocks are allowed.
  std::size_t _stride = 0;
  // The class default, one value.
  const void* _defaultValue = nullptr;
};

// Read-only view of a slot. The joined/disjoint mark lives in a byte of its own, never in the value.
class ConstGenericVertex
{
public:
  ConstGenericVertex() = default;
  ConstGenericVertex(const MeshSlotLayout* layout, Byte* slot, UChar* mark) : _layout(layout), _slot(slot), _mark(mark)
  {
  }

  // The value type of the slot.
  const DataType* GetDataType() const { return _layout->_dataType; }
  // True when the map allows disjoint blocks.
  Bool DisjointAllowed() const { return _layout->_allowDisjoint; }
  // True when the slot holds a disjoint block.
  Bool IsDisjoint() const { return *_mark != 0; }
  // The joined value; null when the slot is disjoint.
  const void* GetJoinedValue() const;
  // Typed joined value; null when disjoint or when T's size differs from the data type's.
  template <typename T>
  const T* GetJoinedValueAs() const
  {
    return SizeMatches(sizeof(T)) ? static_cast<const T*>(GetJoinedValue()) : nullptr;
  }

  // Number of entries of the disjoint block; 0 for a joined slot.
  Int GetEntryCount() const;
  // Polygon of entry (INVALID when out of range or joined).
  MeshValue GetPolygonIndexAtIndex(Int entry) const;
  // True when entry shares the value of entry - 1 (false for entry 0 and out of range).
  Bool GetJoined(Int entry) const;
  // Address of the value stored at entry; null when out of range or joined slot.
  const void* GetPolyDataValueAtIndex(Int entry) const;
  // First entry whose polygon is polygon; -1 when none.
  Int FindEntry(MeshValue polygon) const;
  // First entry of the joined group that holds entry; -1 when out of range.
  Int GetGroupStart(Int entry) const;
  // The value at polygon: the joined value, or the value of the group holding polygon's entry; null when none.
  const void* GetValueAtPolygon(MeshValue polygon) const;
  // Text form of the slot for dumps.
  String ToString() const;

  // Storage of a disjoint block (defined by the kernel).
  struct Block;

protected:
  friend class GenericVertex;
  Bool SizeMatches(std::size_t size) const;
  Block* GetBlock() const;

  const MeshSlotLayout* _layout = nullptr;
  Byte* _slot = nullptr;
  UChar* _mark = nullptr;
};

// Writable view of a slot.
class GenericVertex : public ConstGenericVertex
{
public:
  using ConstGenericVertex::ConstGenericVertex;

  // Stores value as the slot's joined value; a disjoint block is freed first.
  Result<void> SetJoinedValue(const void* value);
  // Typed form of SetJoinedValue; an error when T's size differs from the data type's.
  template <typename T>
  Result<void> SetJoinedValueAs(const T& value)
  {
    if (!SizeMatches(sizeof(T)))
      return SizeMismatchError();
    return SetJoinedValue(&value);
  }
  // Writable joined value; null when disjoint.
  void* GetWritableJoinedValue();

  // Makes the slot a disjoint block of count entries (polygon INVALID, not joined, class default);
  // keeps the block as it is when it already has count entries. Fails when the map forbids blocks.
  Result<void> AllocDisjoint(Int count);
  // Sets the polygon of entry.
  Result<void> SetPolygonIndexAtIndex(Int entry, MeshValue polygon);
  // Sets the joined bit of entry; entry 0 can never be joined.
  Result<void> SetJoined(Int entry, Bool joined);
  // Copies value into entry.
  Result<void> SetPolyDataValueAtIndex(Int entry, const void* value);
  // Writable value of entry; null when out of range or joined slot.
  void* GetWritablePolyDataValueAtIndex(Int entry);

  // Makes this slot equal to source (joined value or whole block); the data types must match.
  Result<void> CopyFrom(const ConstGenericVertex& source);

private:
  static Error SizeMismatchError();
};

} // namespace redov
