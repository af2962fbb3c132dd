// Selections, hidden states and edge breaks of a polygon object carried into the selections of
// its mesh object (vertex 0/1, edge 0..3, polygon 0/1, plus one per selection tag).
#pragma once

#include "redov/mesh/meshobject.h"
#include "utils/conversion.h"
#include "veriri/baseselect.h"
#include "veriri/polygonobject.h"

// Fills the mesh's selections from polyObject as state._flags say, and appends one SelSyncInfo per
// carried selection tag to state._selSyncInfo. The mesh must hold at least 2 vertex, 4 edge and 2
// polygon selections; polygon and edge indices are looked up through state._translation.
redov::Result<void> ConvertSelections(PolygonObject* polyObject, redov::MeshObjectInterface& mesh,
                                      PolyMeshState& state);

// Selects in target the points selected in source (indices below the object's point count and the
// mesh's vertex count; mesh vertex i is point i).
redov::Result<void> ConvertVertexSelectionPOMO(PolygonObject* polyObject, redov::MeshObjectInterface& mesh,
                                               BaseSelect* source, redov::MeshVertexSelection& target);

// Selects in target the mesh edge of every edge number (polygon * 4 + side) selected in source,
// found by its two points in the mesh polygon its polygon became; edges the mesh polygon lacks (the
// inner edges of an n-gon) are dropped.
redov::Result<void> ConvertEdgeSelectionPOMO(PolygonObject* polyObject, redov::MeshObjectInterface& mesh,
                                             PolyMeshState& state, BaseSelect* source,
                                             redov::MeshEdgeSelection& target);

// Selects in target the mesh polygon of every polygon selected in source.
redov::Result<void> ConvertPolygonSelectionPOMO(PolygonObject* polyObject, const redov::MeshObjectInterface& mesh,
                                                PolyMeshState& state, BaseSelect* source,
                                                redov::MeshPolygonSelection& target);
