// Offset positions: along normals by the local rule, or along one common direction.
#include <gtest/gtest.h>

#include "engine_fixtures.h"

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
}
