// The way back for per-vertex data: every mesh map recorded in a MapSyncInfo is written into the
// tag it was made from (UVs, normals, vertex maps, stick texture, subdivision weights, soft
// selection, joint weights, pose morphs, vertex colours, custom data), after the object's points
// and polygons have their new counts.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/result.h"
#include "redov/mesh/meshobject.h"
#include "utils/conversion.h"
#include "utils/meshtranslation.h"
#include "utils/syncflags.h"
#include "utils/syncinfo.h"
#include "veriri/basedocument.h"
#include "veriri/basetag.h"
#include "veriri/basethread.h"
#include "veriri/polygonobject.h"
#include "veriri/tagdata.h"
#include "veriri/variabletag.h"

// Writes every record of state._mapSyncInfo back into its tag (records in parallel); pose morph
// tags are put in and out of their edit bracket around the pass when doc is given and the state is
// not immediate. The first error stops the pass and is returned; tags already written stay written.
redov::Result<void> ConvertMeshMapsToTags(BaseDocument* doc, BaseThread* thread, const redov::MeshObjectInterface& mesh,
                                          PolygonObject* polyObject, PolyMeshState& state);

// Writes the mesh map of one record into its tag over the object's points or polygons. Fails when
// the tag or the map is gone, the map's value type does not fit the tag, a point-wise kind meets
// per-corner values, a storage switch fails, on a stop request and for lack of memory.
redov::Result<void> ConvertMeshMapToTag(BaseDocument* doc, BaseThread* thread, const redov::MeshObjectInterface& mesh,
                                        PolygonObject* polyObject, PolyMeshState& state, const MapSyncInfo& info);

// Finds the storage of tag that info writes into: writable and readable data (both null when the
// record names nothing there), the joint weight buffer filled with the joint's current weights,
// and for a pose morph its node with the record's morph data kind and data indices. customTag is
// tag itself for a custom data tag, else null. Fails on a tag type that is carried by no rule
// (illegal argument) and when the weight buffer cannot grow.
redov::Result<void> GetConvertMeshMapToTagInfo(PolygonObject* polyObject, BaseTag* tag, redov::Int32 tagType,
                                               const MapSyncInfo& info, BaseTag* customTag, void*& writableData,
                                               const void*& readableData,
                                               redov::BaseArray<redov::Float32>& weightBuffer,
                                               MORPHDATATYPE& morphDataType, redov::Int32& dataIndex,
                                               redov::Int32& dataSubIndex);

// The fast UV write-back of an immediate state: each polygon's corners from the UV map's value of
// the corner's vertex at the polygon's mesh polygon, written into polygonCount records of the UVW
// tag's data without reading them (zero where the map has no value; polygons that name no mesh
// polygon are left alone). Fails on a stop request.
redov::Result<void> ConvertMeshMapToTagImmediate(BaseThread* thread, const redov::MeshMap& map, UVWStruct* uvwData,
                                                 const CPolygon* polygons, redov::Int32 polygonCount,
                                                 const MeshTranslation& translation);

// Writes map's value at every polygon corner into a custom data tag kept per corner (corners without
// a value keep theirs). Fails on a stop request.
redov::Result<void> ConvertDisjointCustomData(BaseThread* thread, const redov::MeshObjectInterface& mesh,
                                              const redov::MeshMap* map, BaseTag* tag, redov::UInt32 polygonCount,
                                              const CPolygon* polygons, const MeshTranslation& translation);
