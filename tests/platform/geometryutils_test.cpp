/*
 * Table-driven checks of IntersectLines and IntersectLinePlane. Each case gives the inputs,
 * whether the lines or the line and plane should meet, and the expected point. The result holder
 * starts as UNTOUCHED, so a call that returns false must also leave the holder unchanged. The
 * cases cover crossings, skew, parallel and zero inputs, non-finite inputs, and magnitudes near
 * both ends of the double range.
 */
#include <gtest/gtest.h>

#include <limits>

#include "redov/geom/geometryutils.h"

using namespace redov;

namespace
{
constexpr Float64 TOLERANCE = 0.0001;
// Marks a result holder that the call must leave untouched on failure.
const Vector UNTOUCHED(-7.0, -7.0, -7.0);
constexpr Float64 NOT_A_NUMBER = std::numeric_limits<Float64>::quiet_NaN();
// Inputs that are not finite are expected to give false and leave the holder untouched.
constexpr Float64 INFINITE = std::numeric_limits<Float64>::infinity();
} // namespace

TEST(GeometryUtils, IntersectLines)
{
  struct Case
  {
    const char* name;
    Vector point1, direction1, point2, direction2;
    Bool meets;
    Vector expected;
  };
  // Oblique case: (1,1,1)+t(2,2,0) at t=0.5 and (3,1,1)+s(-1,1,0) at s=1 both reach (2,2,1). In
  // the huge and tiny cases, squaring a component (0x1p1000 or 0x1p-1060) would overflow or
  // underflow to zero, yet a point is still expected.
  const Case cases[] = {
    {"crossing", {0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {0, 3, 0}, true, {2, 0, 0}},
    {"crossing, unnormalised and oblique", {1, 1, 1}, {2, 2, 0}, {3, 1, 1}, {-1, 1, 0}, true, {2, 2, 1}},
    {"skew within tolerance gives the point on line 1",
     {0, 0, 0},
     {1, 0, 0},
     {2, -1, 0.00005},
     {0, 1, 0},
     true,
     {2, 0, 0}},
    {"skew", {0, 0, 0}, {1, 0, 0}, {2, -1, 1}, {0, 1, 0}, false, {}},
    {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, false, {}},
    {"anti-parallel and collinear", {0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {-1, 0, 0}, false, {}},
    {"nearly parallel", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0.00005, 0}, false, {}},
    {"zero direction 1", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, false, {}},
    {"zero direction 2", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, false, {}},
    {"point not a number", {NOT_A_NUMBER, 0, 0}, {1, 0, 0}, {2, -1, 0}, {0, 1, 0}, false, {}},
    {"infinite direction", {0, 0, 0}, {INFINITE, 0, 0}, {2, -1, 0}, {0, 1, 0}, false, {}},
    {"crossing, huge", {0, 0, 0}, {0x1p1000, 0, 0}, {0x1p1001, -0x1p1000, 0}, {0, 0x1p1001, 0}, true, {0x1p1001, 0, 0}},
    {"crossing, tiny directions", {0, 0, 0}, {0x1p-1060, 0, 0}, {2, -1, 0}, {0, 0x1p-1060, 0}, true, {2, 0, 0}},
  };
  for (const Case& c : cases)
  {
    Vector result = UNTOUCHED;
    EXPECT_EQ(IntersectLines(c.point1, c.direction1, c.point2, c.direction2, TOLERANCE, result), c.meets) << c.name;
    const Vector expected = c.meets ? c.expected : UNTOUCHED;
    // The 1e-12 bound is tight enough that any write to the holder on a false return fails the
    // check.
    EXPECT_NEAR((result - expected).GetLength(), 0.0, 1e-12) << c.name;
  }
}

TEST(GeometryUtils, IntersectLinePlane)
{
  struct Case
  {
    const char* name;
    Vector linePoint, lineDirection, planePoint, planeNormal;
    Bool meets;
    Vector expected;
  };
  // Oblique case: (0,0,0)+t(1,1,1) meets the plane z=-2 at t=-2, giving (-2,-2,-2); the negative t
  // shows the line runs both ways. In the tolerance case, a z slope of 0.00005 is below TOLERANCE,
  // so the line reads as parallel.
  const Case cases[] = {
    {"perpendicular", {1, 2, 5}, {0, 0, -1}, {0, 0, 1}, {0, 0, 1}, true, {1, 2, 1}},
    {"oblique, behind the point", {0, 0, 0}, {1, 1, 1}, {0, 0, -2}, {0, 0, 3}, true, {-2, -2, -2}},
    {"line in plane", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, false, {}},
    {"parallel above plane", {0, 0, 1}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, false, {}},
    {"within the parallel tolerance", {0, 0, 1}, {1, 0, 0.00005}, {0, 0, 0}, {0, 0, 1}, false, {}},
    {"zero direction", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, false, {}},
    {"zero normal", {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, false, {}},
    {"plane point not a number", {0, 0, 0}, {0, 0, 1}, {0, NOT_A_NUMBER, 0}, {0, 0, 1}, false, {}},
    {"infinite line point", {INFINITE, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, false, {}},
    {"perpendicular, huge",
     {0x1p1000, 0, 0x1p1002},
     {0, 0, -0x1p1000},
     {0, 0, 0x1p1000},
     {0, 0, 0x1p1001},
     true,
     {0x1p1000, 0, 0x1p1000}},
    {"perpendicular, tiny",
     {0x1p-1000, 0, 0x1p-998},
     {0, 0, -0x1p-1000},
     {0, 0, 0x1p-1000},
     {0, 0, 0x1p-1001},
     true,
     {0x1p-1000, 0, 0x1p-1000}},
    {"oblique, tiny direction and normal",
     {0, 0, 0},
     {0x1p-1070, 0x1p-1070, 0x1p-1070},
     {0, 0, -2},
     {0, 0, 0x1p-1060},
     true,
     {-2, -2, -2}},
  };
  for (const Case& c : cases)
  {
    Vector result = UNTOUCHED;
    // The return value and the holder are both checked, so a true return with a wrong point also
    // fails.
    EXPECT_EQ(IntersectLinePlane(c.linePoint, c.lineDirection, c.planePoint, c.planeNormal, TOLERANCE, result), c.meets)
      << c.name;
    const Vector expected = c.meets ? c.expected : UNTOUCHED;
    EXPECT_NEAR((result - expected).GetLength(), 0.0, 1e-12) << c.name;
  }
}
