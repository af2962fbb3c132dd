// Normal of a closed point outline.
#pragma once

#include "veriri/types.h"

// Normal of the closed outline through the count points named by indices (Newell's method), not
// normalised; assumes every index names one of points. The sum runs over the points in their
// product frame (redov::GetCornerFrame: the points themselves at ordinary sizes, else taken from the
// first point and scaled by a power of two), so that an outline of any finite size anywhere gets a
// normal that neither overflows nor vanishes: the Newell normal times the square of the frame's
// scale, the Newell normal itself at ordinary sizes.
inline Vector OutlineNormal(const Vector* points, const Int32* indices, Int count)
{
  const redov::CornerFrame frame = redov::GetCornerFrame(count, [&](Int k) { return points[indices[k]]; });
  Vector normal;
  for (Int k = 0; k < count; ++k)
  {
    const Vector a = frame(points[indices[k]]);
    const Vector b = frame(points[indices[(k + 1) % count]]);
    normal += Vector((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
  }
  return normal;
}
