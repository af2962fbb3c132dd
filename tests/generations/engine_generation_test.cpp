// The engine as each host generation has it: messages, tolerances, the corner of three faces and the
// parallel-border correction. Expectations follow the generation this binary was built for.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/engine_fixtures.h"
#include "support/shell_checker.h"
#include "tools/zoradero_geometry.h"
#include "tools/zoradero_thicken.h"
#include "zoradero_build.h"

using namespace redov;
using namespace enginetest;

namespace
{
// The older host generations, 20017 and 19064.
constexpr Bool kOlder = zoradero_build::HOST_API == 20017 || zoradero_build::HOST_API == 19064;

// The reference text, or the older generations' own.
std::string Text(const char* reference, const char* older) { return kOlder ? older : reference; }

// A mesh object without any mesh map.
MeshObjectRef MeshWithoutMaps()
{
  Result<MeshObjectRef> mesh = MeshObjectRef::Create();
  EXPECT_TRUE(mesh.IsOk());
  return mesh.IsOk() ? *mesh : MeshObjectRef();
}

// Distance of point from the plane of polygon of mesh.
Float64 PlaneDistance(const MeshObjectInterface& mesh, Int polygon, const Vector& point)
{
  const Vector normal = mesh.CalculatePolygonNormal(polygon, true, 0);
  const Vector onPlane = mesh.GetVertexPosition(Int(mesh.GetPolygon(polygon)->GetAllVertexPtr()[0]));
  return Dot(point - onPlane, normal);
}
} // namespace

TEST(GenerationEngine, Messages)
{
  struct Row
  {
    const char* name;
    std::function<Result<void>()> run;
    ERROR_TYPE type;
    std::string message;
  };
  ZoraderoMesh empty;
  ZoraderoMesh noMaps;
  ZoraderoMesh noVertices;
  ZoraderoMesh withEmptyPolygon;
  MeshBuilder emptyBuilder;
  MeshBuilder emptyPolygonBuilder;
  emptyPolygonBuilder.Grid(1, 1).EmptyPolygon();
  InitializeWhole(noMaps, MeshWithoutMaps(), Settings(0.2));
  InitializeWhole(noVertices, Build(emptyBuilder), Settings(0.2));
  InitializeWhole(withEmptyPolygon, Build(emptyPolygonBuilder), Settings(0.2));
  const std::string undefined = "ZoraderoMesh: indefined source object";
  const std::string noMeshMaps = "ZoraderoMesh: no MeshMaps found";

  const Row rows[] = {
    {"no mesh",
     [] {
       ZoraderoMesh e;
       return e.Initialize(MeshObjectRef(), Settings(0.2), SelectionIndexList());
     },
     ERROR_TYPE::ILLEGAL_ARGUMENT,
     Text("ZoraderoMesh Initialize: invalid MeshObjectRef argument.",
          "ZoraderoMesh: invalid MeshObjectRef argument in Initialize function")},
    {"offset step without mesh", [&] { return empty.GenerateOffset(true, false, false); }, ERROR_TYPE::ILLEGAL_STATE,
     Text("ZoraderoMesh GenerateOffset: undefined source object", undefined.c_str())},
    {"caps without mesh", [&] { return empty.GenerateCaps(); }, ERROR_TYPE::ILLEGAL_STATE,
     Text("ZoraderoMesh GenerateCaps: undefined source object", undefined.c_str())},
    {"selections without mesh", [&] { return empty.UpdateMeshSelection(true, true, true); }, ERROR_TYPE::ILLEGAL_STATE,
     Text("ZoraderoMesh UpdateMeshSelection: undefined source object", undefined.c_str())},
    {"borders without maps", [&] { return noMaps.InitBorderData(); }, ERROR_TYPE::UNKNOWN,
     Text("ZoraderoMesh InitBorderData: no MeshMaps found", noMeshMaps.c_str())},
    {"positions without maps",
     [&] {
       BaseArray<Vector> out;
       return noMaps.ComputeOffsetVertices(0.2, Vector(), out);
     },
     ERROR_TYPE::UNKNOWN, Text("ZoraderoMesh ComputeOffsetVertices: no MeshMaps found", noMeshMaps.c_str())},
    {"normals of a mesh without vertices", [&] { return noVertices.ComputeVertexNormals(); }, ERROR_TYPE::UNKNOWN,
     Text("ZoraderoMesh ZoraderoMesh::ComputeVertexNormals: invalid vertex count in ComputeVertexNormals",
          "ZoraderoMesh: invalid vertex count in ComputeVertexNormals")},
    {"offset positions along the normals of a mesh without vertices",
     [&] {
       BaseArray<Vector> out;
       return noVertices.ComputeOffsetVertices(0.2, Vector(), out);
     },
     ERROR_TYPE::UNKNOWN,
     Text("ZoraderoMesh ZoraderoMesh::ComputeVertexNormals: invalid vertex count in ComputeVertexNormals",
          "ZoraderoMesh: invalid vertex count in ComputeVertexNormals")},
    {"empty polygon in ReplacePolygonVertex", [&] { return withEmptyPolygon.ReplacePolygonVertex(1, 0, 2); },
     ERROR_TYPE::NULLPTR,
     Text("ZoraderoMesh ReplacePolygonVertex: null vertex pointer in ReplacePolygonVertex function",
          "ZoraderoMesh: null vertex pointer in ReplacePolygonVertex function")},
    // Only the 20017 generation has its own text here.
    {"processed empty polygon", [&] { return withEmptyPolygon.GenerateOffset(true, false, false); },
     ERROR_TYPE::NULLPTR,
     zoradero_build::HOST_API == 20017 ? "ZoraderoMesh: invalid MeshValue pointer"
                                       : "ZoraderoMesh GenerateOffset: GetAllVertexPtr failed for polygon 1"},
    {"too few selections",
     []() -> Result<void> {
       MeshBuilder b;
       b.Grid(1, 1).SelectPolygons(0, {0});
       ZoraderoMesh e;
       RETURN_IF_ERROR(e.Initialize(*b.Build(), Settings(0.2), SelectionIndexList()));
       return e.UpdateMeshSelection(true, true, true);
     },
     ERROR_TYPE::ILLEGAL_STATE,
     Text("ZoraderoMesh UpdateMeshSelection: source object has wrong number of selections.",
          "ZoraderoMesh: source object has wrong number of selections.")},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    const Result<void> result = row.run();
    ASSERT_TRUE(result.IsError());
    EXPECT_EQ(result.GetError().GetType(), row.type) << result.GetError().ToString();
    EXPECT_EQ(result.GetError().GetMessage(), row.message);
  }
}

TEST(GenerationEngine, TolerancesAreStrictInTheOlderGenerations)
{
  // At exactly the tolerance the reference counts a vector as zero and the older generations do not.
  struct Row
  {
    const char* name;
    Bool result;
    Bool expected;
  };
  const Row rows[] = {
    {"parallel, cross product at the tolerance", ZoraderoUtils::AreParallel(Vector(1, 0, 0), Vector(0, 0.0001, 0)),
     !kOlder},
    {"parallel, cross product below it", ZoraderoUtils::AreParallel(Vector(1, 0, 0), Vector(0, 0.00005, 0)), true},
    {"zero direction at the tolerance", ZoraderoUtils::IsZeroDirection(Vector(0.0001, 0, 0)), !kOlder},
    {"zero direction below it", ZoraderoUtils::IsZeroDirection(Vector(0, -0.00005, 0)), true},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.result, row.expected);
  }

  // The engine follows: a direction at the tolerance moves a flat grid along its normal in the
  // reference and along the direction in the older generations.
  const MeshObjectRef mesh = FlatGrid(2);
  ZoraderoMesh engine;
  InitializeWhole(engine, mesh, Settings(0.5));
  BaseArray<Vector> positions;
  ASSERT_TRUE(engine.ComputeOffsetVertices(0.5, Vector(0.0001, 0, 0), positions).IsOk());
  const Vector expected = kOlder ? Vector(0.00005, 0, 0) : Vector(0, 0, 0.5);
  EXPECT_TRUE(Near(positions[4] - mesh->GetVertexPosition(4), expected)) << ToString(positions[4]);
}

TEST(GenerationEngine, CornerOfThreeFaces)
{
  // The bottom corner of the uneven frustum meets three faces. The reference puts its offset vertex
  // where the three offset planes meet (the offset from each face); the older generations move it
  // along its normal by the offset over the cosine of the smallest angle to a face normal (the
  // offset from that face only, less from the others).
  const Float64 d = 0.2;
  const MeshObjectRef mesh = OpenFrustum();
  ZoraderoMesh engine;
  InitializeWhole(engine, mesh, Settings(d));
  BaseArray<Vector> positions;
  ASSERT_TRUE(engine.ComputeOffsetVertices(d, Vector(), positions).IsOk());
  const Vector corner = positions[0];
  const Int faces[] = {0, 1, 4}; // bottom, front and left faces at vertex 0
  Float64 nearest = 1e9;         // smallest distance from a face plane
  Float64 farthest = 0.0;
  for (Int face : faces)
  {
    const Float64 distance = PlaneDistance(*mesh, face, corner);
    nearest = std::min(nearest, distance);
    farthest = std::max(farthest, distance);
  }
  EXPECT_NEAR(farthest, d, 1e-9);
  if (kOlder)
  {
    EXPECT_LT(nearest, d - 1e-3);
    const Vector along = corner - mesh->GetVertexPosition(0);
    EXPECT_TRUE(ZoraderoUtils::AreParallel(along, engine.GetVertexData()[0]._normal));
  }
  else
    EXPECT_NEAR(nearest, d, 1e-9);
}

TEST(GenerationEngine, ParallelBorderCorrection)
{
  struct Row
  {
    const char* name;
    std::function<MeshObjectRef()> make;
    // Makes the offset vertices and border records (and moves offset vertices) for offset d.
    std::function<void(ZoraderoMesh&, const MeshObjectRef&, Float64 d)> prepare;
    std::function<void(const ZoraderoMesh&, const MeshObjectInterface&, Float64 d)> check;
  };
  const Vector shift(0, -0.3, 0);
  const Row rows[] = {
    // The offset edges of a quad moved sideways stay parallel to their source edges: the reference
    // skips such records, the older generations' shorter correction puts every corner back where the
    // neighbouring offset lines meet.
    {"quad whose offset is moved sideways", SingleQuad,
     [&](ZoraderoMesh& engine, const MeshObjectRef& mesh, Float64 d) {
       InitializeWhole(engine, mesh, Settings(d, true));
       ASSERT_TRUE(engine.GenerateOffset(false, false, false).IsOk());
       for (UInt32 v = 0; v < 4; ++v)
       {
         const Int32 copy = engine.GetVertexCopy(v, 0);
         ASSERT_TRUE(engine.MoveVertex(copy, mesh->GetVertexPosition(copy) + shift).IsOk());
       }
     },
     [&](const ZoraderoMesh& engine, const MeshObjectInterface& mesh, Float64 d) {
       for (UInt32 v = 0; v < 4; ++v)
       {
         SCOPED_TRACE("vertex " + std::to_string(v));
         const Vector offsetPosition = mesh.GetVertexPosition(engine.GetVertexCopy(v, 0));
         const Vector expected = mesh.GetVertexPosition(v) + Vector(0, 0, d) + (kOlder ? Vector() : shift);
         EXPECT_TRUE(Near(offsetPosition, expected)) << ToString(offsetPosition);
       }
     }},
    // The flat quad's offset line at 1 runs along the tilted quad's offset plane and the two source
    // edges there are not parallel. The reference splits the corner: the new vertex on the flat quad's
    // offset line above 1, and in the cap of the flat quad's edge 1 to 4 (record 1), whose side at 1 runs
    // against record 0's (the neighbour, the tilted quad's edge 6 to 1, touches the flat quad at 1 only
    // and runs the same way). The older generations split nothing: the offset vertex of 1 moves onto an
    // offset line.
    {"corner where the offset line runs along the neighbour's offset plane",
     [] {
       MeshBuilder b;
       return Build(SplitCornerQuads(b));
     },
     [](ZoraderoMesh& engine, const MeshObjectRef& mesh, Float64 d) { PrepareSplitCorner(engine, mesh, d); },
     [](const ZoraderoMesh& engine, const MeshObjectInterface& mesh, Float64 d) {
       const BaseArray<ZoraderoBorderData>& records = engine.GetBorderData();
       for (Int r = 0; r < records.GetCount(); ++r)
       {
         EXPECT_EQ(records[r]._insertions.GetCount(), !kOlder && r == 1 ? 1 : 0) << "record " << r;
       }
       if (kOlder)
       {
         EXPECT_EQ(mesh.GetVertexCount(), 14);
         EXPECT_EQ(Int32(records[0]._vertices[2]), engine.GetVertexCopy(1, 0));
         return;
       }
       ASSERT_EQ(mesh.GetVertexCount(), 15);
       EXPECT_EQ(records[0]._vertices[2], 14u);
       EXPECT_TRUE(Near(mesh.GetVertexPosition(14), Vector(1, 0, d))) << ToString(mesh.GetVertexPosition(14));
       ASSERT_EQ(records[1]._insertions.GetCount(), 1);
       EXPECT_EQ(records[1]._insertions[0]._edgeVertex1, 1);
       EXPECT_EQ(records[1]._insertions[0]._edgeVertex2, engine.GetVertexCopy(1, 0));
     }},
    // Both grid edges at 1 (0 to 1, record 0, and 1 to 2, record 3) have their offset lines along the
    // offset plane of the triangle touching the grid at 1. The reference splits the corner once: the
    // second record leaves it, and the new vertex goes into the cap of record 3, the grid's own border
    // edge that its quads around 1 lead to, which runs against record 0's cap at 1 (the neighbour, the
    // triangle's edge 7 to 1, runs the same way). The older generations split nothing.
    {"corner that two records would split", GridWithTiltedTriangle,
     [](ZoraderoMesh& engine, const MeshObjectRef& mesh, Float64 d) {
       InitializeWhole(engine, mesh, Settings(d, true));
       ASSERT_TRUE(engine.GenerateOffset(false, false, false).IsOk());
     },
     [](const ZoraderoMesh& engine, const MeshObjectInterface& mesh, Float64 d) {
       const BaseArray<ZoraderoBorderData>& records = engine.GetBorderData();
       ASSERT_EQ(records.GetCount(), 9);
       for (Int r = 0; r < records.GetCount(); ++r)
       {
         EXPECT_EQ(records[r]._insertions.GetCount(), !kOlder && r == 3 ? 1 : 0) << "record " << r;
       }
       EXPECT_EQ(Int32(records[3]._vertices[1]), engine.GetVertexCopy(1, 0));
       if (kOlder)
       {
         EXPECT_EQ(mesh.GetVertexCount(), 16);
         EXPECT_EQ(Int32(records[0]._vertices[2]), engine.GetVertexCopy(1, 0));
         return;
       }
       ASSERT_EQ(mesh.GetVertexCount(), 17);
       EXPECT_EQ(records[0]._vertices[2], 16u);
       EXPECT_TRUE(Near(mesh.GetVertexPosition(16), Vector(1, 0, d))) << ToString(mesh.GetVertexPosition(16));
     }},
  };
  for (const Row& row : rows)
    for (Float64 d : {0.2, -0.2})
    {
      SCOPED_TRACE(std::string(row.name) + " offset " + std::to_string(d));
      const MeshObjectRef mesh = row.make();
      ZoraderoMesh engine;
      row.prepare(engine, mesh, d);
      ASSERT_TRUE(engine.CorrectParallelBorders().IsOk());
      row.check(engine, *mesh, d);
    }
}

TEST(GenerationEngine, ShellsStayClosedAndOriented)
{
  // Every generation's own offsets and border correction give closed, outward shells.
  struct Row
  {
    const char* name;
    std::function<MeshObjectRef()> make;
    int borderEdges;
    // Surfaces that touch at a point: their side edges there are used by four caps, in two opposite pairs.
    bool touching = false;
  };
  const Row rows[] = {
    {"fold", Fold, 8},
    {"open box", OpenBox, 4},
    {"open frustum", OpenFrustum, 4},
    {"curved strip", CurvedStrip, 10},
    {"open hexagonal pyramid", [] { return Pyramid(6); }, 6},
    {"wavy border strip", WavyBorderStrip, 6},
    {"quads touching at a corner",
     [] {
       MeshBuilder b;
       return Build(SplitCornerQuads(b));
     },
     8, true},
    {"grid with a tilted triangle at a corner", GridWithTiltedTriangle, 9, true},
  };
  for (const Row& row : rows)
    for (double offset : {0.2, -0.2})
      for (bool parallel : {false, true})
      {
        SCOPED_TRACE(std::string(row.name) + " offset " + std::to_string(offset) + (parallel ? " parallel" : ""));
        const MeshObjectRef mesh = row.make();
        const int polygons = int(mesh->GetPolygonCount());
        const Result<void> result = ThickenMesh(mesh, Settings(offset, parallel), SelectionIndexList());
        ASSERT_TRUE(result.IsOk()) << ErrorText(result);
        const testsupport::ShellReport report = testsupport::CheckShell(*mesh);
        EXPECT_TRUE(row.touching ? report.IsClosedAndOriented() : report.IsWatertight()) << report.firstProblem;
        EXPECT_GT(report.signedVolume, 0.0);
        EXPECT_EQ(report.polygonCount, 2 * polygons + row.borderEdges);
      }
}
