#include "redov/core/vector.h"

#include <numbers>

namespace redov
{

Float64 GetAngle(const Vector& a, const Vector& b)
{
  const Float64 lengths = a.GetLength() * b.GetLength();
  if (lengths == 0.0)
    return 0.0;
  const Float64 cosine = Dot(a, b) / lengths;
  if (cosine >= 1.0)
    return 0.0;
  if (cosine <= -1.0)
    return std::numbers::pi;
  return std::acos(cosine);
}

Float64 PointToLineDistance(const Vector& origin, const Vector& direction, const Vector& point)
{
  const Float64 length = direction.GetLength();
  if (length == 0.0)
    return 0.0;
  return Cross(point - origin, direction).GetLength() / length;
}

} // namespace redov
