#include "utils/tags_to_maps.h"

#include <algorithm>
#include <atomic>

#include "redov/core/parallelfor.h"
#include "redov/core/profiling.h"
#include "utils/customdatataglib.h"
#include "utils/debugpreferences.h"
#include "utils/tags_to_maps_values.h"
#include "veriri/character.h"
#include "veriri/preferences.h"
#include "veriri/sdstag.h"
#include "zoradero_build.h"
#include "utils/steplabels.h"

namespace redov
{

namespace
{
// Whether this build passes the labelled step points of this part of the conversion.
constexpr bool MARKS_STEP_LABELS = zoradero_build::THIS_BUILD.marksTagsToMapsLabels;

constexpr const char kUnit[] = "source/utils/poly_to_mesh";

REDOV_PROFILING_FUNCTION(g_convertTagsProfile, kUnit, "ConvertTagsToMeshMaps");
ZORADERO_STEP_LABEL(g_lookupDone, kUnit, "ConvertTagsToMeshMaps", "Created supported tags information");
ZORADERO_STEP_LABEL(g_tagsCollected, kUnit, "ConvertTagsToMeshMaps", "Collected supported tags information");
ZORADERO_STEP_LABEL(g_morphsCollected, kUnit, "ConvertTagsToMeshMaps", "Collected morph tags information");
ZORADERO_STEP_LABEL(g_tagsConverted, kUnit, "ConvertTagsToMeshMaps", "Converted BaseTags to MeshMaps");
REDOV_PROFILING_FUNCTION(g_collectTagsProfile, kUnit, "GetConvertTagsToMeshMapsInfo");

// Gates of the carried kinds: at least one of these SYNCFLAGS bits must be requested.
constexpr Int32 kGateV = static_cast<Int32>(SYNCFLAGS::DATA_V);
constexpr Int32 kGatePV = static_cast<Int32>(SYNCFLAGS::DATA_PV);
constexpr Int32 kGatePE = static_cast<Int32>(SYNCFLAGS::DATA_PE);

// Polygons per block of the parallel UV class scan.
constexpr Int kUVScanBlock = 512;

// Pose morph tag container switches.
constexpr Int32 kMorphUsePoints = 1017;
constexpr Int32 kMorphUseMaps = 1018;
constexpr Int32 kMorphUseUVs = 1023;
// Data flags handed unchanged to the host when a morph's state is stored.
constexpr Int32 kMorphStoreFlags = 5103;

Bool Requested(const PolyMeshState& state, Int32 gate) { return (static_cast<Int32>(state._flags) & gate) != 0; }

// ---------------------------------------------------------------------------------------------
// Collection: one map and one record per carried item.

// Appends a map of meshMapClass and type, then its record filled by fill(record, mapIndex); a map
// that the mesh does not give back makes no record.
template <typename CLASS, typename FILL>
Result<void> AppendItem(PolyMeshState& state, MeshObjectInterface* mesh, const CLASS& meshMapClass, MESHMAPTYPE type,
                        const char* function, FILL&& fill)
{
  ASSIGN_OR_RETURN(MeshMap * map, mesh->AppendMeshMap(meshMapClass, type));
  if (!map)
    return OK;
  MapSyncInfo* record = AllocMapSyncInfo();
  if (!record)
    return OutOfMemoryError(FormatString("@: failed to allocate MapSyncInfo instance", function));
  // No input reaches this: MapSyncInfo::Set and SetMorph only store their values and never fail.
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

// One map and record of an ordinary tag item (meshMapClass: a class id or the class itself).
template <typename CLASS>
Result<void> AppendTagItem(PolyMeshState& state, MeshObjectInterface* mesh, const CLASS& meshMapClass, MESHMAPTYPE type,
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

// The item of a custom data tag: a map of the class of the map the tag stores; a stored map without
// a class is an illegal-state error.
Result<void> CollectCustomData(PolyMeshState& state, MeshObjectInterface* mesh, BaseTag* tag, Int32 tagIndex)
{
  if constexpr (!CARRIES_CUSTOMDATA)
    return OK;
  else
  {
    ASSIGN_OR_RETURN(MeshMapContainer * container, CustomDataTagLib::GetData(tag));
    ASSIGN_OR_RETURN(const MeshMap* stored, std::as_const(*container).GetMeshMap());
    const MeshMapClassInterface* storedClass = stored ? stored->GetClass() : nullptr;
    if (!storedClass)
      return IllegalStateError(String());
    return AppendTagItem(state, mesh, *storedClass, MESHMAPTYPE::VERTEX, tag, tagIndex, 0);
  }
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
    return zoradero_build::THIS_BUILD.customDataDumpLabel ? zoradero_build::THIS_BUILD.customDataDumpLabel
                                                          : "unknown type";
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

} // namespace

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
    // The oldest host generation carries no custom data tags.
    if (zoradero_build::THIS_BUILD.customData == zoradero_build::CustomDataPart::NONE && type == Tcustomdatabase)
      continue;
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
    if (!gate || !Requested(state, *gate))
      continue;
    if (customData)
      RETURN_IF_ERROR(CollectCustomData(state, mesh, cursor, tagIndex));
    else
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
  PassStepLabel<MARKS_STEP_LABELS>(g_lookupDone);
  BaseTag* cursor = nullptr;
  RETURN_IF_ERROR(GetConvertTagsToMeshMapsInfo(state, object, mesh, lookup, cursor));
  PassStepLabel<MARKS_STEP_LABELS>(g_tagsCollected);
  if (document)
  {
    RETURN_IF_ERROR(CollectMorphItems(state, document, object, mesh));
    PassStepLabel<MARKS_STEP_LABELS>(g_morphsCollected);
  }
  ASSIGN_OR_RETURN(const Bool dumpRecords,
                   ConversionDumpSwitch(document, PREFS_DEBUG_TAGS,
                                        "(MO>PO) @: unable to get modeling options for current document",
                                        "ConvertTagsToMeshMaps"));
  if (dumpRecords)
    DumpRecords(state._mapSyncInfo);
  BaseArray<Int32> ngonPositions;
  if (!state._mapSyncInfo.IsEmpty())
    RETURN_IF_ERROR(BuildNgonCornerPositions(*mesh, ngonPositions));
  RETURN_IF_ERROR(ParallelFor(0, state._mapSyncInfo.GetCount(), [&](Int i) -> Result<void> {
    return ConvertTagToMeshMapWithCorners(object, mesh, ngonCornerTranslation, meshToPolyTranslation,
                                          *state._mapSyncInfo[i], ngonPositions);
  }));
  PassStepLabel<MARKS_STEP_LABELS>(g_tagsConverted);
  return OK;
}
} // namespace redov
