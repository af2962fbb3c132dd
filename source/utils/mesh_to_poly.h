// The way back from a mesh object to the host polygon object it was made from: points (one per
// mesh vertex plus one per further group of corner positions), triangles and quads, n-gons as
// the polygons of their stored tessellation plus one n-gon record each, then selections, tags and
// point-level animation.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/result.h"
#include "redov/core/vector.h"
#include "redov/mesh/meshobject.h"
#include "utils/conversion.h"
#include "utils/meshtranslation.h"
#include "veriri/basedocument.h"
#include "veriri/basethread.h"
#include "veriri/polygonobject.h"

// Writes mesh into obj: sizes the object, writes points (position map number positionMap),
// polygons and n-gon records, keeps state._translation in step, then writes selections (when
// withSelections), tags from mesh maps and point-level animation, and sends MSG_UPDATE. fromMesh
// false copies the object's points into the map instead, unless the point count changes.
// center and halfSize receive the bounding box of the points when both are given. A mesh without
// maps leaves the object alone. Fails on a null obj, a positionMap beyond the maps or malformed
// polygons (illegal argument), a stop request (thread cancelled), lack of memory and failed host calls;
// the object may then be partly written, the state and the mesh stay as they are. In the older host
// generations unreadable modeling options of a given document fail (unknown error) before anything
// is written; the oldest fails without a document (illegal argument) and carries no point-level
// animation.
redov::Result<void> ConvertMeshToPolyObject(BaseDocument* doc, BaseThread* thread, redov::MeshObjectInterface& mesh,
                                            PolygonObject* obj, PolyMeshState& state, redov::Vector* center,
                                            redov::Vector* halfSize, redov::MeshValue positionMap, redov::Bool fromMesh,
                                            redov::Bool withSelections);

// Writes the positions of positionMap into obj's points (fromMesh true) or the points into the map
// (fromMesh false), through translation's point split and the map's position transform; then the
// bounding box into center and halfSize when both are given. Assumes obj already holds
// translation._pointCount points. Fails (illegal argument) on a map whose values hold no position, and
// when the object's points cannot be had.
redov::Result<void> ConvertVertices(redov::MeshObjectInterface& mesh, PolygonObject* obj, redov::MeshMap& positionMap,
                                    MeshTranslation& translation, redov::Bool fromMesh, redov::Vector* center,
                                    redov::Vector* halfSize);

// Writes every mesh polygon into obj's polygons as pieceCounts says (one per mesh polygon: 1 for a
// triangle or quad, the tessellation's piece count for an n-gon) and rebuilds the n-gon records;
// fills state._translation's polygon and edge tables. ngonCount is the number of n-gons. Assumes
// obj holds the pieces' total of polygons and the translation lists are sized. Fails on a stop
// request, lack of memory, when the host refuses the n-gon records or the polygon array, and
// (illegal argument) on a polygon or tessellation naming a vertex without a point, or n-gons in an
// object of more polygons than an n-gon edge code can name. With dumpTables the tables are printed
// on the host console.
redov::Result<void> ConvertPolygons(BaseThread* thread, redov::MeshObjectInterface& mesh, PolygonObject* obj,
                                    redov::MeshMap& positionMap, const redov::BaseArray<redov::UInt32>& pieceCounts,
                                    const redov::MeshValue& ngonCount, PolyMeshState& state, redov::Bool dumpTables);
