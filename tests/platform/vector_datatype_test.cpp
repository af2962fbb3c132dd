#include <gtest/gtest.h>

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
    Float64 angle;
  };
  const Case cases[] = {
    {"same direction", {1, 0, 0}, {5, 0, 0}, 0.0},
    {"right angle", {1, 0, 0}, {0, 2, 0}, std::numbers::pi / 2},
    {"opposite", {1, 1, 0}, {-2, -2, 0}, std::numbers::pi},
    {"zero vector", {0, 0, 0}, {1, 0, 0}, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(GetAngle(c.a, c.b), c.angle, 1e-12) << c.name;

  EXPECT_EQ(Cross(Vector(1, 2, 3), Vector(4, 5, 6)), Vector(2 * 6 - 3 * 5, 3 * 4 - 1 * 6, 1 * 5 - 2 * 4));
  EXPECT_EQ(Dot(Vector(1, 2, 3), Vector(4, 5, 6)), 32.0);
  EXPECT_EQ(Vector(3, 0, 4).GetLength(), 5.0);
  EXPECT_EQ(Vector(0, 0, 0).GetNormalized(), Vector(0, 0, 0));
  EXPECT_EQ(Vector(0, 3, 0).GetNormalized(), Vector(0, 1, 0));
  EXPECT_EQ(PointToLineDistance(Vector(1, 1, 0), Vector(2, 0, 0), Vector(5, 4, 0)), 3.0);
  EXPECT_EQ(PointToLineDistance(Vector(1, 1, 0), Vector(0, 0, 0), Vector(5, 4, 0)), 0.0);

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
  type.destruct(first);
  type.destruct(second);
  EXPECT_EQ(GetDataType<Int32>().size, 4u);
  EXPECT_EQ(GetDataType<Float64>().id, Id("float64"));
}
