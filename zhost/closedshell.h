// Whether a shell is closed and oriented, judged by its edges: each side of a polygon, from one point
// to another, must have a side of another polygon running back along it, so every edge is used as
// often in one direction as in the other. An open edge (one use), an edge of three faces and two
// faces wound against each other along an edge (two uses the same way) all fail; polygons that touch
// only at a point, or shells that touch along an edge with their uses paired, pass.
//
// The sides are matched by their points, not through polygon lists: they are spread in parallel into
// buckets of their lower point, and each bucket is counted out by lower point and matched on its own,
// in cache. The cost grows with the side count alone, whatever the polygons' order.
#pragma once

#include "hostobject.h"
#include "options.h"
#include "redov/core/result.h"

namespace zhost
{

// An edge whose uses do not pair up: its two points, the lower first, and how often a polygon side
// runs from the lower to the higher (up) and back (down). low is -1 for none.
struct UnpairedEdge
{
  Int32 low = -1;
  Int32 high = -1;
  Int32 up = 0;
  Int32 down = 0;
};

// The unpaired edge of the polygons of object (each polygon by its own sides, n-gon members too; a
// side from a point to itself, or to a point the object does not have, joins nothing) with the lowest
// points, or none (low -1) when every edge pairs up. Fails only for lack of memory.
redov::Result<UnpairedEdge> FindUnpairedEdge(const PolygonObject& object);

// True when the options ask for a closed shell: the whole object thickened (no --only), its source
// kept, its offset surface and its caps made.
bool AsksForClosedShell(const ThickenOptions& options);

// Where the options ask for a closed shell, fails unless the shell made of the input (whose first
// inputPoints points are the input's) is closed and oriented. An unpaired edge between points of the
// input is put in the words of DescribeUnpairedInputEdge, which name the input's faces along it
// (with the line of an OBJ face); another as "input: the shell made of it is not closed (the edge
// between its points 5 and 9 is a side of one face only)", the points as the shell numbers them from
// 1. Fails for lack of memory too.
redov::Result<void> CheckClosedShell(const PolygonObject& shell, const ThickenOptions& options, Int32 inputPoints);

} // namespace zhost
