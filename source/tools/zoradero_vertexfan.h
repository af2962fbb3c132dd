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
  // Appends the outline neighbours of the fan vertex's corners in every polygon around it; an n-gon's
  // corners come from cornerIndex when it indexes the n-gon.
  redov::Result<void> AppendCorners(const redov::MeshObjectInterface& mesh, const ZoraderoCornerIndex* cornerIndex);
  // AppendOutlineCorners for a triangle or quad (nothing for an empty polygon).
  redov::Result<void> AppendPlainCorners(const redov::MeshPolygon& polygon, redov::Int32 i);
  // The neighbours of the corners [first, last) of an indexed n-gon (at position i).
  redov::Result<void> AppendIndexedCorners(const redov::MeshPolygon& polygon, redov::Int32 i,
                                           const ZoraderoCornerIndex::Corner* first,
                                           const ZoraderoCornerIndex::Corner* last);
  // Appends the two outline neighbours of every corner of polygon (at position i) at the fan vertex.
  redov::Result<void> AppendOutlineCorners(const redov::MeshPolygon& polygon, redov::Int32 i);
  // Appends the two neighbours of corner s of an outline of length corners, for the polygon at position i.
  redov::Result<void> AppendNeighbours(const redov::MeshValue* outline, redov::Int32 length, redov::Int32 s,
                                       redov::Int32 i);
  // Root of position i in the union-find forest, compressing the path.
  redov::Int32 FindRoot(redov::Int32 i);
  // Joins the fans of positions a and b; the smaller root stays the root.
  void Join(redov::Int32 a, redov::Int32 b);
  // Joins every two polygons whose corners reach the same neighbour other than the fan vertex.
  void JoinSharedNeighbours();
  // Numbers the fans by their smallest position and counts their polygons; fails only for lack of memory.
  redov::Result<void> NumberFans();

  // Links every polygon (position i, link[i] a bit per position, its own included) to the polygons
  // that share an edge with it at the vertex; false, with link unfinished, when a polygon is an n-gon.
  // The polygons must number at most kMaskPolygons.
  redov::Bool LinkPlainPolygons(const redov::MeshObjectInterface& mesh, redov::UInt32* link) const;
  // Numbers the fans (the closures of the links) by their smallest position and counts their
  // polygons; fails only for lack of memory.
  redov::Result<void> NumberLinkedFans(const redov::UInt32* link);

  // Vertices among at most this many plain polygons take the fans from bit masks.
  static constexpr redov::Int32 kMaskPolygons = 32;
  // Up to this many corners, shared neighbours are found by a scan instead of a sort.
  static constexpr redov::Int kFewCorners = 32;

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
