// End-to-end shells: source kept, offset polygons and caps on open and closed meshes.
#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "support/shell_checker.h"
#include "tools/zoradero_thicken.h"

using namespace redov;
using namespace enginetest;

namespace
{
struct ShellCase
{
  const char* name;
  std::function<MeshObjectRef()> make;
  // Border edges of the open fixture; each gets one side polygon joining source and offset, so the
  // thickened polygon count is twice the source count plus this.
  int borderEdges;
};

// Every fixture here is open, so each thickened result gains side polygons along its border edges.
const ShellCase kOpenShells[] = {
  {"single quad", SingleQuad, 4},
  {"flat grid", [] { return FlatGrid(3); }, 12},
  {"fold", Fold, 8},
  {"bent grid", BentGrid, 8},
  {"open box", OpenBox, 4},
  {"open frustum", OpenFrustum, 4},
  {"square with hole", SquareWithHole, 8},
  {"curved strip", CurvedStrip, 10},
  {"saddle strip", SaddleStrip, 10},
  {"open hexagonal pyramid", [] { return Pyramid(6); }, 6},
  {"wavy border strip", WavyBorderStrip, 6},
};

// Thickens a copy of the fixture, optionally moved by a transform first.
MeshObjectRef Thicken(const ShellCase& shell, const ZoraderoSettings& settings, const Matrix* transform)
{
  MeshObjectRef mesh = shell.make();
  if (transform)
    Transform(*mesh, *transform);
  // An empty selection list is passed, which stands for the whole mesh.
  const Result<void> result = ThickenMesh(mesh, settings, SelectionIndexList());
  // EXPECT rather than ASSERT, so the mesh is still returned and later checks report against it.
  EXPECT_TRUE(result.IsOk()) << shell.name << ": " << ErrorText(result);
  return mesh;
}
} // namespace

TEST(ZoraderoShell, OpenSurfacesBecomeClosedOrientedShells)
{
  for (const ShellCase& shell : kOpenShells)
    for (double offset : {0.2, -0.2})
      for (bool parallel : {false, true})
      {
        SCOPED_TRACE(std::string(shell.name) + " offset " + std::to_string(offset) + (parallel ? " parallel" : ""));
        // A separate fresh copy supplies the source counts, since the thickened mesh no longer has
        // them.
        const MeshObjectRef source = shell.make();
        const int vertices = int(source->GetVertexCount());
        const int polygons = int(source->GetPolygonCount());
        const MeshObjectRef mesh = Thicken(shell, Settings(offset, parallel), nullptr);
        const testsupport::ShellReport report = testsupport::CheckShell(*mesh);
        EXPECT_TRUE(report.IsWatertight()) << report.firstProblem;
        // A positive signed volume means the shell faces outward, for either sign of the offset.
        EXPECT_GT(report.signedVolume, 0.0);
        EXPECT_EQ(report.polygonCount, 2 * polygons + shell.borderEdges);
        // The vertex count of twice the source is checked only for runs without parallel
        // extrusion.
        if (!parallel)
        {
          EXPECT_EQ(report.vertexCount, 2 * vertices);
        }
      }
}

TEST(ZoraderoShell, RigidTransformGivesTheTransformedResult)
{
  // The same transform moves each fixture before thickening; the plain result moved afterwards
  // must match that, vertex by vertex, within 1e-6.
  const Matrix transform = SkewTransform();
  for (const ShellCase& shell : kOpenShells)
    for (double offset : {0.2, -0.2})
      for (bool parallel : {false, true})
      {
        SCOPED_TRACE(std::string(shell.name) + " offset " + std::to_string(offset) + (parallel ? " parallel" : ""));
        const MeshObjectRef plain = Thicken(shell, Settings(offset, parallel), nullptr);
        const MeshObjectRef moved = Thicken(shell, Settings(offset, parallel), &transform);
        ASSERT_EQ(plain->GetVertexCount(), moved->GetVertexCount());
        ASSERT_EQ(plain->GetPolygonCount(), moved->GetPolygonCount());
        for (Int v = 0; v < plain->GetVertexCount(); ++v)
          EXPECT_TRUE(Near(transform * plain->GetVertexPosition(v), moved->GetVertexPosition(v), 1e-6))
            << "vertex " << v << ": " << ToString(transform * plain->GetVertexPosition(v)) << " vs "
            << ToString(moved->GetVertexPosition(v));
      }
}

TEST(ZoraderoShell, ModelOfAnySizeGivesTheShellOfThatSize)
{
  // Each fixture scaled to a size, thickened by the offset scaled alike, gives the unit-size shell
  // scaled: its normals neither overflow nor vanish (a zero normal would leave the offset surface on
  // the source).
  const struct
  {
    double size;
    const char* name;
  } sizes[] = {{1e-300, "1e-300"}, {1e-90, "1e-90"}, {1e77, "1e77"}, {1e150, "1e150"}, {1e300, "1e300"}};
  for (const auto& [size, sizeName] : sizes)
    for (const ShellCase& shell : kOpenShells)
      for (double offset : {0.2, -0.2})
      {
        SCOPED_TRACE(std::string(shell.name) + " of size " + sizeName + ", offset " + std::to_string(offset));
        Matrix scale;
        scale.v1 = Vector(size, 0, 0);
        scale.v2 = Vector(0, size, 0);
        scale.v3 = Vector(0, 0, size);
        const MeshObjectRef plain = Thicken(shell, Settings(offset), nullptr);
        const MeshObjectRef scaled = Thicken(shell, Settings(offset * size), &scale);
        ASSERT_EQ(plain->GetVertexCount(), scaled->GetVertexCount());
        ASSERT_EQ(plain->GetPolygonCount(), scaled->GetPolygonCount());
        // The scaled result is divided back by size before comparing, so the 1e-9 tolerance holds
        // against the unit-size result.
        for (Int v = 0; v < plain->GetVertexCount(); ++v)
          EXPECT_TRUE(Near(scaled->GetVertexPosition(v) / size, plain->GetVertexPosition(v), 1e-9))
            << "vertex " << v << ": " << ToString(scaled->GetVertexPosition(v) / size) << " vs "
            << ToString(plain->GetVertexPosition(v));
      }
}

TEST(ZoraderoShell, ClosedCubeGivesTwoClosedCubes)
{
  for (double offset : {0.2, -0.2})
  {
    SCOPED_TRACE(offset);
    MeshObjectRef mesh = ClosedCube();
    ASSERT_TRUE(ThickenMesh(mesh, Settings(offset), SelectionIndexList()).IsOk());
    const testsupport::ShellReport report = testsupport::CheckShell(*mesh);
    EXPECT_TRUE(report.IsWatertight()) << report.firstProblem;
    // A closed cube has no border and so no side polygons: six source faces plus six offset faces,
    // and eight plus eight vertices.
    EXPECT_EQ(report.polygonCount, 12);
    EXPECT_EQ(report.vertexCount, 16);
    // The offset cube has side 1 + 2d; the source faces inward for d > 0, the offset faces for d < 0.
    const double side = 1 + 2 * offset;
    // For d = 0.2 the side is 1.4 and the enclosed volume 1.4³ − 1 = 1.744; for d = −0.2 the side
    // is 0.6 and 0.216 − 1 is negative, hence the absolute value.
    EXPECT_NEAR(report.signedVolume, std::abs(side * side * side - 1.0), 1e-9);
    // Offset vertices follow the source ones, vertex v + 8 being the copy of v; each coordinate at
    // 0 moves to −d and each at 1 moves to 1 + d.
    for (Int v = 8; v < 16; ++v)
    {
      const Vector source = mesh->GetVertexPosition(v - 8);
      const Vector expected(source.x == 0 ? -offset : 1 + offset, source.y == 0 ? -offset : 1 + offset,
                            source.z == 0 ? -offset : 1 + offset);
      EXPECT_TRUE(Near(mesh->GetVertexPosition(v), expected)) << ToString(mesh->GetVertexPosition(v));
    }
  }
}
