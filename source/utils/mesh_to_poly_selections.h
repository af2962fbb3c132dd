// Selections, hidden states and user edge breaks of a mesh object written back into the polygon
// object made from it (the automatic breaks are never written back).
#pragma once

#include "redov/mesh/meshobject.h"
#include "utils/conversion.h"
#include "veriri/baseselect.h"
#include "veriri/polygonobject.h"

// Writes the mesh's selections into polyObject as state._flags say: vertex 0/1, edge 0..2 and
// polygon 0/1 into the object's sets, and each extra selection recorded in state._selSyncInfo into
// its tag. A kind takes part only when the mesh has enough selections of it (2 vertex, 3 edge, 2
// polygon). positionMap is the map that supplied the object's points. Indices the tables or the
// object do not hold are skipped.
redov::Result<void> ConvertSelections(redov::MeshObjectInterface& mesh, PolygonObject* polyObject,
                                      redov::MeshMap& positionMap, PolyMeshState& state);

// Replaces target by the points of the vertices selected in source: point v for every selected vertex
// v below the mesh vertex count (with extra points and a corner list, only when the vertex's first
// disjoint entry lies at a selected corner).
redov::Result<void> ConvertVertexSelection(redov::MeshObjectInterface& mesh, PolygonObject* polyObject,
                                           redov::MeshMap& positionMap, PolyMeshState& state,
                                           const redov::MeshVertexSelection& source, BaseSelect* target);

// Replaces target by the edge numbers (polygon * 4 + side) of the object polygons made from each mesh
// polygon whose side joins the two vertices of one of that mesh polygon's selected edges.
redov::Result<void> ConvertEdgeSelection(redov::MeshObjectInterface& mesh, PolygonObject* polyObject,
                                         PolyMeshState& state, const redov::MeshEdgeSelection& source,
                                         BaseSelect* target);

// Replaces target by every object polygon made from a selected mesh polygon.
redov::Result<void> ConvertPolygonSelection(PolygonObject* polyObject, PolyMeshState& state,
                                            const redov::MeshPolygonSelection& source, BaseSelect* target);
