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
Result<void> Tessellate(MeshPolygon& polygon, const Vector* positions);
// Rewrites the tessellation entries of an n-gon as the fan over its hull, the rest of the room degenerate.
void WriteHullFan(MeshPolygon& polygon);

} // namespace redov::meshtessellation
