// Vector: three Float64 components with the usual arithmetic; Matrix: an offset and three axes.
#pragma once

#include <cmath>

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

  // Euclidean length.
  Float64 GetLength() const { return std::sqrt(x * x + y * y + z * z); }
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
