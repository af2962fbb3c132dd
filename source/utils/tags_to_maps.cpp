#include "utils/tags_to_maps.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "redov/core/assert.h"
#include "redov/core/parallelfor.h"
#include "redov/core/profiling.h"
#include "redov/mesh/meshvaluetypes.h"
#include "utils/debugpreferences.h"
#include "veriri/character.h"
#include "veriri/preferences.h"
#include "veriri/sdstag.h"
#include "veriri/variabletag.h"

namespace redov
{

namespace
{

constexpr const char kUnit[] = "source/utils/poly_to_mesh";

REDOV_PROFILING_FUNCTION(g_convertTagsProfile, kUnit, "ConvertTagsToMeshMaps");
REDOV_PROFILING_POINT(g_lookupDone, kUnit, "ConvertTagsToMeshMaps", "Created supported tags information");
REDOV_PROFILING_POINT(g_tagsCollected, kUnit, "ConvertTagsToMeshMaps", "Collected supported tags information");
REDOV_PROFILING_POINT(g_morphsCollected, kUnit, "ConvertTagsToMeshMaps", "Collected morph tags information");
REDOV_PROFILING_POINT(g_tagsConverted, kUnit, "ConvertTagsToMeshMaps", "Converted BaseTags to MeshMaps");
REDOV_PROFILING_FUNCTION(g_collectTagsProfile, kUnit, "GetConvertTagsToMeshMapsInfo");
REDOV_PROFILING_FUNCTION(g_convertTagProfile, kUnit, "ConvertTagToMeshMap");

// Gates of the carried kinds: at least one of these SYNCFLAGS bits must be requested.
constexpr Int32 kGateV = static_cast<Int32>(SYNCFLAGS::DATA_V);
constexpr Int32 kGatePV = static_cast<Int32>(SYNCFLAGS::DATA_PV);
constexpr Int32 kGatePE = static_cast<Int32>(SYNCFLAGS::DATA_PE);

// Polygons per block of the parallel UV class scan.
constexpr Int kUVScanBlock = 512;

// Pose morph tag container switches and morph node data kinds.
constexpr Int32 kMorphUsePoints = 1017;
constexpr Int32 kMorphUseMaps = 1018;
constexpr Int32 kMorphUseUVs = 1023;
// Data flags handed unchanged to the host when a morph's state is stored.
constexpr Int32 kMorphStoreFlags = 5103;

// Index of the subdivision-weight parts.
constexpr Int32 kSdsPoints = 0;
constexpr Int32 kSdsEdges = 1;

// Bits 0 to 29 of a corner code: the source polygon; bits 30 and 31: the corner.
constexpr UInt32 kCornerPolygonMask = 0x3FFFFFFFu;

Bool Requested(const PolyMeshState& state, Int32 gate) { return (static_cast<Int32>(state._flags) & gate) != 0; }

// ---------------------------------------------------------------------------------------------
// Collection: one map and one record per carried item.

// Appends a map of meshMapClass and type, then its record filled by fill(record, mapIndex); a map
// that the mesh does not give back makes no record.
template <typename FILL>
Result<void> AppendItem(PolyMeshState& state, MeshObjectInterface* mesh, const Id& meshMapClass, MESHMAPTYPE type,
                        const char* function, FILL&& fill)
{
  ASSIGN_OR_RETURN(MeshMap * map, mesh->AppendMeshMap(meshMapClass, type));
  if (!map)
    return OK;
  MapSyncInfo* record = AllocMapSyncInfo();
  if (!record)
    return OutOfMemoryError(FormatString("@: failed to allocate MapSyncInfo instance", function));
  if (fill(*record, static_cast<Int32>(mesh->GetMeshMapCount() - 1)).IsError())
  {
    FreeSyncInfo(record);
    return UnknownError(FormatString("@: initialization of MapSyncInfo instance failed", function));
  }
  if (state._mapSyncInfo.Append(record).IsError())
  {
    FreeSyncInfo(record);
    return OutOfMemoryError();
  }
  return OK;
}

// One map and record of an ordinary tag item.
Result<void> AppendTagItem(PolyMeshState& state, MeshObjectInterface* mesh, const Id& meshMapClass, MESHMAPTYPE type,
                           BaseTag* tag, Int32 tagIndex, Int32 index)
{
  return AppendItem(
    state, mesh, meshMapClass, type, "GetConvertTagsToMeshMapsInfo",
    [&](MapSyncInfo& record, Int32 mapIndex) { return record.Set(mapIndex, tag, tagIndex, tag->GetType(), index); });
}

// One map and record of a pose-morph item.
Result<void> AppendMorphItem(PolyMeshState& state, MeshObjectInterface* mesh, const Id& meshMapClass, BaseTag* tag,
                             Int32 morph, Int32 node, MORPHDATATYPE dataType, Int32 dataIndex, Int32 dataSubIndex)
{
  return AppendItem(state, mesh, meshMapClass, MESHMAPTYPE::VERTEX, "ConvertTagsToMeshMaps",
                    [&](MapSyncInfo& record, Int32 mapIndex) {
                      return record.SetMorph(mapIndex, tag, Tposemorph, morph, node, static_cast<Int32>(dataType),
                                             dataIndex, dataSubIndex);
                    });
}

// The uvw class when any corner of the polygonCount polygons that read(polygon, uvw) gives has a
// third coordinate other than exactly 0.0 (a NaN counts), else the uv class. Blocks of polygons are
// scanned in parallel and stop at their first deciding polygon.
template <typename READ>
Result<Id> ChooseUVClass(Int32 polygonCount, READ&& read)
{
  std::atomic<Bool> hasW{false};
  const Int blocks = (polygonCount + kUVScanBlock - 1) / kUVScanBlock;
  RETURN_IF_ERROR(ParallelFor(0, blocks, [&](Int block) -> Result<void> {
    const Int end = std::min<Int>(polygonCount, (block + 1) * kUVScanBlock);
    for (Int p = block * kUVScanBlock; p < end && !hasW.load(std::memory_order_relaxed); ++p)
    {
      UVWStruct uvw;
      if (!read(static_cast<Int32>(p), uvw))
        continue;
      if (!(uvw.a.z == 0.0) || !(uvw.b.z == 0.0) || !(uvw.c.z == 0.0) || !(uvw.d.z == 0.0))
        hasW.store(true, std::memory_order_relaxed);
    }
    return OK;
  }));
  return Id(hasW.load() ? MESHMAPCLASS_UVW : MESHMAPCLASS_UV);
}

// The class of a UVW tag's map, scanning the polygons the tag holds.
Result<Id> UVWTagClass(BaseTag* tag)
{
  const UVWStruct* data = static_cast<const UVWStruct*>(tag->GetLowlevelDataAddressR());
  const Int32 count = data ? tag->GetElementCount() : 0;
  return ChooseUVClass(count, [data](Int32 p, UVWStruct& uvw) {
    uvw = data[p];
    return true;
  });
}

// True when every alpha the vertex colour tag holds (no more entries than it has) is exactly 1.0.
Bool AllAlphasOpaque(BaseTag* tag, const PolygonObject* object)
{
  const void* data = tag->GetLowlevelDataAddressR();
  if (!data)
    return true;
  const Int32 count = tag->GetElementCount();
  if (tag->IsVertexColorPerPoint())
  {
    const ColorA32* colors = static_cast<const ColorA32*>(data);
    const Int32 n = std::min(count, object->GetPointCount());
    for (Int32 i = 0; i < n; ++i)
    {
      if (!(colors[i].a == 1.0f))
        return false;
    }
    return true;
  }
  const VertexColorStruct* corners = static_cast<const VertexColorStruct*>(data);
  const Int32 n = std::min(count, object->GetPolygonCount());
  for (Int32 p = 0; p < n; ++p)
  {
    const VertexColorStruct& c = corners[p];
    if (!(c.a.a == 1.0f) || !(c.b.a == 1.0f) || !(c.c.a == 1.0f) || !(c.d.a == 1.0f))
      return false;
  }
  return true;
}

// The items of a joint weights tag: one per joint with weights, index = joint.
Result<void> CollectJointWeights(PolyMeshState& state, MeshObjectInterface* mesh, BaseTag* tag, Int32 tagIndex)
{
  WeightTag* weights = static_cast<WeightTag*>(tag);
  const Int32 joints = weights->GetJointCount();
  for (Int32 j = 0; j < joints; ++j)
  {
    if (weights->GetJointWeightCount(j) != 0)
      RETURN_IF_ERROR(AppendTagItem(state, mesh, Id(MESHMAPCLASS_WEIGHT), MESHMAPTYPE::VERTEX, tag, tagIndex, j));
  }
  return OK;
}

// The items of a subdivision weights tag: point weights (index 0) when they cover the object's points
// and DATA_V is requested, edge weights (index 1, an edge map) when they cover its polygons and
// DATA_PE is requested.
Result<void> CollectSubdivisionWeights(PolyMeshState& state, PolygonObject* object, MeshObjectInterface* mesh,
                                       BaseTag* tag, Int32 tagIndex)
{
  SubdivisionWeightsRecord weights;
  if (!GetSubdivisionWeights(tag, weights))
    return OK;
  if (weights.pointCount && *weights.pointCount == object->GetPointCount() && weights.pointWeights &&
      Requested(state, kGateV))
    RETURN_IF_ERROR(
      AppendTagItem(state, mesh, Id(MESHMAPCLASS_WEIGHT), MESHMAPTYPE::VERTEX, tag, tagIndex, kSdsPoints));
  if (weights.polygonCount && *weights.polygonCount == object->GetPolygonCount() && weights.edgeWeights &&
      Requested(state, kGatePE))
    RETURN_IF_ERROR(AppendTagItem(state, mesh, Id(MESHMAPCLASS_WEIGHT), MESHMAPTYPE::EDGE, tag, tagIndex, kSdsEdges));
  return OK;
}

// The items of one of the object's own tags (its kind is carried and gated in).
Result<void> CollectTag(PolyMeshState& state, PolygonObject* object, MeshObjectInterface* mesh, BaseTag* tag,
                        Int32 type, Int32 tagIndex)
{
  switch (type)
  {
    case Tuvw:
    {
      ASSIGN_OR_RETURN(const Id uvClass, UVWTagClass(tag));
      return AppendTagItem(state, mesh, uvClass, MESHMAPTYPE::VERTEX, tag, tagIndex, 0);
    }
    case Tnormal: return AppendTagItem(state, mesh, Id(MESHMAPCLASS_NORMAL), MESHMAPTYPE::VERTEX, tag, tagIndex, 0);
    case Tsticktexture:
      return AppendTagItem(state, mesh, Id(MESHMAPCLASS_DATA3D), MESHMAPTYPE::VERTEX, tag, tagIndex, 0);
    case Tvertexmap: return AppendTagItem(state, mesh, Id(MESHMAPCLASS_WEIGHT), MESHMAPTYPE::VERTEX, tag, tagIndex, 0);
    case Tvertexcolor:
    {
      if (!Requested(state, tag->IsVertexColorPerPoint() ? kGateV : kGatePV))
        return OK;
      const Id colorClass(AllAlphasOpaque(tag, object) ? MESHMAPCLASS_RGB : MESHMAPCLASS_RGBA);
      return AppendTagItem(state, mesh, colorClass, MESHMAPTYPE::VERTEX, tag, tagIndex, 0);
    }
    case Tsoftselection:
      if (!tag->GetLowlevelDataAddressR())
        return OK;
      return AppendTagItem(state, mesh, Id(MESHMAPCLASS_WEIGHT), MESHMAPTYPE::VERTEX, tag, tagIndex, 0);
    case Tweights: return CollectJointWeights(state, mesh, tag, tagIndex);
    case Tsds: return CollectSubdivisionWeights(state, object, mesh, tag, tagIndex);
    default: return OK;
  }
}

// ---------------------------------------------------------------------------------------------
// Pose morphs through the document.

// The object after object in a depth-first walk of the hierarchy (children first, then the next
// object, then the next object of the nearest ancestor that has one); null after the last.
BaseObject* NextInHierarchy(BaseObject* object)
{
  if (object->GetDown())
    return object->GetDown();
  for (BaseObject* up = object; up; up = up->GetUp())
  {
    if (up->GetNext())
      return up->GetNext();
  }
  return nullptr;
}

// The pose-morph tags of the whole document that carry points, maps or UV sets, in walk order
// (each object's tags in list order before its children). The walk keeps no stack, so deep
// hierarchies cost no recursion.
Result<void> CollectPoseMorphTags(BaseDocument* document, BaseArray<BaseTag*>& tags)
{
  for (BaseObject* object = document->FirstObject(); object; object = NextInHierarchy(object))
  {
    for (BaseTag* tag = object->FirstTag(); tag; tag = tag->GetNext())
    {
      if (tag->GetType() != Tposemorph)
        continue;
      const BaseContainer* data = tag->GetDataInstance();
      if (data->GetBool(kMorphUsePoints) || data->GetBool(kMorphUseMaps) || data->GetBool(kMorphUseUVs))
        RETURN_IF_ERROR(tags.Append(tag));
    }
  }
  return OK;
}

// Which kinds of a morph node are carried.
struct MorphKinds
{
  Bool uvs = false;
  Bool vertexMaps = false;
  Bool weightMaps = false;
  Bool points = false;
};

MorphKinds DecideMorphKinds(const PolyMeshState& state, const BaseContainer& data, MorphNode* node)
{
  const Int32 kinds = node->GetDataKinds();
  MorphKinds carried;
  carried.uvs =
    data.GetBool(kMorphUseUVs) && (kinds & MORPHNODE_UVS) && node->GetUVCount() > 0 && Requested(state, kGatePV);
  carried.vertexMaps = data.GetBool(kMorphUseMaps) && (kinds & MORPHNODE_VERTEXMAPS) && node->GetVertexMapCount() > 0 &&
                       Requested(state, kGateV);
  carried.weightMaps = data.GetBool(kMorphUseMaps) && (kinds & MORPHNODE_WEIGHTMAPS) && node->GetWeightMapCount() > 0 &&
                       Requested(state, kGateV);
  carried.points = data.GetBool(kMorphUsePoints) && (kinds & MORPHNODE_POINTS) && node->GetPointCount() > 0 &&
                   Requested(state, kGateV);
  return carried;
}

// True when some weight map of node has at least one joint.
Bool HasWeightMapJoints(MorphNode* node)
{
  for (Int32 w = 0; w < node->GetWeightMapCount(); ++w)
  {
    if (node->GetWeightMapJointCount(w) >= 1)
      return true;
  }
  return false;
}

// The items of morph m's node k, in the order UV sets, points, vertex maps, weight map joints.
Result<void> AppendMorphNodeItems(PolyMeshState& state, MeshObjectInterface* mesh, BaseTag* tag, Int32 m, Int32 k,
                                  MorphNode* node, const MorphKinds& carried)
{
  for (Int32 s = 0; carried.uvs && s < node->GetUVCount(); ++s)
  {
    ASSIGN_OR_RETURN(const Id uvClass, ChooseUVClass(node->GetUVPolygonCount(s), [node, s](Int32 p, UVWStruct& uvw) {
                       return node->GetUV(s, p, uvw);
                     }));
    RETURN_IF_ERROR(AppendMorphItem(state, mesh, uvClass, tag, m, k, MORPHDATATYPE::UV, s, -1));
  }
  if (carried.points)
    RETURN_IF_ERROR(AppendMorphItem(state, mesh, Id(MESHMAPCLASS_DATA3D), tag, m, k, MORPHDATATYPE::POINT, -1, -1));
  for (Int32 v = 0; carried.vertexMaps && v < node->GetVertexMapCount(); ++v)
    RETURN_IF_ERROR(AppendMorphItem(state, mesh, Id(MESHMAPCLASS_WEIGHT), tag, m, k, MORPHDATATYPE::VERTEXMAP, v, -1));
  for (Int32 w = 0; carried.weightMaps && w < node->GetWeightMapCount(); ++w)
  {
    for (Int32 j = 0; j < node->GetWeightMapJointCount(w); ++j)
    {
      if (node->HasWeightMapJoint(w, j) != 0)
        RETURN_IF_ERROR(AppendMorphItem(state, mesh, Id(MESHMAPCLASS_WEIGHT), tag, m, k, MORPHDATATYPE::WEIGHT, w, j));
    }
  }
  return OK;
}

// Appends the items of every morph in the document whose node deforms object.
Result<void> CollectMorphItems(PolyMeshState& state, BaseDocument* document, PolygonObject* object,
                               MeshObjectInterface* mesh)
{
  BaseArray<BaseTag*> tags;
  RETURN_IF_ERROR(CollectPoseMorphTags(document, tags));
  HashSet<BaseTag*> tagsLeftEditMode;
  HashSet<PoseMorph*> morphsStored;
  for (BaseTag* baseTag : tags)
  {
    PoseMorphTag* tag = static_cast<PoseMorphTag*>(baseTag);
    const BaseContainer* data = tag->GetDataInstance();
    if (!data)
      continue;
    for (Int32 m = 0; m < tag->GetMorphCount(); ++m)
    {
      PoseMorph* morph = tag->GetMorph(m);
      const Int32 k = morph ? morph->FindNodeIndex(tag, object) : NOTOK;
      MorphNode* node = k >= 0 ? morph->GetNode(tag, k) : nullptr;
      if (!node || node->GetTargetObject(tag, morph, document) != object)
        continue;
      const MorphKinds carried = DecideMorphKinds(state, *data, node);
      if (!carried.uvs && !carried.vertexMaps && !carried.points && !(carried.weightMaps && HasWeightMapJoints(node)))
        continue;
      ASSIGN_OR_RETURN(const Bool firstTagUse, tagsLeftEditMode.Insert(tag));
      if (firstTagUse)
        (void)tag->LeaveEditMode(nullptr, true);
      ASSIGN_OR_RETURN(const Bool firstMorphUse, morphsStored.Insert(morph));
      if (firstMorphUse)
        (void)morph->StoreState(document, tag, kMorphStoreFlags, 0);
      RETURN_IF_ERROR(AppendMorphNodeItems(state, mesh, tag, m, k, node, carried));
    }
  }
  return OK;
}

// ---------------------------------------------------------------------------------------------
// Debug dump of the records.

// The dump label of a record's kind.
const char* RecordKindLabel(const MapSyncInfo& record)
{
  BaseList2D* tag = record.tagLink ? record.tagLink->GetLink() : nullptr;
  if (tag && tag->IsInstanceOf(Tcustomdatabase))
    return "Tmeshattrbute";
  switch (record.tagType)
  {
    case Tuvw: return "Tuvw";
    case Tnormal: return "Tnormal";
    case Tvertexcolor: return "Tvertexcolor";
    case Tsoftselection: return "Tsoftselection";
    case Tweights: return "Tweights";
    case Tsds: return "Tsds";
    case Tsticktexture: return "Tsticktexture";
    case Tposemorph:
      switch (static_cast<MORPHDATATYPE>(record.morphDataType))
      {
        case MORPHDATATYPE::UV: return "Tposemorph (UV)";
        case MORPHDATATYPE::POINT: return "Tposemorph (Point)";
        case MORPHDATATYPE::VERTEXMAP: return "Tposemorph (VertexMap)";
        case MORPHDATATYPE::WEIGHT: return "Tposemorph (Weight)";
        default: return "unknown type";
      }
    default: return "unknown type";
  }
}

// The name of a record's index field by tag type.
const char* RecordIndexName(Int32 tagType)
{
  switch (tagType)
  {
    case Tposemorph: return "Morph index";
    case Tsds: return "Sds index";
    case Tweights: return "Joint index";
    default: return "index (unused)";
  }
}

void DumpRecords(const BaseArray<MapSyncInfo*>& records)
{
  PrintConsoleLine(String(52, '-'));
  PrintConsoleLine(FormatString("Dumping @ MapSyncInfo instances", records.GetCount()));
  for (Int i = 0; i < records.GetCount(); ++i)
  {
    const MapSyncInfo& record = *records[i];
    PrintConsoleLine(FormatString("mapSyncInfo[@], tagType: @, @: @, Morph node index: @, data index: @, data "
                                  "subIndex: @",
                                  i, RecordKindLabel(record), RecordIndexName(record.tagType), record.index,
                                  record.morphNodeIndex, record.dataIndex, record.dataSubIndex));
  }
}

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
};

// For every entry (vertex w, polygon p) of the mesh's vertex polygon lists whose polygon is an
// n-gon: the first position of w in p's full vertex list (-1 elsewhere). Built once, in parallel
// over the polygons (each writes only its own entries), so that finding a vertex's corner in a
// large n-gon costs no scan of its outlines. Stays empty for a mesh without n-gons.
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

} // namespace

// The number of elements the record's data holds for bounds: points for per-point data, polygons
// for per-polygon data.
static Int32 DataElementCount(BaseTag* tag, const MapSyncInfo& record, PolygonObject* object)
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

// ConvertTagToMeshMap with the n-gon corner table of BuildNgonCornerPositions.
static Result<void> ConvertTagToMeshMapUsing(PolygonObject* object, MeshObjectInterface* mesh,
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
  BaseArray<Float32> jointWeights;
  RETURN_IF_ERROR(GetConvertTagToMeshMapInfo(object, tag, source.tagType, map, record, nullptr, source.data,
                                             source.componentCount, source.perVertex, jointWeights,
                                             source.morphDataType, source.dataIndex, source.dataSubIndex));
  if (!source.data || source.form == VALUEFORM::NONE)
    return OK;
  source.elementCount = DataElementCount(tag, record, object);
  source.polygons = object->GetPolygonR();
  source.polygonCount = source.polygons ? object->GetPolygonCount() : 0;
  source.mesh = mesh;
  source.ngonCorners = &ngonCornerTranslation;
  source.plainCorners = &meshToPolyTranslation;
  source.ngonPositions = &ngonPositions;

  RETURN_IF_ERROR(map->Resize(mesh->GetVertexCount(), 6));
  return ParallelForRanges(0, mesh->GetVertexCount(), [&source](Int from, Int to) -> Result<void> {
    BaseArray<CornerRecord> records;
    for (Int v = from; v < to; ++v)
      RETURN_IF_ERROR(TransferVertex(source, v, records));
    return OK;
  });
}

Result<void> BuildSupportedTagKinds(SupportedTagKinds& lookup)
{
  const std::pair<Int32, Int32> kinds[] = {
    {Tcustomdatabase, kGateV | kGatePV},
    {Tuvw, kGatePV},
    {Tnormal, kGatePV},
    {Tvertexcolor, kGateV | kGatePV},
    {Tvertexmap, kGateV},
    {Tsoftselection, kGateV},
    {Tweights, kGateV},
    {Tsds, kGateV | kGatePE},
    {Tsticktexture, kGatePV},
  };
  for (const auto& [type, gate] : kinds)
  {
    if (lookup.Set(type, gate).IsError())
      return OutOfMemoryError();
  }
  return OK;
}

Result<void> GetConvertTagsToMeshMapsInfo(PolyMeshState& state, PolygonObject* object, MeshObjectInterface* mesh,
                                          const SupportedTagKinds& lookup, BaseTag*& cursor)
{
  ProfilingScope profile(g_collectTagsProfile);
  Int32 tagIndex = 0;
  for (cursor = object->FirstTag(); cursor; cursor = cursor->GetNext(), ++tagIndex)
  {
    const Int32 type = cursor->GetType();
    const Bool customData = cursor->IsInstanceOf(Tcustomdatabase);
    const Int32* gate = lookup.Find(customData ? Tcustomdatabase : type);
    if (!gate || !Requested(state, *gate) || customData)
      continue;
    RETURN_IF_ERROR(CollectTag(state, object, mesh, cursor, type, tagIndex));
  }
  return OK;
}

Result<void> ConvertTagsToMeshMaps(BaseDocument* document, PolygonObject* object, MeshObjectInterface* mesh,
                                   BaseArray<MeshValue*>& ngonCornerTranslation,
                                   BaseArray<UInt32>& meshToPolyTranslation, PolyMeshState& state)
{
  ProfilingScope profile(g_convertTagsProfile);
  if (!object || !mesh)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject", "ConvertTagsToMeshMaps"));
  ResetSyncInfoArray(state._mapSyncInfo);
  SupportedTagKinds lookup;
  RETURN_IF_ERROR(BuildSupportedTagKinds(lookup));
  PassProfilingPoint(g_lookupDone);
  BaseTag* cursor = nullptr;
  RETURN_IF_ERROR(GetConvertTagsToMeshMapsInfo(state, object, mesh, lookup, cursor));
  PassProfilingPoint(g_tagsCollected);
  if (document)
  {
    RETURN_IF_ERROR(CollectMorphItems(state, document, object, mesh));
    PassProfilingPoint(g_morphsCollected);
  }
  if (IsConversionDumpEnabled(PREFS_DEBUG_TAGS))
    DumpRecords(state._mapSyncInfo);
  BaseArray<Int32> ngonPositions;
  if (!state._mapSyncInfo.IsEmpty())
    RETURN_IF_ERROR(BuildNgonCornerPositions(*mesh, ngonPositions));
  RETURN_IF_ERROR(ParallelFor(0, state._mapSyncInfo.GetCount(), [&](Int i) -> Result<void> {
    return ConvertTagToMeshMapUsing(object, mesh, ngonCornerTranslation, meshToPolyTranslation, *state._mapSyncInfo[i],
                                    ngonPositions);
  }));
  PassProfilingPoint(g_tagsConverted);
  return OK;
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
  return ConvertTagToMeshMapUsing(object, mesh, ngonCornerTranslation, meshToPolyTranslation, record, ngonPositions);
}

} // namespace redov
