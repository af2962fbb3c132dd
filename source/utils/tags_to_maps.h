// Tags of a polygon object carried into mesh maps: the table of carried kinds with the sync flags
// that gate them, the collection of one mesh map and one MapSyncInfo per carried item (pose morphs
// found through the document), and the transfer of each tag's values into its map per point or per
// polygon corner.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/hashmap.h"
#include "redov/core/result.h"
#include "redov/mesh/meshobject.h"
#include "utils/conversion.h"
#include "veriri/basedocument.h"
#include "veriri/polygonobject.h"

namespace redov
{

// Host tag type (custom data tags under their base type) -> the SYNCFLAGS bits of which at least
// one must be requested for the kind to be carried.
using SupportedTagKinds = HashMap<Int32, Int32>;

// Fills lookup with the nine carried kinds and their gates (pose morphs are found separately);
// the out-of-memory error when it cannot grow.
Result<void> BuildSupportedTagKinds(SupportedTagKinds& lookup);

// Replaces the state's map records by one mesh map and one MapSyncInfo per tag item of object that
// the state's flags carry (and, with a document, per pose-morph item that targets object), then
// fills every map from its tag in parallel. The two tables are the corner tables ConvertPolygons
// made. The first error is returned; maps and records made before it stay.
Result<void> ConvertTagsToMeshMaps(BaseDocument* document, PolygonObject* object, MeshObjectInterface* mesh,
                                   BaseArray<MeshValue*>& ngonCornerTranslation,
                                   BaseArray<UInt32>& meshToPolyTranslation, PolyMeshState& state);

// Walks object's own tags from the first and appends the map and the record of every carried item;
// cursor is the tag being examined and null after a complete walk. Errors of the mesh, of the custom
// data tag library and of the record allocation are returned.
Result<void> GetConvertTagsToMeshMapsInfo(PolyMeshState& state, PolygonObject* object, MeshObjectInterface* mesh,
                                          const SupportedTagKinds& lookup, BaseTag*& cursor);

// Fills the record's mesh map with the values of the record's tag: per-point values as joined
// values, per-corner values as one joined value where all corners around a vertex agree and a
// per-polygon block otherwise. Fails with "@: invalid BaseTag reference" when the tag is gone and
// passes on errors of the maps and the custom data tag library.
Result<void> ConvertTagToMeshMap(PolygonObject* object, MeshObjectInterface* mesh,
                                 BaseArray<MeshValue*>& ngonCornerTranslation, BaseArray<UInt32>& meshToPolyTranslation,
                                 MapSyncInfo& record);

// Tells where the values of tag (of tagType, carried in map as record says) are and in which form:
// dataSource (null: nothing to transfer), componentCount (2 uv, 3, 4 rgba), perVertex, the joint
// weights read into jointWeights, and the pose-morph data type and indices. The caller sets the
// outputs to their defaults (null, 3, true, NONE, -1, -1) first. Fails with "@: invalid tag type (@)"
// for a type outside the table that is no custom data tag (customDataTag null), and with the
// out-of-memory error when the joint-weight buffer cannot grow.
Result<void> GetConvertTagToMeshMapInfo(PolygonObject* object, BaseTag* tag, Int32 tagType, MeshMap* map,
                                        const MapSyncInfo& record, BaseTag* customDataTag, const void*& dataSource,
                                        Int32& componentCount, Bool& perVertex, BaseArray<Float32>& jointWeights,
                                        Int32& morphDataType, Int32& dataIndex, Int32& dataSubIndex);

} // namespace redov
