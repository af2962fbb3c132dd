// The module-wide cache of conversion states, keyed by the source object's marker, and the way
// back: writing an edited mesh object into its polygon object and releasing the state.
//
// The cache maps the second half of an object's marker (a UInt64 key) to a PolyMeshState held by
// value in the map's entry, so a state's address stays valid while it is cached. A state made with
// STATE_IMMEDIATE is free-standing instead: key 0, never cached, owned by whoever asked for it.
// The cache is guarded by one mutex held around find, insert, erase and reset only; conversions
// and write-backs run outside it. Distinct objects may be thickened on several threads at once;
// one object on two threads at once is not supported (both would share and edit one state).
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/result.h"
#include "utils/conversion.h"
#include "utils/syncflags.h"
#include "veriri/atomarray.h"
#include "veriri/basedocument.h"
#include "veriri/basethread.h"
#include "veriri/polygonobject.h"

// --- Cache and lookup ---

// The state of object: the cached one when there is one (returned as it is, nothing converted),
// else, with create, a new one (cached, or free-standing with STATE_IMMEDIATE) that gets object as
// source, flags, and with convert a new mesh converted from object. Null without an error when
// nothing is found and create is false (always so for STATE_IMMEDIATE without create). Fails with
// an illegal-argument error for a null object, an illegal-state error when the key's entry belongs
// to another live object, out of memory, or the conversion's error; a state made by a failing call
// is never left behind.
redov::Result<PolyMeshState*> GetPolyMeshState(BaseDocument* doc, PolygonObject* object, redov::Bool create,
                                               redov::Bool convert, SYNCFLAGS flags);

// The cache key of object: bytes 8 to 15 of its marker as one UInt64 in machine order. A marker
// not 16 bytes long is reported as an assertion and read only as far as it goes (zero-padded).
// Fails with an illegal-argument error for a null object.
redov::Result<redov::UInt64> GetPolyMeshStateKey(BaseList2D* object);

// The states (made and converted as needed) of every element of objects whose exact type is the
// polygon object; other and null elements are skipped. On error the states this call created are
// released again. Fails with an illegal-argument error for a null array, or the lookup's error.
redov::Result<redov::BaseArray<PolyMeshState*>> GetPolyMeshStatesFromObjects(BaseDocument* doc, AtomArray* objects,
                                                                             SYNCFLAGS flags);

// As GetPolyMeshStatesFromObjects for the document's active polygon objects (children included).
// Fails with an out-of-memory error when the host array cannot be had.
redov::Result<redov::BaseArray<PolyMeshState*>> GetPolyMeshStatesFromSelection(BaseDocument* doc, SYNCFLAGS flags);

// Moves state's mesh to the cached state of object (made when missing) and answers that state,
// now with object as source. state itself is erased from the cache when it is the entry under its
// key; a free-standing state stays with its owner, without a mesh. Illegal-argument errors for a
// null state or object; an illegal-state error when object's entry belongs to another live object.
redov::Result<PolyMeshState*> ChangeSourceOnPolyMeshState(PolygonObject* object, PolyMeshState* state);

// Stores in each MapSyncInfo of object's cached state the position its tag now has in object's tag
// list. Fails with an illegal-argument error when object has no cached state, and with the
// catch-all error when a record's tag is not found (the records before keep their new positions).
redov::Result<void> ReindexPolyMeshStateTags(BaseDocument* doc, PolygonObject* object);

// Points each record of state at object's tag at the record's position when that tag is of the
// record's tag type; a record whose position the object lacks is left alone. Fails with an
// illegal-argument error for a null state or object and an illegal-state error on a type mismatch
// (the records before stay relinked). doc is not used.
redov::Result<void> RelinkPolyMeshStateTags(BaseDocument* doc, PolyMeshState* state, PolygonObject* object);

// Destroys every cached state and frees the cache's table; the module's free hook.
void FreePolyMeshStateCache();

// Number of states in the cache.
redov::Int GetPolyMeshStateCacheCount();

// Succeeds, except in the 20017 host generation, whose conversion offers only GetPolyMeshState,
// GetPolyMeshStateKey, the cache and the write-back and release of one state: there the functions
// for lists of states and for moving or re-linking a state fail with a function-not-implemented
// error naming function.
redov::Result<void> CheckStateFunctionOffered(const char* function);

// --- Write-back and release ---

// Writes state's mesh back into its source by the mesh's change flags: geometry changed, the full
// conversion (marks DATA dirty); else selection changed, the selections alone (marks DATA and
// SELECT dirty); then records the source's dirty counts and clears both flags. With release and a
// source that is exactly a polygon object the state is released afterwards (the caller's pointer
// must not be used then). A null state or a state without source does nothing. thread may be
// null. The conversion's error is returned at once, the state unreleased.
redov::Result<void> SyncPolyMeshState(BaseDocument* doc, BaseThread* thread, PolyMeshState* state,
                                      const redov::Bool release);

// Adds flags to every state with a source and one undo entry per changed state (none for
// STATE_IMMEDIATE states), then writes the states back in array order; with STATE_IMMEDIATE in
// flags it releases every written state whose source is a polygon object and removes it from
// states. Fails with the catch-all error when an undo entry cannot be added (before anything is
// written), or with the first write-back's error (no state released then).
redov::Result<void> SyncPolyMeshStates(BaseDocument* doc, redov::BaseArray<PolyMeshState*>& states,
                                       const SYNCFLAGS flags);

// Lets go of state: with dropMesh and a source that is exactly a polygon object the state first
// drops its mesh reference (other holders keep the mesh's content); then a cached state is erased
// from the cache when it is the entry under its key, and a free-standing one (key 0, made by
// NewPolyMeshState or with STATE_IMMEDIATE) is destroyed. A state of another key that the cache does
// not hold is left alone. Clears the caller's pointer; null is fine. Does not fail.
redov::Result<void> ReleasePolyMeshState(PolyMeshState*& state, redov::Bool dropMesh);

// Releases, with dropMesh, every state of states whose source is a polygon object, last to first,
// and removes their entries. Does not fail.
redov::Result<void> ReleasePolyMeshStates(redov::BaseArray<PolyMeshState*>& states);
