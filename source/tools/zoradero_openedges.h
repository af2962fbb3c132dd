// ZoraderoOpenEdges: the open edges of the processed polygons. An edge of a processed polygon is open
// when no other processed polygon has an edge joining the same two vertices, in either direction.
// The edges are matched by their ends, not through the vertices' polygon lists: the edges are first
// spread into buckets by their lower end (in order, streaming), and each bucket is then matched on
// its own, in cache. The cost is linear in the edge count and the same whatever the mesh's order.
#pragma once

#include "redov/core/basearray.h"
#include "redov/mesh/meshobject.h"
#include "tools/zoradero_polygondata.h"

namespace ZoraderoOpenEdges
{

// For every polygon record r, its polygon's edges (outline by outline, segment by segment, as the
// polygon lists them) are numbered firstEdge[r] .. firstEdge[r + 1] - 1; a record that is not
// processed has none. open[e] is true when edge e is open. An edge with an end at or above
// vertexCount is open. Assumes every record names a polygon of mesh; fails for lack of memory or
// when the processed polygons have 2^32 edges or more.
redov::Result<void> Find(const redov::MeshObjectInterface& mesh, const redov::BaseArray<ZoraderoPolygonData>& records,
                         redov::Int vertexCount, redov::BaseArray<redov::Int>& firstEdge,
                         redov::BaseArray<redov::Bool>& open);

} // namespace ZoraderoOpenEdges
