// PolyMeshState: links one host polygon object with the mesh object converted from it for the
// length of one operation, with the tables and records the way back needs.
#pragma once

#include "redov/mesh/meshobject.h"
#include "utils/meshtranslation.h"
#include "utils/syncflags.h"
#include "utils/syncinfo.h"
#include "veriri/baseobject.h"
#include "veriri/nodelink.h"
#include "veriri/polygonobject.h"

class PolyMeshState
{
public:
  // An empty state: no records, dirty counts -1, no mesh, empty tables, flags 0, key 0 and no
  // source link yet (Init allocates it).
  PolyMeshState() = default;
  // Resets the state, frees the source link, the tables and both record arrays, and releases the mesh.
  ~PolyMeshState();
  PolyMeshState(const PolyMeshState&) = delete;
  PolyMeshState& operator=(const PolyMeshState&) = delete;

  // Completes construction by allocating the source link (pointing at nothing); the plain
  // out-of-memory error when it cannot be had. A state is used only after Init succeeded.
  redov::Result<void> Init();

  // Frees every record, points the source link at nothing and empties the mesh object (the mesh
  // reference, the dirty counts, the tables, the flags and the key stay).
  void Reset();

  // The object the source link points at; null without a link or when the object is gone.
  BaseObject* GetSource() const;

  // Points the source link at object and re-links every record with a tag index to the tag at
  // that position of object's tag list (a record whose position the object lacks keeps its link).
  // Nothing changes without a source link or when the link already points at object. Always succeeds.
  redov::Result<void> SetSource(BaseObject* object);

  // The state's mesh reference itself (which may be null). In the older host generations a source
  // that is a mesh-object wrapper answers the reference in its node data instead, and a wrapper
  // without node data fails with an illegal-argument error.
  redov::Result<redov::MeshObjectRef&> GetMeshObject();

  redov::BaseArray<MapSyncInfo*> _mapSyncInfo; // owned, one per carried tag (or tag part)
  redov::BaseArray<SelSyncInfo*> _selSyncInfo; // owned, one per carried selection tag
  redov::Int32 _dataDirtyCount = -1;           // source's DATA dirty count after the last write-back
  redov::Int32 _selectDirtyCount = -1;         // source's SELECT dirty count after the last write-back
  redov::MeshObjectRef _object;                // the state's mesh object
  MeshTranslation _translation;                // index tables between object and mesh
  SYNCFLAGS _flags = SYNCFLAGS::NONE;          // what the conversions carry
  redov::UInt64 _key = 0;                      // cache key; 0 for a free-standing state
  NodeLink* _source = nullptr;                 // owned link to the source polygon object
};

// A free-standing state on the platform allocator, already initialised; the plain out-of-memory
// error when the block or its source link cannot be had (nothing is left behind then).
redov::Result<PolyMeshState*> NewPolyMeshState();

// Destroys and frees a state made by NewPolyMeshState and clears the pointer; null is fine.
void DeletePolyMeshState(PolyMeshState*& state);

// A new polygon object (type 5100) named name with the given point and polygon counts and a UVW
// tag of one element per polygon; null when the object or the tag cannot be made.
PolygonObject* NewPolygonUVWObject(const redov::String& name, redov::Int32 pointCount, redov::Int32 polygonCount);

// Prepares state for an object the caller fills later: a new empty polygon object with a UVW tag,
// named by the module string objectId, becomes the state's source, mesh becomes its mesh, and one
// MapSyncInfo ties mesh map 1 to the UVW tag. A state not yet initialised is initialised first.
// What was done before a failing step stays.
redov::Result<void> InitPolyMeshStateSimple(PolyMeshState* state, BaseObject*& object, redov::MeshObjectRef& mesh,
                                            redov::Int32 objectId);

// As InitPolyMeshStateSimple, but the state gets a new empty mesh with a position map (positions)
// and a UV map (uvs, which the MapSyncInfo's mesh map 1 stands for).
redov::Result<void> InitPolyMeshState(PolyMeshState* state, BaseObject*& object, redov::Int32 objectId,
                                      redov::MeshMap*& positions, redov::MeshMap*& uvs);
