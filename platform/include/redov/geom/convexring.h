// A strictly convex ring of plane points and its fan: the quick cut of a convex polygon.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/result.h"
#include "redov/geom/planeorientation.h"

namespace redov
{

// True when the ring of count corners corner(0), ..., corner(count - 1) is a strictly convex polygon
// run counter-clockwise: every corner turns left and the edges' directions go round once, which
// shows as exactly two changes of sign of their x components around the ring (a ring that turns
// left everywhere but winds k times has 2k). All tests are exact.
template <typename CORNER>
Bool IsStrictlyConvex(Int count, const CORNER& corner)
{
  Int32 firstSign = 0;
  Int32 lastSign = 0;
  Int signChanges = 0;
  for (Int i = 0; i < count; ++i)
  {
    const PlanePoint& a = corner(i);
    const PlanePoint& b = corner((i + 1) % count);
    const PlanePoint& c = corner((i + 2) % count);
    if (PlaneOrientation(a, b, c) <= 0)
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

// Appends to triangles (three ring positions each) the fan of a strictly convex ring of count
// corners around its last corner: (count - 1, i, i + 1) for i from 0 to count - 3, each turning as
// the ring does. Fails only for lack of memory.
inline Result<void> AppendConvexFan(Int32 count, BaseArray<Int32>& triangles)
{
  RETURN_IF_ERROR(triangles.EnsureCapacity(triangles.GetCount() + 3 * Int(count - 2)));
  for (Int32 i = 0; i + 2 < count; ++i)
  {
    RETURN_IF_ERROR(triangles.Append(count - 1));
    RETURN_IF_ERROR(triangles.Append(i));
    RETURN_IF_ERROR(triangles.Append(i + 1));
  }
  return OK;
}

} // namespace redov
