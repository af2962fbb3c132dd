#include "utils/tags_to_maps_values.h"

#include <algorithm>
#include <cmath>

#include "redov/core/assert.h"
#include "redov/core/parallelfor.h"
#include "redov/core/prefetch.h"
#include "redov/core/profiling.h"
#include "redov/mesh/meshvaluetypes.h"
#include "utils/customdatatag.h"
#include "utils/customdatataglib.h"
#include "utils/tags_to_maps.h"
#include "veriri/character.h"
#include "veriri/sdstag.h"
#include "veriri/variabletag.h"

namespace redov
{

namespace
{

constexpr const char kUnit[] = "source/utils/poly_to_mesh";

REDOV_PROFILING_FUNCTION(g_convertTagProfile, kUnit, "ConvertTagToMeshMap");

// Bits 0 to 29 of a corner code: the source polygon; bits 30 and 31: the corner.
constexpr UInt32 kCornerPolygonMask = 0x3FFFFFFFu;

// ---------------------------------------------------------------------------------------------
// Values into one map.

// How a map stores one value, by the map's data type.
enum class VALUEFORM
{
  NONE,
  UV,
  UVW,
  NORMAL,
  RGB,
  RGBA,
  WEIGHT,
  VECTOR,
};

VALUEFORM FormOf(const DataType* dataType)
{
  if (dataType == &GetDataType<VertexUV>())
    return VALUEFORM::UV;
  if (dataType == &GetDataType<VertexUVW>())
    return VALUEFORM::UVW;
  if (dataType == &GetDataType<VertexNormal>())
    return VALUEFORM::NORMAL;
  if (dataType == &GetDataType<VertexRGB>())
    return VALUEFORM::RGB;
  if (dataType == &GetDataType<VertexRGBA>())
    return VALUEFORM::RGBA;
  if (dataType == &GetDataType<VertexWeight>())
    return VALUEFORM::WEIGHT;
  if (dataType == &GetDataType<Vector>())
    return VALUEFORM::VECTOR;
  return VALUEFORM::NONE;
}

// One value as the host gives it: up to four Float32 components, or a vector of Float64.
struct HostValue
{
  Float32 c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  Vector vector;
};

// Stores value in the form of the map: entry -1 the joined value, else that entry of the block.
Result<void> StoreValue(GenericVertex& slot, Int entry, VALUEFORM form, const HostValue& value)
{
  auto store = [&slot, entry](const auto& typed) -> Result<void> {
    if (entry < 0)
      return slot.SetJoinedValueAs(typed);
    return slot.SetPolyDataValueAtIndex(entry, &typed);
  };
  const Float32* c = value.c;
  switch (form)
  {
    case VALUEFORM::UV: return store(VertexUV{c[0], c[1]});
    case VALUEFORM::UVW: return store(VertexUVW{c[0], c[1], c[2]});
    case VALUEFORM::NORMAL: return store(VertexNormal{c[0], c[1], c[2]});
    case VALUEFORM::RGB: return store(VertexRGB{c[0], c[1], c[2]});
    case VALUEFORM::RGBA: return store(VertexRGBA{c[0], c[1], c[2], c[3]});
    case VALUEFORM::WEIGHT: return store(VertexWeight{static_cast<Float64>(c[0])});
    case VALUEFORM::VECTOR: return store(value.vector);
    default: return OK;
  }
}

// One corner gathered for a vertex: its mesh polygon and four Float32 values.
struct CornerRecord
{
  MeshValue polygon = 0;
  Float32 c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Exact equality of all four values; a NaN never equals anything.
Bool SameValues(const CornerRecord& a, const CornerRecord& b)
{
  return a.c[0] == b.c[0] && a.c[1] == b.c[1] && a.c[2] == b.c[2] && a.c[3] == b.c[3];
}

// A total order on Float32 for sorting: numbers ascending, then every NaN (NaNs tie).
Int32 CompareTotal(Float32 a, Float32 b)
{
  const Bool aNaN = std::isnan(a), bNaN = std::isnan(b);
  if (aNaN || bNaN)
    return aNaN == bNaN ? 0 : (aNaN ? 1 : -1);
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Records by their four values in total order, ties by mesh polygon.
Bool CornerRecordLess(const CornerRecord& a, const CornerRecord& b)
{
  for (Int32 i = 0; i < 4; ++i)
  {
    const Int32 order = CompareTotal(a.c[i], b.c[i]);
    if (order != 0)
      return order < 0;
  }
  return a.polygon < b.polygon;
}

// What the per-vertex routine reads for one record.
struct TransferSource
{
  BaseTag* tag = nullptr;
  Int32 tagType = 0;
  MeshMap* map = nullptr;
  VALUEFORM form = VALUEFORM::NONE;
  const void* data = nullptr;
  Bool perVertex = true;
  Int32 componentCount = 3;
  Int32 morphDataType = 0;
  Int32 dataIndex = -1;
  Int32 dataSubIndex = -1;
  Int32 index = -1;
  // Elements the data holds: points for per-point data, polygons for per-polygon data.
  Int32 elementCount = 0;
  const CPolygon* polygons = nullptr;
  Int32 polygonCount = 0;
  MeshObjectInterface* mesh = nullptr;
  const BaseArray<MeshValue*>* ngonCorners = nullptr;
  const BaseArray<UInt32>* plainCorners = nullptr;
  // Per entry of the mesh's vertex polygon lists: the vertex's position in its n-gon (see
  // BuildNgonCornerPositions); empty when the mesh has no n-gon.
  const BaseArray<Int32>* ngonPositions = nullptr;
  // Custom data tag in per-corner storage (null for other tags) and its values' type.
  BaseTag* customDataTag = nullptr;
  const DataType* customType = nullptr;
};

// The first position of v in the full vertex list of polygon p, the (index)-th polygon of v's
// list around: from the n-gon table, else by scanning the (at most four) corners; -1 when absent.
Result<Int32> FindCornerPosition(const TransferSource& source, const MeshPolygonList& around, Int index, Int v)
{
  const MeshValue p = around[index];
  const MeshPolygon* polygon = source.mesh->GetPolygon(p);
  if (!polygon)
    return Int32(-1);
  if (polygon->IsNgon() && !source.ngonPositions->IsEmpty())
    return (*source.ngonPositions)[around.begin() + index - source.mesh->_vertexPolygonList.Entries().GetFirst()];
  if (!polygon->IsNgon())
  {
    // A triangle or quad: its corners are its words (a triangle's fourth is none, never v).
    for (Int32 i = 0; i < 4; ++i)
    {
      if ((*polygon)[i] == static_cast<MeshValue>(v))
        return i;
    }
    return Int32(-1);
  }
  const Int32 count = polygon->GetAllVertexCount();
  const MeshValue* vertices = polygon->GetAllVertexPtr();
  if (count > 0 && !vertices)
    return UnknownError(FormatString("@: call to GetAllVertexPtr failed", "ConvertTagToMeshMap"));
  for (Int32 i = 0; i < count; ++i)
  {
    if (vertices[i] == static_cast<MeshValue>(v))
      return i;
  }
  return Int32(-1);
}

// Reads the per-point value of point v into value; false when the data holds no value for v.
Bool ReadPointValue(const TransferSource& source, Int v, HostValue& value)
{
  if (source.tagType == Tposemorph)
  {
    MorphNode* node = static_cast<MorphNode*>(const_cast<void*>(source.data));
    const Int32 point = static_cast<Int32>(v);
    switch (static_cast<MORPHDATATYPE>(source.morphDataType))
    {
      case MORPHDATATYPE::POINT:
        if (point >= node->GetPointCount())
          return false;
        value.vector = node->GetPoint(point);
        return true;
      case MORPHDATATYPE::VERTEXMAP: value.c[0] = node->GetVertexMapValue(source.dataIndex, point); return true;
      case MORPHDATATYPE::WEIGHT:
        value.c[0] = node->GetWeightMapValue(source.dataIndex, source.dataSubIndex, point);
        return true;
      default: return false;
    }
  }
  if (v >= source.elementCount)
    return false;
  switch (source.tagType)
  {
    case Tsticktexture: value.vector = static_cast<const Vector*>(source.data)[v]; return true;
    case Tvertexcolor:
    {
      const ColorA32& color = static_cast<const ColorA32*>(source.data)[v];
      const Bool withAlpha = source.componentCount == 4;
      value.c[0] = withAlpha ? color.r : color.r * color.a;
      value.c[1] = withAlpha ? color.g : color.g * color.a;
      value.c[2] = withAlpha ? color.b : color.b * color.a;
      value.c[3] = color.a;
      return true;
    }
    case Tsds:
      if (source.index != kSdsPoints)
        return false;
      value.c[0] = static_cast<const Float32*>(source.data)[v];
      return true;
    case Tvertexmap:
    case Tsoftselection:
    case Tweights: value.c[0] = static_cast<const Float32*>(source.data)[v]; return true;
    default: return false;
  }
}

// One corner of a four-corner record of vectors (corners a, b, c, d).
template <typename RECORD>
const Vector& CornerOf(const RECORD& record, Int32 k)
{
  const Vector* corners[4] = {&record.a, &record.b, &record.c, &record.d};
  return *corners[k];
}

// Reads corner k of source polygon s into record (x, y, z, 0 for vectors; r, g, b, a for colours;
// the weight of the side that starts at the corner for edge weights, a triangle's corner c starting
// its closing side c-a); false when the data holds no value for s.
Bool ReadCornerValue(const TransferSource& source, UInt32 s, Int32 k, CornerRecord& record)
{
  auto fromVector = [&record](const Vector& v) {
    record.c[0] = static_cast<Float32>(v.x);
    record.c[1] = static_cast<Float32>(v.y);
    record.c[2] = static_cast<Float32>(v.z);
    record.c[3] = 0.0f;
  };
  if (source.tagType == Tposemorph)
  {
    MorphNode* node = static_cast<MorphNode*>(const_cast<void*>(source.data));
    UVWStruct uvw;
    if (static_cast<MORPHDATATYPE>(source.morphDataType) != MORPHDATATYPE::UV ||
        !node->GetUV(source.dataIndex, static_cast<Int32>(s), uvw))
      return false;
    fromVector(CornerOf(uvw, k));
    return true;
  }
  if (s >= static_cast<UInt32>(source.elementCount))
    return false;
  switch (source.tagType)
  {
    case Tuvw: fromVector(CornerOf(static_cast<const UVWStruct*>(source.data)[s], k)); return true;
    case Tnormal: fromVector(CornerOf(static_cast<const NormalStruct*>(source.data)[s], k)); return true;
    case Tvertexcolor:
    {
      const VertexColorStruct& colors = static_cast<const VertexColorStruct*>(source.data)[s];
      const ColorA32* corners[4] = {&colors.a, &colors.b, &colors.c, &colors.d};
      record.c[0] = corners[k]->r;
      record.c[1] = corners[k]->g;
      record.c[2] = corners[k]->b;
      record.c[3] = corners[k]->a;
      return true;
    }
    case Tsds:
    {
      const Bool triangle =
        source.polygons && s < static_cast<UInt32>(source.polygonCount) && source.polygons[s].IsTriangle();
      record.c[0] = static_cast<const Float32*>(source.data)[4 * Int(s) + (triangle && k == 2 ? 3 : k)];
      record.c[1] = record.c[2] = record.c[3] = 0.0f;
      return true;
    }
    default: return false;
  }
}

// The corner code of position i of mesh polygon p's full vertex list (none when unknown).
UInt32 CornerCodeOf(const TransferSource& source, MeshValue p, Int32 i)
{
  const BaseArray<MeshValue*>& ngons = *source.ngonCorners;
  if (p < static_cast<UInt64>(ngons.GetCount()))
    return ngons[p][i];
  const BaseArray<UInt32>& plain = *source.plainCorners;
  if (p >= static_cast<UInt64>(plain.GetCount()) || plain[p] == kTranslateNone)
    return kTranslateNone;
  return static_cast<UInt32>(i) << 30 | plain[p];
}

// The corner of source polygon s that the code's corner k stands for at point v: the side's end
// when the code names the side that ends at v; a triangle's corner 3 is its corner c.
Int32 AdjustCorner(const TransferSource& source, UInt32 s, Int32 k, Int v)
{
  if (!source.polygons || s >= static_cast<UInt32>(source.polygonCount))
    return k;
  const CPolygon& polygon = source.polygons[s];
  const Int32 points[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
  if (points[k] != v)
    k = (k + 1) & 3;
  if (k == 3 && polygon.IsTriangle())
    k = 2;
  return k;
}

// Calls visit(p, s, k) -> Result<void> for every polygon p around v, in list order, whose corner
// at v traces back to corner k of source polygon s; a corner without a code is reported by
// assertion and skipped.
template <typename VISIT>
Result<void> ForEachSourceCorner(const TransferSource& source, Int v, const MeshPolygonList& around, VISIT&& visit)
{
  for (Int index = 0; index < around.GetCount(); ++index)
  {
    const MeshValue p = around[index];
    ASSIGN_OR_RETURN(const Int32 position, FindCornerPosition(source, around, index, v));
    MeshValue found = MeshConstant::INVALID;
    if (position >= 0)
      found = CornerCodeOf(source, p, position);
    if (found == MeshConstant::INVALID)
    {
      DebugAssert(found != MeshConstant::INVALID);
      continue;
    }
    const UInt32 s = found & kCornerPolygonMask;
    RETURN_IF_ERROR(visit(p, s, AdjustCorner(source, s, static_cast<Int32>(found >> 30), v)));
  }
  return OK;
}

// Gathers one corner record per polygon around v that has a value; clears allEqual when two
// gathered values differ.
Result<void> GatherCorners(const TransferSource& source, Int v, BaseArray<CornerRecord>& records, Bool& allEqual)
{
  const MeshPolygonList around = source.mesh->GetVertexPolygons(v);
  records.Reset();
  RETURN_IF_ERROR(records.EnsureCapacity(around.GetCount()));
  allEqual = true;
  return ForEachSourceCorner(source, v, around, [&](MeshValue p, UInt32 s, Int32 k) -> Result<void> {
    CornerRecord record;
    if (!ReadCornerValue(source, s, k, record))
      return OK;
    record.polygon = p;
    if (!records.IsEmpty() && !SameValues(record, records[0]))
      allEqual = false;
    return records.Append(record);
  });
}

// The gathered value of a record as the map stores it.
HostValue ValueOf(const CornerRecord& record)
{
  HostValue value;
  std::copy(record.c, record.c + 4, value.c);
  return value;
}

// Writes v's gathered corners: one joined value when they agree (not for normals or edge maps),
// else a block sorted by value with equal runs joined (normals never joined).
Result<void> WriteCorners(const TransferSource& source, GenericVertex& mapVertex, BaseArray<CornerRecord>& records,
                          Bool allEqual)
{
  const Bool normals = source.tagType == Tnormal;
  if (source.map->GetType() != MESHMAPTYPE::EDGE && !normals && allEqual)
  {
    if (records.IsEmpty())
      return OK;
    return StoreValue(mapVertex, -1, source.form, ValueOf(records[0]));
  }
  std::sort(records.begin(), records.end(), CornerRecordLess);
  RETURN_IF_ERROR(mapVertex.AllocDisjoint(records.GetCount()));
  DebugAssert(mapVertex.IsDisjoint());
  Int runStart = 0;
  for (Int e = 0; e < records.GetCount(); ++e)
  {
    RETURN_IF_ERROR(mapVertex.SetPolygonIndexAtIndex(e, records[e].polygon));
    const Bool joined = e > 0 && !normals && SameValues(records[e], records[runStart]);
    if (!joined)
      runStart = e;
    RETURN_IF_ERROR(mapVertex.SetJoined(e, joined));
    RETURN_IF_ERROR(StoreValue(mapVertex, e, source.form, ValueOf(records[e])));
  }
  return OK;
}

// The custom data values gathered for one vertex: copies made through the data type into one
// buffer (destroyed through it again), and per value its mesh polygon and position.
class CustomCorners
{
public:
  explicit CustomCorners(const DataType& type)
    : _type(type), _stride((type.size + type.alignment - 1) / type.alignment * type.alignment)
  {
  }
  ~CustomCorners()
  {
    Clear();
    FreeMemory(_values);
  }
  CustomCorners(const CustomCorners&) = delete;
  CustomCorners& operator=(const CustomCorners&) = delete;

  // Destroys the values; keeps the memory.
  void Clear()
  {
    for (Int i = 0; i < _count; ++i)
      _type.destruct(At(i));
    _count = 0;
    pairs.Reset();
  }
  // Empties the list and makes room for count values; the out-of-memory error when it cannot.
  Result<void> Reset(Int count)
  {
    Clear();
    RETURN_IF_ERROR(pairs.EnsureCapacity(count));
    if (count <= _capacity)
      return OK;
    FreeMemory(_values);
    _values = static_cast<Byte*>(AllocMemory(std::size_t(count) * std::max<std::size_t>(_stride, 1)));
    _capacity = _values ? count : 0;
    return _values ? Result<void>(OK) : Result<void>(OutOfMemoryError());
  }
  // Copies value in, through the data type, as the next value, for polygon (room was made).
  Result<void> Add(MeshValue polygon, const void* value)
  {
    _type.copy(At(_count), value);
    ++_count;
    return pairs.Append({polygon, _count - 1});
  }
  // The value of a pair.
  const void* ValueOf(const std::pair<MeshValue, Int>& pair) { return At(pair.second); }

  BaseArray<std::pair<MeshValue, Int>> pairs; // {mesh polygon, position of its value}

private:
  void* At(Int i) { return _values + std::size_t(i) * _stride; }

  const DataType& _type;
  std::size_t _stride;
  Byte* _values = nullptr;
  Int _count = 0;
  Int _capacity = 0;
};

// Transfers the per-corner custom data values of vertex v: one joined value when they all agree,
// else a block sorted by value (polygon on ties) whose equal runs are joined.
Result<void> TransferCustomVertex(const TransferSource& source, Int v, CustomCorners& corners)
{
  ASSIGN_OR_RETURN(GenericVertex mapVertex, source.map->GetWritableVertex(v));
  const DataType& type = *source.customType;
  const MeshPolygonList around = source.mesh->GetVertexPolygons(v);
  RETURN_IF_ERROR(corners.Reset(around.GetCount()));
  RETURN_IF_ERROR(ForEachSourceCorner(source, v, around, [&](MeshValue p, UInt32 s, Int32 k) -> Result<void> {
    const void* value = nullptr;
    if constexpr (CARRIES_CUSTOMDATA)
      value = CustomDataTagLib::GetValue(source.customDataTag, static_cast<Int32>(s), k);
    return value ? corners.Add(p, value) : Result<void>(OK);
  }));
  BaseArray<std::pair<MeshValue, Int>>& pairs = corners.pairs;
  Bool allEqual = true;
  for (Int i = 1; i < pairs.GetCount() && allEqual; ++i)
    allEqual = type.equal(corners.ValueOf(pairs[i]), corners.ValueOf(pairs[0]));
  if (allEqual)
    return pairs.IsEmpty() ? Result<void>(OK) : mapVertex.SetJoinedValue(corners.ValueOf(pairs[0]));

  // A stable merge sort stays within its range even when the type's order is not a strict one.
  std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& a, const auto& b) {
    if (type.less && type.less(corners.ValueOf(a), corners.ValueOf(b)))
      return true;
    if (type.less && type.less(corners.ValueOf(b), corners.ValueOf(a)))
      return false;
    return a.first < b.first;
  });
  RETURN_IF_ERROR(mapVertex.AllocDisjoint(pairs.GetCount()));
  DebugAssert(mapVertex.IsDisjoint());
  Int runStart = 0;
  for (Int e = 0; e < pairs.GetCount(); ++e)
  {
    RETURN_IF_ERROR(mapVertex.SetPolygonIndexAtIndex(e, pairs[e].first));
    const Bool joined = e > 0 && type.equal(corners.ValueOf(pairs[e]), corners.ValueOf(pairs[runStart]));
    if (!joined)
    {
      runStart = e;
      RETURN_IF_ERROR(mapVertex.SetPolyDataValueAtIndex(e, corners.ValueOf(pairs[e])));
    }
    RETURN_IF_ERROR(mapVertex.SetJoined(e, joined));
  }
  return OK;
}

// How many vertices ahead the corner codes and then the source records around them are asked for.
constexpr Int kCodesAhead = 16;
constexpr Int kRecordsAhead = 8;

// Bytes of one source polygon's values in data stored per polygon corner, one record per polygon;
// 0 for data stored otherwise.
std::size_t PolygonRecordBytes(const TransferSource& source)
{
  if (source.perVertex)
    return 0;
  switch (source.tagType)
  {
    case Tuvw: return sizeof(UVWStruct);
    case Tnormal: return sizeof(NormalStruct);
    case Tvertexcolor: return sizeof(VertexColorStruct);
    default: return 0;
  }
}

// Asks early for the scattered reads of the corners around vertex v of a mesh whose polygons come
// in no order: the mesh polygons and their corner codes first (codesOnly), then, a few vertices
// later when the codes have arrived, the source polygons and their records of recordBytes. Only
// hints: nothing changes, and v at or past end asks for nothing.
void PrefetchVertexCorners(const TransferSource& source, Int v, Int end, Bool codesOnly, std::size_t recordBytes)
{
  if (v >= end)
    return;
  const BaseArray<UInt32>& plain = *source.plainCorners;
  const Int ngonCount = source.ngonCorners->GetCount();
  for (const MeshValue p : source.mesh->GetVertexPolygons(v))
  {
    if (Int(p) < ngonCount || Int(p) >= plain.GetCount())
      continue;
    if (codesOnly)
    {
      PrefetchBytes(source.mesh->GetPolygon(Int(p)), sizeof(MeshPolygon));
      PrefetchBytes(&plain[Int(p)], sizeof(UInt32));
      continue;
    }
    const UInt32 s = plain[Int(p)] & kCornerPolygonMask;
    if (plain[Int(p)] == kTranslateNone || s >= UInt32(source.polygonCount) || s >= UInt32(source.elementCount))
      continue;
    PrefetchBytes(&source.polygons[s], sizeof(CPolygon));
    PrefetchBytes(static_cast<const char*>(source.data) + std::size_t(s) * recordBytes, recordBytes);
  }
}

// Transfers the values of vertex v into its slot of the map.
Result<void> TransferVertex(const TransferSource& source, Int v, BaseArray<CornerRecord>& records)
{
  ASSIGN_OR_RETURN(GenericVertex slot, source.map->GetWritableVertex(v));
  if (source.perVertex)
  {
    HostValue value;
    if (!ReadPointValue(source, v, value))
      return OK;
    return StoreValue(slot, -1, source.form, value);
  }
  Bool allEqual = true;
  RETURN_IF_ERROR(GatherCorners(source, v, records, allEqual));
  return WriteCorners(source, slot, records, allEqual);
}

// The number of elements the record's data holds for bounds: points for per-point data, polygons
// for per-polygon data.
Int32 DataElementCount(BaseTag* tag, const MapSyncInfo& record, PolygonObject* object)
{
  switch (tag->GetType())
  {
    case Tweights: return object->GetPointCount();
    case Tsds:
    {
      SubdivisionWeightsRecord weights;
      if (!GetSubdivisionWeights(tag, weights))
        return 0;
      const Int32* count = record.index == kSdsPoints ? weights.pointCount : weights.polygonCount;
      return count ? *count : 0;
    }
    case Tposemorph: return 0;
    default: return tag->GetElementCount();
  }
}

} // namespace

Result<void> BuildNgonCornerPositions(const MeshObjectInterface& mesh, BaseArray<Int32>& positions)
{
  positions.Reset();
  Bool anyNgon = false;
  for (Int p = 0; p < mesh.GetPolygonCount() && !anyNgon; ++p)
    anyNgon = mesh.GetPolygon(p)->IsNgon();
  if (!anyNgon)
    return OK;
  const BaseArray<MeshValue>& entries = mesh._vertexPolygonList.Entries();
  if (positions.Resize(entries.GetCount(), COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED).IsError())
    return OutOfMemoryError();
  positions.Fill(-1);
  return ParallelForRanges(0, mesh.GetPolygonCount(), [&](Int from, Int to) -> Result<void> {
    for (Int p = from; p < to; ++p)
    {
      const MeshPolygon& polygon = *mesh.GetPolygon(p);
      if (!polygon.IsNgon())
        continue;
      const Int32 count = polygon.GetAllVertexCount();
      const MeshValue* vertices = polygon.GetAllVertexPtr();
      if (count > 0 && !vertices)
        return UnknownError(FormatString("@: call to GetAllVertexPtr failed", "ConvertTagToMeshMap"));
      for (Int32 i = 0; i < count; ++i)
      {
        const MeshPolygonList around = mesh.GetVertexPolygons(vertices[i]);
        const MeshValue* entry = std::lower_bound(around.begin(), around.end(), static_cast<MeshValue>(p));
        if (entry == around.end() || *entry != static_cast<MeshValue>(p))
          continue;
        Int32& position = positions[entry - entries.GetFirst()];
        if (position < 0)
          position = i;
      }
    }
    return OK;
  });
}

Result<void> ConvertTagToMeshMapWithCorners(PolygonObject* object, MeshObjectInterface* mesh,
                                            const BaseArray<MeshValue*>& ngonCornerTranslation,
                                            const BaseArray<UInt32>& meshToPolyTranslation, MapSyncInfo& record,
                                            const BaseArray<Int32>& ngonPositions)
{
  ProfilingScope profile(g_convertTagProfile);
  BaseList2D* linked = record.tagLink ? record.tagLink->GetLink() : nullptr;
  if (!linked)
    return IllegalArgumentError(FormatString("@: invalid BaseTag reference", "ConvertTagToMeshMap"));
  BaseTag* tag = static_cast<BaseTag*>(linked);
  MeshMap* map = mesh->GetMeshMap(record.meshMapIndex);
  if (!map)
    return IllegalStateError(FormatString("@: invalid MeshMap index @", "ConvertTagToMeshMap", record.meshMapIndex));

  TransferSource source;
  source.tag = tag;
  source.tagType = tag->GetType();
  source.map = map;
  source.form = FormOf(map->GetDataType());
  source.index = record.index;
  StrongRef<CustomDataTagClassInterface> dataClass;
  // Custom data tags reach this step only in builds that carry them.
  if constexpr (CARRIES_CUSTOMDATA)
  {
    if (tag->IsInstanceOf(Tcustomdatabase))
    {
      ASSIGN_OR_RETURN(dataClass, CustomDataTagLib::GetDataClass(tag));
      if (!dataClass)
        return IllegalStateError(FormatString("@: custom data tag without data class", "ConvertTagToMeshMap"));
      if (CustomDataTagLib::GetDataMode(tag) == static_cast<Int32>(CUSTOMDATATAG_MODE::VERTEX))
      {
        ASSIGN_OR_RETURN(const MeshMapContainer* container, CustomDataTagLib::GetDataConst(tag));
        ASSIGN_OR_RETURN(const MeshMap* stored, container->GetMeshMap());
        return map->CopyFrom(*stored);
      }
      source.customDataTag = tag;
      source.customType = dataClass->GetDataType();
      if (!source.customType || source.customType != map->GetDataType())
        return IllegalStateError(
          FormatString("@: custom data values do not fit their mesh map", "ConvertTagToMeshMap"));
    }
  }
  BaseArray<Float32> jointWeights;
  RETURN_IF_ERROR(GetConvertTagToMeshMapInfo(object, tag, source.tagType, map, record, source.customDataTag,
                                             source.data, source.componentCount, source.perVertex, jointWeights,
                                             source.morphDataType, source.dataIndex, source.dataSubIndex));
  if (!source.customDataTag && (!source.data || source.form == VALUEFORM::NONE))
    return OK;
  source.elementCount = DataElementCount(tag, record, object);
  source.polygons = object->GetPolygonR();
  source.polygonCount = source.polygons ? object->GetPolygonCount() : 0;
  source.mesh = mesh;
  source.ngonCorners = &ngonCornerTranslation;
  source.plainCorners = &meshToPolyTranslation;
  source.ngonPositions = &ngonPositions;

  RETURN_IF_ERROR(map->Resize(mesh->GetVertexCount(), 6));
  if (source.customDataTag)
  {
    return ParallelForRanges(0, mesh->GetVertexCount(), [&source](Int from, Int to) -> Result<void> {
      CustomCorners corners(*source.customType);
      for (Int v = from; v < to; ++v)
        RETURN_IF_ERROR(TransferCustomVertex(source, v, corners));
      return OK;
    });
  }
  // The vertices' lists stream; the polygons around the vertices ahead are asked for early.
  const std::size_t recordBytes = PolygonRecordBytes(source);
  return ParallelForRanges(0, mesh->GetVertexCount(), [&source, recordBytes](Int from, Int to) -> Result<void> {
    BaseArray<CornerRecord> records;
    for (Int v = from; v < to; ++v)
    {
      if (recordBytes > 0 && source.polygons && source.data)
      {
        PrefetchVertexCorners(source, v + kCodesAhead, to, true, recordBytes);
        PrefetchVertexCorners(source, v + kRecordsAhead, to, false, recordBytes);
      }
      RETURN_IF_ERROR(TransferVertex(source, v, records));
    }
    return OK;
  });
}

Result<void> GetConvertTagToMeshMapInfo(PolygonObject* object, BaseTag* tag, Int32 tagType, MeshMap* map,
                                        const MapSyncInfo& record, BaseTag* customDataTag, const void*& dataSource,
                                        Int32& componentCount, Bool& perVertex, BaseArray<Float32>& jointWeights,
                                        Int32& morphDataType, Int32& dataIndex, Int32& dataSubIndex)
{
  const VALUEFORM form = FormOf(map ? map->GetDataType() : nullptr);
  switch (tagType)
  {
    case Tuvw:
      dataSource = tag->GetLowlevelDataAddressR();
      componentCount = form == VALUEFORM::UV ? 2 : 3;
      perVertex = false;
      return OK;
    case Tvertexmap:
    case Tsticktexture:
    case Tsoftselection: dataSource = tag->GetLowlevelDataAddressR(); return OK;
    case Tnormal:
      dataSource = tag->GetLowlevelDataAddressR();
      perVertex = false;
      return OK;
    case Tsds:
    {
      SubdivisionWeightsRecord weights;
      if (!GetSubdivisionWeights(tag, weights))
        return OK;
      if (record.index == kSdsPoints && weights.pointWeights)
        dataSource = *weights.pointWeights;
      else if (record.index == kSdsEdges && weights.edgeWeights)
      {
        dataSource = *weights.edgeWeights;
        perVertex = false;
      }
      return OK;
    }
    case Tweights:
    {
      WeightTag* weights = static_cast<WeightTag*>(tag);
      if (record.index < 0 || record.index >= weights->GetJointCount())
        return OK;
      const Int32 pointCount = object->GetPointCount();
      if (jointWeights.Resize(pointCount).IsError())
        return OutOfMemoryError();
      dataSource = pointCount > 0 ? jointWeights.GetFirst() : nullptr;
      if (pointCount > 0)
        (void)weights->GetJointWeights(record.index, jointWeights.GetFirst(), pointCount, 0);
      return OK;
    }
    case Tposemorph:
    {
      PoseMorphTag* morphs = static_cast<PoseMorphTag*>(tag);
      PoseMorph* morph = morphs->GetMorph(record.index);
      MorphNode* node = morph ? morph->GetNode(morphs, record.morphNodeIndex) : nullptr;
      if (!node)
        return OK;
      dataSource = node;
      morphDataType = record.morphDataType;
      dataIndex = record.dataIndex;
      dataSubIndex = record.dataSubIndex;
      componentCount = form == VALUEFORM::UV ? 2 : 3;
      const MORPHDATATYPE kind = static_cast<MORPHDATATYPE>(morphDataType);
      perVertex = kind == MORPHDATATYPE::POINT || kind == MORPHDATATYPE::VERTEXMAP || kind == MORPHDATATYPE::WEIGHT;
      return OK;
    }
    case Tvertexcolor:
      dataSource = tag->GetLowlevelDataAddressR();
      componentCount = form == VALUEFORM::RGBA ? 4 : 3;
      perVertex = tag->IsVertexColorPerPoint();
      return OK;
    default:
      if (customDataTag)
      {
        perVertex = false;
        return OK;
      }
      return IllegalArgumentError(FormatString("@: invalid tag type (@)", "GetConvertTagToMeshMapInfo", tagType));
  }
}

Result<void> ConvertTagToMeshMap(PolygonObject* object, MeshObjectInterface* mesh,
                                 BaseArray<MeshValue*>& ngonCornerTranslation, BaseArray<UInt32>& meshToPolyTranslation,
                                 MapSyncInfo& record)
{
  BaseArray<Int32> ngonPositions;
  RETURN_IF_ERROR(BuildNgonCornerPositions(*mesh, ngonPositions));
  return ConvertTagToMeshMapWithCorners(object, mesh, ngonCornerTranslation, meshToPolyTranslation, record,
                                        ngonPositions);
}

} // namespace redov
