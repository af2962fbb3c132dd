// Kernel-private helpers on slot values and disjoint blocks, shared by GenericVertex and MeshMap.
#pragma once

#include "redov/mesh/genericvertex.h"

namespace redov
{

// A disjoint block: header, then polygons[capacity], joined[capacity], then values[capacity] aligned
// to 16 bytes. count entries are in use; the layout depends on capacity only, so entries can be
// dropped in place.
struct ConstGenericVertex::Block
{
  Int32 count;
  Int32 capacity;
  Int32 reserved[2];

  MeshValue* Polygons() { return reinterpret_cast<MeshValue*>(this + 1); }
  UChar* Joined() { return reinterpret_cast<UChar*>(Polygons() + capacity); }
  Byte* Values() { return reinterpret_cast<Byte*>(this) + ValuesOffset(capacity); }
  Byte* Value(const MeshSlotLayout& layout, Int entry)
  {
    return Values() + static_cast<std::size_t>(entry) * layout._dataType->size;
  }

  static std::size_t ValuesOffset(Int32 capacity)
  {
    const std::size_t end = sizeof(Block) + static_cast<std::size_t>(capacity) * (sizeof(MeshValue) + 1);
    return (end + 15) & ~static_cast<std::size_t>(15);
  }
};

} // namespace redov

namespace redov::meshslot
{

using GenericBlock = ConstGenericVertex::Block;

// A block of count entries: polygon INVALID, not joined, the layout's default value; null when out of memory.
GenericBlock* AllocBlock(const MeshSlotLayout& layout, Int count);
// Destroys the values of a block and frees it (null is fine).
void FreeBlock(const MeshSlotLayout& layout, GenericBlock* block);
// A deep copy of source; null when out of memory.
GenericBlock* CloneBlock(const MeshSlotLayout& layout, GenericBlock* source);
// The block pointer kept in a disjoint slot's bytes, and storing it there.
GenericBlock* LoadBlock(const Byte* slot);
void StoreBlock(Byte* slot, GenericBlock* block);

// Value lifetime by the layout's data type (memcpy for plain types).
void ConstructDefault(const MeshSlotLayout& layout, void* value);
void Construct(const MeshSlotLayout& layout, void* value, const void* source);
void Assign(const MeshSlotLayout& layout, void* value, const void* source);
void Destroy(const MeshSlotLayout& layout, void* value);
// Makes a slot hold block, releasing what it held before (its block or its joined value).
void StoreDisjoint(const MeshSlotLayout& layout, Byte* slot, UChar* mark, GenericBlock* block);
// Makes a slot hold the default joined value (frees a block).
void ResetSlot(const MeshSlotLayout& layout, Byte* slot, UChar* mark);

// Drops entries whose polygon newPolygon maps to INVALID, renames the rest (polygons at or beyond
// oldPolygonCount become INVALID) and repairs joined chains so each group keeps its value; in place.
// Returns the entries kept.
Int CompactBlock(const MeshSlotLayout& layout, GenericBlock* block, const MeshValue* newPolygon, Int oldPolygonCount);

// Text of one value: numbers for the standard types, hex bytes otherwise.
String ValueToString(const MeshSlotLayout& layout, const void* value);

} // namespace redov::meshslot
