// Containers as an array of id/value entries in insertion order, indexed by id once they grow.
#include "veriri/basecontainer.h"

#include "redov/core/hashmap.h"
#include "veriri/basedocument.h"

namespace
{
// The slot where the search for id starts in a table of slotCount slots (a power of two).
Int FirstSlot(Int32 id, Int slotCount)
{
  // Masking with slotCount - 1 keeps the low bits of the mixed hash, which is valid only because
  // slotCount is a power of two; for example, 32 slots keep the low 5 bits.
  return static_cast<Int>(redov::MixHash(static_cast<UInt32>(id)) & static_cast<UInt64>(slotCount - 1));
}
} // namespace

// Small containers without a slot table are scanned linearly. Otherwise the search uses linear
// probing, where each slot holds an entry position plus one and 0 marks an empty slot. Probing
// stops at the first empty slot, which requires that the table never fills up.
Int BaseContainer::FindIndex(Int32 id) const
{
  if (_slots.IsEmpty())
  {
    for (Int i = 0; i < _entries.GetCount(); ++i)
    {
      if (_entries[i].id == id)
        return i;
    }
    return -1;
  }
  const Int mask = _slots.GetCount() - 1;
  for (Int slot = FirstSlot(id, _slots.GetCount()); _slots[slot] != 0; slot = (slot + 1) & mask)
  {
    const Int position = _slots[slot] - 1;
    if (_entries[position].id == id)
      return position;
  }
  return -1;
}

redov::Result<void> BaseContainer::ReserveIndex(Int count)
{
  // No index is built until the count exceeds INDEXED_FROM. The table is then at least 4 *
  // INDEXED_FROM slots and is doubled until it holds twice the count, which keeps it at most half
  // full so probes always reach an empty slot. For example, 3 * INDEXED_FROM entries get 8 *
  // INDEXED_FROM slots.
  if (count <= INDEXED_FROM || 2 * count <= _slots.GetCount())
    return redov::OK;
  Int slotCount = 4 * INDEXED_FROM;
  while (slotCount < 2 * count)
    slotCount *= 2;
  redov::BaseArray<Int32> slots;
  RETURN_IF_ERROR(slots.Resize(slotCount));
  // Slot positions depend on the table size, so every entry is reinserted into the new table; the
  // old table is released when slots goes out of scope.
  _slots.Swap(slots);
  RebuildIndex();
  return redov::OK;
}

// Expects a slot table to exist and the entry to be absent from it; the caller guarantees both.
void BaseContainer::IndexEntry(Int position)
{
  const Int mask = _slots.GetCount() - 1;
  Int slot = FirstSlot(_entries[position].id, _slots.GetCount());
  while (_slots[slot] != 0)
    slot = (slot + 1) & mask;
  _slots[slot] = static_cast<Int32>(position + 1);
}

void BaseContainer::RebuildIndex()
{
  _slots.Fill(0);
  for (Int i = 0; i < _entries.GetCount(); ++i)
    IndexEntry(i);
}

redov::Result<ParameterValue&> BaseContainer::FindOrAppend(Int32 id)
{
  const Int index = FindIndex(id);
  if (index >= 0)
    return _entries[index].value;
  // Reserving first means a failed table allocation leaves the entries unchanged.
  RETURN_IF_ERROR(ReserveIndex(_entries.GetCount() + 1));
  RETURN_IF_ERROR(_entries.Append());
  Entry& entry = *_entries.GetLast();
  entry.id = id;
  // When ReserveIndex has just built the table, it indexed only the older entries, so the new
  // entry must be added here.
  if (!_slots.IsEmpty())
    IndexEntry(_entries.GetCount() - 1);
  return entry.value;
}

Int32 BaseContainer::GetIndexId(Int32 index) const
{
  if (index < 0 || index >= _entries.GetCount())
    return NOTOK;
  return _entries[index].id;
}

const ParameterValue* BaseContainer::GetData(Int32 id) const
{
  const Int index = FindIndex(id);
  return index >= 0 ? &_entries[index].value : nullptr;
}

VALUETYPE BaseContainer::GetType(Int32 id) const
{
  const ParameterValue* value = GetData(id);
  return value ? value->GetType() : VALUETYPE::NONE;
}

Bool BaseContainer::RemoveData(Int32 id)
{
  const Int index = FindIndex(id);
  // An erase failure leaves the container unchanged and is reported as false.
  if (index < 0 || _entries.Erase(index).IsError())
    return false;
  // The entries after it moved down by one.
  if (!_slots.IsEmpty())
    RebuildIndex();
  return true;
}

void BaseContainer::FlushAll()
{
  _entries.Reset();
  _slots.Reset();
}

redov::Result<void> BaseContainer::CopyFrom(const BaseContainer& source)
{
  // A self-copy must return early, because FlushAll would otherwise empty the source before it is
  // read.
  if (this == &source)
    return redov::OK;
  FlushAll();
  _id = source._id;
  RETURN_IF_ERROR(_entries.EnsureCapacity(source._entries.GetCount()));
  // Copying through SetData keeps the source's insertion order and builds the index as the count
  // grows. A failure leaves this container with a partial copy.
  for (const Entry& entry : source._entries)
    RETURN_IF_ERROR(SetData(entry.id, entry.value));
  return redov::OK;
}

// An absent id yields def; a present value is asked for its own conversion with the same default.
Bool BaseContainer::GetBool(Int32 id, Bool def) const
{
  const ParameterValue* value = GetData(id);
  return value ? value->GetBool(def) : def;
}

Int32 BaseContainer::GetInt32(Int32 id, Int32 def) const
{
  const ParameterValue* value = GetData(id);
  return value ? value->GetInt32(def) : def;
}

Float BaseContainer::GetFloat(Int32 id, Float def) const
{
  const ParameterValue* value = GetData(id);
  return value ? value->GetFloat(def) : def;
}

Vector BaseContainer::GetVector(Int32 id, const Vector& def) const
{
  const ParameterValue* value = GetData(id);
  return value ? value->GetVector(def) : def;
}

String BaseContainer::GetString(Int32 id, const String& def) const
{
  const ParameterValue* value = GetData(id);
  return value ? value->GetString(def) : def;
}

BaseList2D* BaseContainer::GetLink(Int32 id) const
{
  const ParameterValue* value = GetData(id);
  return value ? value->GetLink() : nullptr;
}

// Returns the linked node only when it belongs to doc: the document itself, a tag whose object
// lies in doc, or an object in doc. Any other node kind gives null.
BaseList2D* BaseContainer::GetLink(Int32 id, const BaseDocument* doc) const
{
  BaseList2D* node = GetLink(id);
  if (!node || !doc)
    return nullptr;
  if (node == doc)
    return node;
  if (const auto* tag = dynamic_cast<const BaseTag*>(node))
    return tag->GetObject() && tag->GetObject()->GetDocument() == doc ? node : nullptr;
  if (const auto* object = dynamic_cast<const BaseObject*>(node))
    return object->GetDocument() == doc ? node : nullptr;
  return nullptr;
}

BaseContainer* BaseContainer::GetContainerInstance(Int32 id) const
{
  const ParameterValue* value = GetData(id);
  return value ? value->GetContainer() : nullptr;
}

redov::Result<void> BaseContainer::SetBool(Int32 id, Bool value)
{
  // A new id is appended at the end; an existing id keeps its position and only its value changes.
  ASSIGN_OR_RETURN(ParameterValue & entry, FindOrAppend(id));
  entry.SetBool(value);
  return redov::OK;
}

redov::Result<void> BaseContainer::SetInt32(Int32 id, Int32 value)
{
  ASSIGN_OR_RETURN(ParameterValue & entry, FindOrAppend(id));
  entry.SetInt32(value);
  return redov::OK;
}

redov::Result<void> BaseContainer::SetFloat(Int32 id, Float value)
{
  ASSIGN_OR_RETURN(ParameterValue & entry, FindOrAppend(id));
  entry.SetFloat(value);
  return redov::OK;
}

redov::Result<void> BaseContainer::SetVector(Int32 id, const Vector& value)
{
  ASSIGN_OR_RETURN(ParameterValue & entry, FindOrAppend(id));
  entry.SetVector(value);
  return redov::OK;
}

redov::Result<void> BaseContainer::SetString(Int32 id, const String& value)
{
  ASSIGN_OR_RETURN(ParameterValue & entry, FindOrAppend(id));
  // A false from the value's setter is reported as an out-of-memory error.
  if (!entry.SetString(value))
    return redov::OutOfMemoryError();
  return redov::OK;
}

redov::Result<void> BaseContainer::SetLink(Int32 id, BaseList2D* node)
{
  ASSIGN_OR_RETURN(ParameterValue & entry, FindOrAppend(id));
  if (!entry.SetLink(node))
    return redov::OutOfMemoryError();
  return redov::OK;
}

redov::Result<void> BaseContainer::SetContainer(Int32 id, const BaseContainer& value)
{
  ASSIGN_OR_RETURN(ParameterValue & entry, FindOrAppend(id));
  if (!entry.SetContainer(value))
    return redov::OutOfMemoryError();
  return redov::OK;
}

redov::Result<void> BaseContainer::SetData(Int32 id, const ParameterValue& value)
{
  // Passing this container's own stored value for the same id is a no-op.
  if (&value == GetData(id))
    return redov::OK;
  ASSIGN_OR_RETURN(ParameterValue & entry, FindOrAppend(id));
  if (!entry.CopyFrom(value))
    return redov::OutOfMemoryError();
  return redov::OK;
}
