// The module-wide cache of conversion states and its lookups.
#include "utils/meshobject_sync.h"

#include <cstring>
#include <mutex>

#include "redov/core/assert.h"
#include "redov/core/hashmap.h"
#include "redov/core/string.h"
#include "utils/poly_to_mesh.h"
#include "utils/tagpositions.h"
#include "veriri/meshobjectwrapper.h"
#include "zoradero_build.h"

using namespace redov;

namespace
{

// The cached states by key, each held in its map entry, with the lock that guards the map. The
// lock covers finding, inserting, erasing and emptying only: a state is used outside it by the one
// caller working on its object. Destroyed (emptying the map) at process exit.
struct PolyMeshStateCache
{
  std::mutex lock;
  HashMap<UInt64, PolyMeshState> states;
};

PolyMeshStateCache g_cache;

// Hands the module's free hook the function that empties the cache, when this unit is loaded.
struct CacheFreeHookSetter
{
  CacheFreeHookSetter() { g_freePolyMeshStateCacheHook = &FreePolyMeshStateCache; }
} g_cacheFreeHookSetter;

using CacheEntry = HashMap<UInt64, PolyMeshState>::Entry;

// True when the cache's entry under key is state itself. Needs the lock.
Bool IsEntryUnderLocked(UInt64 key, const PolyMeshState* state) { return g_cache.states.Find(key) == state; }

// True when the cache's entry under key is state itself.
Bool IsEntryUnder(UInt64 key, const PolyMeshState* state)
{
  std::lock_guard<std::mutex> guard(g_cache.lock);
  return IsEntryUnderLocked(key, state);
}

// Erases state from the cache when the entry under its key is state itself; true when it was.
Bool EraseIfCached(const PolyMeshState* state)
{
  std::lock_guard<std::mutex> guard(g_cache.lock);
  if (!IsEntryUnderLocked(state->_key, state))
    return false;
  g_cache.states.Erase(state->_key);
  return true;
}

// Inserts a fresh state for object under key, complete with its source link, key and source, so
// that no other thread ever sees a cached state without a source. Needs the lock; nothing stays
// behind on failure.
Result<PolyMeshState*> InsertLocked(UInt64 key, PolygonObject* object)
{
  Bool created = false;
  ASSIGN_OR_RETURN(CacheEntry & entry, g_cache.states.FindOrCreateEntry(key, created));
  PolyMeshState& state = entry.GetValue();
  const Result<void> init = state.Init();
  if (init.IsError())
  {
    g_cache.states.EraseEntry(entry);
    return init.GetError();
  }
  state._key = key;
  RETURN_IF_ERROR(state.SetSource(object));
  return &state;
}

// The cached state under key for object, or, with create, a new one (created tells). A state whose
// source is gone belonged to an object that no longer exists and is replaced; a state of another
// live object under the same key is a collision: it is reported and refused, never handed out or
// erased, since its own caller may hold it. function names the caller in messages.
Result<PolyMeshState*> FindOrInsertState(const char* function, UInt64 key, PolygonObject* object, Bool create,
                                         Bool& created)
{
  created = false;
  std::lock_guard<std::mutex> guard(g_cache.lock);
  if (CacheEntry* entry = g_cache.states.FindEntry(key))
  {
    const BaseObject* owner = entry->GetValue().GetSource();
    if (owner == object)
      return &entry->GetValue();
    if (owner)
    {
      DebugAssert(owner == object);
      return IllegalStateError(FormatString("@: cache key belongs to another object", function));
    }
    g_cache.states.EraseEntry(*entry);
  }
  if (!create)
    return static_cast<PolyMeshState*>(nullptr);
  ASSIGN_OR_RETURN(PolyMeshState * state, InsertLocked(key, object));
  created = true;
  return state;
}

// Gives a state it has just made its flags and, with convert, a new mesh converted from object.
Result<void> FillNewState(BaseDocument* doc, PolygonObject* object, Bool convert, SYNCFLAGS flags, PolyMeshState& state)
{
  RETURN_IF_ERROR(state.SetSource(object));
  state._flags = flags;
  if (!convert || state._object)
    return OK;
  // In the oldest host generation a mesh-object wrapper's own mesh serves (GetMeshObject answers it).
  if constexpr (zoradero_build::HOST_API == 19064)
  {
    if (object->GetType() == OmeshObjectWrapper)
      return OK;
  }
  Result<MeshObjectRef> mesh = MeshObjectRef::Create();
  if (mesh.IsError())
    return OutOfMemoryError();
  state._object = std::move(mesh).GetValue();
  return ConvertPolyToMeshObject(doc, object, state._object, state);
}

// A free-standing state for object, filled; destroyed again when filling fails.
Result<PolyMeshState*> MakeFreeStandingState(BaseDocument* doc, PolygonObject* object, Bool convert, SYNCFLAGS flags)
{
  ASSIGN_OR_RETURN(PolyMeshState * state, NewPolyMeshState());
  const Result<void> filled = FillNewState(doc, object, convert, flags, *state);
  if (filled.IsError())
  {
    DeletePolyMeshState(state);
    return filled.GetError();
  }
  return state;
}

// GetPolyMeshState, also telling whether this call made the state.
Result<PolyMeshState*> LookUpPolyMeshState(BaseDocument* doc, PolygonObject* object, Bool create, Bool convert,
                                           SYNCFLAGS flags, Bool& created)
{
  constexpr const char* function = "GetPolyMeshState";
  created = false;
  if (!object)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject", function));
  // The oldest host generation caches every state.
  if (zoradero_build::THIS_BUILD.hasImmediateStates && HasAnyFlag(flags, SYNCFLAGS::STATE_IMMEDIATE))
  {
    if (!create)
      return static_cast<PolyMeshState*>(nullptr);
    created = true;
    return MakeFreeStandingState(doc, object, convert, flags);
  }
  ASSIGN_OR_RETURN(const UInt64 key, GetPolyMeshStateKey(object));
  // The oldest host generation needs a document for a new state. It is checked before anything is
  // inserted: an empty state left in the cache would be thickened and written back later, wiping
  // the object. A cached state is still returned without one.
  if (zoradero_build::HOST_API == 19064 && !doc)
  {
    ASSIGN_OR_RETURN(PolyMeshState * cached, FindOrInsertState(function, key, object, false, created));
    if (cached || !create)
      return cached;
    return IllegalArgumentError(FormatString("@: invalid BaseDocument", function));
  }
  ASSIGN_OR_RETURN(PolyMeshState * state, FindOrInsertState(function, key, object, create, created));
  if (!created)
    return state;
  // A state whose conversion failed would be handed out later as if converted: it goes again.
  const Result<void> filled = FillNewState(doc, object, convert, flags, *state);
  if (filled.IsError())
  {
    EraseIfCached(state);
    created = false;
    return filled.GetError();
  }
  return state;
}

// Releases a state this unit made and no caller has seen (a release does not fail).
void DropState(PolyMeshState*& state) { static_cast<void>(ReleasePolyMeshState(state, true)); }

// Appends to states the state of every element of objects that is exactly a polygon object;
// on error releases the states this call made.
Result<void> CollectStates(BaseDocument* doc, AtomArray& objects, SYNCFLAGS flags, BaseArray<PolyMeshState*>& states)
{
  BaseArray<PolyMeshState*> made;
  Result<void> result = OK;
  for (Int32 i = 0; i < objects.GetCount(); ++i)
  {
    BaseList2D* element = objects.GetIndex(i);
    if (!element || element->GetType() != Opolygon)
      continue;
    Bool created = false;
    Result<PolyMeshState*> state =
      LookUpPolyMeshState(doc, static_cast<PolygonObject*>(element), true, true, flags, created);
    if (state.IsError())
    {
      result = state.GetError();
      break;
    }
    PolyMeshState* found = state.GetValue();
    if (created && made.Append(found).IsError())
    {
      DropState(found);
      result = OutOfMemoryError();
      break;
    }
    if (states.Append(found).IsError())
    {
      result = OutOfMemoryError();
      break;
    }
  }
  if (result.IsError())
  {
    for (PolyMeshState*& state : made)
      DropState(state);
    states.Reset();
  }
  return result;
}

// Points every record with a position at object's tag there when that tag is of the record's
// own type (the record's link may be dead and answer nothing); a mismatch is an illegal state.
template <typename RECORD>
Result<void> RelinkRecordsByType(BaseArray<RECORD*>& records, const BaseObject& object)
{
  TagPositions tags(object);
  for (RECORD* record : records)
  {
    if (!record || record->tagIndex < 0)
      continue;
    BaseTag* tag = tags.GetTagAt(record->tagIndex);
    if (!tag)
      continue;
    if (tag->GetType() != record->tagType)
      return IllegalStateError(String());
    SetSyncInfoLink(*record, tag);
  }
  return OK;
}

} // namespace

Result<PolyMeshState*> GetPolyMeshState(BaseDocument* doc, PolygonObject* object, Bool create, Bool convert,
                                        SYNCFLAGS flags)
{
  Bool created = false;
  return LookUpPolyMeshState(doc, object, create, convert, flags, created);
}

Result<UInt64> GetPolyMeshStateKey(BaseList2D* object)
{
  if (!object)
    return IllegalArgumentError("GetPolyMeshStateKey: invalid argument");
  const void* marker = nullptr;
  Int32 markerSize = 0;
  object->GetMarker().GetMemory(marker, markerSize);
  DebugAssert(markerSize == 16);
  // The second half of the marker, as far as it exists, zero-padded.
  UChar keyBytes[sizeof(UInt64)] = {};
  const Int32 available = markerSize - 8;
  if (marker && available > 0)
    std::memcpy(keyBytes, static_cast<const UChar*>(marker) + 8, available < 8 ? available : 8);
  UInt64 key = 0;
  std::memcpy(&key, keyBytes, sizeof(key));
  return key;
}

Result<void> CheckStateFunctionOffered(const char* function)
{
  if constexpr (zoradero_build::HOST_API == 20017)
    return FunctionNotImplementedError(FormatString("@: not offered by this host generation", function));
  return OK;
}

Result<BaseArray<PolyMeshState*>> GetPolyMeshStatesFromObjects(BaseDocument* doc, AtomArray* objects, SYNCFLAGS flags)
{
  RETURN_IF_ERROR(CheckStateFunctionOffered("GetPolyMeshStatesFromObjects"));
  if (!objects)
    return IllegalArgumentError(FormatString("@: invalid objects argument", "GetPolyMeshStatesFromObjects"));
  BaseArray<PolyMeshState*> states;
  RETURN_IF_ERROR(CollectStates(doc, *objects, flags, states));
  return states;
}

Result<BaseArray<PolyMeshState*>> GetPolyMeshStatesFromSelection(BaseDocument* doc, SYNCFLAGS flags)
{
  constexpr const char* function = "GetPolyMeshStatesFromSelection";
  RETURN_IF_ERROR(CheckStateFunctionOffered(function));
  if (!doc)
    return IllegalArgumentError(FormatString("@: invalid BaseDocument argument", function));
  AtomArray* objects = AtomArray::Alloc();
  if (!objects)
    return OutOfMemoryError(FormatString("@: AtomArray::Alloc() failed", function));
  BaseArray<PolyMeshState*> states;
  Result<void> collected = UnknownError(FormatString("@: CollectActiveObjectsOfType failed", function));
  if (doc->CollectActiveObjectsOfType(objects, GETACTIVEOBJECTFLAGS::CHILDREN, -1, Opolygon))
    collected = CollectStates(doc, *objects, flags, states);
  AtomArray::Free(objects);
  RETURN_IF_ERROR(collected);
  return states;
}

Result<PolyMeshState*> ChangeSourceOnPolyMeshState(PolygonObject* object, PolyMeshState* state)
{
  constexpr const char* function = "ChangeSourceOnPolyMeshState";
  RETURN_IF_ERROR(CheckStateFunctionOffered(function));
  if (!state)
    return IllegalArgumentError(FormatString("@: invalid PolyMeshState argument", function));
  if (!object)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject argument", function));
  ASSIGN_OR_RETURN(const UInt64 key, GetPolyMeshStateKey(object));
  PolyMeshState* target = state;
  if (!IsEntryUnder(key, state))
  {
    Bool created = false;
    ASSIGN_OR_RETURN(target, FindOrInsertState(function, key, object, true, created));
  }
  if (target != state)
  {
    // Only the mesh moves; the target keeps its own records, tables, flags and counts.
    target->_object = std::move(state->_object);
    state->_object.Reset();
    EraseIfCached(state);
  }
  RETURN_IF_ERROR(target->SetSource(object));
  return target;
}

Result<void> ReindexPolyMeshStateTags(BaseDocument* doc, PolygonObject* object)
{
  constexpr const char* function = "ReindexPolyMeshStateTags";
  RETURN_IF_ERROR(CheckStateFunctionOffered(function));
  ASSIGN_OR_RETURN(PolyMeshState * state, GetPolyMeshState(doc, object, false, false, SYNCFLAGS::SYNCFLAGS_ALL));
  if (!state)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject argument", function));
  TagPositions tags(*object);
  for (MapSyncInfo* record : state->_mapSyncInfo)
  {
    const BaseList2D* tag = record && record->tagLink ? record->tagLink->GetLink() : nullptr;
    const Int32 position = tags.GetPosition(tag);
    if (position < 0)
      return UnknownError(FormatString("@: tag not found in PolygonObject tag list.", function));
    record->tagIndex = position;
  }
  return OK;
}

Result<void> RelinkPolyMeshStateTags(BaseDocument*, PolyMeshState* state, PolygonObject* object)
{
  constexpr const char* function = "RelinkPolyMeshStateTags";
  RETURN_IF_ERROR(CheckStateFunctionOffered(function));
  if (!state)
    return IllegalArgumentError(FormatString("@: invalid PolyMeshState argument", function));
  if (!object)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject argument", function));
  RETURN_IF_ERROR(RelinkRecordsByType(state->_mapSyncInfo, *object));
  return RelinkRecordsByType(state->_selSyncInfo, *object);
}

void FreePolyMeshStateCache()
{
  std::lock_guard<std::mutex> guard(g_cache.lock);
  g_cache.states.Free();
}

Int GetPolyMeshStateCacheCount()
{
  std::lock_guard<std::mutex> guard(g_cache.lock);
  return g_cache.states.GetCount();
}

Result<void> ReleasePolyMeshState(PolyMeshState*& state, Bool dropMesh)
{
  if (!state)
    return OK;
  const BaseObject* source = state->GetSource();
  if (source && source->GetType() == Opolygon && dropMesh)
    state->_object.Reset();
  // A state is erased only when it is the very entry under its key: a key of 0 or a collision
  // must not take another object's state with it. A state of key 0 that is not cached is free-standing
  // (made by NewPolyMeshState, with STATE_IMMEDIATE or without) and is destroyed here; a state of
  // another key that the cache does not hold is left alone.
  if (!EraseIfCached(state) && state->_key == 0)
    DeletePolyMeshState(state);
  state = nullptr;
  return OK;
}

Result<void> ReleasePolyMeshStates(BaseArray<PolyMeshState*>& states)
{
  RETURN_IF_ERROR(CheckStateFunctionOffered("ReleasePolyMeshStates"));
  for (Int i = states.GetCount() - 1; i >= 0; --i)
  {
    PolyMeshState* state = states[i];
    const BaseObject* source = state ? state->GetSource() : nullptr;
    if (!source || !source->IsInstanceOf(Opolygon))
      continue;
    RETURN_IF_ERROR(ReleasePolyMeshState(state, true));
    RETURN_IF_ERROR(states.Erase(i));
  }
  return OK;
}
