// Offset positions: along normals by the local rule, or along one common direction.
#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "tools/zoradero_geometry.h"

using namespace redov;
using namespace enginetest;

namespace
{
// Offset position of every vertex record of mesh for offset d (normal mode).
BaseArray<Vector> OffsetPositions(const MeshObjectRef& mesh, double d, const Vector& direction = Vector())
{
  ZoraderoMesh engine;
  InitializeWhole(engine, mesh, Settings(d));
  BaseArray<Vector> positions;
  const Result<void> result = engine.ComputeOffsetVertices(d, direction, positions);
  EXPECT_TRUE(result.IsOk()) << ErrorText(result);
  return positions;
}

// A 2 x 2 grid with its corner point 2 raised: around the middle point 4 the quads 0, 2 and 3 face
// +z and quad 1 leans, so the fan's first and last quads (in index order) face alike.
MeshObjectRef RaisedCornerGrid()
{
  MeshBuilder b;
  b.Grid(2, 2);
  EXPECT_TRUE(b.Mesh().SetVertexPosition(2, Vector(2, 0, 0.5)).IsOk());
  return Build(b);
}

// Distance of point from the plane through the polygon's first vertex with its unit normal.
double PlaneDistance(const MeshObjectInterface& mesh, Int polygon, const Vector& point)
{
  const Vector normal = mesh.CalculatePolygonNormal(polygon, true, 0);
  return Dot(point - mesh.GetVertexPosition((*mesh.GetPolygon(polygon))[0]), normal);
}
} // namespace

TEST(ZoraderoOffsetPositions, LocalRules)
{
  struct Case
  {
    const char* name;
    std::function<MeshObjectRef()> make;
    Int vertex;
    // Checks the offset position of the vertex; d is the offset.
    std::function<void(const MeshObjectInterface&, const Vector&, double)> check;
  };
  // Around point 0: a fan of three sloping triangles (0 to 2) and, touching it at point 0 only, two
  // triangles over the same points wound against each other (3 and 4): five distinct face normals,
  // and the last fan's normals cancel.
  auto cancellingFan = [] {
    MeshBuilder b;
    const Vector p(1, 2, 3);
    b.Point(p);
    for (int k = 0; k < 4; ++k)
      b.Point(p + Vector(std::cos(k * M_PI / 3), std::sin(k * M_PI / 3), -1));
    b.Points({p + Vector(0.3, -1, 0.5), p + Vector(-0.4, -1, -0.2)});
    b.Triangle(0, 1, 2).Triangle(0, 2, 3).Triangle(0, 3, 4).Triangle(0, 5, 6).Triangle(0, 6, 5);
    return Build(b);
  };
  const Case cases[] = {
    {"flat region: d along the normal", [] { return FlatGrid(3); }, 5,
     [](const MeshObjectInterface& mesh, const Vector& q, double d) {
       EXPECT_TRUE(Near(q, mesh.GetVertexPosition(5) + Vector(0, 0, d)));
     }},
    {"fold: d from the first face", Fold, 4,
     [](const MeshObjectInterface& mesh, const Vector& q, double d) {
       EXPECT_NEAR(PlaneDistance(mesh, mesh.GetVertexPolygons(4)[0], q), d, 1e-9);
       EXPECT_NEAR(PlaneDistance(mesh, 2, q), d, 1e-9); // both faces of a 90-degree fold
     }},
    {"box corner: d from all three planes", OpenBox, 0,
     [](const MeshObjectInterface& mesh, const Vector& q, double d) {
       for (Int polygon : {0, 1, 4})
         EXPECT_NEAR(PlaneDistance(mesh, polygon, q), d, 1e-9);
     }},
    {"cone tip: d over the cosine of the smallest angle", [] { return Pyramid(6); }, 0,
     [](const MeshObjectInterface& mesh, const Vector& q, double d) {
       // The tip normal is +z; every face normal makes the same angle with it.
       const Vector faceNormal = mesh.CalculatePolygonNormal(0, true, 0);
       EXPECT_TRUE(Near(q, mesh.GetVertexPosition(0) + Vector(0, 0, d / faceNormal.z)));
     }},
    {"cone tip of 40 faces, as many distinct normals", [] { return Pyramid(40); }, 0,
     [](const MeshObjectInterface& mesh, const Vector& q, double d) {
       const Vector faceNormal = mesh.CalculatePolygonNormal(0, true, 0);
       EXPECT_TRUE(Near(q, mesh.GetVertexPosition(0) + Vector(0, 0, d / faceNormal.z)));
     }},
    {"back-to-back faces: off the first face, never the origin", BackToBack, 0,
     [](const MeshObjectInterface& mesh, const Vector& q, double d) {
       EXPECT_TRUE(Near(q, mesh.GetVertexPosition(0) + mesh.CalculatePolygonNormal(0, true, 0) * d)) << ToString(q);
     }},
    {"three normals about one axis: along the normal, not far away", ThreeNormalsAboutOneAxis, 0,
     [](const MeshObjectInterface& mesh, const Vector& q, double d) {
       EXPECT_NEAR((q - mesh.GetVertexPosition(0)).GetLength(), std::abs(d), 1e-9) << ToString(q);
     }},
    {"closed fan whose first and last faces agree: that face counts once", RaisedCornerGrid, 4,
     [](const MeshObjectInterface& mesh, const Vector& q, double d) {
       // Two distinct normals: on the offset plane of quad 0 (z = d), along the normalised sum of the
       // flat normal and quad 1's (the flat one not counted twice).
       const Vector sum = Vector(0, 0, 1) + mesh.CalculatePolygonNormal(1, true, 0);
       EXPECT_TRUE(Near(q, mesh.GetVertexPosition(4) + sum * (d / sum.z))) << ToString(q);
     }},
    {"more than three normals and a vanishing vertex normal: the point itself", cancellingFan, 0,
     [](const MeshObjectInterface& mesh, const Vector& q, double) { EXPECT_EQ(q, mesh.GetVertexPosition(0)); }},
  };
  for (const Case& c : cases)
    for (double d : {0.2, -0.2})
    {
      SCOPED_TRACE(std::string(c.name) + " d " + std::to_string(d));
      const MeshObjectRef mesh = c.make();
      const BaseArray<Vector> positions = OffsetPositions(mesh, d);
      ASSERT_EQ(positions.GetCount(), mesh->GetVertexCount());
      c.check(*mesh, positions[c.vertex], d);
    }
}

namespace
{
// A roof: two quads meeting at the ridge from point 0 = (0, 0, 0) to point 1 = (0, 1, 0), each
// sloping down from it by slope degrees, and with a gable the triangle closing its end at y = 0;
// normals outward.
MeshObjectRef Roof(double slope, bool gable)
{
  const double across = std::cos(slope * M_PI / 180.0);
  const double down = std::sin(slope * M_PI / 180.0);
  MeshBuilder b;
  b.Points({{0, 0, 0}, {0, 1, 0}, {across, 0, -down}, {across, 1, -down}, {-across, 0, -down}, {-across, 1, -down}});
  b.Quad(0, 2, 3, 1).Quad(0, 1, 5, 4);
  if (gable)
    b.Triangle(0, 4, 2);
  return Build(b);
}

// A turn that takes the z axis to the diagonal (1, 1, 1) / sqrt(3), scaled by size, then moved to at.
redov::Matrix TurnToDiagonal(double size, const Vector& at)
{
  redov::Matrix m;
  m.v1 = Vector(1, -1, 0).GetNormalized() * size;
  m.v2 = Vector(1, 1, -2).GetNormalized() * size;
  m.v3 = Vector(1, 1, 1).GetNormalized() * size;
  m.off = at;
  return m;
}

// PlaneDistance in units of d: the point's distance from the polygon's plane over d, taken from
// the difference scaled first, so that it neither overflows nor vanishes at any size.
double PlaneDistanceOver(const MeshObjectInterface& mesh, Int polygon, const Vector& point, double d)
{
  const Vector normal = mesh.CalculatePolygonNormal(polygon, true, 0);
  return Dot((point - mesh.GetVertexPosition((*mesh.GetPolygon(polygon))[0])) * (1.0 / d), normal);
}

// mesh moved by m.
MeshObjectRef Moved(MeshObjectRef mesh, const redov::Matrix& m)
{
  if (mesh)
    Transform(*mesh, m);
  return mesh;
}
} // namespace

TEST(ZoraderoOffsetPositions, HugeOffsetsPlaceFoldsAndCornersRightOrAreRefused)
{
  // Each row's vertex either lies at distance d from the planes of its polygons (relative to d), or
  // the offset positions are refused as the flat face's are.
  struct Case
  {
    const char* name;
    std::function<MeshObjectRef()> make;
    double d;
    Int vertex;
    std::vector<Int> polygons; // none: refused
  };
  // An uneven box corner (vertex 1 of the frustum: floor, front and the steeper right wall) 1e306
  // wide near the largest coordinate, turned so that its floor faces the diagonal: the plain
  // products of the corner of its offset planes overflow.
  auto farFrustumCorner = [] { return Moved(OpenFrustum(), TurnToDiagonal(1e306, Vector(1.7e308, 1.7e308, 1.7e308))); };
  // A cone tip of six faces turned to the diagonal: the offset over the cosine of its angle to the
  // faces (0.65) overflows, the point does not.
  auto turnedConeTip = [] { return Moved(Pyramid(6), TurnToDiagonal(1, Vector())); };
  const Case cases[] = {
    {"ridge of 45-degree slopes: on both offset planes", [] { return Roof(45, false); }, 1e308, 0, {0, 1}},
    {"ridge of 85-degree slopes: beyond the largest coordinate", [] { return Roof(85, false); }, 5e307, 0, {}},
    {"roof corner at its gable: beyond the largest coordinate", [] { return Roof(85, true); }, 5e307, 0, {}},
    {"uneven box corner near the largest coordinate: the corner of its offset planes",
     farFrustumCorner,
     2e305,
     1,
     {0, 1, 2}},
    {"cone tip whose distance alone overflows", turnedConeTip, 1.5e308, 0, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const MeshObjectRef mesh = c.make();
    ZoraderoMesh engine;
    InitializeWhole(engine, mesh, Settings(c.d));
    BaseArray<Vector> positions;
    const Result<void> result = engine.ComputeOffsetVertices(c.d, Vector(), positions);
    if (c.polygons.empty())
    {
      ASSERT_TRUE(result.IsError());
      EXPECT_EQ(result.GetError().GetMessage(),
                "ZoraderoMesh ComputeOffsetVertices: an offset vertex would lie beyond the largest coordinate (about "
                "1.8e308)");
      EXPECT_EQ(positions.GetCount(), 0);
      continue;
    }
    ASSERT_TRUE(result.IsOk()) << ErrorText(result);
    const Vector q = positions[c.vertex];
    ASSERT_TRUE(q.IsFinite()) << ToString(q);
    for (const Int polygon : c.polygons)
      EXPECT_NEAR(PlaneDistanceOver(*mesh, polygon, q, c.d), 1.0, 1e-9) << "polygon " << polygon << ", " << ToString(q);
  }
  // The preconditions of the rows placed right: the plain formulas overflow there.
  const MeshObjectRef frustum = farFrustumCorner();
  Vector normals[3];
  for (Int i = 0; i < 3; ++i)
    normals[i] = frustum->CalculatePolygonNormal(i, true, 0);
  const Vector corner = frustum->GetVertexPosition(1);
  EXPECT_FALSE(ZoraderoUtils::ThreePlanePoint(corner + normals[0] * 2e305, normals[0], corner + normals[1] * 2e305,
                                              normals[1], corner + normals[2] * 2e305, normals[2])
                 .IsFinite());
  const double coneCosine = Dot(turnedConeTip()->CalculatePolygonNormal(0, true, 0), Vector(1, 1, 1).GetNormalized());
  EXPECT_FALSE(std::isfinite(1.5e308 / coneCosine));
}

TEST(ZoraderoOffsetPositions, VertexNormalsAreTheNormalisedSumsOfTheDistinctFaceNormals)
{
  struct Case
  {
    const char* name;
    std::function<MeshObjectRef()> make;
    Int vertex;
    std::function<Vector(const MeshObjectInterface&)> expected;
  };
  const Case cases[] = {
    {"flat region: the face normal", [] { return FlatGrid(3); }, 5,
     [](const MeshObjectInterface&) { return Vector(0, 0, 1); }},
    {"box corner: the three face normals", OpenBox, 0,
     [](const MeshObjectInterface&) { return Vector(-1, -1, -1).GetNormalized(); }},
    {"cone tip: every face normal", [] { return Pyramid(6); }, 0,
     [](const MeshObjectInterface&) { return Vector(0, 0, 1); }},
    {"closed fan whose first and last faces agree: that face once", RaisedCornerGrid, 4,
     [](const MeshObjectInterface& mesh) {
       return (Vector(0, 0, 1) + mesh.CalculatePolygonNormal(1, true, 0)).GetNormalized();
     }},
    {"isolated point: none",
     [] {
       MeshBuilder b;
       b.Grid(1, 1).Point(Vector(7, 8, 9));
       return Build(b);
     },
     4, [](const MeshObjectInterface&) { return Vector(); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const MeshObjectRef mesh = c.make();
    ZoraderoMesh engine;
    InitializeWhole(engine, mesh, Settings(0.2));
    const Result<void> result = engine.ComputeVertexNormals();
    ASSERT_TRUE(result.IsOk()) << ErrorText(result);
    const Vector normal = engine.GetVertexData()[c.vertex]._normal;
    EXPECT_TRUE(Near(normal, c.expected(*mesh))) << ToString(normal);
  }
  // An engine without a mesh has no normal to give, and no error.
  ZoraderoMesh empty;
  const Result<Vector> raw = empty.ComputeRawVertexNormal(0);
  ASSERT_TRUE(raw.IsOk());
  EXPECT_EQ(*raw, Vector());
}

TEST(ZoraderoOffsetPositions, IsolatedPointStays)
{
  MeshBuilder builder;
  builder.Grid(1, 1).Point(Vector(7, 8, 9));
  const MeshObjectRef mesh = Build(builder);
  const BaseArray<Vector> positions = OffsetPositions(mesh, 0.2);
  EXPECT_EQ(positions[4], Vector(7, 8, 9));
}

TEST(ZoraderoOffsetPositions, ParallelExtrusion)
{
  // On a grid the mean normal is +z: every vertex moves by d along it.
  {
    const MeshObjectRef mesh = FlatGrid(2);
    ZoraderoMesh engine;
    InitializeWhole(engine, mesh, Settings(0.2));
    ASSERT_TRUE(engine.GenerateOffset(true, false, true).IsOk());
    EXPECT_TRUE(Near(engine.GetDirection(), Vector(0, 0, 1)));
    for (Int v = 0; v < 9; ++v)
      EXPECT_TRUE(Near(mesh->GetVertexPosition(9 + v), mesh->GetVertexPosition(v) + Vector(0, 0, 0.2)));
  }
  // On a closed cube the mean normal vanishes and every vertex follows its own normal.
  {
    const MeshObjectRef mesh = ClosedCube();
    ZoraderoMesh engine;
    InitializeWhole(engine, mesh, Settings(0.2));
    ASSERT_TRUE(engine.GenerateOffset(true, false, true).IsOk());
    EXPECT_TRUE(Near(engine.GetDirection(), Vector()));
    EXPECT_TRUE(Near(mesh->GetVertexPosition(8), Vector(-0.2, -0.2, -0.2)));
  }
  // A given direction shorter than 1 moves by d times that vector.
  {
    const BaseArray<Vector> positions = OffsetPositions(FlatGrid(1), 0.5, Vector(0, 0.5, 0));
    EXPECT_TRUE(Near(positions[0], Vector(0, 0.25, 0)));
  }
  // A mesh without vertices gives no position along a direction (along the normals it is an error).
  {
    MeshBuilder empty;
    EXPECT_EQ(OffsetPositions(Build(empty), 0.5, Vector(0, 0, 1)).GetCount(), 0);
  }
}
