// MeshMap: one value slot per vertex (or per vertex that an optional sparse index holds).
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/string.h"
#include "redov/mesh/genericvertex.h"
#include "redov/mesh/meshmapclass.h"
#include "redov/mesh/meshtypes.h"

namespace redov
{

// A map of per-vertex values of one mesh-map class. Without a sparse index vertex v owns slot v; with
// one, vertex v owns slot _sparseIndex[v] or none (INVALID). Slots are one flat array of fixed stride
// plus one mark byte per slot (joined 0, disjoint 1); a disjoint slot holds the pointer to its block.
// How the next MeshMap::MakeWritable of any map fails (tests only).
enum class MAKEWRITABLE_FAILURE : Int32
{
  NONE,           // it succeeds
  NOT_WRITABLE,   // the storage cannot be made writable
  NO_FIRST_VALUE, // the first value cannot be had
};

// Makes the next MeshMap::MakeWritable of any map fail as failure (NONE clears a pending failure).
void FailNextMakeWritable(MAKEWRITABLE_FAILURE failure);

class MeshMap
{
public:
  MeshMap() = default;
  ~MeshMap() { Free(); }
  MeshMap(MeshMap&& other) noexcept;
  MeshMap& operator=(MeshMap&& other) noexcept;
  MeshMap(const MeshMap&) = delete;
  MeshMap& operator=(const MeshMap&) = delete;

  // Sets the class and type and makes vertexCount slots holding the class default.
  Result<void> Init(const MeshMapClassInterface& meshMapClass, MESHMAPTYPE type, Int vertexCount);
  // Frees every slot and forgets the class.
  void Free();

  // The class (null for a map never initialised).
  const MeshMapClassInterface* GetClass() const { return _class; }
  // The value type (null for a map never initialised).
  const DataType* GetDataType() const { return _layout._dataType; }
  MESHMAPTYPE GetType() const { return _type; }
  // True when vertices may hold disjoint blocks.
  Bool DisjointAllowed() const { return _layout._allowDisjoint; }
  // True when some slot holds a disjoint block.
  Bool HasDisjointVertices() const;

  // Number of vertices the map covers.
  Int GetVertexCount() const { return _vertexCount; }
  // Number of value slots.
  Int GetSlotCount() const { return _marks.GetCount(); }
  // Sets the number of vertices; new vertices get a slot with the class default. Flags are accepted
  // for callers that pass them and change nothing.
  Result<void> Resize(Int vertexCount, Int32 flags = 0);
  // Makes room for vertexCount vertices, so that Resize up to it cannot fail.
  Result<void> Reserve(Int vertexCount);
  // Deep copy: class, type, slots, blocks and sparse index.
  Result<void> CopyFrom(const MeshMap& source);

  // Sparse index: true when the map has one.
  Bool HasSparseIndex() const { return _hasSparseIndex; }
  // Adds an identity sparse index (every vertex keeps its slot).
  Result<void> MakeSparse();
  // Slot of vertex v; INVALID when v has none or is out of range.
  MeshValue GetSlotIndex(Int v) const;
  // Leaves vertex v without a slot (sparse maps only; its old slot is reset and stays unused).
  Result<void> RemoveVertexSlot(Int v);
  // Gives vertex v a new slot with the class default (sparse maps only; nothing when it has one).
  Result<void> AddVertexSlot(Int v);
  // The sparse index entries (vertex -> slot), empty without a sparse index.
  const BaseArray<MeshValue>& GetSparseIndex() const { return _sparseIndex; }

  // Vertex v's value read straight from the slot array when the map forbids blocks, has no sparse
  // index and holds values of size bytes; null otherwise (callers then take GetVertex).
  const void* GetPlainValue(Int v, std::size_t size) const
  {
    if (_hasSparseIndex || _layout._allowDisjoint || !_layout._dataType || _layout._dataType->size != size ||
        _layout._stride != size || v < 0 || v >= _vertexCount)
      return nullptr;
    return _slots.GetFirst() + static_cast<std::size_t>(v) * size;
  }

  // Read view of vertex v's slot; an error for v out of range or without a slot.
  Result<ConstGenericVertex> GetVertex(Int v) const;
  // Writable view of vertex v's slot; an error for v out of range or without a slot.
  Result<GenericVertex> GetWritableVertex(Int v);
  // Read view of slot s; an error when out of range.
  Result<ConstGenericVertex> GetSlot(Int s) const;
  Result<GenericVertex> GetWritableSlot(Int s);

  // The value of vertex v at polygon: its joined value, or the value of the group holding polygon's
  // entry; null when v has no slot, is out of range or has no entry for polygon.
  const void* GetValueAtPolygon(Int v, MeshValue polygon) const;
  // Stores value as vertex v's joined value.
  Result<void> SetJoinedValue(Int v, const void* value);
  // Typed joined value of vertex v; null when v has none or T does not fit the data type.
  template <typename T>
  const T* GetJoinedValueAs(Int v) const
  {
    Result<ConstGenericVertex> slot = GetVertex(v);
    return slot.IsOk() ? slot.GetValue().GetJoinedValueAs<T>() : nullptr;
  }
  // Typed SetJoinedValue; an error when T does not fit the data type.
  template <typename T>
  Result<void> SetJoinedValueAs(Int v, const T& value)
  {
    ASSIGN_OR_RETURN(GenericVertex slot, GetWritableVertex(v));
    return slot.SetJoinedValueAs<T>(value);
  }

  // Makes the slot storage writable for a pass that writes many slots and answers the first slot.
  // The platform shares a map's storage between copies until one writes; this stand-in's storage is
  // always the map's own, so the call fails only when a test asked for it (FailNextMakeWritable):
  // a null-pointer error when the storage cannot be made writable, out of memory when its first value
  // cannot be had. An illegal-argument error for a map without slots.
  Result<GenericVertex> MakeWritable();

  // The values as a plain array by vertex index, when the map has no sparse index, its stride is the
  // value size and no slot is disjoint (always so for maps that forbid blocks, like positions; checked
  // in constant time for those); null otherwise.
  void* GetWritableValueStorage();
  const void* GetValueStorage() const;

  // Text dump: class, type, then one line per vertex.
  String ToString() const;

  // Renumbers vertices: newVertex[v] is v's new index or INVALID to drop it; newCount vertices remain.
  // Drops block entries whose newPolygon is INVALID, renames the rest and repairs joined chains.
  Result<void> Compact(const MeshValue* newVertex, Int oldVertexCount, Int newCount, const MeshValue* newPolygon,
                       Int oldPolygonCount);
  // The same with caller-provided work room of at least GetSlotCount() entries: then it cannot fail.
  Result<void> Compact(const MeshValue* newVertex, Int oldVertexCount, Int newCount, const MeshValue* newPolygon,
                       Int oldPolygonCount, BaseArray<MeshValue>& scratch);
  // Bytes held (for memory reports).
  Int GetMemoryUsage() const;

  // Slot layout shared by the views.
  const MeshSlotLayout& GetLayout() const { return _layout; }

private:
  // Grows the slot storage to hold slotCount slots (values that are not plain bytes are moved by copy
  // and destroy, never by realloc).
  Result<void> ReserveSlots(Int slotCount);
  Result<void> AppendSlots(Int count);
  void DestroySlot(Int s);

  const MeshMapClassInterface* _class = nullptr;
  MESHMAPTYPE _type = MESHMAPTYPE::VERTEX;
  MeshSlotLayout _layout;
  BaseArray<Byte> _default;
  BaseArray<Byte> _slots;
  BaseArray<UChar> _marks;
  Bool _hasSparseIndex = false;
  BaseArray<MeshValue> _sparseIndex;
  Int _vertexCount = 0;
};

} // namespace redov
