/*
 * Keeps a vertex's value for one map in a slot. The slot holds either one value inline (the joined
 * form) or, when its mark byte is nonzero, a pointer to a heap block with one entry per polygon
 * (the disjoint form). Each block entry has a polygon index, a joined flag and a value. An entry
 * with the flag set belongs to the group begun by the nearest earlier unflagged entry, and the
 * group's value is read from that start entry. The meshslot helpers build, copy and free blocks,
 * and they construct or assign values through the layout's data type, using memcpy when the layout
 * is trivial. ConstGenericVertex reads either form, and GenericVertex changes it through
 * StoreDisjoint, SetJoinedValue or ResetSlot, which update the mark together with the slot bytes.
 */
#include "redov/mesh/genericvertex.h"

#include <cstring>

#include "meshslotvalues.h"
#include "redov/core/alloc.h"

namespace redov
{

namespace meshslot
{
// Sizes the block as the header and per-entry arrays up to ValuesOffset plus one value per entry.
// Count and capacity both start at count, and each entry gets polygon INVALID, a clear joined flag
// and a default-constructed value. Returns null, having written nothing, when the allocation
// fails.
GenericBlock* AllocBlock(const MeshSlotLayout& layout, Int count)
{
  using Block = ConstGenericVertex::Block;
  const Int32 capacity = static_cast<Int32>(count);
  const std::size_t bytes = Block::ValuesOffset(capacity) + static_cast<std::size_t>(capacity) * layout._dataType->size;
  auto* block = static_cast<Block*>(AllocMemory(bytes));
  if (!block)
    return nullptr;
  block->count = capacity;
  block->capacity = capacity;
  block->reserved[0] = block->reserved[1] = 0;
  for (Int32 i = 0; i < capacity; ++i)
  {
    block->Polygons()[i] = MeshConstant::INVALID;
    block->Joined()[i] = 0;
    ConstructDefault(layout, block->Value(layout, i));
  }
  return block;
}

void FreeBlock(const MeshSlotLayout& layout, GenericBlock* block)
{
  if (!block)
    return;
  // Destroys values up to capacity, not count, because CompactBlock lowers count but leaves the
  // values past it constructed.
  for (Int32 i = 0; i < block->capacity; ++i)
    Destroy(layout, block->Value(layout, i));
  FreeMemory(block);
}

GenericBlock* CloneBlock(const MeshSlotLayout& layout, GenericBlock* source)
{
  // The clone's capacity equals source->count, so spare room in the source is not carried over.
  // Its values are default-constructed by AllocBlock and then assigned.
  GenericBlock* block = AllocBlock(layout, source->count);
  if (!block)
    return nullptr;
  for (Int32 i = 0; i < source->count; ++i)
  {
    block->Polygons()[i] = source->Polygons()[i];
    block->Joined()[i] = source->Joined()[i];
    Assign(layout, block->Value(layout, i), source->Value(layout, i));
  }
  return block;
}

GenericBlock* LoadBlock(const Byte* slot)
{
  GenericBlock* block = nullptr;
  // Copies the pointer bytewise, so the slot bytes need no pointer alignment.
  std::memcpy(&block, slot, sizeof(block));
  return block;
}

void StoreBlock(Byte* slot, GenericBlock* block) { std::memcpy(slot, &block, sizeof(block)); }

void ConstructDefault(const MeshSlotLayout& layout, void* value)
{
  if (layout._trivial)
    std::memcpy(value, layout._defaultValue, layout._dataType->size);
  else
    layout._dataType->copy(value, layout._defaultValue);
}

// Construct writes into memory holding no value, such as slot bytes left after a block was freed,
// while Assign replaces a live value. Non-trivial types get copy and assign accordingly.
void Construct(const MeshSlotLayout& layout, void* value, const void* source)
{
  if (layout._trivial)
    std::memcpy(value, source, layout._dataType->size);
  else
    layout._dataType->copy(value, source);
}

void Assign(const MeshSlotLayout& layout, void* value, const void* source)
{
  // Self-assignment is skipped, as happens in CompactBlock when an entry stays at its own group
  // start.
  if (value == source)
    return;
  if (layout._trivial)
    std::memcpy(value, source, layout._dataType->size);
  else
    layout._dataType->assign(value, source);
}

void Destroy(const MeshSlotLayout& layout, void* value)
{
  if (!layout._trivial)
    layout._dataType->destruct(value);
}

// Releases whatever the slot held before: the block when marked, otherwise the inline value. It
// then stores the new block pointer and sets the mark, and the slot owns the block from then on.
void StoreDisjoint(const MeshSlotLayout& layout, Byte* slot, UChar* mark, GenericBlock* block)
{
  if (*mark)
    FreeBlock(layout, LoadBlock(slot));
  else
    Destroy(layout, slot);
  StoreBlock(slot, block);
  *mark = 1;
}

// Returns the slot to the joined form holding the default value. A block is freed and the default
// is constructed into the raw slot bytes, while an inline value is simply assigned over.
void ResetSlot(const MeshSlotLayout& layout, Byte* slot, UChar* mark)
{
  if (*mark)
  {
    FreeBlock(layout, LoadBlock(slot));
    *mark = 0;
    ConstructDefault(layout, slot);
  }
  else
    Assign(layout, slot, layout._defaultValue);
}

// Renumbers a block's polygons through newPolygon, drops entries mapped to INVALID, keeps groups
// together and returns the new count. Example: entries P0, P1 joined and P2, mapped to INVALID, 5
// and 7. At i=0 the entry is dropped. At i=1 P0's group value moves to position 0 as an unjoined
// entry for 5. At i=2 it becomes entry 1 with value 7, so count is 2.
Int CompactBlock(const MeshSlotLayout& layout, GenericBlock* block, const MeshValue* newPolygon, Int oldPolygonCount)
{
  Int kept = 0;
  Int groupStart = 0;
  Bool groupHasKept = false;
  for (Int32 i = 0; i < block->count; ++i)
  {
    const MeshValue polygon = block->Polygons()[i];
    const Bool joined = i > 0 && block->Joined()[i] != 0;
    if (!joined)
    {
      groupStart = i;
      groupHasKept = false;
    }
    MeshValue renamed = MeshConstant::INVALID;
    if (polygon < static_cast<MeshValue>(oldPolygonCount))
    {
      renamed = newPolygon[polygon];
      if (renamed == MeshConstant::INVALID)
        continue;
    }
    // The entry joins the last kept entry when that one is of its group; otherwise it carries the
    // group's value (read before anything at or after position kept is overwritten).
    if (groupHasKept)
      block->Joined()[kept] = 1;
    else
    {
      Assign(layout, block->Value(layout, kept), block->Value(layout, groupStart));
      block->Joined()[kept] = 0;
    }
    block->Polygons()[kept] = renamed;
    groupHasKept = true;
    ++kept;
  }
  // Entries past the new count keep a constructed default value, which FreeBlock destroys later,
  // and capacity is unchanged.
  for (Int i = kept; i < block->count; ++i)
    Assign(layout, block->Value(layout, i), layout._defaultValue);
  block->count = static_cast<Int32>(kept);
  return kept;
}
} // namespace meshslot

using namespace meshslot;

ConstGenericVertex::Block* ConstGenericVertex::GetBlock() const { return IsDisjoint() ? LoadBlock(_slot) : nullptr; }

Bool ConstGenericVertex::SizeMatches(std::size_t size) const
{
  // Fails, after an assertion report, when the layout has no data type or its size differs from
  // size.
  const Bool matches = _layout->_dataType && _layout->_dataType->size == size;
  if (!matches)
    AssertionFailed("SIZEOF(TYPE) == _dataType->GetSize()", __FILE__, __LINE__);
  return matches;
}

// Reports a per-polygon block wanted in a map that allows only joined values; the caller then fails.
static Error DisjointForbiddenError(const char* function)
{
  AssertionFailed("_allowDisjoint", __FILE__, __LINE__);
  return IllegalStateError(FormatString("@: the map does not allow disjoint vertices", function));
}

const void* ConstGenericVertex::GetJoinedValue() const { return IsDisjoint() ? nullptr : _slot; }

Int ConstGenericVertex::GetEntryCount() const
{
  Block* block = GetBlock();
  return block ? block->count : 0;
}

MeshValue ConstGenericVertex::GetPolygonIndexAtIndex(Int entry) const
{
  Block* block = GetBlock();
  return block && entry >= 0 && entry < block->count ? block->Polygons()[entry] : MeshConstant::INVALID;
}

Bool ConstGenericVertex::GetJoined(Int entry) const
{
  Block* block = GetBlock();
  // Entry 0 always reports false, since it begins a group.
  return block && entry > 0 && entry < block->count && block->Joined()[entry] != 0;
}

const void* ConstGenericVertex::GetPolyDataValueAtIndex(Int entry) const
{
  Block* block = GetBlock();
  return block && entry >= 0 && entry < block->count ? block->Value(*_layout, entry) : nullptr;
}

Int ConstGenericVertex::FindEntry(MeshValue polygon) const
{
  Block* block = GetBlock();
  if (!block)
    return -1;
  for (Int32 i = 0; i < block->count; ++i)
  {
    if (block->Polygons()[i] == polygon)
      return i;
  }
  return -1;
}

Int ConstGenericVertex::GetGroupStart(Int entry) const
{
  Block* block = GetBlock();
  if (!block || entry < 0 || entry >= block->count)
    return -1;
  // Walks back over joined entries to the entry that holds the group's value.
  while (entry > 0 && block->Joined()[entry] != 0)
    --entry;
  return entry;
}

// A joined slot gives its one value for any polygon. A disjoint slot finds the first entry for the
// polygon by linear search and returns its group's value, or null when the polygon has no entry.
const void* ConstGenericVertex::GetValueAtPolygon(MeshValue polygon) const
{
  if (!IsDisjoint())
    return _slot;
  const Int entry = FindEntry(polygon);
  return entry < 0 ? nullptr : GetPolyDataValueAtIndex(GetGroupStart(entry));
}

String ConstGenericVertex::ToString() const
{
  if (!IsDisjoint())
    return ValueToString(*_layout, _slot);
  String text = "{";
  // The block is non-null here because the slot is disjoint.
  Block* block = GetBlock();
  for (Int32 i = 0; i < block->count; ++i)
  {
    if (i > 0)
      text += ", ";
    text += FormatString("P@@: ", block->Polygons()[i], block->Joined()[i] ? " joined" : "");
    text += ValueToString(*_layout, block->Value(*_layout, i));
  }
  return text + "}";
}

Error GenericVertex::SizeMismatchError()
{
  return IllegalArgumentError("GenericVertex: value size does not match the data type");
}

Result<void> GenericVertex::SetJoinedValue(const void* value)
{
  if (!value)
    return IllegalArgumentError("GenericVertex::SetJoinedValue: null value");
  // Leaving the disjoint form frees the block and then constructs rather than assigns the value,
  // because the slot bytes hold a stale pointer, not a value.
  if (IsDisjoint())
  {
    FreeBlock(*_layout, GetBlock());
    *_mark = 0;
    Construct(*_layout, _slot, value);
  }
  else
    Assign(*_layout, _slot, value);
  return OK;
}

void* GenericVertex::GetWritableJoinedValue() { return IsDisjoint() ? nullptr : _slot; }

Result<void> GenericVertex::AllocDisjoint(Int count)
{
  if (!_layout->_allowDisjoint)
    return DisjointForbiddenError("GenericVertex::AllocDisjoint");
  // The upper bound keeps count within Int32, the type AllocBlock stores it as.
  if (count < 0 || count > 0x7FFFFFFF)
    return IllegalArgumentError(FormatString("GenericVertex::AllocDisjoint: invalid count @", count));
  Block* old = GetBlock();
  // A matching count keeps the existing block and its entries unchanged, with nothing reset.
  if (old && old->count == count)
    return OK;
  Block* block = AllocBlock(*_layout, count);
  if (!block)
    return OutOfMemoryError();
  StoreDisjoint(*_layout, _slot, _mark, block);
  return OK;
}

// Error for an entry that the slot does not have.
static Error EntryError(const char* function, Int entry)
{
  return IllegalArgumentError(FormatString("@: invalid entry @", function, entry));
}

Result<void> GenericVertex::SetPolygonIndexAtIndex(Int entry, MeshValue polygon)
{
  Block* block = GetBlock();
  if (!block || entry < 0 || entry >= block->count)
    return EntryError("GenericVertex::SetPolygonIndexAtIndex", entry);
  block->Polygons()[entry] = polygon;
  return OK;
}

Result<void> GenericVertex::SetJoined(Int entry, Bool joined)
{
  Block* block = GetBlock();
  // Entry 0 may not be joined, having no earlier entry to join.
  if (!block || entry < 0 || entry >= block->count || (entry == 0 && joined))
    return EntryError("GenericVertex::SetJoined", entry);
  block->Joined()[entry] = joined ? 1 : 0;
  return OK;
}

Result<void> GenericVertex::SetPolyDataValueAtIndex(Int entry, const void* value)
{
  Block* block = GetBlock();
  if (!block || entry < 0 || entry >= block->count || !value)
    return EntryError("GenericVertex::SetPolyDataValueAtIndex", entry);
  Assign(*_layout, block->Value(*_layout, entry), value);
  return OK;
}

void* GenericVertex::GetWritablePolyDataValueAtIndex(Int entry)
{
  Block* block = GetBlock();
  return block && entry >= 0 && entry < block->count ? block->Value(*_layout, entry) : nullptr;
}

Result<void> GenericVertex::CopyFrom(const ConstGenericVertex& source)
{
  if (source._slot == _slot)
    return OK;
  const DataType* sourceType = source.GetDataType();
  // Types match when they are the same object or share an id.
  if (!sourceType || !GetDataType() || !(sourceType == GetDataType() || sourceType->id == GetDataType()->id))
    return IllegalArgumentError("GenericVertex::CopyFrom: data types differ");
  // A joined source is copied inline, which also returns a disjoint target to the joined form.
  if (!source.IsDisjoint())
    return SetJoinedValue(source._slot);
  if (!_layout->_allowDisjoint)
    return DisjointForbiddenError("GenericVertex::CopyFrom");
  // The clone is built before StoreDisjoint frees the old block, so a failed allocation leaves
  // this slot as it was.
  Block* block = CloneBlock(*_layout, source.GetBlock());
  if (!block)
    return OutOfMemoryError();
  StoreDisjoint(*_layout, _slot, _mark, block);
  return OK;
}

} // namespace redov
