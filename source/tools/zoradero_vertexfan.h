// ZoraderoVertexFan: the polygons around one vertex, split into fans of polygons that are joined
// across edges meeting at the vertex. Built from the vertex's polygon list in time proportional to
// the polygons around it, so per-vertex work never depends on the size of the mesh (with a corner
// index, not on the size of the n-gons around it either).
#pragma once

#include "redov/core/basearray.h"
#include "redov/mesh/meshobject.h"
#include "tools/zoradero_cornerindex.h"

// Polygon indices in ascending order, each once.
using ZoraderoPolygonSet = redov::BaseArray<redov::MeshValue>;

class ZoraderoVertexFan
{
public:
  // Reads the polygons around vertex (the mesh's polygon lists must be current) and joins two of them
  // when both have an edge from vertex to the same neighbour. Reuses the memory of earlier builds.
  // The vertex's corners in an n-gon come from cornerIndex when it indexes that n-gon (it must be
  // built from the mesh as it is), else from a walk over the n-gon's outlines.
  redov::Result<void> Build(const redov::MeshObjectInterface& mesh, redov::MeshValue vertex,
                            const ZoraderoCornerIndex* cornerIndex = nullptr);

  // The mesh of the last build; null before the first.
  const redov::MeshObjectInterface* GetMesh() const { return _mesh; }
  redov::MeshValue GetVertex() const { return _vertex; }
  // Number of polygons around the vertex.
  redov::Int GetPolygonCount() const { return _polygons.GetCount(); }
  // Polygon at position i (ascending order).
  redov::MeshValue GetPolygon(redov::Int i) const { return _polygons[i]; }
  // Position of polygon in the list; -1 when the polygon is not around the vertex.
  redov::Int FindPosition(redov::MeshValue polygon) const;
  // Number of fans; fans are numbered in the order of their smallest polygon.
  redov::Int32 GetFanCount() const { return redov::Int32(_fanSize.GetCount()); }
  // Fan number of the polygon at position i.
  redov::Int32 GetFanOf(redov::Int i) const { return _fanOf[i]; }
  // Number of polygons in fan.
  redov::Int GetFanSize(redov::Int32 fan) const { return _fanSize[fan]; }
  // Replaces polygons by the polygons of fan, ascending.
  redov::Result<void> GetFanPolygons(redov::Int32 fan, ZoraderoPolygonSet& polygons) const;

private:
  // Appends the two outline neighbours of every corner of polygon (at position i) at the fan vertex.
  redov::Result<void> AppendOutlineCorners(const redov::MeshPolygon& polygon, redov::Int32 i);
  // Appends the two neighbours of corner s of an outline of length corners, for the polygon at position i.
  redov::Result<void> AppendNeighbours(const redov::MeshValue* outline, redov::Int32 length, redov::Int32 s,
                                       redov::Int32 i);
  // Root of position i in the union-find forest, compressing the path.
  redov::Int32 FindRoot(redov::Int32 i);

  struct NeighbourCorner
  {
    redov::MeshValue _neighbour; // vertex joined to the fan vertex by an edge of the polygon
    redov::Int32 _position;      // position of that polygon in _polygons
  };

  const redov::MeshObjectInterface* _mesh = nullptr;
  redov::MeshValue _vertex = redov::MeshConstant::INVALID;
  redov::BaseArray<redov::MeshValue> _polygons;
  redov::BaseArray<redov::Int32> _fanOf;
  redov::BaseArray<redov::Int> _fanSize;
  redov::BaseArray<redov::Int32> _parent;
  redov::BaseArray<NeighbourCorner> _corners;
};
