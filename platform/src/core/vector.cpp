#include "redov/core/vector.h"

#include <algorithm>

namespace redov
{

namespace
{
// The smallest exponent whose power of two, inverted, is still a finite Float64.
constexpr int kSmallestScaledExponent = -1022;
} // namespace

Float64 Vector::GetScaledLength() const
{
  const Float64 largest = GetLargestMagnitude(*this);
  // Zero stays zero; an infinite or NaN component gives what the plain formula gives.
  if (largest == 0.0 || !IsFinite())
    return std::sqrt(x * x + y * y + z * z);
  const int exponent = std::ilogb(largest);
  const Vector scaled(std::scalbn(x, -exponent), std::scalbn(y, -exponent), std::scalbn(z, -exponent));
  return std::scalbn(std::sqrt(scaled.x * scaled.x + scaled.y * scaled.y + scaled.z * scaled.z), exponent);
}

Float64 GetProductScale(Float64 largest)
{
  if (IsPlainMagnitude(largest))
    return 1.0;
  return std::scalbn(1.0, -std::max(std::ilogb(largest), kSmallestScaledExponent));
}

Vector ScaledCross(const Vector& a, const Vector& b) { return Cross(ScaledForProducts(a), ScaledForProducts(b)); }

Float64 GetAngle(const Vector& a, const Vector& b)
{
  if (a.IsZero() || b.IsZero())
    return 0.0;
  // atan2 of sine and cosine (both scaled by |a| |b|) stays accurate near 0 and pi, where acos
  // of a rounded cosine loses half the digits; parallel vectors give exactly 0, opposite ones pi.
  const Float64 sine = Cross(a, b).GetLength();
  const Float64 cosine = Dot(a, b);
  // Where a product overflowed or |a| |b| fell below 2^-900 (products below the normal range then
  // count), each vector is scaled by its product scale first: the angle does not change.
  const Float64 size = sine + std::abs(cosine);
  if (size >= 0x1p-900 && size <= std::numeric_limits<Float64>::max())
    return std::atan2(sine, cosine);
  const Vector scaledA = ScaledForProducts(a);
  const Vector scaledB = ScaledForProducts(b);
  return std::atan2(Cross(scaledA, scaledB).GetLength(), Dot(scaledA, scaledB));
}

Float64 PointToLineDistance(const Vector& origin, const Vector& direction, const Vector& point)
{
  // |offset x direction| / |direction|, each of the two vectors scaled by its product scale first so
  // that the products neither overflow nor vanish, and the distance scaled back by the offset's scale.
  const Vector offset = point - origin;
  const Float64 offsetScale = GetProductScale(GetLargestMagnitude(offset));
  const Vector scaledDirection = ScaledForProducts(direction);
  const Float64 length = scaledDirection.GetLength();
  if (length == 0.0)
    return 0.0;
  return Cross(offset * offsetScale, scaledDirection).GetLength() / length / offsetScale;
}

} // namespace redov
