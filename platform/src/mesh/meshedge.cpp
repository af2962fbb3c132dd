/*
 * Resolves an edge, stored as polygon, outline and segment indices, into the pair of vertex
 * indices it joins, and finds the neighbouring segment of the same outline that shares a given
 * end. The mesh-based overloads look up the polygon first and report a missing polygon or an
 * out-of-range segment as an error.
 */
#include "redov/mesh/meshedge.h"

#include "redov/mesh/meshobject.h"

namespace redov
{

Result<MeshVertexPair> MeshEdge::GetVertices(const MeshPolygon& polygon) const
{
  const Int32 count = polygon.GetOutlineVertexCount(_outline);
  if (count == 0 || _segment >= static_cast<MeshValue>(count))
    return IllegalStateError("edge data corrupted");
  const MeshValue* outline = polygon.GetOutlineVertexPtr(_outline);
  // The last segment closes the outline: with 4 points, segment 3 joins points 3 and 0.
  return MeshVertexPair{outline[_segment], outline[_segment + 1 < static_cast<MeshValue>(count) ? _segment + 1 : 0]};
}

Result<MeshVertexPair> MeshEdge::GetVertices(const MeshObjectInterface& mesh) const
{
  const MeshPolygon* polygon = mesh.GetPolygon(_polygon);
  if (!polygon)
    return IllegalStateError("edge data corrupted");
  return GetVertices(*polygon);
}

Result<MeshEdge> MeshEdge::GetAdjacentEdge(const MeshObjectInterface& mesh, MeshValue vertex) const
{
  ASSIGN_OR_RETURN(const MeshVertexPair ends, GetVertices(mesh));
  // GetVertices has already checked that the polygon exists and that the outline is non-empty, so
  // this dereference and count are sound.
  const MeshValue count = static_cast<MeshValue>(mesh.GetPolygon(_polygon)->GetOutlineVertexCount(_outline));
  // The first end is shared with the previous segment, and segment 0 wraps to count - 1.
  if (vertex == ends._first)
    return MeshEdge{_polygon, _outline, _segment == 0 ? count - 1 : _segment - 1};
  if (vertex == ends._second)
    return MeshEdge{_polygon, _outline, _segment + 1 < count ? _segment + 1 : 0};
  return IllegalArgumentError(FormatString("MeshEdge::GetAdjacentEdge: vertex @ is not on the edge", vertex));
}

} // namespace redov
