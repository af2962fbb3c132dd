/*
 * Stores one value per slot in a byte array of fixed stride, with a parallel byte per slot in
 * _marks; a marked slot holds a pointer to a block of per-polygon (disjoint) values instead of a
 * value. Vertices reach slots directly (vertex v is slot v) or, after MakeSparse, through
 * _sparseIndex, where a vertex may have no slot. Init must come first: it fixes the layout from
 * the class, builds the default value and appends one slot per vertex through Resize. Shrinking
 * and Compact drop unreferenced slots and move the survivors down in order; ValueToString formats
 * single values.
 */
#include "redov/mesh/meshmap.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "meshslotvalues.h"
#include "redov/core/parallelfor.h"
#include "redov/mesh/meshvaluetypes.h"

namespace redov
{

using namespace meshslot;

// Slots per block of the parallel construction of many appended slots.
constexpr Int kSlotBlock = 8192;

namespace meshslot
{
// The data type is matched by address against the standard types; each known type prints its
// components, and any other type falls back to its bytes in memory order, so the two bytes 0x0a,
// 0xff give "0x0aff".
String ValueToString(const MeshSlotLayout& layout, const void* value)
{
  const DataType* type = layout._dataType;
  auto floats = [](const Float32* f, Int n) {
    String text = "(";
    for (Int i = 0; i < n; ++i)
      text += (i ? ", " : "") + ToText(f[i]);
    return text + ")";
  };
  if (type == &GetDataType<VertexUV>())
    return floats(static_cast<const Float32*>(value), 2);
  if (type == &GetDataType<VertexUVW>() || type == &GetDataType<VertexNormal>() || type == &GetDataType<VertexRGB>())
    return floats(static_cast<const Float32*>(value), 3);
  if (type == &GetDataType<VertexRGBA>())
    return floats(static_cast<const Float32*>(value), 4);
  if (type == &GetDataType<VertexWeight>() || type == &GetDataType<Float64>())
    return ToText(*static_cast<const Float64*>(value));
  if (type == &GetDataType<Vector>())
  {
    const Vector& v = *static_cast<const Vector*>(value);
    return FormatString("(@, @, @)", v.x, v.y, v.z);
  }
  if (type == &GetDataType<Int32>())
    return ToText(*static_cast<const Int32*>(value));
  String text = "0x";
  const UChar* bytes = static_cast<const UChar*>(value);
  for (std::size_t i = 0; i < type->size; ++i)
  {
    // Two hex digits plus the terminator.
    char hex[3];
    std::snprintf(hex, sizeof(hex), "%02x", bytes[i]);
    text += hex;
  }
  return text;
}
} // namespace meshslot

// Delegates to move assignment, whose Free finds the fresh object's members empty and so destroys
// nothing.
MeshMap::MeshMap(MeshMap&& other) noexcept { *this = std::move(other); }

MeshMap& MeshMap::operator=(MeshMap&& other) noexcept
{
  if (this == &other)
    return *this;
  // This map's own slots and blocks are released before it takes over the other's.
  Free();
  _class = other._class;
  _type = other._type;
  _layout = other._layout;
  _default = std::move(other._default);
  _slots = std::move(other._slots);
  _marks = std::move(other._marks);
  _hasSparseIndex = other._hasSparseIndex;
  _sparseIndex = std::move(other._sparseIndex);
  _vertexCount = other._vertexCount;
  // The source is left as an uninitialised map: with no data type in its layout, its own Free
  // destroys neither the moved default nor any slot.
  other._class = nullptr;
  other._layout = MeshSlotLayout();
  other._hasSparseIndex = false;
  other._vertexCount = 0;
  return *this;
}

void MeshMap::Free()
{
  // Values of a trivial type need no destruction: only the marked slots, which hold blocks, are freed.
  const Bool trivial = _layout._trivial;
  const UChar* marks = _marks.GetFirst();
  for (Int s = 0; s < _marks.GetCount(); ++s)
  {
    if (marks[s] || !trivial)
      DestroySlot(s);
  }
  // The default exists only once Init got as far as setting a data type.
  if (_layout._dataType && !_default.IsEmpty())
    Destroy(_layout, _default.GetFirst());
  _slots.Free();
  _marks.Free();
  _sparseIndex.Free();
  _default.Free();
  _class = nullptr;
  _layout = MeshSlotLayout();
  _hasSparseIndex = false;
  _vertexCount = 0;
}

// A marked slot's bytes are a block pointer read through LoadBlock, and the whole block is freed;
// an unmarked slot holds a value that is destroyed in place.
void MeshMap::DestroySlot(Int s)
{
  Byte* slot = _slots.GetFirst() + static_cast<std::size_t>(s) * _layout._stride;
  if (_marks[s])
    FreeBlock(_layout, LoadBlock(slot));
  else
    Destroy(_layout, slot);
}

Result<void> MeshMap::Init(const MeshMapClassInterface& meshMapClass, MESHMAPTYPE type, Int vertexCount)
{
  const DataType* dataType = meshMapClass.GetMapDataType();
  // A rejected class leaves the map as it was, since Free comes only after this check.
  if (!dataType || dataType->size == 0 || !dataType->copy || !dataType->construct)
    return IllegalArgumentError(
      FormatString("MeshMap::Init: class @ has no usable data type", meshMapClass.GetClassId()));
  Free();
  MeshSlotLayout layout;
  layout._dataType = dataType;
  layout._allowDisjoint = meshMapClass.DisjointVerticesAllowed();
  layout._trivial = IsPlainDataType(dataType);
  layout._stride = dataType->size;
  // A slot that may become disjoint must also hold a block pointer, so the stride is raised to
  // pointer size rounded up to the alignment: a 4-byte type with alignment 4 and 8-byte pointers
  // gives (8 + 3) / 4 * 4 = 8.
  if (layout._allowDisjoint && layout._stride < sizeof(void*))
    layout._stride = (sizeof(void*) + dataType->alignment - 1) / dataType->alignment * dataType->alignment;
  RETURN_IF_ERROR(_default.Resize(static_cast<Int>(dataType->size)));
  dataType->construct(_default.GetFirst());
  _layout = layout;
  _layout._defaultValue = _default.GetFirst();
  _class = &meshMapClass;
  _type = type;
  // The class overwrites the constructed default; if that or the initial Resize fails the map is
  // freed back to uninitialised, and the old content is already gone.
  Result<void> defaulted = meshMapClass.GetDefaultValue(_default.GetFirst());
  if (defaulted.IsOk())
    defaulted = Resize(vertexCount);
  if (defaulted.IsError())
    Free();
  return defaulted;
}

Bool MeshMap::HasDisjointVertices() const
{
  const UChar* marks = _marks.GetFirst();
  const Int count = _marks.GetCount();
  for (Int s = 0; s < count; ++s)
  {
    if (marks[s])
      return true;
  }
  return false;
}

// slotCount is the total number of slots wanted, not the number to add. Trivial values, or enough
// capacity already, let the byte array grow as it does; otherwise non-trivial values may not be
// moved bytewise, so a new buffer of max(slotCount, 1.5 × current) slots is filled, e.g. 100 slots
// asked up to 120 get room for 150.
Result<void> MeshMap::ReserveSlots(Int slotCount)
{
  const Int first = _marks.GetCount();
  const std::size_t stride = _layout._stride;
  const Int bytes = slotCount * static_cast<Int>(stride);
  RETURN_IF_ERROR(_marks.EnsureCapacity(slotCount));
  if (_layout._trivial || _slots.GetCapacity() >= bytes)
    return _slots.EnsureCapacity(bytes);
  BaseArray<Byte> grown;
  const Int capacity = slotCount > first + first / 2 ? slotCount : first + first / 2;
  RETURN_IF_ERROR(grown.EnsureCapacity(capacity * static_cast<Int>(stride)));
  RETURN_IF_ERROR(grown.Resize(first * static_cast<Int>(stride), COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  for (Int s = 0; s < first; ++s)
  {
    Byte* from = _slots.GetFirst() + s * stride;
    Byte* to = grown.GetFirst() + s * stride;
    // A marked slot holds only a block pointer, so copying the pointer moves the block with it.
    if (_marks[s])
      std::memcpy(to, from, sizeof(void*));
    else
    {
      Construct(_layout, to, from);
      Destroy(_layout, from);
    }
  }
  _slots.Swap(grown);
  return OK;
}

// New slots are appended after every existing slot and each is built with ConstructDefault; up to
// kSlotBlock are built serially.
Result<void> MeshMap::AppendSlots(Int count)
{
  const Int first = _marks.GetCount();
  const Int total = first + count;
  const std::size_t stride = _layout._stride;
  RETURN_IF_ERROR(ReserveSlots(total));
  RETURN_IF_ERROR(_marks.Resize(total));
  RETURN_IF_ERROR(_slots.Resize(total * static_cast<Int>(stride), COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  Byte* slots = _slots.GetFirst() + first * stride;
  auto construct = [&](Int from, Int to) {
    for (Int s = from; s < to; ++s)
      ConstructDefault(_layout, slots + s * stride);
  };
  if (count <= kSlotBlock)
  {
    construct(0, count);
    return OK;
  }
  // Many slots are set in parallel blocks: first touching a large new block is most of the cost.
  return ParallelFor(0, (count + kSlotBlock - 1) / kSlotBlock, [&](Int block) -> Result<void> {
    construct(block * kSlotBlock, std::min(count, (block + 1) * kSlotBlock));
    return OK;
  });
}

// Growth is counted in vertices beyond _vertexCount and added to the current slot count, which in
// a sparse map can differ from the vertex count.
Result<void> MeshMap::Reserve(Int vertexCount)
{
  if (!_layout._dataType)
    return IllegalStateError("MeshMap::Reserve: map not initialised");
  if (vertexCount <= _vertexCount)
    return OK;
  if (_hasSparseIndex)
    RETURN_IF_ERROR(_sparseIndex.EnsureCapacity(vertexCount));
  return ReserveSlots(_marks.GetCount() + vertexCount - _vertexCount);
}

Result<void> MeshMap::Resize(Int vertexCount, Int32 flags)
{
  static_cast<void>(flags);
  if (!_layout._dataType)
    return IllegalStateError("MeshMap::Resize: map not initialised");
  if (vertexCount < 0 || vertexCount > static_cast<Int>(MeshConstant::NGON))
    return IllegalArgumentError(FormatString("MeshMap::Resize: invalid count @", vertexCount));
  // Shrinking keeps vertices below vertexCount at their index, drops the rest, and lets Compact
  // destroy their slots.
  if (vertexCount < _vertexCount)
  {
    BaseArray<MeshValue> newVertex;
    RETURN_IF_ERROR(newVertex.Resize(_vertexCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
    for (Int v = 0; v < _vertexCount; ++v)
      newVertex[v] = v < vertexCount ? static_cast<MeshValue>(v) : MeshConstant::INVALID;
    return Compact(newVertex.GetFirst(), _vertexCount, vertexCount, nullptr, 0);
  }
  const Int added = vertexCount - _vertexCount;
  const Int firstSlot = _marks.GetCount();
  if (_hasSparseIndex)
    RETURN_IF_ERROR(_sparseIndex.EnsureCapacity(vertexCount));
  RETURN_IF_ERROR(AppendSlots(added));
  // Each added vertex gets its own new slot after all existing ones: with 5 vertices and 7 slots,
  // growing to 7 links vertices 5 and 6 to slots 7 and 8; the appends cannot fail once capacity
  // was ensured above.
  if (_hasSparseIndex)
  {
    for (Int k = 0; k < added; ++k)
      static_cast<void>(_sparseIndex.Append(static_cast<MeshValue>(firstSlot + k)));
  }
  _vertexCount = vertexCount;
  return OK;
}

// The copy is built in a separate map and moved in only when every step succeeded, so a failure
// leaves this map unchanged; a source without a class turns this map uninitialised.
Result<void> MeshMap::CopyFrom(const MeshMap& source)
{
  if (this == &source)
    return OK;
  if (!source._class)
  {
    Free();
    return OK;
  }
  MeshMap copy;
  RETURN_IF_ERROR(copy.Init(*source._class, source._type, 0));
  RETURN_IF_ERROR(copy.AppendSlots(source._marks.GetCount()));
  const std::size_t stride = copy._layout._stride;
  for (Int s = 0; s < source._marks.GetCount(); ++s)
  {
    const Byte* from = source._slots.GetFirst() + s * stride;
    Byte* to = copy._slots.GetFirst() + s * stride;
    if (!source._marks[s])
    {
      // Unmarked slots are assigned over the default values AppendSlots built.
      Assign(copy._layout, to, from);
      continue;
    }
    GenericBlock* block = CloneBlock(copy._layout, LoadBlock(from));
    if (!block)
      return OutOfMemoryError();
    // StoreDisjoint takes the mark byte as well as the slot, so the cloned block is written
    // together with its mark.
    StoreDisjoint(copy._layout, to, &copy._marks[s], block);
  }
  RETURN_IF_ERROR(copy._sparseIndex.CopyFrom(source._sparseIndex));
  copy._hasSparseIndex = source._hasSparseIndex;
  copy._vertexCount = source._vertexCount;
  *this = std::move(copy);
  return OK;
}

// The index starts as the identity, vertex v to slot v, so every lookup gives what it gave before;
// after this vertices can lose and gain slots.
Result<void> MeshMap::MakeSparse()
{
  if (_hasSparseIndex)
    return OK;
  RETURN_IF_ERROR(_sparseIndex.Resize(_vertexCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  for (Int v = 0; v < _vertexCount; ++v)
    _sparseIndex[v] = static_cast<MeshValue>(v);
  _hasSparseIndex = true;
  return OK;
}

// INVALID both for a vertex out of range and, in a sparse map, for a vertex without a slot.
MeshValue MeshMap::GetSlotIndex(Int v) const
{
  if (v < 0 || v >= _vertexCount)
    return MeshConstant::INVALID;
  return _hasSparseIndex ? _sparseIndex[v] : static_cast<MeshValue>(v);
}

// The slot stays in the array, reset through ResetSlot; with no vertex linked to it, the next
// Compact drops it.
Result<void> MeshMap::RemoveVertexSlot(Int v)
{
  if (!_hasSparseIndex)
    return IllegalStateError("MeshMap::RemoveVertexSlot: the map has no sparse index");
  if (v < 0 || v >= _vertexCount)
    return IllegalArgumentError(FormatString("MeshMap::RemoveVertexSlot: vertex @ out of range", v));
  const MeshValue s = _sparseIndex[v];
  if (s != MeshConstant::INVALID)
    ResetSlot(_layout, _slots.GetFirst() + s * _layout._stride, &_marks[s]);
  _sparseIndex[v] = MeshConstant::INVALID;
  return OK;
}

// A vertex that already has a slot keeps it; otherwise one new default slot is appended at the end
// and linked.
Result<void> MeshMap::AddVertexSlot(Int v)
{
  if (!_hasSparseIndex)
    return IllegalStateError("MeshMap::AddVertexSlot: the map has no sparse index");
  if (v < 0 || v >= _vertexCount)
    return IllegalArgumentError(FormatString("MeshMap::AddVertexSlot: vertex @ out of range", v));
  if (_sparseIndex[v] != MeshConstant::INVALID)
    return OK;
  const Int s = _marks.GetCount();
  RETURN_IF_ERROR(AppendSlots(1));
  _sparseIndex[v] = static_cast<MeshValue>(s);
  return OK;
}

// Error for a vertex without a slot.
static Error NoSlotError(Int v, Int vertexCount)
{
  // Tells an index out of range apart from a valid vertex whose slot was removed.
  if (v < 0 || v >= vertexCount)
    return IllegalArgumentError(FormatString("MeshMap: vertex @ out of range", v));
  return IllegalArgumentError(FormatString("MeshMap: vertex @ has no slot", v));
}

Result<ConstGenericVertex> MeshMap::GetVertex(Int v) const
{
  const MeshValue s = GetSlotIndex(v);
  if (s == MeshConstant::INVALID)
    return NoSlotError(v, _vertexCount);
  return GetSlot(s);
}

Result<GenericVertex> MeshMap::GetWritableVertex(Int v)
{
  const MeshValue s = GetSlotIndex(v);
  if (s == MeshConstant::INVALID)
    return NoSlotError(v, _vertexCount);
  return GetWritableSlot(s);
}

Result<ConstGenericVertex> MeshMap::GetSlot(Int s) const
{
  if (s < 0 || s >= _marks.GetCount())
    return IllegalArgumentError(FormatString("MeshMap: slot @ out of range", s));
  Byte* slot = const_cast<Byte*>(_slots.GetFirst()) + s * _layout._stride;
  return ConstGenericVertex(&_layout, slot, const_cast<UChar*>(_marks.GetFirst() + s));
}

namespace
{
// One pending failure for the next MakeWritable; exchange in MakeWritable resets it to NONE, so
// each arming fails exactly one call, even across threads.
std::atomic<MAKEWRITABLE_FAILURE> g_makeWritableFailure{MAKEWRITABLE_FAILURE::NONE};
} // namespace

void FailNextMakeWritable(MAKEWRITABLE_FAILURE failure) { g_makeWritableFailure.store(failure); }

// Returns a writable view of slot 0; an armed failure is consumed here before the slot is looked
// up.
Result<GenericVertex> MeshMap::MakeWritable()
{
  if (_marks.IsEmpty())
    return IllegalArgumentError("MeshMap::MakeWritable: the map has no slots");
  switch (g_makeWritableFailure.exchange(MAKEWRITABLE_FAILURE::NONE))
  {
    case MAKEWRITABLE_FAILURE::NOT_WRITABLE:
      return NullptrError("MeshMap::MakeWritable: the storage cannot be made writable");
    case MAKEWRITABLE_FAILURE::NO_FIRST_VALUE: return OutOfMemoryError();
    case MAKEWRITABLE_FAILURE::NONE: break;
  }
  return GetWritableSlot(0);
}

Result<GenericVertex> MeshMap::GetWritableSlot(Int s)
{
  if (s < 0 || s >= _marks.GetCount())
    return IllegalArgumentError(FormatString("MeshMap: slot @ out of range", s));
  return GenericVertex(&_layout, _slots.GetFirst() + s * _layout._stride, _marks.GetFirst() + s);
}

// Null for a vertex without a slot; an unmarked slot holds one value for every polygon and is
// returned as it is, while a marked slot's block is searched for the polygon.
const void* MeshMap::GetValueAtPolygon(Int v, MeshValue polygon) const
{
  const MeshValue s = GetSlotIndex(v);
  if (s == MeshConstant::INVALID)
    return nullptr;
  const Byte* slot = _slots.GetFirst() + s * _layout._stride;
  if (!_marks[s])
    return slot;
  return ConstGenericVertex(&_layout, const_cast<Byte*>(slot), const_cast<UChar*>(_marks.GetFirst() + s))
    .GetValueAtPolygon(polygon);
}

Result<void> MeshMap::SetJoinedValue(Int v, const void* value)
{
  ASSIGN_OR_RETURN(GenericVertex slot, GetWritableVertex(v));
  return slot.SetJoinedValue(value);
}

// The raw slot array is handed out only when it is a plain packed array indexed by vertex: no
// sparse index, stride equal to the value size, at least one slot, and no slot holding a block
// pointer instead of a value.
void* MeshMap::GetWritableValueStorage()
{
  if (!_layout._dataType || _hasSparseIndex || _layout._stride != _layout._dataType->size || _slots.IsEmpty())
    return nullptr;
  if (_layout._allowDisjoint && HasDisjointVertices())
    return nullptr;
  return _slots.GetFirst();
}

// Reuses the writable check; the result is returned as const.
const void* MeshMap::GetValueStorage() const { return const_cast<MeshMap*>(this)->GetWritableValueStorage(); }

String MeshMap::ToString() const
{
  if (!_class)
    return "MeshMap (not initialised)";
  String text = FormatString("MeshMap @ type @, @ vertices, @ slots@", _class->GetClassId(), static_cast<Int32>(_type),
                             _vertexCount, _marks.GetCount(), _hasSparseIndex ? ", sparse" : "");
  for (Int v = 0; v < _vertexCount; ++v)
  {
    Result<ConstGenericVertex> slot = GetVertex(v);
    text += FormatString("\n- V[@]: @", v, slot.IsOk() ? slot.GetValue().ToString() : String("none"));
  }
  return text;
}

Result<void> MeshMap::Compact(const MeshValue* newVertex, Int oldVertexCount, Int newCount, const MeshValue* newPolygon,
                              Int oldPolygonCount)
{
  // Work room of one entry per slot for the overload below.
  BaseArray<MeshValue> scratch;
  RETURN_IF_ERROR(scratch.Resize(_marks.GetCount(), COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  return Compact(newVertex, oldVertexCount, newCount, newPolygon, oldPolygonCount, scratch);
}

// newVertex gives each old vertex its new index or INVALID; newPolygon, when given, renumbers
// polygons inside blocks. Slots referenced by a surviving vertex are kept and numbered in slot
// order, e.g. of slots 0 to 3 only 1 and 3 kept become 0 and 1; every other slot is destroyed.
Result<void> MeshMap::Compact(const MeshValue* newVertex, Int oldVertexCount, Int newCount, const MeshValue* newPolygon,
                              Int oldPolygonCount, BaseArray<MeshValue>& newSlot)
{
  if (oldVertexCount != _vertexCount || !newVertex)
    return IllegalArgumentError("MeshMap::Compact: vertex table does not fit the map");
  const Int slotCount = _marks.GetCount();
  if (newSlot.GetCount() < slotCount)
    return IllegalArgumentError("MeshMap::Compact: work room too small");
  for (Int s = 0; s < slotCount; ++s)
    newSlot[s] = MeshConstant::INVALID;
  for (Int v = 0; v < oldVertexCount; ++v)
  {
    const MeshValue s = GetSlotIndex(v);
    if (s != MeshConstant::INVALID && newVertex[v] != MeshConstant::INVALID)
      newSlot[s] = 0;
  }
  Int kept = 0;
  for (Int s = 0; s < slotCount; ++s)
  {
    if (newSlot[s] != MeshConstant::INVALID)
      newSlot[s] = static_cast<MeshValue>(kept++);
  }
  // Slots move down in order (a slot's new position is never after its old one).
  const std::size_t stride = _layout._stride;
  for (Int s = 0; s < slotCount; ++s)
  {
    Byte* from = _slots.GetFirst() + s * stride;
    const MeshValue target = newSlot[s];
    if (target == MeshConstant::INVALID)
    {
      DestroySlot(s);
      continue;
    }
    // A kept block is renumbered even when its slot does not move.
    if (_marks[s] && newPolygon)
      CompactBlock(_layout, LoadBlock(from), newPolygon, oldPolygonCount);
    if (target == static_cast<MeshValue>(s))
      continue;
    Byte* to = _slots.GetFirst() + target * stride;
    // Block pointers and trivial values move bytewise; other values are constructed at the target
    // and destroyed at the source.
    if (_marks[s] || _layout._trivial)
      std::memcpy(to, from, stride);
    else
    {
      Construct(_layout, to, from);
      Destroy(_layout, from);
    }
    _marks[target] = _marks[s];
  }
  // Each surviving vertex is written at its new index with its slot's new number; a vertex without
  // a slot stays without one.
  if (_hasSparseIndex)
  {
    for (Int v = 0; v < oldVertexCount; ++v)
    {
      const MeshValue s = _sparseIndex[v];
      if (newVertex[v] != MeshConstant::INVALID)
        _sparseIndex[newVertex[v]] = s == MeshConstant::INVALID ? s : newSlot[s];
    }
    static_cast<void>(_sparseIndex.Resize(newCount));
  }
  // The trailing slots were already moved or destroyed above, so truncating the arrays releases no
  // values twice.
  static_cast<void>(_marks.Resize(kept));
  static_cast<void>(_slots.Resize(kept * static_cast<Int>(stride)));
  _vertexCount = newCount;
  return OK;
}

// An estimate: the object, the capacities of the three arrays (sparse entries counted as 4 bytes),
// and for each block its header plus capacity × (5 + value size) + 15, e.g. capacity 4 with 8-byte
// values adds the header plus 67.
Int MeshMap::GetMemoryUsage() const
{
  Int bytes =
    static_cast<Int>(sizeof(MeshMap)) + _slots.GetCapacity() + _marks.GetCapacity() + _sparseIndex.GetCapacity() * 4;
  for (Int s = 0; s < _marks.GetCount(); ++s)
  {
    if (_marks[s])
    {
      const GenericBlock* block = LoadBlock(_slots.GetFirst() + s * _layout._stride);
      bytes +=
        static_cast<Int>(sizeof(GenericBlock)) + block->capacity * (5 + static_cast<Int>(_layout._dataType->size)) + 15;
    }
  }
  return bytes;
}

} // namespace redov
