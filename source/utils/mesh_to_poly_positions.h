// Positions between a mesh's position map and a polygon object's points. A map whose vertices may
// hold one value per polygon corner (a UV map shown as a flat object, say) is placed on a 500 unit
// sheet flipped in y: point = value * (500, -500, 500) + (0, 250, 0); every other map is taken as
// it is. Values of two Float32 read as (x, y, 0); three Float32 and three Float64 as they are.
#pragma once

#include "redov/core/result.h"
#include "redov/core/vector.h"
#include "redov/mesh/meshmap.h"
#include "redov/mesh/meshobject.h"
#include "utils/meshtranslation.h"
#include "veriri/polygonobject.h"

// Writes the position map into obj's points: each mesh vertex's value (or each group of its corner
// values, through translation's point split) into its point. A dense map of three Float64 values
// whose count equals the point count is copied as a block. Points the mesh does not name keep their
// place. Fails (illegal argument) on a map whose values are no position type, or when obj's points
// cannot be had.
redov::Result<void> WriteMapToPoints(const redov::MeshObjectInterface& mesh, const redov::MeshMap& positionMap,
                                     const MeshTranslation& translation, PolygonObject& obj);

// Writes obj's points back into the position map: point a into vertex a (or the corner group its
// extra point stands for). Vertices without a slot are skipped. Fails (illegal argument) on a map
// whose values are no position type; a map with values whose storage cannot be made writable gives
// the platform's null-pointer error, one whose first value cannot be had the out-of-memory error.
redov::Result<void> WritePointsToMap(const PolygonObject& obj, const MeshTranslation& translation,
                                     redov::MeshMap& positionMap);

// The centre and half size of the bounding box of obj's points; both zero without points.
void ComputePointBounds(const PolygonObject& obj, redov::Vector& center, redov::Vector& halfSize);
