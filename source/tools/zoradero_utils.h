// ZoraderoUtils, mesh part: edge vectors and the helpers that look at the polygons around one vertex.
#pragma once

#include "tools/zoradero_geometry.h"
#include "tools/zoradero_vertexfan.h"

class ZoraderoMesh;

namespace ZoraderoUtils
{

// Position of the edge's second vertex minus its first; zero when the edge cannot be resolved.
redov::Vector GetEdgeVector(const redov::MeshObjectInterface& mesh, const redov::MeshEdge& edge);

// True when the edge vector and direction pass AreParallel; false when the edge cannot be resolved.
redov::Bool IsEdgeParallel(const redov::MeshObjectInterface& mesh, const redov::MeshEdge& edge, const redov::Vector& direction);

// Appends to out the polygons of the list (in list order) whose unit normal differs by more than
// 0.0001 in some component from every normal kept before it. Fails only for lack of memory.
redov::Result<void> GetDistinctNormalPolygons(const ZoraderoMesh& engine, const redov::MeshPolygonList& polygons,
                                              redov::BaseArray<redov::Int32>& out);

// True when every polygon of polygons lies in a fan of more than two polygons around the fan's
// vertex (true for an empty set); false for a fan never built.
redov::Bool IsFanOfThreeOrMore(const ZoraderoVertexFan& fan, const ZoraderoPolygonSet& polygons);

// Walks from polygon to polygon around the fan's vertex, starting in the set, and returns in
// reached the polygons met (ascending); for a set that is one fan that is the whole set.
// Errors: a fan never built, an empty set, lack of memory.
redov::Result<void> CollectFanPolygons(const ZoraderoVertexFan& fan, const ZoraderoPolygonSet& polygons, ZoraderoPolygonSet& reached);

} // namespace ZoraderoUtils
