// Kernel-private: triangulation of one n-gon (outlines with holes) from the positions of its vertices.
#pragma once

#include "redov/core/vector.h"
#include "redov/mesh/meshpolygon.h"

namespace redov::meshtessellation
{

// Rewrites the tessellation entries of an n-gon. positions[i] is the position of entry i of the
// polygon's full vertex list. Projects onto the plane of the hull's Newell normal, bridges each hole
// to the hull and ear-clips; entries keep the hull's winding. A degenerate or self-intersecting input
// gets a fan over the hull instead. Only running out of memory fails.
// An ear is clipped when no other point lies in it; search says how that is tested: INDEXED keeps
// each corner's answer until a neighbour or the point that blocked it is clipped, finds the next
// corner to test through sets of them, and reads only the remaining points near the ear (a k-d tree
// of them), so large outlines, concave ones too, cost about n log n; WALK walks the whole ring for
// every candidate (quadratic), the reference that INDEXED gives the same triangles as.
enum class EARSEARCH
{
  INDEXED,
  WALK
};
Result<void> Tessellate(MeshPolygon& polygon, const Vector* positions, EARSEARCH search = EARSEARCH::INDEXED);
// Rewrites the tessellation entries of an n-gon as the fan over its hull, the rest of the room degenerate.
void WriteHullFan(MeshPolygon& polygon);

} // namespace redov::meshtessellation
