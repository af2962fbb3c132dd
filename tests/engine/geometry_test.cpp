// The engine's vector tolerance tests, three-plane intersection and edge vectors.
#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "tools/zoradero_geometry.h"
#include "tools/zoradero_utils.h"

using namespace redov;

TEST(ZoraderoGeometry, ParallelTestUsesTheAbsoluteCrossProduct)
{
  struct Case
  {
    Vector a, b;
    Bool parallel;
  };
  const Case cases[] = {
    {{1, 0, 0}, {2, 0, 0}, true},
    {{1, 0, 0}, {-3, 0, 0}, true},
    {{1, 0, 0}, {0, 0.00005, 0}, true},       // perpendicular but tiny
    {{1000, 0, 0}, {1000, 0.001, 0}, false},  // nearly the same direction but long
    {{0, 0, 0}, {1, 2, 3}, true},
    {{1, 0, 0}, {0, 1, 0}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZoraderoUtils::AreParallel(c.a, c.b), c.parallel) << c.a.x << "," << c.b.y;
}

TEST(ZoraderoGeometry, CoplanarAndDistinctDirection)
{
  EXPECT_TRUE(ZoraderoUtils::AreCoplanar({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}));
  EXPECT_FALSE(ZoraderoUtils::AreCoplanar({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.001}));
  EXPECT_FALSE(ZoraderoUtils::IsDistinctDirection({1, 0, 0}, {-1, 0, 0}));
  EXPECT_FALSE(ZoraderoUtils::IsDistinctDirection({1, 0, 0}, {5, 0, 0}));
  EXPECT_TRUE(ZoraderoUtils::IsDistinctDirection({1, 0, 0}, {1, 0.1, 0}));
  EXPECT_TRUE(ZoraderoUtils::IsDistinctDirection({0, 0, 0}, {1, 0, 0}));
  EXPECT_TRUE(ZoraderoUtils::IsNearlyZero({0.0001, -0.0001, 0}));
  EXPECT_FALSE(ZoraderoUtils::IsNearlyZero({0.0002, 0, 0}));
}

TEST(ZoraderoGeometry, ThreePlanesMeetAtTheCornerOrGiveZero)
{
  Vector corner(7, 7, 7);
  ASSERT_TRUE(ZoraderoUtils::IntersectThreePlanes({1, 2, 3}, {1, 0, 0}, {4, 5, 6}, {0, 1, 0}, {0, 0, 7}, {0, 0, 2}, corner).IsOk());
  EXPECT_EQ(corner, Vector(1, 5, 7));

  const Vector n = Vector(1, 1, 0).GetNormalized();
  ASSERT_TRUE(ZoraderoUtils::IntersectThreePlanes({1, 0, 0}, n, {0, 1, 0}, {0, 0, 1}, {2, 0, 0}, n, corner).IsOk());
  EXPECT_EQ(corner, Vector());

  // x = 1e308, z = 0 and x = 1e-10 y meet at y = 1e318, beyond the largest coordinate: no point.
  corner = Vector(7, 7, 7);
  ASSERT_TRUE(
    ZoraderoUtils::IntersectThreePlanes({1e308, 0, 0}, {1, 0, 0}, {}, {0, 0, 1}, {}, {1, -1e-10, 0}, corner).IsOk());
  EXPECT_EQ(corner, Vector());
}

TEST(ZoraderoGeometry, OffsetPointsFromAVertexAreFiniteWhereverThePointIs)
{
  // The plain product at ordinary sizes, bit for bit; finite where only the quotient overflows.
  const Vector k = Vector(1, 1, 1).GetNormalized();
  EXPECT_EQ(ZoraderoUtils::StepAlong(k, 0.3, 0.7), k * (0.3 / 0.7));
  EXPECT_FALSE(std::isfinite(1.5e308 / 0.6));
  EXPECT_TRUE(ZoraderoUtils::StepAlong(k, 1.5e308, 0.6).IsFinite());
  EXPECT_FALSE(ZoraderoUtils::StepAlong(Vector(1, 0, 0), 1.5e308, 0.6).IsFinite()) << "beyond is not finite";

  // A line crosses a plane unless it runs along it or either vector is zero.
  EXPECT_TRUE(ZoraderoUtils::CrossesPlane({0, 0, 1}, {0, 1, 1}));
  EXPECT_FALSE(ZoraderoUtils::CrossesPlane({1, 0, 0}, {0, 0, 1}));
  EXPECT_FALSE(ZoraderoUtils::CrossesPlane({}, {0, 0, 1}));
  EXPECT_FALSE(ZoraderoUtils::CrossesPlane({1, 0, 0}, {}));

  // From the vertex along +z to the plane through 1e308 times a normal 80 degrees from it: 5.8e308
  // away, beyond; at 45 degrees, 1.4e308, in range.
  const double c80 = std::cos(80 * M_PI / 180);
  const Vector steep(std::sqrt(1 - c80 * c80), 0, c80);
  EXPECT_FALSE(ZoraderoUtils::OffsetPlaneMeeting({0, 0, 1}, steep, 1e308).IsFinite());
  const Vector meeting = ZoraderoUtils::OffsetPlaneMeeting({0, 0, 1}, Vector(1, 0, 1).GetNormalized(), 1e308);
  EXPECT_NEAR(meeting.z / 1e308, std::sqrt(2.0), 1e-15);
  EXPECT_EQ(meeting.x, 0.0);

  // The corner of the offset planes of a box corner, from the vertex: offset in every direction,
  // also where the plain products overflow; not finite when the corner lies beyond (a wall folded
  // back nearly onto the first puts it 20 offsets away).
  const Vector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  EXPECT_EQ(ZoraderoUtils::OffsetPlanesCorner(x, y, z, 2), Vector(2, 2, 2));
  EXPECT_EQ(ZoraderoUtils::OffsetPlanesCorner(x, y, z, 1.7e308), Vector(1.7e308, 1.7e308, 1.7e308));
  const Vector backward = Vector(-1, 0.1, 0).GetNormalized();
  EXPECT_FALSE(ZoraderoUtils::OffsetPlanesCorner(x, backward, z, 1e308).IsFinite());
}

TEST(ZoraderoGeometry, CornerChoiceLooksFromTheCorner)
{
  struct Case
  {
    Vector corner, x, t, expected;
  };
  const Vector far(100, 100, 100);
  const Case cases[] = {
    {far, far + Vector(1, 0, 0), far + Vector(2, 0, 0), far + Vector(2, 0, 0)}, // same direction: t
    {far, far + Vector(1, 0, 0), far - Vector(1, 0, 0), far - Vector(1, 0, 0)}, // opposite: t
    {far, far + Vector(1, 0, 0), far + Vector(0, 1, 0), far + Vector(1, 0, 0)}, // seen from the origin both point alike: x
    {Vector(), Vector(1, 0, 0), Vector(), Vector(1, 0, 0)},                     // no three-plane point: x
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZoraderoUtils::ChooseCornerPoint(c.corner, c.x, c.t), c.expected);
}

TEST(ZoraderoGeometry, EdgeVectorsRunFromTheFirstVertexToTheSecond)
{
  // The quad (0, 1, 3, 2) of a unit grid; an edge that names a missing segment or polygon cannot be
  // resolved and gives the zero vector and no parallel direction, even against the zero vector.
  redov::MeshObjectRef mesh = enginetest::SingleQuad();
  ASSERT_TRUE(mesh);
  struct Case
  {
    const char* name;
    MeshEdge edge;
    Vector vector;
    Vector direction;
    Bool parallel;
  };
  const Case cases[] = {
    {"segment 0, from 0 to 1", {0, 0, 0}, {1, 0, 0}, {-2, 0, 0}, true},
    {"segment 2, from 3 to 2", {0, 0, 2}, {-1, 0, 0}, {0, 1, 0}, false},
    {"segment 3, from 2 to 0, against a tiny cross product", {0, 0, 3}, {0, -1, 0}, {0.00005, 1, 0}, true},
    {"segment past the outline", {0, 0, 4}, {}, {}, false},
    {"missing polygon", {7, 0, 0}, {}, {}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ZoraderoUtils::GetEdgeVector(*mesh, c.edge), c.vector);
    EXPECT_EQ(ZoraderoUtils::IsEdgeParallel(*mesh, c.edge, c.direction), c.parallel);
  }
}
