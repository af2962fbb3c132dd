#include "utils/mesh_to_poly_maps.h"

#include "redov/core/hashmap.h"
#include "redov/core/parallelfor.h"
#include "redov/core/profiling.h"
#include "utils/corner_values.h"
#include "utils/customdatatag.h"
#include "utils/customdatataglib.h"
#include "utils/debugpreferences.h"
#include "utils/mesh_to_poly_map_values.h"
#include "veriri/character.h"
#include "veriri/preferences.h"
#include "veriri/sdstag.h"
#include "zoradero_build.h"
#include "utils/steplabels.h"

using namespace redov;

namespace
{
// Whether this build passes the labelled step points of this part of the conversion.
constexpr bool MARKS_STEP_LABELS = zoradero_build::THIS_BUILD.marksMapsToTagsLabels;

constexpr const char kUnit[] = "source/utils/mesh_to_poly_maps";
constexpr const char* kRecordFunction = "ConvertMeshMapToTag";

REDOV_PROFILING_FUNCTION(g_mapsProfile, kUnit, "ConvertMeshMapsToTags");
REDOV_PROFILING_FUNCTION(g_recordProfile, kUnit, "ConvertMeshMapToTag");
ZORADERO_STEP_LABEL(g_markPreparation, kUnit, "ConvertMeshMapToTag", "preparation");
ZORADERO_STEP_LABEL(g_markDump, kUnit, "ConvertMeshMapToTag", "debug traces");
ZORADERO_STEP_LABEL(g_markImmediate, kUnit, "ConvertMeshMapToTag", "parallel conversion");
ZORADERO_STEP_LABEL(g_markDataTypes, kUnit, "ConvertMeshMapToTag", "after get data types");
ZORADERO_STEP_LABEL(g_markFirstLoops, kUnit, "ConvertMeshMapToTag", "after first loops");
ZORADERO_STEP_LABEL(g_markSecondLoops, kUnit, "ConvertMeshMapToTag", "after second loops");
REDOV_PROFILING_FUNCTION(g_immediateProfile, kUnit, "ConvertMeshMapToTagImmediate");

// Store flags of a pose morph's state before its nodes are written and after all of them are.
constexpr Int32 kMorphStoreBefore = 5103;
constexpr Int32 kMorphStoreAfter = 3055;

// Pose morph tags are taken out of edit mode and each written morph's state is stored before any
// record is written, and stored again with the tags' morphs refreshed after all of them succeeded.
class PoseMorphBracket
{
public:
  // Opens the bracket for every pose morph record of state whose tag still exists. Fails for lack
  // of memory.
  Result<void> Open(BaseDocument* doc, const PolyMeshState& state)
  {
    for (const MapSyncInfo* record : state._mapSyncInfo)
    {
      if (!record || record->tagType != Tposemorph || !record->tagLink)
        continue;
      PoseMorphTag* tag = dynamic_cast<PoseMorphTag*>(record->tagLink->GetLink());
      if (!tag)
        continue;
      ASSIGN_OR_RETURN(const Bool newTag, _tags.Insert(tag));
      if (newTag)
        tag->LeaveEditMode(nullptr, true);
      PoseMorph* morph = tag->GetMorph(record->index);
      if (!morph || _morphs.Contains(morph))
        continue;
      RETURN_IF_ERROR(_morphs.Set(morph, tag));
      if (morph->GetNode(tag, record->morphNodeIndex))
        morph->StoreState(doc, tag, kMorphStoreBefore, 0);
    }
    return OK;
  }

  // Stores every remembered morph's state again and refreshes every remembered tag's morphs.
  void Close(BaseDocument* doc)
  {
    for (auto& entry : _morphs)
      entry.GetKey()->StoreState(doc, entry.GetValue(), kMorphStoreAfter, -1);
    for (PoseMorphTag* tag : _tags)
      tag->RefreshMorphs(nullptr);
  }

private:
  HashSet<PoseMorphTag*> _tags;
  HashMap<PoseMorph*, PoseMorphTag*> _morphs;
};

// Where one record writes into its tag.
struct TagStorage
{
  void* writable = nullptr;
  const void* readable = nullptr;
  Int count = 0;             // elements the storage holds (points, polygons or weights)
  MorphNode* node = nullptr; // the pose morph node written into
  MORPHDATATYPE morphDataType = MORPHDATATYPE::NONE;
  Int32 dataIndex = -1;
  Int32 dataSubIndex = -1;
};

// The storage of a tag kept as a variable tag (UVW, vertex map, stick texture, normals, soft
// selection, vertex colour).
void FindVariableTagStorage(BaseTag* tag, TagStorage& storage)
{
  storage.writable = tag->GetLowlevelDataAddressW();
  storage.readable = tag->GetLowlevelDataAddressR();
  storage.count = tag->GetElementCount();
}

// The point weights (index 0) or the per-polygon weights (index 1) of a subdivision weights tag.
void FindSubdivisionStorage(BaseTag* tag, Int32 index, TagStorage& storage)
{
  SubdivisionWeightsRecord record;
  if (!GetSubdivisionWeights(tag, record))
    return;
  Float32** array = index == 0 ? record.pointWeights : index == 1 ? record.edgeWeights : nullptr;
  const Int32* count = index == 0 ? record.pointCount : index == 1 ? record.polygonCount : nullptr;
  if (!array || !*array || !count)
    return;
  storage.writable = *array;
  storage.readable = *array;
  storage.count = *count;
}

// The weight buffer of a joint below the joint count, filled with its current weights. Fails when
// the buffer cannot grow.
Result<void> FindJointStorage(PolygonObject* polyObject, BaseTag* tag, Int32 joint, BaseArray<Float32>& weightBuffer,
                              TagStorage& storage)
{
  WeightTag* weights = dynamic_cast<WeightTag*>(tag);
  if (!weights || joint < 0 || joint >= weights->GetJointCount())
    return OK;
  const Int32 pointCount = polyObject->GetPointCount();
  RETURN_IF_ERROR(weightBuffer.Resize(pointCount));
  weights->GetJointWeights(joint, weightBuffer.GetFirst(), pointCount);
  storage.writable = weightBuffer.GetFirst();
  storage.readable = weightBuffer.GetFirst();
  storage.count = pointCount;
  return OK;
}

// The node of a pose morph record, with the record's data kind and indices.
void FindMorphStorage(BaseTag* tag, const MapSyncInfo& info, TagStorage& storage)
{
  PoseMorphTag* morphTag = dynamic_cast<PoseMorphTag*>(tag);
  PoseMorph* morph = morphTag ? morphTag->GetMorph(info.index) : nullptr;
  storage.node = morph ? morph->GetNode(morphTag, info.morphNodeIndex) : nullptr;
  storage.writable = storage.node;
  storage.readable = storage.node;
  storage.morphDataType = static_cast<MORPHDATATYPE>(info.morphDataType);
  storage.dataIndex = info.dataIndex;
  storage.dataSubIndex = info.dataSubIndex;
}

// Finds the storage of tag that info writes into, by tag type. Fails on a type that no rule
// carries (unless the tag is a custom data tag) and for lack of memory.
Result<void> FindTagStorage(PolygonObject* polyObject, BaseTag* tag, Int32 tagType, const MapSyncInfo& info,
                            Bool custom, BaseArray<Float32>& weightBuffer, TagStorage& storage)
{
  switch (tagType)
  {
    case Tuvw:
    case Tvertexmap:
    case Tsticktexture:
    case Tnormal:
    case Tsoftselection:
    case Tvertexcolor: FindVariableTagStorage(tag, storage); return OK;
    case Tsds: FindSubdivisionStorage(tag, info.index, storage); return OK;
    case Tweights: RETURN_IF_ERROR(FindJointStorage(polyObject, tag, info.index, weightBuffer, storage)); break;
    case Tposemorph: FindMorphStorage(tag, info, storage); break;
    default:
      if (custom)
        return OK;
      return IllegalArgumentError(FormatString("@: invalid tag type (@)", kRecordFunction, tagType));
  }
  // A joint beyond the tag's joints or a missing morph or node writes nothing; the oldest host
  // generation refuses such a record instead.
  if (zoradero_build::HOST_API == 19064 && !storage.writable)
    return IllegalArgumentError(FormatString("@: invalid tag data", kRecordFunction));
  return OK;
}

// True when a record of this kind still writes into an object without polygons: only point-wise data.
Bool WritesWithoutPolygons(Int32 tagType, const BaseTag& tag, Bool custom)
{
  if constexpr (CARRIES_CUSTOMDATA)
  {
    if (custom)
      return CustomDataTagLib::GetDataMode(&tag) == static_cast<Int32>(CUSTOMDATATAG_MODE::VERTEX);
  }
  switch (tagType)
  {
    case Tuvw:
    case Tsticktexture:
    case Tnormal:
    case Tsds:
    case Tposemorph: return false;
    case Tvertexcolor: return tag.IsVertexColorPerPoint();
    default: return true;
  }
}

// The label of a point-wise kind in the disjoint-data message, or null when the record is not
// written point by point.
const char* PointWiseLabel(Int32 tagType, const MapSyncInfo& info)
{
  switch (tagType)
  {
    case Tvertexmap: return "vertex map";
    case Tsticktexture: return "stick texture";
    case Tsoftselection: return "soft selection";
    case Tweights: return "unknown type";
    case Tsds: return info.index == 0 ? "SDS vertex weights" : nullptr;
    case Tposemorph:
      switch (static_cast<MORPHDATATYPE>(info.morphDataType))
      {
        case MORPHDATATYPE::POINT: return "Pose morph (points)";
        case MORPHDATATYPE::VERTEXMAP: return "Pose morph (vertex map)";
        case MORPHDATATYPE::WEIGHT: return "Pose morph (joint weights)";
        default: return nullptr;
      }
    default: return nullptr;
  }
}

// The point-wise write-back of one record (the map holds no per-corner values).
Result<void> WritePointWise(const MapWriteSource& source, BaseTag* tag, Int32 tagType, TagStorage& storage,
                            const MapSyncInfo& info)
{
  switch (tagType)
  {
    case Tsticktexture: return WritePointVectors(source, static_cast<Vector*>(storage.writable), storage.count);
    case Tposemorph:
      return WriteMorphPoints(source, *storage.node, storage.morphDataType, storage.dataIndex, storage.dataSubIndex);
    case Tweights:
    {
      RETURN_IF_ERROR(WritePointWeights(source, static_cast<Float32*>(storage.writable), storage.count));
      WeightTag* weights = static_cast<WeightTag*>(tag);
      if (info.index >= weights->GetJointCount())
        return OK;
      if (!weights->SetJointWeights(info.index, static_cast<const Float32*>(storage.writable),
                                    static_cast<Int32>(storage.count)))
        return OutOfMemoryError(FormatString("@: call to SetJointWeights failed", kRecordFunction));
      return OK;
    }
    default: return WritePointWeights(source, static_cast<Float32*>(storage.writable), storage.count);
  }
}

// The per-corner write-back of one record.
Result<void> WritePerCorner(const MapWriteSource& source, BaseTag* tag, Int32 tagType, TagStorage& storage)
{
  switch (tagType)
  {
    case Tuvw: return WriteCornerVectors(source, static_cast<UVWStruct*>(storage.writable), storage.count);
    case Tnormal: return WriteCornerVectors(source, static_cast<NormalStruct*>(storage.writable), storage.count);
    case Tsds: return WriteCornerWeights(source, static_cast<Float32*>(storage.writable), storage.count);
    case Tposemorph:
      return storage.morphDataType == MORPHDATATYPE::UV ? WriteMorphCornerUVs(source, *storage.node, storage.dataIndex)
                                                        : OK;
    case Tvertexcolor: return WriteCornerColors(source, *static_cast<VariableTag*>(tag));
    default: return OK;
  }
}

// Switches a custom data tag to per-corner storage. The builds with the library's table learn a
// failed switch from SwitchDataMode; the 20017 builds hold SetDataMode alone, which does not report
// it, and read the mode back. Fails when the tag is left in per-point storage. (A build without
// custom data never calls it.)
[[maybe_unused]] Result<void> SwitchToPerCorner(BaseTag* tag)
{
  constexpr Int32 kPerCorner = static_cast<Int32>(CUSTOMDATATAG_MODE::POLYVERTEX);
  constexpr zoradero_build::CustomDataPart kPart = zoradero_build::THIS_BUILD.customData;
  if constexpr (kPart == zoradero_build::CustomDataPart::FULL)
    return CustomDataTagLib::SwitchDataMode(tag, kPerCorner);
  else if constexpr (kPart == zoradero_build::CustomDataPart::LIBRARY_SUBSET)
  {
    CustomDataTagLib::SetDataMode(tag, kPerCorner);
    if (CustomDataTagLib::GetDataMode(tag) != kPerCorner)
      return UnknownError(
        FormatString("@: conversion of custom data tag to per polygon vertex storage failed", kRecordFunction));
    return OK;
  }
  else
  {
    // Custom data tags are not carried without the library (WriteCustomData is never reached).
    (void)tag;
    return OK;
  }
}

// Writes a map into a custom data tag: per corner when the tag keeps its values per corner or the map
// holds per-corner values (the tag is switched to per-corner storage first), else as a copy of the
// whole map sized to the object's points. Fails when the switch or the copy fails, and on a stop
// request.
Result<void> WriteCustomData(BaseThread* thread, const MeshObjectInterface& mesh, const MeshMap& map, BaseTag* tag,
                             const PolygonObject& polyObject, const MeshTranslation& translation, Bool disjoint)
{
  // Custom data tags reach this step only in builds that carry them.
  if constexpr (!CARRIES_CUSTOMDATA)
    return OK;
  else
  {
    constexpr Int32 kPerCorner = static_cast<Int32>(CUSTOMDATATAG_MODE::POLYVERTEX);
    if (CustomDataTagLib::GetDataMode(tag) == kPerCorner || disjoint)
    {
      const CPolygon* polygons = polyObject.GetPolygonR();
      if (!polygons && polyObject.GetPolygonCount() > 0)
        return UnknownError(FormatString("@: call to GetPolygonR failed", kRecordFunction));
      RETURN_IF_ERROR(SwitchToPerCorner(tag));
      RETURN_IF_ERROR(ConvertDisjointCustomData(
        thread, mesh, &map, tag, static_cast<UInt32>(polyObject.GetPolygonCount()), polygons, translation));
      PassStepLabel<MARKS_STEP_LABELS>(g_markFirstLoops);
      return OK;
    }
    ASSIGN_OR_RETURN(MeshMapContainer * storage, CustomDataTagLib::GetData(tag));
    ASSIGN_OR_RETURN(MeshMap * target, storage->GetWritableMeshMap());
    RETURN_IF_ERROR(target->CopyFrom(map));
    return storage->Resize(polyObject.GetPointCount());
  }
}

} // namespace

Result<void> ConvertMeshMapsToTags(BaseDocument* doc, BaseThread* thread, const MeshObjectInterface& mesh,
                                   PolygonObject* polyObject, PolyMeshState& state)
{
  ProfilingScope profile(g_mapsProfile);
  const Bool bracketed = doc && !HasAnyFlag(state._flags, SYNCFLAGS::STATE_IMMEDIATE);
  PoseMorphBracket bracket;
  if (bracketed)
    RETURN_IF_ERROR(bracket.Open(doc, state));
  RETURN_IF_ERROR(ParallelFor(0, state._mapSyncInfo.GetCount(), [&](Int i) -> Result<void> {
    const MapSyncInfo* record = state._mapSyncInfo[i];
    if (!record)
      return IllegalArgumentError(FormatString("@: invalid MapSyncInfo", "ConvertMeshMapsToTags"));
    return ConvertMeshMapToTag(doc, thread, mesh, polyObject, state, *record);
  }));
  if (bracketed)
    bracket.Close(doc);
  return OK;
}

Result<void> ConvertMeshMapToTag(BaseDocument* doc, BaseThread* thread, const MeshObjectInterface& mesh,
                                 PolygonObject* polyObject, PolyMeshState& state, const MapSyncInfo& info)
{
  constexpr const char* function = kRecordFunction;
  ProfilingScope profile(g_recordProfile);
  if (!polyObject)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject", function));
  BaseTag* tag = info.tagLink ? dynamic_cast<BaseTag*>(info.tagLink->GetLink()) : nullptr;
  if (!tag)
    return IllegalArgumentError(FormatString("@: invalid BaseTag reference", function));
  const Bool custom = tag->IsInstanceOf(Tcustomdatabase);
  const MeshMap* map = info.meshMapIndex >= 0 ? mesh.GetMeshMap(info.meshMapIndex) : nullptr;
  if (!map)
    return IllegalArgumentError(FormatString("@: invalid MeshMap reference", function));
  // A tag that changed its type since the record was made would be written in the wrong layout.
  const Int32 tagType = info.tagType;
  if (tag->GetType() != tagType)
    return IllegalArgumentError(FormatString("@: invalid tag type (@)", function, tag->GetType()));

  TagStorage storage;
  BaseArray<Float32> weightBuffer;
  RETURN_IF_ERROR(FindTagStorage(polyObject, tag, tagType, info, custom, weightBuffer, storage));
  if ((!storage.writable || !storage.readable) && !custom)
    return OK;
  const Int32 polygonCount = polyObject->GetPolygonCount();
  if (polygonCount == 0 && !WritesWithoutPolygons(tagType, *tag, custom))
    return OK;

  const CPolygon* polygons = polyObject->GetPolygonR();
  PassStepLabel<MARKS_STEP_LABELS>(g_markPreparation);
  // The switch of tag records; the older generations read it from doc's modeling options (which
  // the way back has found readable before it wrote anything).
  if (IsConversionDumpOn(doc, PREFS_DEBUG_TAGS))
  {
    PrintConsoleLine(String(52, '-'));
    PrintConsoleLine(map->ToString());
    PassStepLabel<MARKS_STEP_LABELS>(g_markDump);
  }

  const MAPVALUEKIND kind = GetMapValueKind(*map);
  if (HasAnyFlag(state._flags, SYNCFLAGS::STATE_IMMEDIATE) && tagType == Tuvw && kind == MAPVALUEKIND::UV)
  {
    if (!polygons)
      return UnknownError(FormatString("@: call to GetPolygonR failed", function));
    const Int32 count = static_cast<Int32>(std::min(Int(polygonCount), storage.count));
    RETURN_IF_ERROR(ConvertMeshMapToTagImmediate(thread, *map, static_cast<UVWStruct*>(storage.writable), polygons,
                                                 count, state._translation));
    PassStepLabel<MARKS_STEP_LABELS>(g_markImmediate);
    return OK;
  }
  if (kind == MAPVALUEKIND::NONE && !custom)
    return UnknownError(FormatString("@: invalid MeshMap data type: @", function,
                                     map->GetDataType() ? map->GetDataType()->id.ToString() : String("none")));
  if (thread && thread->TestBreak())
    return ThreadCancelledError(FormatString("@: thread interruption", function));
  PassStepLabel<MARKS_STEP_LABELS>(g_markDataTypes);

  const Bool disjoint = map->HasDisjointVertices();
  if (custom)
    return WriteCustomData(thread, mesh, *map, tag, *polyObject, state._translation, disjoint);

  CornerValues values;
  RETURN_IF_ERROR(values.Init(*map));
  const MapWriteSource source{
    thread, function, kind, &values, &state._translation, polygons, polygonCount, polyObject->GetPointCount()};
  if (const char* label = PointWiseLabel(tagType, info))
  {
    if (disjoint)
      return UnknownError(FormatString(
        "@: ConvertMeshMapToTag: conversion of weight MeshMap to @ tag: disjoint vertex data not supported", function,
        label));
    return WritePointWise(source, tag, tagType, storage, info);
  }
  if (tagType == Tvertexcolor && tag->IsVertexColorPerPoint())
  {
    VariableTag* colors = static_cast<VariableTag*>(tag);
    if (!disjoint)
      return WritePointColors(source, *colors);
    // The switch replaces the tag's storage: nothing fetched before it may be used after it.
    if (!colors->SetPerPointMode(false))
      return UnknownError(
        FormatString("@: conversion of vertex color tag to per polygon vertex storage failed", function));
    storage = TagStorage();
    FindVariableTagStorage(tag, storage);
  }
  if (!polygons)
    return UnknownError(FormatString("@: call to GetPolygonR failed", function));
  PassStepLabel<MARKS_STEP_LABELS>(g_markFirstLoops);
  RETURN_IF_ERROR(WritePerCorner(source, tag, tagType, storage));
  PassStepLabel<MARKS_STEP_LABELS>(g_markSecondLoops);
  return OK;
}

Result<void> GetConvertMeshMapToTagInfo(PolygonObject* polyObject, BaseTag* tag, Int32 tagType, const MapSyncInfo& info,
                                        BaseTag* customTag, void*& writableData, const void*& readableData,
                                        BaseArray<Float32>& weightBuffer, MORPHDATATYPE& morphDataType,
                                        Int32& dataIndex, Int32& dataSubIndex)
{
  if (!polyObject || !tag)
    return IllegalArgumentError(FormatString("@: invalid argument", "GetConvertMeshMapToTagInfo"));
  TagStorage storage;
  RETURN_IF_ERROR(FindTagStorage(polyObject, tag, tagType, info, customTag != nullptr, weightBuffer, storage));
  writableData = storage.writable;
  readableData = storage.readable;
  if (tagType == Tposemorph)
  {
    morphDataType = storage.morphDataType;
    dataIndex = storage.dataIndex;
    dataSubIndex = storage.dataSubIndex;
  }
  return OK;
}

Result<void> ConvertMeshMapToTagImmediate(BaseThread* thread, const MeshMap& map, UVWStruct* uvwData,
                                          const CPolygon* polygons, Int32 polygonCount,
                                          const MeshTranslation& translation)
{
  ProfilingScope profile(g_immediateProfile);
  CornerValues values;
  RETURN_IF_ERROR(values.Init(map));
  const MapWriteSource source{
    thread, "ConvertMeshMapToTagImmediate", GetMapValueKind(map), &values, &translation, polygons, polygonCount, 0};
  return WriteCornerUVsFresh(source, uvwData, polygonCount);
}

Result<void> ConvertDisjointCustomData(BaseThread* thread, const MeshObjectInterface&, const MeshMap* map, BaseTag* tag,
                                       UInt32 polygonCount, const CPolygon* polygons,
                                       const MeshTranslation& translation)
{
  if (!map || !tag)
    return IllegalArgumentError(FormatString("@: invalid argument", "ConvertDisjointCustomData"));
  CornerValues values;
  RETURN_IF_ERROR(values.Init(*map));
  const MapWriteSource source{thread,
                              "ConvertDisjointCustomData",
                              GetMapValueKind(*map),
                              &values,
                              &translation,
                              polygons,
                              static_cast<Int32>(polygonCount),
                              0};
  return WriteCornerCustomData(source, *tag);
}
