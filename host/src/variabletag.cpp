// Variable tags: one block of fixed-size records per point or polygon.
#include "veriri/variabletag.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "elementremap.h"
#include "storedvalues.h"
#include "veriri/polygonobject.h"

namespace
{
// Set through SetModeSwitchFails; while true, SetPerPointMode refuses any real mode change before
// reading the owner or allocating.
std::atomic<Bool> g_modeSwitchFails{false};

// Bytes of one record of a tag type (vertex colours: one colour per point or four per polygon).
Int32 RecordSize(Int32 type, Bool perPoint)
{
  switch (type)
  {
    case Tpoint:
    case Tsticktexture: return sizeof(Vector);
    case Tpolygon: return sizeof(CPolygon);
    case Tuvw: return sizeof(UVWStruct);
    case Tnormal: return sizeof(NormalStruct);
    case Tvertexcolor: return perPoint ? sizeof(ColorA32) : sizeof(VertexColorStruct);
    // Tvertexmap, Tsoftselection and any unlisted type store one Float32 per record.
    default: return sizeof(Float32);
  }
}

// Scalar kind the records of a variable tag are made of.
enum class SCALARKIND
{
  INT32,
  FLOAT32,
  VECTOR,
};

// The scalar kind of a tag type's records.
SCALARKIND ScalarKindOf(Int32 type)
{
  switch (type)
  {
    case Tpolygon: return SCALARKIND::INT32;
    case Tpoint:
    case Tsticktexture:
    case Tuvw:
    case Tnormal: return SCALARKIND::VECTOR;
    // Vertex colours land here too, so their records are streamed as elementSize / sizeof(Float32)
    // floats.
    default: return SCALARKIND::FLOAT32;
  }
}

// Bytes of one scalar of a kind in memory.
Int32 ScalarSize(SCALARKIND kind)
{
  switch (kind)
  {
    case SCALARKIND::INT32: return sizeof(Int32);
    case SCALARKIND::FLOAT32: return sizeof(Float32);
    default: return sizeof(Vector);
  }
}

// Bytes of one scalar of a kind in a stream.
Int64 StoredScalarSize(SCALARKIND kind)
{
  switch (kind)
  {
    case SCALARKIND::INT32: return STORED_INT32_BYTES;
    case SCALARKIND::FLOAT32: return STORED_FLOAT32_BYTES;
    default: return STORED_VECTOR_BYTES;
  }
}

// Writes count scalars of a kind from data.
Bool WriteScalars(FileStream& stream, SCALARKIND kind, const void* data, Int64 count)
{
  switch (kind)
  {
    case SCALARKIND::INT32: return WriteValues(stream, static_cast<const Int32*>(data), count);
    case SCALARKIND::FLOAT32: return WriteValues(stream, static_cast<const Float32*>(data), count);
    default: return WriteValues(stream, static_cast<const Vector*>(data), count);
  }
}

// Reads count scalars of a kind into data.
Bool ReadScalars(FileStream& stream, SCALARKIND kind, void* data, Int64 count)
{
  switch (kind)
  {
    case SCALARKIND::INT32: return ReadValues(stream, static_cast<Int32*>(data), count);
    case SCALARKIND::FLOAT32: return ReadValues(stream, static_cast<Float32*>(data), count);
    default: return ReadValues(stream, static_cast<Vector*>(data), count);
  }
}
} // namespace

Bool VariableTag::IsVariableType(Int32 type)
{
  switch (type)
  {
    case Tpoint:
    case Tpolygon:
    case Tuvw:
    case Tnormal:
    case Tvertexmap:
    case Tsoftselection:
    case Tsticktexture:
    case Tvertexcolor: return true;
    default: return false;
  }
}

void VariableTag::SetModeSwitchFails(Bool fails) { g_modeSwitchFails = fails; }

VariableTag::~VariableTag() { redov::FreeMemory(_data); }

// Which count the records follow: UVW, normal and polygon tags have one per polygon, vertex
// colours go by their mode, and every other type has one per point.
Bool VariableTag::IsPerPoint() const
{
  switch (GetType())
  {
    case Tpolygon:
    case Tuvw:
    case Tnormal: return false;
    case Tvertexcolor: return _perPoint;
    default: return true;
  }
}

Int32 VariableTag::GetElementSize() const { return RecordSize(GetType(), _perPoint); }

// Passing the current count as the old count with no map makes ApplyChange keep the leading
// records and zero any new ones.
Bool VariableTag::Resize(Int32 count)
{
  if (count < 0)
    return false;
  return ApplyChange(VariableChanged{_count, count, nullptr});
}

Bool VariableTag::ApplyChange(const VariableChanged& change)
{
  if (change.newCount < 0)
    return false;
  // With the data dropped only the count is tracked, so later messages still keep it in step with
  // the object.
  if (_dataDropped)
  {
    _count = change.newCount;
    return true;
  }
  // Nothing moves when the count stays and no map reorders the elements.
  if (!change.map && change.newCount == _count)
    return true;
  if (!change.map)
    return ResizeInPlace(change.newCount);
  Bool ok = true;
  // On failure this returns before _data or _count changes, so the tag keeps its old records.
  void* block = RemapElementBlock(_data, _count, GetElementSize(), change, ok);
  if (!ok)
    return false;
  SetBlock(block, static_cast<std::size_t>(change.newCount) * static_cast<std::size_t>(GetElementSize()));
  _count = change.newCount;
  return true;
}

// Only grows: a request no larger than the current capacity, or any request once the data was
// dropped, succeeds without reallocating.
Bool VariableTag::Reserve(Int32 count)
{
  const std::size_t bytes = static_cast<std::size_t>(GetElementSize()) * static_cast<std::size_t>(count);
  if (_dataDropped || bytes <= _capacityBytes)
    return true;
  void* block = redov::ReallocMemory(_data, bytes);
  if (!block)
    return false;
  _data = block;
  _capacityBytes = bytes;
  return true;
}

Bool VariableTag::ResizeInPlace(Int32 count)
{
  // Zero records frees the block outright rather than keeping capacity.
  if (count == 0)
  {
    SetBlock(nullptr, 0);
    _count = 0;
    return true;
  }
  // Taken before Reserve; with no block there are no records to keep, so every requested record is
  // zeroed.
  const Bool hadData = _data != nullptr;
  if (!Reserve(count))
    return false;
  const std::size_t elementSize = static_cast<std::size_t>(GetElementSize());
  const std::size_t kept = hadData ? static_cast<std::size_t>(std::min(_count, count)) : 0;
  // Growing 3 to 5 keeps records 0 to 2 and clears 3 and 4; shrinking 5 to 2 clears nothing and
  // keeps the capacity.
  if (static_cast<std::size_t>(count) > kept)
    ClearBytes(static_cast<UChar*>(_data) + kept * elementSize, (static_cast<std::size_t>(count) - kept) * elementSize);
  _count = count;
  return true;
}

// Takes ownership of block; the old block is freed unless it is the same pointer, and a null block
// records zero capacity.
void VariableTag::SetBlock(void* block, std::size_t bytes)
{
  if (block != _data)
    redov::FreeMemory(_data);
  _data = block;
  _capacityBytes = block ? bytes : 0;
}

// Afterwards ApplyChange only tracks the count, Reserve allocates nothing and the colour accessors
// fail on the null block.
void VariableTag::DropData()
{
  SetBlock(nullptr, 0);
  _dataDropped = true;
}

Bool VariableTag::FollowsCountChange(Int32 id) const
{
  // Point-based tags follow MSG_POINTS_CHANGED, polygon-based ones MSG_POLYGONS_CHANGED.
  return (id == MSG_POINTS_CHANGED && IsPerPoint()) || (id == MSG_POLYGONS_CHANGED && !IsPerPoint());
}

Bool VariableTag::Message(Int32 id, void* data)
{
  BaseTag::Message(id, data);
  // For a followed message, data must point to a VariableChanged; other messages and null data
  // return false after the base has seen them.
  if (!FollowsCountChange(id) || !data)
    return false;
  return ApplyChange(*static_cast<const VariableChanged*>(data));
}

Bool VariableTag::SetPerPointMode(Bool perPoint)
{
  if (GetType() != Tvertexcolor)
    return false;
  // Staying in the current mode succeeds without needing an owner; only a real switch needs the
  // polygon object below.
  if (perPoint == _perPoint)
    return true;
  if (g_modeSwitchFails)
    return false;
  BaseObject* owner = GetObject();
  if (!owner || !owner->IsInstanceOf(Opolygon))
    return false;
  const PolygonObject* object = static_cast<const PolygonObject*>(owner);
  const Int32 pointCount = object->GetPointCount();
  const Int32 polygonCount = object->GetPolygonCount();
  const CPolygon* polygons = object->GetPolygonR();
  const Int32 newCount = perPoint ? pointCount : polygonCount;
  const std::size_t elementSize = perPoint ? sizeof(ColorA32) : sizeof(VertexColorStruct);
  void* block = nullptr;
  // The new block starts cleared, so colours no polygon corner maps to stay zero; with zero
  // elements it stays null.
  if (newCount > 0)
  {
    block = redov::AllocClearedMemory(elementSize * static_cast<std::size_t>(newCount));
    if (!block)
      return false;
  }
  // Each pointer names whichever of the old and new blocks holds that layout; the limits are those
  // blocks' record counts, so no index leaves either.
  ColorA32* pointColors = static_cast<ColorA32*>(perPoint ? block : _data);
  VertexColorStruct* cornerColors = static_cast<VertexColorStruct*>(perPoint ? _data : block);
  const Int32 pointLimit = perPoint ? pointCount : _count;
  const Int32 polygonLimit = perPoint ? _count : polygonCount;
  // A null polygon array or block skips the copy, but the mode and count still switch below.
  for (Int32 p = 0; p < polygonCount && p < polygonLimit && polygons && pointColors && cornerColors; ++p)
  {
    const Int32 corners[4] = {polygons[p].a, polygons[p].b, polygons[p].c, polygons[p].d};
    ColorA32* cornerValues[4] = {&cornerColors[p].a, &cornerColors[p].b, &cornerColors[p].c, &cornerColors[p].d};
    for (Int32 k = 0; k < 4; ++k)
    {
      // Corners with indices outside the per-point side, such as negatives, are skipped.
      if (corners[k] < 0 || corners[k] >= pointLimit)
        continue;
      // A point shared by several corners keeps the colour of the last one visited: point 7 used
      // by polygons 0 and 2 ends with polygon 2's colour.
      if (perPoint)
        pointColors[corners[k]] = *cornerValues[k];
      else
        *cornerValues[k] = pointColors[corners[k]];
    }
  }
  SetBlock(block, elementSize * static_cast<std::size_t>(newCount));
  _count = newCount;
  _perPoint = perPoint;
  return true;
}

Bool VariableTag::SetPointColor(Int32 point, const ColorA32& color)
{
  if (GetType() != Tvertexcolor || !_perPoint || !_data || point < 0 || point >= _count)
    return false;
  static_cast<ColorA32*>(_data)[point] = color;
  return true;
}

Bool VariableTag::GetPolygonColors(Int32 polygon, VertexColorStruct& colors) const
{
  if (GetType() != Tvertexcolor || _perPoint || !_data || polygon < 0 || polygon >= _count)
    return false;
  colors = static_cast<const VertexColorStruct*>(_data)[polygon];
  return true;
}

Bool VariableTag::SetPolygonColors(Int32 polygon, const VertexColorStruct& colors)
{
  if (GetType() != Tvertexcolor || _perPoint || !_data || polygon < 0 || polygon >= _count)
    return false;
  static_cast<VertexColorStruct*>(_data)[polygon] = colors;
  return true;
}

// dest must be a VariableTag. Only the used bytes are copied, not spare capacity, and an
// allocation failure leaves dest unchanged.
Bool VariableTag::CopyDataTo(BaseTag* dest) const
{
  VariableTag* target = static_cast<VariableTag*>(dest);
  void* block = nullptr;
  const std::size_t bytes = static_cast<std::size_t>(GetElementSize()) * static_cast<std::size_t>(_count);
  if (_data && bytes > 0)
  {
    block = redov::AllocMemory(bytes);
    if (!block)
      return false;
    CopyBytes(block, _data, bytes);
  }
  target->SetBlock(block, bytes);
  target->_count = _count;
  target->_perPoint = _perPoint;
  target->_dataDropped = _dataDropped;
  return true;
}

// Stored form: has-data flag, per-point flag, count, then the records as typed scalars; dropped
// data stores the count alone.
Bool VariableTag::WriteTagData(FileStream& stream) const
{
  const Bool hasData = !_dataDropped;
  if (!stream.WriteBool(hasData) || !stream.WriteBool(_perPoint) || !stream.WriteInt32(_count))
    return false;
  if (!hasData || _count == 0)
    return true;
  const SCALARKIND kind = ScalarKindOf(GetType());
  const Int64 scalars = static_cast<Int64>(_count) * (GetElementSize() / ScalarSize(kind));
  return _data && WriteScalars(stream, kind, _data, scalars);
}

Bool VariableTag::ReadTagData(FileStream& stream, Int32 level)
{
  Bool hasData = false;
  Bool perPoint = true;
  Int32 count = 0;
  if (level != 0 || !stream.ReadBool(&hasData) || !stream.ReadBool(&perPoint) || !stream.ReadInt32(&count) || count < 0)
    return false;
  // Only vertex colour tags switch to per-corner storage.
  if (!perPoint && GetType() != Tvertexcolor)
    return false;
  // Stored without data: the tag keeps just the count, as after DropData.
  if (!hasData)
  {
    DropData();
    _count = count;
    _perPoint = perPoint;
    return true;
  }
  const SCALARKIND kind = ScalarKindOf(GetType());
  const Int32 elementSize = RecordSize(GetType(), perPoint);
  const Int64 scalars = static_cast<Int64>(count) * (elementSize / ScalarSize(kind));
  // Refuses before allocating when the stream is too short: 10 vertex map records need 10 scalars
  // of 5 stream bytes, so 50 bytes must remain.
  if (scalars > (stream.GetSize() - stream.GetPosition()) / StoredScalarSize(kind))
    return false;
  void* block = nullptr;
  if (scalars > 0)
  {
    block = redov::AllocMemory(static_cast<std::size_t>(elementSize) * static_cast<std::size_t>(count));
    // On any failure the new block is freed and the tag keeps its previous data.
    if (!block || !ReadScalars(stream, kind, block, scalars))
    {
      redov::FreeMemory(block);
      return false;
    }
  }
  SetBlock(block, static_cast<std::size_t>(elementSize) * static_cast<std::size_t>(count));
  _count = count;
  _perPoint = perPoint;
  _dataDropped = false;
  return true;
}
