// Normal of a closed point outline.
#pragma once

#include "veriri/types.h"

// Normal of the closed outline through the count points named by indices (Newell's
// method), not normalised; assumes every index names one of points.
inline Vector OutlineNormal(const Vector* points, const Int32* indices, Int count)
{
  Vector normal;
  for (Int k = 0; k < count; ++k)
  {
    const Vector& a = points[indices[k]];
    const Vector& b = points[indices[(k + 1) % count]];
    normal += Vector((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
  }
  return normal;
}
