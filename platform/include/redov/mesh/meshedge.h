// MeshEdge: one segment of one outline of one polygon.
#pragma once

#include "redov/core/result.h"
#include "redov/core/string.h"
#include "redov/mesh/meshtypes.h"

namespace redov
{

class MeshObjectInterface;
class MeshPolygon;

// Segment s of an outline joins outline vertex s to vertex s + 1 (the last wraps to the first).
struct MeshEdge
{
  MeshValue _polygon = MeshConstant::INVALID;
  Int32 _outline = 0; // 0 the hull, 1.. the holes
  MeshValue _segment = MeshConstant::INVALID;

  constexpr Bool operator==(const MeshEdge& other) const
  {
    return _polygon == other._polygon && _outline == other._outline && _segment == other._segment;
  }
  // Order by polygon, outline, segment.
  constexpr Bool operator<(const MeshEdge& other) const
  {
    if (_polygon != other._polygon)
      return _polygon < other._polygon;
    if (_outline != other._outline)
      return _outline < other._outline;
    return _segment < other._segment;
  }

  // (vertex at the segment, the next vertex of the outline); "edge data corrupted" for a broken edge.
  Result<MeshVertexPair> GetVertices(const MeshObjectInterface& mesh) const;
  // The same for an edge of the given polygon (the edge's polygon index is not checked).
  Result<MeshVertexPair> GetVertices(const MeshPolygon& polygon) const;
  // The neighbouring segment of the same outline that also touches vertex; an error when vertex is not on this edge.
  Result<MeshEdge> GetAdjacentEdge(const MeshObjectInterface& mesh, MeshValue vertex) const;
};

} // namespace redov
