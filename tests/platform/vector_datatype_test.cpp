/*
 * Tests vector angles, products, lengths and distances at ordinary, huge and tiny sizes, and the
 * product scale that keeps them finite. It also tests a matrix frame's point and vector
 * transforms, and the Vector data type record, which constructs, copies, assigns, compares and
 * destructs values in raw storage.
 */
#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "redov/core/datatype.h"
#include "redov/core/vector.h"

using namespace redov;

TEST(Vector, AnglesAndDistances)
{
  struct Case
  {
    const char* name;
    Vector a, b;
    // Expected angle in radians.
    Float64 angle;
  };
  // An angle with a zero vector is expected to be 0. Components of 1e160 overflow when multiplied,
  // since 1e320 is beyond the largest double.
  const Case cases[] = {
    {"same direction", {1, 0, 0}, {5, 0, 0}, 0.0},
    {"right angle", {1, 0, 0}, {0, 2, 0}, std::numbers::pi / 2},
    {"opposite", {1, 1, 0}, {-2, -2, 0}, std::numbers::pi},
    {"zero vector", {0, 0, 0}, {1, 0, 0}, 0.0},
    {"right angle between huge vectors", {1e300, 0, 0}, {0, 1e300, 0}, std::numbers::pi / 2},
    {"half a right angle between vectors whose products overflow",
     {1e160, 0, 0},
     {1e160, 1e160, 0},
     std::numbers::pi / 4},
    {"right angle between tiny vectors", {1e-300, 0, 0}, {0, 0, 1e-300}, std::numbers::pi / 2},
    {"opposite, one huge and one tiny", {1e200, 1e200, 0}, {-1e-200, -1e-200, 0}, std::numbers::pi},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(GetAngle(c.a, c.b), c.angle, 1e-12) << c.name;

  // Each component is the usual 2-by-2 minor, for example x = 2·6 − 3·5 = −3.
  EXPECT_EQ(Cross(Vector(1, 2, 3), Vector(4, 5, 6)), Vector(2 * 6 - 3 * 5, 3 * 4 - 1 * 6, 1 * 5 - 2 * 4));
  EXPECT_EQ(Dot(Vector(1, 2, 3), Vector(4, 5, 6)), 32.0);
  EXPECT_EQ(Vector(3, 0, 4).GetLength(), 5.0);
  EXPECT_EQ(Vector(0, 0, 0).GetNormalized(), Vector(0, 0, 0));
  EXPECT_EQ(Vector(0, 3, 0).GetNormalized(), Vector(0, 1, 0));
  // As a line through (1, 1, 0) along (2, 0, 0), the point (5, 4, 0) lies 3 away from it; a zero
  // direction gives 0.
  EXPECT_EQ(PointToLineDistance(Vector(1, 1, 0), Vector(2, 0, 0), Vector(5, 4, 0)), 3.0);
  EXPECT_EQ(PointToLineDistance(Vector(1, 1, 0), Vector(0, 0, 0), Vector(5, 4, 0)), 0.0);

  // Lengths, unit vectors and distances neither overflow nor vanish at any finite size.
  for (const double size : {1e-300, 1e-200, 1e-160, 1e160, 1e200, 1e300})
  {
    SCOPED_TRACE(size);
    // Dividing by size brings the result back to the 3-4-5 triangle.
    EXPECT_DOUBLE_EQ(Vector(3 * size, 0, 4 * size).GetLength() / size, 5.0);
    const Vector unit = Vector(0, 3 * size, 4 * size).GetNormalized();
    EXPECT_DOUBLE_EQ(unit.y, 0.6);
    EXPECT_DOUBLE_EQ(unit.z, 0.8);
    EXPECT_DOUBLE_EQ(
      PointToLineDistance(Vector(size, size, 0), Vector(2 * size, 0, 0), Vector(5 * size, 4 * size, 0)) / size, 3.0);
    // The plain cross product (0, −s², s²) overflows at 1e300 and underflows at 1e-300; the scaled
    // one keeps the direction.
    const Vector normal = ScaledCross(Vector(size, 0, 0), Vector(0, size, size)).GetNormalized();
    EXPECT_DOUBLE_EQ(normal.y, -std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(normal.z, std::sqrt(0.5));
  }
  // The true length, √2 times the largest double, is beyond the range, so it comes out infinite.
  EXPECT_EQ(Vector(std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), 0).GetLength(),
            std::numeric_limits<double>::infinity());
  // At ordinary sizes nothing is scaled: the products are those of the vectors themselves.
  EXPECT_EQ(GetProductScale(0x1p-300), 1.0);
  EXPECT_EQ(GetProductScale(0x1p300), 1.0);
  EXPECT_EQ(GetProductScale(0x1p301), 0x1p-301);
  EXPECT_EQ(GetProductScale(0x1p-301), 0x1p301);
  EXPECT_EQ(GetProductScale(0x1p-1070), 0x1p1022);
  // Components of ordinary size give exactly the plain cross product.
  EXPECT_EQ(ScaledCross(Vector(1e-5, 2e-5, 3e-5), Vector(1e89, 2e89, 3e89)),
            Cross(Vector(1e-5, 2e-5, 3e-5), Vector(1e89, 2e89, 3e89)));

  // The first vector is the offset: frame * (1, 2, 3) = (10, 0, 0) + 1·(0, 1, 0) + 2·(−1, 0, 0) +
  // 3·(0, 0, 1) = (8, 1, 3). TransformVector leaves the offset out.
  const Matrix frame{Vector(10, 0, 0), Vector(0, 1, 0), Vector(-1, 0, 0), Vector(0, 0, 1)};
  EXPECT_EQ(frame * Vector(1, 2, 3), Vector(8, 1, 3));
  EXPECT_EQ(frame.TransformVector(Vector(1, 0, 0)), Vector(0, 1, 0));
  EXPECT_EQ((frame * Matrix()) * Vector(1, 2, 3), frame * Vector(1, 2, 3));
}

TEST(DataType, BuildsCopiesComparesAndOrdersValues)
{
  const DataType& type = GetDataType<Vector>();
  EXPECT_EQ(type.id, Id("vector"));
  EXPECT_EQ(type.size, sizeof(Vector));
  // Raw storage aligned for Vector; construct gives the default vector, which orders before (1, 2,
  // 3).
  alignas(Vector) unsigned char first[sizeof(Vector)];
  alignas(Vector) unsigned char second[sizeof(Vector)];
  type.construct(first);
  const Vector value(1, 2, 3);
  type.copy(second, &value);
  EXPECT_FALSE(type.equal(first, second));
  EXPECT_TRUE(type.less(first, second));
  type.assign(first, second);
  EXPECT_TRUE(type.equal(first, second));
  EXPECT_FALSE(type.less(first, second));
  // Both buffers hold live values after construct and copy, so each must be destructed.
  type.destruct(first);
  type.destruct(second);
  EXPECT_EQ(GetDataType<Int32>().size, 4u);
  EXPECT_EQ(GetDataType<Float64>().id, Id("float64"));
}
