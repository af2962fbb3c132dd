// Cutting a polygon with holes in the plane into triangles by a plane sweep.
//
// The sweep runs from the top down over the corners and keeps the edges the sweep line crosses in
// a balanced search tree, ordered along the line. At every corner it adds the diagonals that
// split the polygon into pieces monotone along the sweep (a corner whose edges both run down
// from a reflex angle, or both up into one, is joined to the corner last seen beside the edge to
// its left), and checks each pair of edges that become neighbours in the tree for a crossing, so
// a ring that crosses itself or another is found before the sweep passes the crossing. Each piece
// is then cut along its two monotone chains with a stack. Holes take part in the sweep like the
// outer outline: nothing bridges them. Sorting the corners, the sweep and the pieces cost
// n log n in the corners whatever the shape; memory is linear.
//
// Every test is exact (planeorientation.h), and ties are broken as if each corner were moved by its
// own infinitesimal amount, larger for corners earlier in the sweep (a simulation of simplicity):
// corners on one line, on one level or on one point are then in general position, so collinear
// corners, level edges and corners shared by two outlines (a hole touching the outer outline or
// another hole at a corner) need no case of their own. Corners at one point are ordered so that
// those moves keep touching outlines apart: the corner whose edges enclose the direction of the
// move more tightly moves first. Consecutive corners at one point (an edge of length 0) are cut as
// one and get triangles of no area.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/result.h"
#include "redov/geom/planepoint.h"

namespace redov
{

// Appends to triangles (three corner numbers each) the n + 2h - 2 triangles that cut the polygon
// whose n corners are points[0, n), numbered through its rings in order: ring 0 (ringSizes[0]
// corners) the outer outline, the further ringCount - 1 rings its h holes. Either winding of each
// ring is taken; the triangles turn as ring 0 runs. Triangles of no area appear only where corners
// lie on one point. Fails with an illegal-argument error when a ring has fewer than 3 corners, a
// coordinate is no finite number, a ring has no area, rings cross or overlap, or a hole does not
// lie inside the outer outline apart from the others; with out of memory. triangles is then left
// as it was.
Result<void> TriangulatePlaneRings(const PlanePoint* points, const Int32* ringSizes, Int32 ringCount,
                                   BaseArray<Int32>& triangles);

} // namespace redov
