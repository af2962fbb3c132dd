// Exact orientation of three points in the plane.
//
// The sign of (b - a) x (c - a) decides the tests of polygon cutting; rounding it in plain arithmetic
// flips that sign for nearly collinear points (a far point, a thin spike) and makes the answer
// depend on the order in which the points are handed over. The double result is used when it is
// clearly larger than its rounding error; otherwise the determinant is summed exactly from the
// error-free parts of its differences and products. Exact while no difference or product overflows
// or falls into the subnormal range: callers keep coordinates near 1 (a power-of-two scale).
#pragma once

#include <cmath>

#include "redov/core/types.h"
#include "redov/geom/planepoint.h"

namespace redov
{
namespace orientation2d
{
// Splits a + b into its rounded sum and the exact rounding error (sum + error == a + b).
inline void TwoSum(Float64 a, Float64 b, Float& sum, Float& error)
{
  sum = a + b;
  const Float64 bPart = sum - a;
  const Float64 aPart = sum - bPart;
  error = (a - aPart) + (b - bPart);
}

// Splits a * b into its rounded product and the exact rounding error.
inline void TwoProduct(Float64 a, Float64 b, Float& product, Float& error)
{
  product = a * b;
  error = std::fma(a, b, -product);
}

// The sign (-1, 0 or 1) of a sum of count terms, summed without rounding: each term is added
// into a growing list of non-overlapping parts, ordered by size, whose largest non-zero part
// carries the sign of the whole. Assumes count is at most 16.
inline Int32 ExactSumSign(const Float64* terms, Int count)
{
  Float64 parts[16];
  Int partCount = 0;
  for (Int t = 0; t < count; ++t)
  {
    Float64 carry = terms[t];
    for (Int p = 0; p < partCount; ++p)
    {
      Float64 error = 0.0;
      TwoSum(carry, parts[p], carry, error);
      parts[p] = error;
    }
    parts[partCount++] = carry;
  }
  for (Int p = partCount - 1; p >= 0; --p)
  {
    if (parts[p] != 0.0)
      return parts[p] > 0.0 ? 1 : -1;
  }
  return 0;
}

// The sign of (b - a) x (c - a) summed exactly from the error-free parts of its differences and
// products: Orientation when the rounded determinant is too small to tell.
inline Int32 ExactOrientation(Float64 ax, Float64 ay, Float64 bx, Float64 by, Float64 cx, Float64 cy)
{
  // The differences as exact pairs, then the sixteen exact products of their parts.
  Float64 abxError = 0.0;
  Float64 abyError = 0.0;
  Float64 acxError = 0.0;
  Float64 acyError = 0.0;
  Float64 abxSum = 0.0;
  Float64 abySum = 0.0;
  Float64 acxSum = 0.0;
  Float64 acySum = 0.0;
  TwoSum(bx, -ax, abxSum, abxError);
  TwoSum(by, -ay, abySum, abyError);
  TwoSum(cx, -ax, acxSum, acxError);
  TwoSum(cy, -ay, acySum, acyError);
  if (abxError == 0.0 && abyError == 0.0 && acxError == 0.0 && acyError == 0.0)
  {
    // Differences without rounding (points on a common grid, the usual case here): the two
    // products' rounded values and their errors are the whole determinant.
    Float64 products[4];
    TwoProduct(abxSum, acySum, products[0], products[1]);
    TwoProduct(-abySum, acxSum, products[2], products[3]);
    return ExactSumSign(products, 4);
  }
  const Float64 leftFactors[2][2] = {{abxSum, abxError}, {acySum, acyError}};
  const Float64 rightFactors[2][2] = {{abySum, abyError}, {acxSum, acxError}};
  Float64 terms[16];
  Int termCount = 0;
  for (Int i = 0; i < 2; ++i)
  {
    for (Int j = 0; j < 2; ++j)
    {
      TwoProduct(leftFactors[0][i], leftFactors[1][j], terms[termCount], terms[termCount + 1]);
      termCount += 2;
      TwoProduct(-rightFactors[0][i], rightFactors[1][j], terms[termCount], terms[termCount + 1]);
      termCount += 2;
    }
  }
  return ExactSumSign(terms, termCount);
}

// The sign of (b - a) x (c - a): 1 when a, b, c turn counter-clockwise, -1 clockwise, 0 on one
// line. Exact for finite coordinates of moderate size (see above).
inline Int32 Orientation(Float64 ax, Float64 ay, Float64 bx, Float64 by, Float64 cx, Float64 cy)
{
  const Float64 left = (bx - ax) * (cy - ay);
  const Float64 right = (by - ay) * (cx - ax);
  const Float64 determinant = left - right;
  // Bound on the rounding error of determinant (differences, products and the final difference).
  const Float64 bound = (3.0 + 16.0 * 0x1p-53) * 0x1p-53 * (std::fabs(left) + std::fabs(right));
  if (determinant > bound)
    return 1;
  if (-determinant > bound)
    return -1;
  return ExactOrientation(ax, ay, bx, by, cx, cy);
}
} // namespace orientation2d

// The orientation of triangle a, b, c, exactly: 1 counter-clockwise, -1 clockwise, 0 on one line.
inline Int32 PlaneOrientation(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c)
{
  return orientation2d::Orientation(a.x, a.y, b.x, b.y, c.x, c.y);
}
} // namespace redov
