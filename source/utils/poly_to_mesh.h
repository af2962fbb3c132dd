// Polygon object to mesh object: the points, the triangles and quads, the n-gons with their holes
// and the translation tables between the two, followed by the selections and the tags.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/result.h"
#include "redov/mesh/meshobject.h"
#include "utils/conversion.h"
#include "veriri/basedocument.h"
#include "veriri/polygonobject.h"

namespace redov
{

// Fills the mesh that mesh holds from obj: matrix, position map 0, the standard selections
// (2 vertex, 4 edge, 2 polygon), points, polygons and n-gons, selections, the mesh's polygon lists
// and one mesh map per carried tag (doc, which may be null, is searched for pose morphs). The
// state's translation tables describe the conversion afterwards. Fails with an illegal-argument
// error for a null obj ("@: invalid PolygonObject") or an empty mesh ("@: invalid MeshObjectRef");
// otherwise the first failing step's error, leaving what the earlier steps did.
Result<void> ConvertPolyToMeshObject(BaseDocument* doc, PolygonObject* obj, MeshObjectRef& mesh, PolyMeshState& state);

// Appends one vertex per point of obj with its position in map 0, sets the state's vertex and point
// counts and, for an object with a keyed point-level animation, appends the vertex-index map (vertex
// i holds point i). Nothing for an object without points. Fails for a missing point array or a map 0
// without value storage (illegal argument) and passes the mesh's errors on.
Result<void> ConvertVertices(PolygonObject* obj, MeshObjectInterface* mesh, PolyMeshState& state);

// Appends the mesh polygons of obj: first one n-gon per n-gon record (outlines from its edge codes,
// tessellation from its members), then every polygon no record names, as a triangle or quad; fills
// the state's polygon, slot, edge and list tables. ngonCornerTranslation gets one corner-code array
// per n-gon (owned by the caller afterwards), meshToPolyTranslation the source polygon of every plain
// mesh polygon (n-gon entries none); both must be empty. A polygon several records name is a member
// of the first one only, and the later records' codes on it carry no outline edge. N-gons of at most
// 4 outline edges are first dissolved in obj (DropSmallNgons); sides of members with no area (a point
// repeated among their first three corners) are no outline edges, as such members leave no piece in
// the mesh. Malformed records (an index beyond the object, side 2 of a triangle, an open outline, an
// outline through fewer than 3 distinct points or walking an edge there and straight back, more
// members than the n-gon has room for) are an illegal-state error; memory shortage the out-of-memory
// error.
Result<void> ConvertPolygons(BaseDocument* doc, PolygonObject* obj, MeshObjectInterface* mesh,
                             BaseArray<MeshValue*>& ngonCornerTranslation, BaseArray<UInt32>& meshToPolyTranslation,
                             PolyMeshState& state);

// Dissolves every n-gon of obj whose outline has at most 4 edges into its member polygons and sends
// obj MSG_UPDATE; sides of members with no area, and of polygons a kept n-gon before it names, are
// not counted (decided in record order). Success without change when obj has no n-gons. Fails with
// an illegal-argument error for a null obj or one that is no polygon object, and with an
// illegal-state error when the modeling object cannot be made or initialised, the n-gons cannot be
// built or the changes cannot be applied.
Result<void> DropSmallNgons(PolygonObject* obj);

} // namespace redov
