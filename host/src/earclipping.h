// Cutting a ring of plane points into triangles by ear clipping, the n-gon builder's cut.
//
// The cut always takes the first ear in ring order: the first corner that turns left with no
// other point of the ring inside or on its triangle (points equal to one of the triangle's corners
// are not tested). Only a corner next to a cut, or one whose blocking point has left the ring, can
// change from no ear to ear, so each corner keeps its state and the point that blocked it; the
// search takes the foremost corner still to be tested, and the points still in the ring are kept
// in a k-d tree (redov/geom/planepointtree.h), so that a test reads the points near the ear only.
#pragma once

#include "orientation2d.h"
#include "redov/core/basearray.h"
#include "redov/core/result.h"
#include "redov/geom/planepointtree.h"
#include "veriri/types.h"

// A point of the projection the n-gon builder cuts in.
using Point2 = redov::PlanePoint;

// The orientation of triangle a, b, c, exactly: 1 counter-clockwise, -1 clockwise, 0 on one line.
inline Int32 Turn(const Point2& a, const Point2& b, const Point2& c)
{
  return orientation2d::Orientation(a.x, a.y, b.x, b.y, c.x, c.y);
}

// Appends to triangles (three point indices each) the triangles that cutting the first ear in ring
// order again and again gives for the counter-clockwise ring of point indices into projected
// (a point may appear in it more than once), ending with the last three corners in ring order.
// Fails with an illegal-argument error when a ring of more than three corners has no ear left.
redov::Result<void> ClipEars(const redov::BaseArray<Int32>& ring, const redov::BaseArray<Point2>& projected,
                             redov::BaseArray<Int32>& triangles);

// True when the ring of count corners corner(0), ..., corner(count - 1) is a strictly convex polygon
// run counter-clockwise: every corner turns left and the edges' directions go round once, which
// shows as exactly two changes of sign of their x components around the ring (a ring that turns
// left everywhere but winds k times has 2k). All tests are exact. Every corner of such a ring is an
// ear, and ClipEars cuts it at once.
template <typename CORNER>
Bool IsStrictlyConvex(Int count, const CORNER& corner)
{
  Int32 firstSign = 0;
  Int32 lastSign = 0;
  Int signChanges = 0;
  for (Int i = 0; i < count; ++i)
  {
    const Point2& a = corner(i);
    const Point2& b = corner((i + 1) % count);
    const Point2& c = corner((i + 2) % count);
    if (Turn(a, b, c) <= 0)
      return false;
    const Int32 sign = (b.x > a.x) - (b.x < a.x);
    if (sign == 0)
      continue;
    if (lastSign != 0 && sign != lastSign)
      ++signChanges;
    firstSign = firstSign != 0 ? firstSign : sign;
    lastSign = sign;
  }
  if (lastSign != firstSign)
    ++signChanges;
  return signChanges == 2;
}
