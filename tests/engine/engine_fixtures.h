// Unit-sized meshes for the engine tests, a rigid transform, and short settings helpers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/mesh_builder.h"
#include "tools/zoradero_mesh.h"
#include "tools/zoradero_settings.h"

namespace enginetest
{

using redov::MeshObjectRef;
using redov::MeshValue;
using redov::Vector;
using testsupport::MeshBuilder;

// Builds the mesh with the selections of a converted mesh (unless some were made already), failing
// the test when the builder reports an error.
inline MeshObjectRef Build(MeshBuilder& builder)
{
  if (builder.Mesh().GetPolygonSelectionCount() == 0)
    builder.StandardSelections();
  redov::Result<MeshObjectRef> built = builder.Build();
  EXPECT_TRUE(built.IsOk()) << (built.IsError() ? built.GetError().ToString() : std::string());
  return built.IsOk() ? *built : MeshObjectRef();
}

// One quad, normal +z.
inline MeshObjectRef SingleQuad()
{
  MeshBuilder b;
  b.Grid(1, 1);
  return Build(b);
}

// An n x n grid of unit quads in z = 0, normal +z.
inline MeshObjectRef FlatGrid(int n = 3)
{
  MeshBuilder b;
  b.Grid(n, n);
  return Build(b);
}

// Two rows of two quads folded by 90 degrees along the line y = 1, z = 0: a floor facing +z and a
// wall facing -y (a valley fold).
inline MeshObjectRef Fold()
{
  MeshBuilder b;
  const double profile[3][2] = {{0, 0}, {1, 0}, {1, 1}}; // (y, z) of the three rows of points
  for (const auto& point : profile)
    for (int x = 0; x <= 2; ++x)
      b.Point(Vector(x, point[0], point[1]));
  for (MeshValue row = 0; row < 2; ++row)
    for (MeshValue x = 0; x < 2; ++x)
      b.Quad(row * 3 + x, row * 3 + x + 1, row * 3 + x + 4, row * 3 + x + 3);
  return Build(b);
}

// A 2 x 2 grid whose middle line of points (x = 1) sags unevenly: a fold that bends along its length.
inline MeshObjectRef BentGrid()
{
  MeshBuilder b;
  b.Grid(2, 2);
  const double sag[3] = {0.0, -0.24, -0.21};
  for (int row = 0; row < 3; ++row)
    EXPECT_TRUE(b.Mesh().SetVertexPosition(row * 3 + 1, Vector(1, row, sag[row])).IsOk());
  return Build(b);
}

// A unit cube without its top face, normals outward.
inline MeshObjectRef OpenBox()
{
  MeshBuilder b;
  b.Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
  b.Quad(0, 3, 2, 1).Quad(0, 1, 5, 4).Quad(1, 2, 6, 5).Quad(2, 3, 7, 6).Quad(3, 0, 4, 7);
  return Build(b);
}

// An open box whose walls flare out towards a planar top rim, the right wall twice as steeply as the
// others (an uneven frustum without its top), normals outward.
inline MeshObjectRef OpenFrustum()
{
  MeshBuilder b;
  b.Points(
    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-0.2, -0.2, 1}, {1.4, -0.2, 1}, {1.4, 1.2, 1}, {-0.2, 1.2, 1}});
  b.Quad(0, 3, 2, 1).Quad(0, 1, 5, 4).Quad(1, 2, 6, 5).Quad(2, 3, 7, 6).Quad(3, 0, 4, 7);
  return Build(b);
}

// The closed unit cube, normals outward.
inline MeshObjectRef ClosedCube()
{
  MeshBuilder b;
  b.Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
  b.Quad(0, 3, 2, 1).Quad(0, 1, 5, 4).Quad(1, 2, 6, 5).Quad(2, 3, 7, 6).Quad(3, 0, 4, 7).Quad(4, 5, 6, 7);
  return Build(b);
}

// A 3 x 3 square n-gon in z = 0 with a 1 x 1 square hole in its middle, normal +z.
inline MeshObjectRef SquareWithHole()
{
  MeshBuilder b;
  b.Points({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}});
  b.NgonWithHoles({{0, 1, 2, 3}, {4, 5, 6, 7}});
  return Build(b);
}

// A strip of four quads over an arc of points at uneven angles on a circle of radius 2 in z = 0, its
// upper border the lower one moved out by 0.5 and up by 1 (every quad sloping alike), normals outward.
inline MeshObjectRef CurvedStrip()
{
  const double angles[5] = {0.0, 0.3, 0.5, 1.0, 1.3};
  auto lower = [&](int i) { return Vector(2 * std::cos(angles[i]), 2 * std::sin(angles[i]), 0); };
  auto outward = [&](int edge) {
    const Vector along = lower(edge + 1) - lower(edge);
    return Vector(along.y, -along.x, 0).GetNormalized();
  };
  MeshBuilder b;
  for (int i = 0; i <= 4; ++i)
    b.Point(lower(i));
  for (int i = 0; i <= 4; ++i)
  {
    // The mitre of the two neighbouring edges' outward shifts keeps every upper edge parallel.
    Vector shift = i == 0 ? outward(0) : outward(3);
    if (i > 0 && i < 4)
      shift = (outward(i - 1) + outward(i)) * (1.0 / (1.0 + redov::Dot(outward(i - 1), outward(i))));
    b.Point(lower(i) + shift * 0.5 + Vector(0, 0, 1));
  }
  for (MeshValue i = 0; i < 4; ++i)
    b.Quad(i, i + 1, i + 6, i + 5);
  return Build(b);
}

// A strip of four quads, one unit wide, bent along its length and twisted (a saddle-like surface
// z = 0.4 u^2 + 0.3 u (y - 0.5) with u = (x - 2) / 2), normals facing up.
inline MeshObjectRef SaddleStrip()
{
  MeshBuilder b;
  const int segments = 4;
  for (int y = 0; y <= 1; ++y)
    for (int i = 0; i <= segments; ++i)
    {
      const double u = (i - 2) / 2.0;
      b.Point(Vector(i, y, 0.4 * u * u + 0.3 * u * (y - 0.5)));
    }
  for (MeshValue i = 0; i < MeshValue(segments); ++i)
    b.Quad(i, i + 1, i + segments + 2, i + segments + 1);
  return Build(b);
}

// A pyramid of `sides` triangles around a tip at (0, 0, 1) over a unit circle in z = 0, open at the base.
inline MeshObjectRef Pyramid(int sides)
{
  MeshBuilder b;
  b.Point(Vector(0, 0, 1));
  for (int i = 0; i < sides; ++i)
  {
    const double angle = 2 * M_PI * i / sides;
    b.Point(Vector(std::cos(angle), std::sin(angle), 0));
  }
  for (int i = 0; i < sides; ++i)
    b.Triangle(0, MeshValue(1 + i), MeshValue(1 + (i + 1) % sides));
  return Build(b);
}

// Two quads over the same four points, wound in opposite directions, away from the origin.
inline MeshObjectRef BackToBack()
{
  MeshBuilder b;
  b.Points({{5, 5, 5}, {6, 5, 5}, {6, 6, 5}, {5, 6, 5}});
  b.Quad(0, 1, 2, 3).Quad(0, 3, 2, 1);
  return Build(b);
}

// Three triangles that meet only at vertex 0 and whose normals lie at 0, 45 and 90 degrees about
// one axis, the whole turned off the coordinate axes.
inline MeshObjectRef ThreeNormalsAboutOneAxis();

// A flat quad (0) and a quad tilted by 30 degrees about the x axis (1) touching at vertex 1, their
// bottom edges along the x axis. Points only: callers add maps before building.
inline MeshBuilder& SplitCornerQuads(MeshBuilder& b)
{
  const double c = std::cos(M_PI / 6);
  const double s = std::sin(M_PI / 6);
  b.Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, c, s}, {1, c, s}});
  return b.Quad(0, 1, 4, 3).Quad(1, 2, 5, 6);
}

// The mirror image of SplitCornerQuads: the flat quad (0) on the right, its bottom edge starting at
// the shared vertex 1, and the quad tilted by 30 degrees (1) on the left. Points only.
inline MeshBuilder& SplitCornerAtStartQuads(MeshBuilder& b)
{
  const double c = std::cos(M_PI / 6);
  const double s = std::sin(M_PI / 6);
  b.Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, c, s}, {1, c, s}});
  return b.Quad(1, 2, 3, 4).Quad(0, 1, 6, 5);
}

// A 2 x 1 grid and a triangle below it tilted by 30 degrees, touching it at point 1 only: both grid edges
// at 1 have their offset lines along the triangle's offset plane.
inline MeshObjectRef GridWithTiltedTriangle()
{
  MeshBuilder b;
  b.Grid(2, 1);
  const Vector down(0, -std::cos(M_PI / 6), -std::sin(M_PI / 6));
  b.Points({Vector(1, 0, 0) + down, Vector(2, 0, 0) + down}).Triangle(1, 6, 7);
  return Build(b);
}

// Two quads of a wavy sheet (z = 3 sin(x / 6) cos(y / 8)) at its right border x = 3, one above the
// other, normals up: the lower quad's border edge lies in the upper quad's plane within the tolerance
// while their normals differ, so its offset line neither meets the upper quad's border offset line nor
// crosses its offset plane.
inline MeshObjectRef WavyBorderStrip()
{
  MeshBuilder b;
  for (int y = 4; y <= 6; ++y)
    for (int x = 2; x <= 3; ++x)
      b.Point(Vector(x, y, 3 * std::sin(x / 6.0) * std::cos(y / 8.0)));
  b.Quad(0, 1, 3, 2).Quad(2, 3, 5, 4);
  return Build(b);
}

// A rotation about a skew axis and a translation.
inline redov::Matrix SkewTransform()
{
  const Vector axis = Vector(1, 2, 3).GetNormalized();
  const double angle = 0.7;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  auto rotate = [&](const Vector& v) {
    return v * c + redov::Cross(axis, v) * s + axis * (redov::Dot(axis, v) * (1 - c));
  };
  redov::Matrix m;
  m.v1 = rotate(Vector(1, 0, 0));
  m.v2 = rotate(Vector(0, 1, 0));
  m.v3 = rotate(Vector(0, 0, 1));
  m.off = Vector(3.5, -2.25, 1.75);
  return m;
}

// Moves every vertex of the mesh by the transform.
inline void Transform(redov::MeshObjectInterface& mesh, const redov::Matrix& m)
{
  for (redov::Int v = 0; v < mesh.GetVertexCount(); ++v)
    ASSERT_TRUE(mesh.SetVertexPosition(v, m * mesh.GetVertexPosition(v)).IsOk());
}

inline MeshObjectRef ThreeNormalsAboutOneAxis()
{
  MeshBuilder b;
  b.Point(Vector(0, 0, 0));
  const Vector axis(0, 0, 1);
  for (double degrees : {0.0, 45.0, 90.0})
  {
    const double angle = degrees * M_PI / 180.0;
    const Vector across(std::cos(angle), std::sin(angle), 0);
    b.Point(across + axis);
    b.Point(across - axis);
  }
  b.Triangle(0, 1, 2).Triangle(0, 3, 4).Triangle(0, 5, 6);
  MeshObjectRef mesh = Build(b);
  if (mesh)
    Transform(*mesh, SkewTransform());
  return mesh;
}

// Settings with the given offset and the usual flags (keep source, offset polygons, caps).
inline ZoraderoSettings Settings(double offset, bool parallelBorders = false)
{
  ZoraderoSettings settings;
  settings.offset = offset;
  settings.forceParallelBorders = parallelBorders;
  return settings;
}

// Initialises an engine on mesh over the whole mesh, failing the test on error.
inline void InitializeWhole(ZoraderoMesh& engine, const MeshObjectRef& mesh, const ZoraderoSettings& settings)
{
  const SelectionIndexList whole;
  const redov::Result<void> result = engine.Initialize(mesh, settings, whole);
  ASSERT_TRUE(result.IsOk()) << result.GetError().ToString();
}

// Text of an error result, for assertion messages.
inline std::string ErrorText(const redov::Result<void>& result)
{
  return result.IsError() ? result.GetError().ToString() : std::string();
}

// A selection-index list from numbers.
inline SelectionIndexList Selections(std::initializer_list<redov::Int32> numbers)
{
  SelectionIndexList list;
  for (redov::Int32 n : numbers)
    EXPECT_TRUE(list.Append(n).IsOk());
  return list;
}

// True when a and b agree within tolerance in every component.
inline bool Near(const Vector& a, const Vector& b, double tolerance = 1e-9)
{
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance && std::abs(a.z - b.z) <= tolerance;
}

// Text form of a vector for messages.
inline std::string ToString(const Vector& v)
{
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Makes the offset vertices and border records of SplitCornerQuads (or SplitCornerAtStartQuads) for
// offset d and puts the offset vertex of 1 on the tilted quad's offset plane, so that the flat quad's
// bottom edge (record 0) cannot be mitred at vertex 1 and its corner there is split by the correction.
inline void PrepareSplitCorner(ZoraderoMesh& engine, const MeshObjectRef& mesh, double d)
{
  InitializeWhole(engine, mesh, Settings(d));
  ASSERT_TRUE(engine.GenerateOffset(false, false, false).IsOk());
  const Vector tiltedNormal = mesh->CalculatePolygonNormal(1, true, 0);
  ASSERT_TRUE(engine.MoveVertex(engine.GetVertexCopy(1, 0), Vector(1, 0, 0) + tiltedNormal * d).IsOk());
}

// A 24 x 24 grid of quads on a gentle wave with its points and its quads in a scrambled (fixed) order,
// as exported meshes often are: neighbouring points and quads then lie far apart in the arrays.
inline MeshObjectRef ShuffledWavyGrid()
{
  constexpr MeshValue kSide = 24, kRow = kSide + 1, kPoints = kRow * kRow, kQuads = kSide * kSide;
  const auto slotOf = [&](MeshValue point) { return point * 37 % kPoints; }; // 37 is prime to 625
  std::vector<Vector> positions(kPoints);
  for (MeshValue point = 0; point < kPoints; ++point)
    positions[slotOf(point)] = Vector(point % kRow, point / kRow, 0.3 * std::sin(0.7 * (point % kRow + point / kRow)));
  MeshBuilder builder;
  for (const Vector& position : positions)
    builder.Point(position);
  for (MeshValue k = 0; k < kQuads; ++k)
  {
    const MeshValue quad = k * 23 % kQuads; // 23 is prime to 576
    const MeshValue a = quad / kSide * kRow + quad % kSide;
    builder.Quad(slotOf(a), slotOf(a + 1), slotOf(a + kRow + 1), slotOf(a + kRow));
  }
  return Build(builder);
}

} // namespace enginetest
