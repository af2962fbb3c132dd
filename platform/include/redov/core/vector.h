// Vector: three Float64 components with the usual arithmetic; Matrix: an offset and three axes.
#pragma once

#include <cmath>
#include <limits>

#include "redov/core/types.h"

namespace redov
{

struct Vector
{
  Float64 x = 0.0;
  Float64 y = 0.0;
  Float64 z = 0.0;

  constexpr Vector() = default;
  constexpr Vector(Float64 xIn, Float64 yIn, Float64 zIn) : x(xIn), y(yIn), z(zIn) {}
  explicit constexpr Vector(Float64 v) : x(v), y(v), z(v) {}

  constexpr Vector operator+(const Vector& b) const { return {x + b.x, y + b.y, z + b.z}; }
  constexpr Vector operator-(const Vector& b) const { return {x - b.x, y - b.y, z - b.z}; }
  constexpr Vector operator-() const { return {-x, -y, -z}; }
  constexpr Vector operator*(Float64 s) const { return {x * s, y * s, z * s}; }
  constexpr Vector operator/(Float64 s) const { return {x / s, y / s, z / s}; }
  constexpr Vector& operator+=(const Vector& b)
  {
    x += b.x;
    y += b.y;
    z += b.z;
    return *this;
  }
  constexpr Vector& operator-=(const Vector& b)
  {
    x -= b.x;
    y -= b.y;
    z -= b.z;
    return *this;
  }
  constexpr Vector& operator*=(Float64 s)
  {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr Vector& operator/=(Float64 s)
  {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }
  constexpr Bool operator==(const Vector& b) const { return x == b.x && y == b.y && z == b.z; }
  constexpr Bool operator!=(const Vector& b) const { return !(*this == b); }

  // Euclidean length. Finite and not zero for every finite non-zero vector whose length is finite: where
  // the sum of squares leaves the normal range, the components are scaled by a power of two first.
  Float64 GetLength() const
  {
    const Float64 squared = x * x + y * y + z * z;
    if (squared >= std::numeric_limits<Float64>::min() && squared <= std::numeric_limits<Float64>::max())
      return std::sqrt(squared);
    return GetScaledLength();
  }
  // The length computed from the components scaled by a power of two (GetLength outside the normal range).
  Float64 GetScaledLength() const;
  // Squared length.
  constexpr Float64 GetSquaredLength() const { return x * x + y * y + z * z; }
  // Scales to unit length; a zero vector stays zero.
  Vector& Normalize()
  {
    const Float64 len = GetLength();
    if (len > 0.0)
      *this /= len;
    return *this;
  }
  // Unit-length copy; zero for a zero vector.
  Vector GetNormalized() const
  {
    Vector v = *this;
    return v.Normalize();
  }
  // True when every component is finite.
  Bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
  constexpr Bool IsZero() const { return x == 0.0 && y == 0.0 && z == 0.0; }
};

constexpr Vector operator*(Float64 s, const Vector& v) { return v * s; }

// Dot product.
constexpr Float64 Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Cross product (y1 z2 - z1 y2, z1 x2 - x1 z2, x1 y2 - y1 x2).
constexpr Vector Cross(const Vector& a, const Vector& b)
{
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The largest magnitude of v's components.
inline Float64 GetLargestMagnitude(const Vector& v)
{
  const Float64 ax = std::abs(v.x);
  const Float64 ay = std::abs(v.y);
  const Float64 az = std::abs(v.z);
  return ax > ay ? (ax > az ? ax : az) : (ay > az ? ay : az);
}

// True when a magnitude needs no scaling before products of it are formed: it lies within
// [2^-300, 2^300], is zero or is not finite (GetProductScale gives 1 for it).
inline Bool IsPlainMagnitude(Float64 magnitude)
{
  return (magnitude >= 0x1p-300 && magnitude <= 0x1p300) || magnitude == 0.0 || !std::isfinite(magnitude);
}

// The power of two by which vectors whose largest component magnitude is largest are scaled before
// products of their components are formed. Exactly 1 while largest lies within [2^-300, 2^300] (and
// for zero or a non-finite largest), so that at ordinary sizes scaling changes nothing; outside, the
// power that brings largest into [1, 2) (or as near as a Float64 power of two allows). Products of
// two scaled components then neither overflow nor fall below the normal range of Float64.
Float64 GetProductScale(Float64 largest);

// v scaled by the product scale of its largest component magnitude: v itself at ordinary sizes, a
// vector of the same direction whose products neither overflow nor vanish at any other finite size.
inline Vector ScaledForProducts(const Vector& v) { return v * GetProductScale(GetLargestMagnitude(v)); }

// Where the corners of a polygon are taken from, and by what power of two they are scaled, before
// products of their coordinates are formed (a Newell normal, cross products of corners).
struct CornerFrame
{
  Vector origin;
  Float64 scale = 1.0;
  Bool plain = true; // origin zero and scale 1: the corners themselves
  // Corner p as the products see it: (p - origin) * scale.
  Vector operator()(const Vector& p) const { return (p - origin) * scale; }
};

// The frame of the count corners position(0) .. position(count - 1): the plain frame (origin zero,
// scale 1: the products of the corners themselves, unchanged) while their largest coordinate and
// their largest extent from the first corner both lie within [2^-300, 2^300], as at ordinary sizes;
// otherwise the first corner as origin and the product scale of that extent, so that the products
// neither overflow nor vanish wherever the polygon lies and however large or small it is.
template <typename POSITION>
CornerFrame GetCornerFrame(Int count, POSITION position)
{
  if (count <= 0)
    return CornerFrame();
  const Vector first = position(0);
  Float64 largest = 0.0;
  Float64 extent = 0.0;
  for (Int i = 0; i < count; ++i)
  {
    const Vector corner = position(i);
    const Float64 magnitude = GetLargestMagnitude(corner);
    const Float64 distance = GetLargestMagnitude(corner - first);
    largest = magnitude > largest ? magnitude : largest;
    extent = distance > extent ? distance : extent;
  }
  if (IsPlainMagnitude(largest) && IsPlainMagnitude(extent))
    return CornerFrame();
  return CornerFrame{first, GetProductScale(extent), false};
}

// a x b from a and b each scaled by its product scale: a positive multiple of a x b by a power of two,
// finite and not lost below the normal range for finite a and b, and exactly a x b at ordinary sizes.
// For directions (plane and face normals), not for lengths.
Vector ScaledCross(const Vector& a, const Vector& b);

// Angle between a and b in radians, from 0 (same direction) to pi (opposite); 0 when either has length 0.
Float64 GetAngle(const Vector& a, const Vector& b);

// Distance of point from the line through origin along direction; 0 for a zero direction.
Float64 PointToLineDistance(const Vector& origin, const Vector& direction, const Vector& point);

// An affine frame: offset plus three axes; a point p maps to off + v1 p.x + v2 p.y + v3 p.z.
struct Matrix
{
  Vector off;
  Vector v1{1.0, 0.0, 0.0};
  Vector v2{0.0, 1.0, 0.0};
  Vector v3{0.0, 0.0, 1.0};

  constexpr Vector operator*(const Vector& p) const { return off + v1 * p.x + v2 * p.y + v3 * p.z; }
  // Applies only the axes (for directions).
  constexpr Vector TransformVector(const Vector& d) const { return v1 * d.x + v2 * d.y + v3 * d.z; }
  // Composition: (a * b) p = a (b p).
  constexpr Matrix operator*(const Matrix& b) const
  {
    return Matrix{(*this) * b.off, TransformVector(b.v1), TransformVector(b.v2), TransformVector(b.v3)};
  }
  constexpr Bool operator==(const Matrix& b) const { return off == b.off && v1 == b.v1 && v2 == b.v2 && v3 == b.v3; }
};

} // namespace redov
