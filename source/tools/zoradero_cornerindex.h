// ZoraderoCornerIndex: where each vertex sits inside the large n-gons of a mesh, so that per-vertex
// work finds a vertex's corners in an n-gon of thousands of corners without walking its outlines.
// Stored flat: for every n-gon of more than kMinCorners corners, its (vertex, position) pairs sorted
// by vertex, then position (the position in the n-gon's full vertex list); a list of the indexed
// polygons, ascending, gives each one's range of pairs. Building costs n log n for n corners, in
// parallel blocks of polygons; a lookup costs a binary search in the polygon list and one in the
// polygon's pairs.
#pragma once

#include "redov/core/basearray.h"
#include "redov/mesh/meshobject.h"

class ZoraderoCornerIndex
{
public:
  // A vertex at a position of an n-gon's full vertex list.
  struct Corner
  {
    redov::MeshValue vertex;
    redov::Int32 position;
  };

  // Polygons of at most this many corners are not indexed: walking them costs no more than a lookup.
  static constexpr redov::Int32 kMinCorners = 64;

  // Indexes every n-gon of mesh with more than kMinCorners corners, replacing what was there; fails
  // only for lack of memory (leaving the index empty).
  redov::Result<void> Build(const redov::MeshObjectInterface& mesh);
  // Frees the index.
  void Reset();

  // True when polygon is indexed; then [first, last) are the corners of vertex in it, ascending by
  // position (empty when the vertex is not in it).
  redov::Bool Find(redov::MeshValue polygon, redov::MeshValue vertex, const Corner*& first, const Corner*& last) const;

private:
  // Build's work on an empty index; on failure the index may be partly made.
  redov::Result<void> Fill(const redov::MeshObjectInterface& mesh);

  // An indexed polygon and the start of its pairs; the next record's start ends them.
  struct IndexedPolygon
  {
    redov::MeshValue polygon;
    redov::Int pairStart;
  };

  redov::BaseArray<IndexedPolygon> _polygons; // ascending by polygon, plus one closing record
  redov::BaseArray<Corner> _corners;
};
