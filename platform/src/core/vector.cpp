#include "redov/core/vector.h"

namespace redov
{

Float64 GetAngle(const Vector& a, const Vector& b)
{
  if (a.IsZero() || b.IsZero())
    return 0.0;
  // atan2 of sine and cosine (both scaled by |a| |b|) stays accurate near 0 and pi, where acos
  // of a rounded cosine loses half the digits; parallel vectors give exactly 0, opposite ones pi.
  return std::atan2(Cross(a, b).GetLength(), Dot(a, b));
}

Float64 PointToLineDistance(const Vector& origin, const Vector& direction, const Vector& point)
{
  const Float64 length = direction.GetLength();
  if (length == 0.0)
    return 0.0;
  return Cross(point - origin, direction).GetLength() / length;
}

} // namespace redov
