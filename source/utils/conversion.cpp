/*
 * Sets up and tears down a PolyMeshState, which ties a host polygon object (held through a
 * NodeLink) to a mesh object and to sync records that link mesh maps and selections to that
 * object's tags. NewPolyMeshState allocates a state and its link. Both set-up functions make a
 * polygon object with a UVW tag, make it the state's source, and record map 1 against that tag.
 * InitPolyMeshStateSimple reuses the caller's mesh, while InitPolyMeshState creates a mesh with
 * position and UV maps. Reset empties both record arrays, unlinks the source and resets the mesh
 * through _object; the destructor then also frees the link and the mesh reference.
 */
#include "utils/conversion.h"

#include "redov/core/newobj.h"
#include "redov/core/profiling.h"
#include "utils/modulestrings.h"
#include "utils/tagpositions.h"
#include "veriri/meshobjectwrapper.h"
#include "zoradero_build.h"

using namespace redov;

namespace
{

constexpr const char kUnit[] = "source/utils/conversion";

REDOV_PROFILING_FUNCTION(g_resetProfile, kUnit, "PolyMeshState::Reset");
REDOV_PROFILING_POINT(g_resetMapSyncInfo, kUnit, "PolyMeshState::Reset", "_mapSyncInfo.Reset()");
REDOV_PROFILING_POINT(g_resetSelSyncInfo, kUnit, "PolyMeshState::Reset", "_selSyncInfo.Reset()");
REDOV_PROFILING_POINT(g_resetSource, kUnit, "PolyMeshState::Reset", "_source->SetLink(nullptr)");
REDOV_PROFILING_POINT(g_resetObject, kUnit, "PolyMeshState::Reset", "_object->Reset()");
REDOV_PROFILING_FUNCTION(g_initSimpleProfile, kUnit, "InitPolyMeshStateSimple");
REDOV_PROFILING_FUNCTION(g_initProfile, kUnit, "InitPolyMeshState");

// Host type of the UVW tag that the set-up functions make and record.
constexpr Int32 kUvwTagType = Tuvw;

// Points each record that has a tag index at object's tag of that position, when the object has one.
// A record without a position (-1, or any other negative value from a damaged record) keeps its link.
template <typename RECORD>
void RelinkRecords(BaseArray<RECORD*>& records, BaseObject* object)
{
  // Tag positions are read from object once. Each record with an index of 0 or more is then looked
  // up by position, and when no tag is found there the record keeps its old link.
  TagPositions tags(*object);
  for (RECORD* record : records)
  {
    if (!record || record->tagIndex < 0)
      continue;
    BaseTag* tag = tags.GetTagAt(record->tagIndex);
    if (tag)
      SetSyncInfoLink(*record, tag);
  }
}

// Steps 3 to 5 shared by both set-up functions: makes the object with its UVW tag and links it as
// the state's source; answers the UVW tag. A state still without its source link gets it first, so
// that the source is never dropped silently.
Result<BaseTag*> MakeSourceObject(const char* function, PolyMeshState& state, BaseObject*& object, Int32 objectId)
{
  // Init must come first: SetSource returns OK without doing anything when the state has no link,
  // so without it the new object would never be recorded.
  RETURN_IF_ERROR(state.Init());
  // Zero points and zero polygons, so the object starts empty and its UVW tag is made for 0
  // polygons.
  object = NewPolygonUVWObject(LoadModuleString(objectId), 0, 0);
  if (!object)
    return OutOfMemoryError(FormatString("@: call to NewPolygonUVWObject failed", function));
  BaseTag* uvwTag = object->GetTag(kUvwTagType, 0);
  if (!uvwTag)
    return UnknownError(FormatString("@: Tuvw tag not found", function));
  RETURN_IF_ERROR(state.SetSource(object));
  return uvwTag;
}

// Appends to the state the record that ties mesh map 1 to the UVW tag (tag index 1).
Result<void> AppendUvwRecord(const char* function, PolyMeshState& state, BaseTag* uvwTag)
{
  MapSyncInfo* record = AllocMapSyncInfo();
  if (!record)
    return OutOfMemoryError(FormatString("@: failed to allocate MapSyncInfo instance", function));
  RETURN_IF_ERROR(record->Set(1, uvwTag, 1, kUvwTagType, 0));
  // On a failed append the array never took the record, so it is freed here.
  if (state._mapSyncInfo.Append(record).IsError())
  {
    FreeSyncInfo(record);
    return OutOfMemoryError();
  }
  return OK;
}

} // namespace

PolyMeshState::~PolyMeshState()
{
  Reset();
  NodeLink::Free(_source);
  _object.Reset();
}

Result<void> PolyMeshState::Init()
{
  // A second call keeps the existing link. That lets MakeSourceObject call Init on a state already
  // made by NewPolyMeshState.
  if (_source)
    return OK;
  _source = NodeLink::Alloc();
  if (!_source)
    return OutOfMemoryError();
  return OK;
}

void PolyMeshState::Reset()
{
  ProfilingScope profile(g_resetProfile);
  ResetSyncInfoArray(_mapSyncInfo);
  PassProfilingPoint(g_resetMapSyncInfo);
  ResetSyncInfoArray(_selSyncInfo);
  PassProfilingPoint(g_resetSelSyncInfo);
  if (_source)
  {
    _source->SetLink(nullptr);
    PassProfilingPoint(g_resetSource);
  }
  if (_object)
  {
    _object->Reset();
    PassProfilingPoint(g_resetObject);
  }
}

BaseObject* PolyMeshState::GetSource() const
{
  if (!_source)
    return nullptr;
  return static_cast<BaseObject*>(_source->GetLink());
}

Result<void> PolyMeshState::SetSource(BaseObject* object)
{
  if (!_source)
    return OK;
  // Passing the current object again relinks nothing. Passing null clears the link and leaves
  // every record as it is.
  if (_source->GetLink() == object)
    return OK;
  if (object)
  {
    RelinkRecords(_mapSyncInfo, object);
    RelinkRecords(_selSyncInfo, object);
  }
  _source->SetLink(object);
  return OK;
}

Result<MeshObjectRef&> PolyMeshState::GetMeshObject()
{
  // A mesh-object wrapper's own mesh answers for it where the host generation has wrappers.
  if constexpr (zoradero_build::THIS_BUILD.hasMeshObjectWrapper)
  {
    BaseObject* source = GetSource();
    // Only a wrapper object answers with its own mesh. Any other source, or no source, falls
    // through to the state's _object.
    if (source && source->GetType() == OmeshObjectWrapper)
    {
      MeshObjectWrapperData* data = dynamic_cast<MeshObjectWrapperData*>(source->GetNodeData());
      if (!data)
        return IllegalArgumentError("PolyMeshState::GetMeshObject: MeshObjectWrapper not found");
      return data->_mesh;
    }
  }
  return _object;
}

Result<PolyMeshState*> NewPolyMeshState()
{
  ASSIGN_OR_RETURN(PolyMeshState * state, NewObj<PolyMeshState>());
  const Result<void> init = state->Init();
  // On a failed Init the state is deleted here, so the caller gets either a usable state or an
  // error, never a half-made one.
  if (init.IsError())
  {
    DeleteObj(state);
    return init.GetError();
  }
  return state;
}

void DeletePolyMeshState(PolyMeshState*& state) { DeleteObj(state); }

PolygonObject* NewPolygonUVWObject(const String& name, Int32 pointCount, Int32 polygonCount)
{
  PolygonObject* object = PolygonObject::Alloc(pointCount, polygonCount);
  if (!object)
    return nullptr;
  object->SetName(name);
  // Without its UVW tag the object is freed and null is returned, the same answer as a failed
  // allocation.
  if (!object->CreateDataTag(kUvwTagType, polygonCount, nullptr))
  {
    BaseObject* doomed = object;
    BaseObject::Free(doomed);
    return nullptr;
  }
  return object;
}

Result<void> InitPolyMeshStateSimple(PolyMeshState* state, BaseObject*& object, MeshObjectRef& mesh, Int32 objectId)
{
  constexpr const char* function = "InitPolyMeshStateSimple";
  if (!state)
    return IllegalArgumentError(FormatString("@: invalid PolyMeshState", function));
  ProfilingScope profile(g_initSimpleProfile, IsProfilingActive() ? FormatString("objectId: @", objectId) : String());
  ASSIGN_OR_RETURN(BaseTag * uvwTag, MakeSourceObject(function, *state, object, objectId));
  // The caller's mesh is used as it is. Unlike InitPolyMeshState, no position or UV maps are added
  // here.
  state->_object = mesh;
  return AppendUvwRecord(function, *state, uvwTag);
}

Result<void> InitPolyMeshState(PolyMeshState* state, BaseObject*& object, Int32 objectId, MeshMap*& positions,
                               MeshMap*& uvs)
{
  constexpr const char* function = "InitPolyMeshState";
  if (!state)
    return IllegalArgumentError(FormatString("@: invalid PolyMeshState", function));
  ProfilingScope profile(g_initProfile, IsProfilingActive() ? FormatString("objectId: @", objectId) : String());
  ASSIGN_OR_RETURN(BaseTag * uvwTag, MakeSourceObject(function, *state, object, objectId));

  Result<MeshObjectRef> mesh = MeshObjectRef::Create();
  if (mesh.IsError())
  {
    // The mesh is reset so the state keeps no earlier mesh, although its source is already the new
    // object.
    state->_object.Reset();
    return OutOfMemoryError();
  }
  state->_object = std::move(mesh).GetValue();
  RETURN_IF_ERROR(AppendUvwRecord(function, *state, uvwTag));

  Result<MeshMap*> positionMap = state->_object->AppendMeshMap(Id(MESHMAPCLASS_DATA3D), MESHMAPTYPE::VERTEX);
  Result<MeshMap*> uvMap = state->_object->AppendMeshMap(Id(MESHMAPCLASS_UV), MESHMAPTYPE::VERTEX);
  // Both out-parameters are written before either error is returned. After a failed call the
  // caller still sees the map that was made, and null for the one that failed.
  positions = positionMap.GetValueOr(nullptr);
  uvs = uvMap.GetValueOr(nullptr);
  RETURN_IF_ERROR(positionMap);
  RETURN_IF_ERROR(uvMap);
  return OK;
}
