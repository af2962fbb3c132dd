// Exact orientation of three points in the plane.
//
// The sign of (b - a) x (c - a) decides ear and crossing tests; rounding it in plain arithmetic
// flips that sign for nearly collinear points (a far point, a thin spike) and makes the answer
// depend on the order in which the points are handed over. The double result is used when it is
// clearly larger than its rounding error; otherwise the determinant is summed exactly from the
// error-free parts of its differences and products. Exact while no difference or product overflows
// or falls into the subnormal range: callers keep coordinates near 1 (a power-of-two scale).
#pragma once

#include <cmath>

#include "veriri/types.h"

namespace orientation2d
{
// Splits a + b into its rounded sum and the exact rounding error (sum + error == a + b).
inline void TwoSum(Float a, Float b, Float& sum, Float& error)
{
  sum = a + b;
  const Float bPart = sum - a;
  const Float aPart = sum - bPart;
  error = (a - aPart) + (b - bPart);
}

// Splits a * b into its rounded product and the exact rounding error.
inline void TwoProduct(Float a, Float b, Float& product, Float& error)
{
  product = a * b;
  error = std::fma(a, b, -product);
}

// The sign (-1, 0 or 1) of a sum of count terms, summed without rounding: each term is added
// into a growing list of non-overlapping parts, ordered by size, whose largest non-zero part
// carries the sign of the whole. Assumes count is at most 16.
inline Int32 ExactSumSign(const Float* terms, Int count)
{
  Float parts[16];
  Int partCount = 0;
  for (Int t = 0; t < count; ++t)
  {
    Float carry = terms[t];
    for (Int p = 0; p < partCount; ++p)
    {
      Float error = 0.0;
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
inline Int32 ExactOrientation(Float ax, Float ay, Float bx, Float by, Float cx, Float cy)
{
  // The differences as exact pairs, then the sixteen exact products of their parts.
  Float abxError = 0.0;
  Float abyError = 0.0;
  Float acxError = 0.0;
  Float acyError = 0.0;
  Float abxSum = 0.0;
  Float abySum = 0.0;
  Float acxSum = 0.0;
  Float acySum = 0.0;
  TwoSum(bx, -ax, abxSum, abxError);
  TwoSum(by, -ay, abySum, abyError);
  TwoSum(cx, -ax, acxSum, acxError);
  TwoSum(cy, -ay, acySum, acyError);
  if (abxError == 0.0 && abyError == 0.0 && acxError == 0.0 && acyError == 0.0)
  {
    // Differences without rounding (points on a common grid, the usual case here): the two
    // products' rounded values and their errors are the whole determinant.
    Float products[4];
    TwoProduct(abxSum, acySum, products[0], products[1]);
    TwoProduct(-abySum, acxSum, products[2], products[3]);
    return ExactSumSign(products, 4);
  }
  const Float leftFactors[2][2] = {{abxSum, abxError}, {acySum, acyError}};
  const Float rightFactors[2][2] = {{abySum, abyError}, {acxSum, acxError}};
  Float terms[16];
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
inline Int32 Orientation(Float ax, Float ay, Float bx, Float by, Float cx, Float cy)
{
  const Float left = (bx - ax) * (cy - ay);
  const Float right = (by - ay) * (cx - ax);
  const Float determinant = left - right;
  // Bound on the rounding error of determinant (differences, products and the final difference).
  const Float bound = (3.0 + 16.0 * 0x1p-53) * 0x1p-53 * (std::fabs(left) + std::fabs(right));
  if (determinant > bound)
    return 1;
  if (-determinant > bound)
    return -1;
  return ExactOrientation(ax, ay, bx, by, cx, cy);
}
} // namespace orientation2d
