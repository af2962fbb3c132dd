// The engine's errors, its set-up from selection lists, empty work, and out-of-memory paths.
#include <gtest/gtest.h>

#include <limits>

#include "engine_fixtures.h"
#include "support/diagnostics.h"
#include "tools/zoradero_thicken.h"
#include "tools/zoradero_utils.h"

using namespace redov;
using namespace enginetest;

namespace
{
// A mesh object without any mesh map.
MeshObjectRef MeshWithoutMaps()
{
  // Create reports failure through a Result; here the test is then marked failed and a null
  // reference comes back, the same kind of argument the "no mesh" case below passes to Initialize.
  Result<MeshObjectRef> mesh = MeshObjectRef::Create();
  EXPECT_TRUE(mesh.IsOk());
  return mesh.IsOk() ? *mesh : MeshObjectRef();
}
} // namespace

// Each case runs one call that must fail, and both the error type and the exact message text are
// compared. Several cases share engines and fans that are set up once before the table.
TEST(ZoraderoErrors, Table)
{
  // An empty message means the case expects an error that carries no text at all.
  struct Case
  {
    const char* name;
    std::function<Result<void>()> run;
    ERROR_TYPE type;
    std::string message;
  };
  // InitializeWhole uses ASSERT, which returns only from that helper. So a failed set-up is
  // reported, but the table still runs against a half-set-up engine.
  auto initialized = [](const MeshObjectRef& mesh, ZoraderoMesh& engine) {
    InitializeWhole(engine, mesh, Settings(0.2));
    return &engine;
  };
  // This engine is never initialised, so every step called on it finds no source object and fails
  // with ILLEGAL_STATE.
  ZoraderoMesh empty;
  ZoraderoMesh noMaps;
  ZoraderoMesh noVertices;
  ZoraderoMesh withEmptyPolygon;
  ZoraderoMesh quad;
  MeshBuilder emptyBuilder;
  MeshBuilder emptyPolygonBuilder;
  // The empty polygon comes after the grid's single quad, so it is polygon 1: the index named in
  // the "GetAllVertexPtr failed for polygon 1" message.
  emptyPolygonBuilder.Grid(1, 1).EmptyPolygon();
  // These set-ups must succeed even for a mesh without maps or without vertices. The errors then
  // come from the later steps, not from Initialize.
  initialized(MeshWithoutMaps(), noMaps);
  initialized(Build(emptyBuilder), noVertices);
  initialized(Build(emptyPolygonBuilder), withEmptyPolygon);
  initialized(SingleQuad(), quad);
  // The unbuilt fan has no mesh behind it, while the built fan walks around vertex 0 of the quad
  // engine's mesh. The set named none stays empty.
  ZoraderoVertexFan unbuilt;
  ZoraderoPolygonSet none;
  ZoraderoPolygonSet reached;
  ZoraderoVertexFan built;
  ASSERT_TRUE(built.Build(*quad.GetMesh(), 0).IsOk());
  // A unit quad at z = 1e308, facing +z: an offset of 1e308 would take it beyond the largest coordinate.
  const MeshObjectRef farQuad = SingleQuad();
  Matrix far;
  far.off = Vector(0, 0, 1e308);
  Transform(*farQuad, far);
  // Adding 1e308 to z = 1e308 gives 2e308, which exceeds the largest double (about 1.797e308).
  // Both thickening cases below therefore hit the overflow check.
  ZoraderoSettings alongOneDirection = Settings(1e308);
  // This takes the one-direction path to the same overflow, separately from the path along the
  // vertex normals.
  alongOneDirection.parallelExtrude = true;

  // Lambdas capturing by reference use the engines, fans and meshes above, which live until the
  // loop over the cases ends.
  const Case cases[] = {
    {"no mesh", [] { ZoraderoMesh e; return e.Initialize(MeshObjectRef(), Settings(0.2), SelectionIndexList()); },
     ERROR_TYPE::ILLEGAL_ARGUMENT, "ZoraderoMesh Initialize: invalid MeshObjectRef argument."},
    {"NaN offset", [] { ZoraderoMesh e; return e.Initialize(SingleQuad(), Settings(std::numeric_limits<double>::quiet_NaN()), SelectionIndexList()); },
     ERROR_TYPE::ILLEGAL_ARGUMENT, "ZoraderoMesh Initialize: invalid offset argument."},
    {"infinite offset", [] { ZoraderoMesh e; return e.Initialize(SingleQuad(), Settings(-std::numeric_limits<double>::infinity()), SelectionIndexList()); },
     ERROR_TYPE::ILLEGAL_ARGUMENT, "ZoraderoMesh Initialize: invalid offset argument."},
    {"offset step without mesh", [&] { return empty.GenerateOffset(true, false, false); }, ERROR_TYPE::ILLEGAL_STATE,
     "ZoraderoMesh GenerateOffset: undefined source object"},
    {"caps without mesh", [&] { return empty.GenerateCaps(); }, ERROR_TYPE::ILLEGAL_STATE, "ZoraderoMesh GenerateCaps: undefined source object"},
    {"reversal without mesh", [&] { return empty.ReverseSourceNormals(); }, ERROR_TYPE::ILLEGAL_STATE,
     "ZoraderoMesh ReverseSourceNormals: undefined source object"},
    {"selections without mesh", [&] { return empty.UpdateMeshSelection(true, true, true); }, ERROR_TYPE::ILLEGAL_STATE,
     "ZoraderoMesh UpdateMeshSelection: undefined source object"},
    {"removal without mesh", [&] { return empty.DeleteSource(); }, ERROR_TYPE::ILLEGAL_STATE, "ZoraderoMesh DeleteSource: undefined source object"},
    {"cap selection without mesh", [&] { return empty.AddCapSelection(); }, ERROR_TYPE::ILLEGAL_STATE,
     "ZoraderoMesh AddCapSelection: undefined source object"},
    {"normals without mesh", [&] { return empty.ComputeVertexNormals(); }, ERROR_TYPE::ILLEGAL_STATE,
     "ZoraderoMesh ZoraderoMesh::ComputeVertexNormals: undefined source object"},
    {"offset step without maps", [&] { return noMaps.GenerateOffset(true, false, false); }, ERROR_TYPE::UNKNOWN,
     "ZoraderoMesh GenerateOffset: no MeshMaps found"},
    {"borders without maps", [&] { return noMaps.InitBorderData(); }, ERROR_TYPE::UNKNOWN, "ZoraderoMesh InitBorderData: no MeshMaps found"},
    {"caps without maps", [&] { return noMaps.GenerateCaps(); }, ERROR_TYPE::UNKNOWN, "ZoraderoMesh GenerateCaps: no MeshMaps found"},
    {"move without maps", [&] { return noMaps.MoveVertex(0, Vector()); }, ERROR_TYPE::UNKNOWN, "ZoraderoMesh MoveVertex: no MeshMaps found"},
    {"positions without maps", [&] { BaseArray<Vector> out; return noMaps.ComputeOffsetVertices(0.2, Vector(), out); }, ERROR_TYPE::UNKNOWN,
     "ZoraderoMesh ComputeOffsetVertices: no MeshMaps found"},
    {"normals of a mesh without vertices", [&] { return noVertices.ComputeVertexNormals(); }, ERROR_TYPE::UNKNOWN,
     "ZoraderoMesh ZoraderoMesh::ComputeVertexNormals: invalid vertex count in ComputeVertexNormals"},
    {"offset positions along the normals of a mesh without vertices",
     [&] {
       // The expected message comes from ComputeVertexNormals, so ComputeOffsetVertices computes
       // the normals first and passes their error on unchanged.
       BaseArray<Vector> out;
       return noVertices.ComputeOffsetVertices(0.2, Vector(), out);
     },
     ERROR_TYPE::UNKNOWN,
     "ZoraderoMesh ZoraderoMesh::ComputeVertexNormals: invalid vertex count in ComputeVertexNormals"},
    {"empty polygon in ReplacePolygonVertex", [&] { return withEmptyPolygon.ReplacePolygonVertex(1, 0, 2); }, ERROR_TYPE::NULLPTR,
     "ZoraderoMesh ReplacePolygonVertex: null vertex pointer in ReplacePolygonVertex function"},
    {"processed empty polygon", [&] { return withEmptyPolygon.GenerateOffset(true, false, false); }, ERROR_TYPE::NULLPTR,
     "ZoraderoMesh GenerateOffset: GetAllVertexPtr failed for polygon 1"},
    {"offset along the normals beyond the largest coordinate", [&] { return ThickenMesh(farQuad, Settings(1e308), SelectionIndexList()); },
     ERROR_TYPE::ILLEGAL_ARGUMENT, "ZoraderoMesh ComputeOffsetVertices: an offset vertex would lie beyond the largest coordinate (about 1.8e308)"},
    {"offset along one direction beyond the largest coordinate", [&] { return ThickenMesh(farQuad, alongOneDirection, SelectionIndexList()); },
     ERROR_TYPE::ILLEGAL_ARGUMENT, "ZoraderoMesh ComputeOffsetVertices: an offset vertex would lie beyond the largest coordinate (about 1.8e308)"},
    {"too few selections", []() -> Result<void> {
       MeshBuilder b;
       // Only slot 0 of the polygon selections exists, and b.Build() is called directly rather
       // than through the Build helper. The mesh therefore gets no standard selections added and
       // has too few slots.
       b.Grid(1, 1).SelectPolygons(0, {0});
       ZoraderoMesh e;
       // RETURN_IF_ERROR hands an Initialize failure straight back, so such a failure would show
       // up as a mismatched message.
       RETURN_IF_ERROR(e.Initialize(*b.Build(), Settings(0.2), SelectionIndexList()));
       return e.UpdateMeshSelection(true, true, true);
     },
     ERROR_TYPE::ILLEGAL_STATE, "ZoraderoMesh UpdateMeshSelection: source object has wrong number of selections."},
    {"empty set in CollectFanPolygons", [&] { return ZoraderoUtils::CollectFanPolygons(built, none, reached); }, ERROR_TYPE::ILLEGAL_ARGUMENT,
     "ZoraderoMesh: empty selection as argument"},
    {"fan without mesh in CollectFanPolygons", [&] { return ZoraderoUtils::CollectFanPolygons(unbuilt, none, reached); }, ERROR_TYPE::ILLEGAL_ARGUMENT,
     "ZoraderoUtils: illegal MeshObject argument"},
    {"offset vertex of a vertex without record", [&] { return quad.AppendOffsetVertex(4); }, ERROR_TYPE::ILLEGAL_ARGUMENT,
     "ZoraderoMesh AppendOffsetVertex: invalid vertex 4"},
    {"offset polygon of a polygon without record", [&] { return quad.AppendOffsetPolygon(1); }, ERROR_TYPE::ILLEGAL_ARGUMENT,
     "ZoraderoMesh AppendOffsetPolygon: invalid polygon 1"},
    {"edge not in the polygon",
     [&] {
       MeshEdge edge;
       // The expected message is empty, so this case checks only the ILLEGAL_STATE type.
       return quad.FindPolygonEdge(0, 3, 0, edge);
     },
     ERROR_TYPE::ILLEGAL_STATE, ""},
    {"missing segment in AppendPolygonVertex", [&] { return quad.AppendPolygonVertex(0, 1, ZoraderoEdgePair(0, 3)); }, ERROR_TYPE::ILLEGAL_ARGUMENT,
     "MeshPolygon::InsertVertex: invalid segment value"},
  };
  // Because ASSERT_TRUE ends the whole test, the first case whose call unexpectedly succeeds stops
  // the remaining cases. SCOPED_TRACE names that case in the failure output.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Result<void> result = c.run();
    ASSERT_TRUE(result.IsError());
    EXPECT_EQ(result.GetError().GetType(), c.type) << result.GetError().ToString();
    EXPECT_EQ(result.GetError().GetMessage(), c.message);
  }
}

// The infinite offset is rejected before any state is kept: no mesh is stored, no vertex records
// exist, and the quad keeps its four vertices.
TEST(ZoraderoErrors, NonFiniteOffsetChangesNothing)
{
  const MeshObjectRef mesh = SingleQuad();
  ZoraderoMesh engine;
  ASSERT_TRUE(engine.Initialize(mesh, Settings(std::numeric_limits<double>::infinity()), SelectionIndexList()).IsError());
  EXPECT_TRUE(engine.GetMesh().IsNull());
  EXPECT_TRUE(engine.GetVertexData().IsEmpty());
  EXPECT_EQ(mesh->GetVertexCount(), 4);
}

// An empty list selects everything, and a -1 ends the list. Numbers that name no selection are
// skipped, and repeated numbers add nothing new. For example, {2, 0, 2} selects quads 0, 1 and 3,
// whose corners {0,1,3,4} ∪ {1,2,4,5} ∪ {4,5,7,8} give the processed vertices.
TEST(ZoraderoInitialize, SelectionListsMarkTheProcessedElements)
{
  // A 2 x 2 grid: polygon selection 0 holds quad 0, selection 2 holds quads 1 and 3.
  struct Case
  {
    const char* name;
    std::initializer_list<Int32> list;
    std::vector<bool> polygons;
    std::vector<int> vertices; // processed vertex indices
  };
  const Case cases[] = {
    {"empty list: everything", {}, {true, true, true, true}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    {"first entry -1: nothing", {-1, 0}, {false, false, false, false}, {}},
    {"one selection", {0}, {true, false, false, false}, {0, 1, 3, 4}},
    {"entries after -1 ignored", {0, -1, 2}, {true, false, false, false}, {0, 1, 3, 4}},
    {"union of selections", {2, 0, 2}, {true, true, false, true}, {0, 1, 2, 3, 4, 5, 7, 8}},
    {"numbers of no selection skipped", {7, -5, 2}, {false, true, false, true}, {1, 2, 4, 5, 7, 8}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    MeshBuilder builder;
    // The polygon-selection count is already non-zero here, so the Build helper does not add the
    // standard selections a second time.
    builder.Grid(2, 2).StandardSelections().SelectPolygons(0, {0}).SelectPolygons(2, {1, 3});
    const MeshObjectRef mesh = Build(builder);
    ZoraderoMesh engine;
    ASSERT_TRUE(engine.Initialize(mesh, Settings(0.2), Selections(c.list)).IsOk());
    for (Int p = 0; p < 4; ++p)
      EXPECT_EQ(engine.GetPolygonData()[p]._selected, c.polygons[p]) << "polygon " << p;
    std::vector<int> processed;
    // The expected lists are in ascending order, so this comparison also requires the records to
    // come in vertex-index order.
    for (const ZoraderoVertexData& record : engine.GetVertexData())
      if (record._selected)
        processed.push_back(record._vertex);
    EXPECT_EQ(processed, c.vertices);
    for (Int p = 0; p < 4; ++p)
    {
      // Every polygon gets two copy slots whether it is selected or not. None has an offset
      // polygon yet, because GenerateOffset has not run.
      EXPECT_EQ(engine.GetPolygonData()[p]._copies.GetCount(), 2);
      EXPECT_EQ(engine.GetOffsetPolygon(UInt32(p)), -1);
    }
    // A vertex index with no record gives -1 rather than an error.
    EXPECT_EQ(engine.GetVertexCopy(99, 0), -1);
  }
}

// The points 4 to 7 of the hole's inner loop belong to the same n-gon, so they are processed like
// its outer corners.
TEST(ZoraderoInitialize, HoleVerticesAreProcessed)
{
  ZoraderoMesh engine;
  InitializeWhole(engine, SquareWithHole(), Settings(0.2));
  for (const ZoraderoVertexData& record : engine.GetVertexData())
    EXPECT_TRUE(record._selected) << record._vertex;
}

// Each case leaves nothing to offset, and ThickenMesh must still succeed without adding or
// removing any element.
TEST(ZoraderoEmptyWork, NothingToOffsetSucceedsAndOnlyReinitialises)
{
  struct Case
  {
    const char* name;
    std::function<MeshObjectRef()> make;
    std::initializer_list<Int32> list;
  };
  // In the last case, slot 1 of the standard selections holds no polygon.
  const Case cases[] = {
    {"mesh without vertices", [] { MeshBuilder b; return Build(b); }, {}},
    {"list starting with -1", [] { return FlatGrid(2); }, {-1}},
    {"selection without polygons", [] { return FlatGrid(2); }, {1}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const MeshObjectRef mesh = c.make();
    const Int vertices = mesh->GetVertexCount();
    const Int polygons = mesh->GetPolygonCount();
    const Result<void> result = ThickenMesh(mesh, Settings(0.2), Selections(c.list));
    EXPECT_TRUE(result.IsOk()) << ErrorText(result);
    EXPECT_EQ(mesh->GetVertexCount(), vertices);
    EXPECT_EQ(mesh->GetPolygonCount(), polygons);
  }
}

TEST(ZoraderoFans, WalkAroundAVertex)
{
  // Vertex 4 of a 2 x 2 grid has one fan of four quads; vertex 2 of two quads touching at a corner
  // has two fans of one quad each.
  const MeshObjectRef grid = FlatGrid(2);
  ZoraderoVertexFan fan;
  // Vertex 4 is the centre of the 2 x 2 grid, where all four quads meet in one closed fan.
  ASSERT_TRUE(fan.Build(*grid, 4).IsOk());
  ASSERT_EQ(fan.GetFanCount(), 1);
  ZoraderoPolygonSet all;
  ASSERT_TRUE(fan.GetFanPolygons(0, all).IsOk());
  EXPECT_TRUE(ZoraderoUtils::IsFanOfThreeOrMore(fan, all));
  ZoraderoPolygonSet reached;
  ASSERT_TRUE(ZoraderoUtils::CollectFanPolygons(fan, all, reached).IsOk());
  EXPECT_EQ(std::vector<MeshValue>(reached.begin(), reached.end()), (std::vector<MeshValue>{0, 1, 2, 3}));

  MeshBuilder b;
  // The quads 0-1-2-3 and 2-4-5-6 share only point 2, so walking around that vertex gives two
  // separate fans.
  b.Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}});
  b.Quad(0, 1, 2, 3).Quad(2, 4, 5, 6);
  const MeshObjectRef corner = Build(b);
  // Rebuilding the same fan object on the second mesh replaces the fans it held for the grid.
  ASSERT_TRUE(fan.Build(*corner, 2).IsOk());
  EXPECT_EQ(fan.GetFanCount(), 2);
  ASSERT_TRUE(fan.GetFanPolygons(1, all).IsOk());
  // Fan 1 holds a single quad, fewer than three.
  EXPECT_FALSE(ZoraderoUtils::IsFanOfThreeOrMore(fan, all));
  // A set spanning both fans reaches only the start's fan.
  ZoraderoPolygonSet both;
  ASSERT_TRUE(both.Append(0).IsOk());
  ASSERT_TRUE(both.Append(1).IsOk());
  ASSERT_TRUE(ZoraderoUtils::CollectFanPolygons(fan, both, reached).IsOk());
  EXPECT_EQ(std::vector<MeshValue>(reached.begin(), reached.end()), (std::vector<MeshValue>{0}));
}

TEST(ZoraderoOutOfMemory, EveryFailedAllocationIsReported)
{
  // Counts the allocations of one full run, then fails each of them in turn.
  auto run = [] {
    const MeshObjectRef mesh = OpenBox();
    return ThickenMesh(mesh, Settings(0.2, true), SelectionIndexList());
  };
  // The count below comes from a second run on a fresh box, read between two GetAllocCount calls.
  ASSERT_TRUE(run().IsOk());
  const MeshObjectRef probe = OpenBox();
  const Int before = GetAllocCount();
  ASSERT_TRUE(ThickenMesh(probe, Settings(0.2, true), SelectionIndexList()).IsOk());
  const Int allocations = GetAllocCount() - before;
  // More than 10 allocations makes sure the loop exercises a real spread of failure points.
  ASSERT_GT(allocations, 10);
  testsupport::CaptureDiagnostics diagnostics;
  Int failures = 0;
  for (Int n = 1; n <= allocations; ++n)
  {
    const MeshObjectRef mesh = OpenBox();
    Result<void> result = OK;
    {
      // The nth allocation inside this scope fails. The scope closes before the result is
      // inspected.
      AllocFailureScope failure(n);
      result = ThickenMesh(mesh, Settings(0.2, true), SelectionIndexList());
    }
    // A run that succeeds despite the injected failure adds nothing here, which leaves failures
    // below allocations and fails the final check.
    if (result.IsError())
    {
      ++failures;
      EXPECT_TRUE(result.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY)) << "allocation " << n << ": " << result.GetError().ToString();
    }
  }
  // No allocation of the engine has a way around its failure.
  EXPECT_EQ(failures, allocations);
}

TEST(ZoraderoOutOfMemory, LookupsPassItOn)
{
  const MeshObjectRef mesh = FlatGrid(2);
  ZoraderoMesh engine;
  InitializeWhole(engine, mesh, Settings(0.2));
  {
    // The first allocation made by the lookup fails, and the lookup must return OUT_OF_MEMORY
    // rather than a partial set.
    AllocFailureScope failure(1);
    const Result<IndexSet> polygons = engine.GetSelectedPolygons();
    ASSERT_TRUE(polygons.IsError());
    EXPECT_TRUE(polygons.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY));
  }
  {
    AllocFailureScope failure(1);
    const Result<Vector> normal = engine.ComputeRawVertexNormal(4);
    ASSERT_TRUE(normal.IsError());
    EXPECT_TRUE(normal.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY));
  }
  // Outside the failure scope the same call succeeds. At the centre of a flat grid facing +z, the
  // raw normal is (0, 0, 1).
  const Result<Vector> normal = engine.ComputeRawVertexNormal(4);
  ASSERT_TRUE(normal.IsOk());
  EXPECT_TRUE(Near(*normal, Vector(0, 0, 1)));
}
