// Kernel-private: triangulation of one n-gon (outlines with holes) from the positions of its vertices.
#pragma once

#include "redov/core/vector.h"
#include "redov/mesh/meshpolygon.h"

namespace redov::meshtessellation
{

// Rewrites the tessellation entries of an n-gon. positions[i] is the position of entry i of the
// polygon's full vertex list. Projects onto the plane of the hull's Newell normal; a strictly convex
// n-gon without holes becomes the fan around its last corner, any other is cut by the plane sweep
// (redov/geom/planetriangulation.h), the holes with it, in n log n whatever its shape. Entries keep
// the hull's winding; entries whose vertices repeat come last. An n-gon whose outlines cannot be cut
// (no area, crossing outlines) gets a fan instead: over the hull, or with holes over the ring that
// joins each hole to the hull's first corner and back, so that every outline edge still belongs to
// one entry. Only running out of memory fails.
Result<void> Tessellate(MeshPolygon& polygon, const Vector* positions);
// Rewrites the tessellation entries of an n-gon as the fan over its hull, the rest of the room degenerate.
void WriteHullFan(MeshPolygon& polygon);

} // namespace redov::meshtessellation
