// The way back at its edges: points split from per-corner positions, maps shorter than the mesh,
// sparse maps, n-gons of one or no piece, outlines whose closing segment no piece runs along,
// the immediate path, and the storage switches of tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "back_fixture.h"
#include "redov/core/alloc.h"
#include "redov/mesh/meshvaluetypes.h"
#include "support/host/tagfixtures.h"
#include "support/mesh_builder.h"
#include "utils/mesh_to_poly.h"
#include "utils/mesh_to_poly_maps.h"
#include "utils/ngon_edge_codes.h"
#include "veriri/preferences.h"

using namespace redov;
using namespace backtest;
using testsupport::HostPtr;
using testsupport::MeshBuilder;

namespace
{

// Tags start filled with this value, so an entry the conversion never wrote still reads -7 and
// stands apart from any value the maps supply.
constexpr Float32 kOld = -7.0f;

// A UV value that differs per polygon at the strip's shared vertices 1 and 4.
VertexUV SeamUV(MeshValue vertex, MeshValue polygon)
{
  // The u value follows the vertex and the v value the polygon, so a vertex shared by two polygons
  // gets two different corner values: vertex 1 reads (0.1, 0.0) at polygon 0 and (0.1, 0.1) at
  // polygon 1.
  return VertexUV{Float32(vertex) / 10.0f, Float32(polygon) / 10.0f};
}

// Every weight is at least 0.5 (vertex 3 gives 3.5), so a written weight can never be mistaken for
// the 0 of an unwritten entry.
Float64 Weight(MeshValue vertex) { return 0.5 + vertex; }

// A failed build records a non-fatal failure and returns an empty reference, so GetValue is only
// taken from a result that is ok and the test stops at its next check.
MeshObjectRef Build(MeshBuilder& builder)
{
  Result<MeshObjectRef> mesh = builder.Build();
  EXPECT_TRUE(mesh.IsOk()) << ErrorText(mesh);
  return mesh.IsOk() ? std::move(mesh).GetValue() : MeshObjectRef();
}

// Two quads (0 1 4 3), (1 2 5 4) with a per-corner UV map 1 and a weight map 2.
MeshObjectRef SeamStrip()
{
  MeshBuilder builder;
  // Following the function's comment, the UV map lands at index 1 and the weight map at index 2,
  // after the position map 0; those are the numbers the records in the tests bind.
  builder.Grid(2, 1)
    .CornerMapOf<VertexUV>(MESHMAPCLASS_UV, SeamUV)
    .JoinedMapOf<VertexWeight>(MESHMAPCLASS_WEIGHT, [](MeshValue v) { return VertexWeight{Weight(v)}; });
  return Build(builder);
}

// Runs the conversion with position map positionMap.
Result<void> Convert(BackRun& run, MeshValue positionMap, BaseThread* thread = nullptr)
{
  // Converts the state's mesh into the run's object once more, so a test can choose the position
  // map after ConvertBack has set up the state and its records.
  return ConvertMeshToPolyObject(nullptr, thread, *run.state._object, run.object.get(), run.state, nullptr, nullptr,
                                 positionMap, true, true);
}

} // namespace

TEST(MeshToPolyBounds, PerCornerPositionsSplitPointsThatTagsReadThroughTheirVertex)
{
  const MeshObjectRef mesh = SeamStrip();
  VariableTag* uvw = nullptr;
  VariableTag* weights = nullptr;
  // The setup binds map 1 to the UVW tag and map 2 to the vertex map tag before the first
  // conversion runs.
  const auto run = ConvertBack(mesh, SYNCFLAGS::SYNCFLAGS_ALL, nullptr, [&](BackRun& r) {
    uvw = testsupport::AddUVWTag(r.object.get(), [](Int32, Int32, Int32) { return Vector(); });
    weights = testsupport::AddVertexMapTag(r.object.get(), [](Int32) { return kOld; });
    AppendRecord(r, 1, uvw, Tuvw);
    AppendRecord(r, 2, weights, Tvertexmap);
  });
  ASSERT_TRUE(run->result.IsOk());
  // With the per-corner UV map as position map 1, a vertex whose corners hold different values
  // must become more than one point.
  ASSERT_TRUE(Convert(*run, 1).IsOk());

  // Vertices 1 and 4 have a second group of corner values (at polygon 1): points 6 and 7.
  const PolygonObject& object = *run->object;
  // Six vertices plus one extra point each for vertices 1 and 4, whose corners at polygon 1 differ
  // from those at polygon 0.
  ASSERT_EQ(object.GetPointCount(), 8);
  const CPolygon second = object.GetPolygonR()[1];
  // Polygon 1 is (1 2 5 4); its corners at vertices 1 and 4 now name the extra points 6 and 7.
  EXPECT_EQ(std::vector<Int32>({second.a, second.b, second.c, second.d}), std::vector<Int32>({6, 2, 5, 7}));
  const VertexUV uv = SeamUV(1, 1);
  // Traced: SeamUV(1, 1) is (0.1, 0.1), which places point 6 at (50, 200, 0).
  EXPECT_EQ(object.GetPointR()[6], Vector(500.0 * uv.u, 250.0 - 500.0 * uv.v, 0.0));
  // The extra points carry their vertex's weight; the corners of polygon 1 their polygon's UV.
  EXPECT_EQ(weights->ReadableData<Tvertexmap>()[6], Float32(Weight(1)));
  EXPECT_EQ(weights->ReadableData<Tvertexmap>()[7], Float32(Weight(4)));
  EXPECT_EQ(uvw->ReadableData<Tuvw>()[1].a, Vector(uv.u, uv.v, 0.0));
}

TEST(MeshToPolyBounds, MapsShorterThanTheMeshAreNotReadPastTheirEnd)
{
  const MeshObjectRef mesh = SeamStrip();
  // The weight map now covers only vertices 0 to 3, and the position map lacks vertex 5.
  ASSERT_TRUE(mesh->GetMeshMap(2)->Resize(4).IsOk());
  ASSERT_TRUE(mesh->GetMeshMap(0)->Resize(5).IsOk());
  VariableTag* weights = nullptr;
  const auto run = ConvertBack(mesh, SYNCFLAGS::SYNCFLAGS_ALL, nullptr, [&](BackRun& r) {
    weights = testsupport::AddVertexMapTag(r.object.get(), [](Int32) { return kOld; });
    AppendRecord(r, 2, weights, Tvertexmap);
  });
  ASSERT_TRUE(run->result.IsOk()) << ErrorText(run->result);
  ASSERT_EQ(run->object->GetPointCount(), 6);
  // Vertex 4 still lies inside the shortened position map, so its position is read as usual.
  EXPECT_EQ(run->object->GetPointR()[4], mesh->GetVertexPosition(4));
  EXPECT_EQ(run->object->GetPointR()[5], Vector()) << "a point whose vertex has no position keeps its place";
  // Vertex 3 holds the weight map's last entry, 3.5.
  EXPECT_EQ(weights->ReadableData<Tvertexmap>()[3], Float32(Weight(3)));
  EXPECT_EQ(weights->ReadableData<Tvertexmap>()[4], 0.0f) << "a new point without a map value keeps the tag's value";
}

TEST(MeshToPolyBounds, SparsePositionMapsTakeTheVertexPath)
{
  MeshBuilder builder;
  builder.Grid(1, 1);
  const MeshObjectRef mesh = Build(builder);
  MeshMap& positions = *mesh->GetMeshMap(0);
  // Removing and re-adding vertex 1's slot gives it a slot of its own in the sparse map, so its
  // value (7, 8, 9) is found only through the sparse index.
  ASSERT_TRUE(positions.MakeSparse().IsOk());
  ASSERT_TRUE(positions.RemoveVertexSlot(1).IsOk());
  ASSERT_TRUE(positions.AddVertexSlot(1).IsOk());
  ASSERT_TRUE(positions.SetJoinedValueAs<Vector>(1, Vector(7, 8, 9)).IsOk());
  const auto run = ConvertBack(mesh, SYNCFLAGS::SYNCFLAGS_ALL);
  ASSERT_TRUE(run->result.IsOk());
  EXPECT_EQ(run->object->GetPointR()[1], Vector(7, 8, 9));
  // Vertex 2 keeps its unmoved slot and its original position.
  EXPECT_EQ(run->object->GetPointR()[2], mesh->GetVertexPosition(2));
}

TEST(MeshToPolyBounds, PositionMapBeyondTheMapsIsAnIllegalArgument)
{
  const MeshObjectRef mesh = SeamStrip();
  const auto run = ConvertBack(mesh, SYNCFLAGS::SYNCFLAGS_ALL);
  // SeamStrip holds maps 0, 1 and 2 only, so position map 3 names no map at all.
  const Result<void> result = Convert(*run, 3);
  ASSERT_TRUE(result.IsError());
  EXPECT_EQ(result.GetError().GetType(), ERROR_TYPE::ILLEGAL_ARGUMENT);
}

TEST(MeshToPolyBounds, NgonsOfOneOrNoPieceAndEmptyMeshes)
{
  MeshBuilder builder;
  // A quad from the grid (vertices 0 to 3), followed by two pentagon n-gons over the five added
  // points 4 to 8.
  builder.Grid(1, 1)
    .Points({{3, 0, 0}, {4, 0, 0}, {5, 1, 0}, {4, 2, 0}, {3, 2, 0}})
    .Ngon({4, 5, 6, 7, 8})
    .Ngon({4, 5, 6, 7, 8});
  const MeshObjectRef mesh = Build(builder);
  // N-gon 1 keeps one piece (its first entry); n-gon 2, the last polygon, keeps none.
  MeshValue* one = mesh->GetPolygon(1)->GetTessellationPtr();
  MeshValue* none = mesh->GetPolygon(2)->GetTessellationPtr();
  // In n-gon 1 every piece after the first, and in n-gon 2 every piece, is overwritten with point
  // 4 four times, and the count that takes false then leaves such pieces out, as the assertions
  // below check.
  for (Int32 i = 4; i < 4 * mesh->GetPolygon(1)->GetTessellationPolygonCount(true); ++i)
    one[i] = 4;
  for (Int32 i = 0; i < 4 * mesh->GetPolygon(2)->GetTessellationPolygonCount(true); ++i)
    none[i] = 4;
  ASSERT_EQ(mesh->GetPolygon(1)->GetTessellationPolygonCount(false), 1);
  ASSERT_EQ(mesh->GetPolygon(2)->GetTessellationPolygonCount(false), 0);

  const auto run = ConvertBack(mesh, SYNCFLAGS::SYNCFLAGS_ALL);
  ASSERT_TRUE(run->result.IsOk()) << ErrorText(run->result);
  // The quad plus the single kept piece of n-gon 1; n-gon 2 contributes no polygon.
  ASSERT_EQ(run->object->GetPolygonCount(), 2);
  const CPolygon piece = run->object->GetPolygonR()[1];
  EXPECT_EQ(std::vector<Int32>({piece.a, piece.b, piece.c, piece.d}),
            std::vector<Int32>({Int32(one[0]), Int32(one[1]), Int32(one[2]), Int32(one[3])}));
  // Object polygon 1 translates back to mesh polygon 1.
  EXPECT_EQ(run->state._translation._polygonTranslate[1], 1u);
  // A lone piece is written as a plain polygon with no n-gon record, and the empty n-gon makes no
  // record either.
  EXPECT_EQ(run->object->CountNgons(), 0);

  // A mesh without polygons clears the object's old n-gon records.
  HostPtr<PolygonObject> object =
    testsupport::MakePolygonObject({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 3, 0}}, {});
  testsupport::AddOutlineNgon(object.get(), {{0, 1, 2, 4, 3}});
  ASSERT_EQ(object->CountNgons(), 1);
  MeshBuilder points;
  points.Points({{0, 0, 0}, {1, 0, 0}});
  const auto cleared = ConvertBack(Build(points), SYNCFLAGS::SYNCFLAGS_ALL, std::move(object));
  ASSERT_TRUE(cleared->result.IsOk()) << ErrorText(cleared->result);
  EXPECT_EQ(cleared->object->GetPolygonCount(), 0);
  EXPECT_EQ(cleared->object->CountNgons(), 0);
}

TEST(MeshToPolyBounds, EveryOutlineEndsEvenWithoutItsClosingSegment)
{
  MeshBuilder builder;
  builder.Points({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}})
    .NgonWithHoles({{0, 1, 2, 3}, {4, 7, 6, 5}});
  const MeshObjectRef mesh = Build(builder);
  // Pieces along every segment but the hull's closing one (3, 0).
  MeshPolygon& ring = *mesh->GetPolygon(0);
  // Pieces (0 1 5 4), (1 2 6 5) and (2 3 7 6) run along the hull's segments, and the triangle (3 7
  // 4 4) along the hole's; no piece contains the segment (3, 0).
  const MeshValue entries[] = {0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 3, 7, 4, 4};
  MeshValue* tessellation = ring.GetTessellationPtr();
  for (Int32 i = 0; i < 4 * ring.GetTessellationPolygonCount(true); ++i)
    tessellation[i] = i < 16 ? entries[i] : 0;
  ASSERT_EQ(ring.GetTessellationPolygonCount(false), 4);

  const auto run = ConvertBack(mesh, SYNCFLAGS::SYNCFLAGS_ALL);
  ASSERT_TRUE(run->result.IsOk()) << ErrorText(run->result);
  ASSERT_EQ(run->object->CountNgons(), 1);
  const NgonOutline& record = run->object->GetNgonBase()->GetOutlines()[0];
  Int32 outlineEnds = 0;
  // Counts the edge codes of the record that carry the outline-end flag.
  for (Int32 i = 0; i < record.count; ++i)
    outlineEnds += (record.edges[i] & NGONCODE_OUTLINEEND) != 0;
  EXPECT_EQ(outlineEnds, 2) << "the hull and the hole each end";
  // With (3, 0) missing, the hull's segments found are (0, 1), (1, 2) and (2, 3), so the third
  // code, at index 2, has to close the hull.
  EXPECT_NE(record.edges[2] & NGONCODE_OUTLINEEND, 0u) << "the hull's last found segment ends it";
  EXPECT_EQ(RecordOutlines(*run->object, 0).size(), 2u);
}

TEST(MeshToPolyBounds, EdgeCodesNameOnlyPolygonsTheirFieldHolds)
{
  // The limit is exactly 1 << 27 = 134,217,728: that count fits, and one more does not.
  EXPECT_TRUE(FitsNgonCodes(Int(1) << 27));
  EXPECT_FALSE(FitsNgonCodes((Int(1) << 27) + 1));
}

namespace
{

// A strip of two quads whose position map 0 is a per-corner UV map (as an immediate UV mesh has):
// vertices 1 and 4 have a second position group at polygon 1.
MeshObjectRef UVSheet()
{
  MeshObjectRef mesh = SeamStrip();
  // The per-corner UV map becomes position map 0 and the vertex positions move to map 1.
  SwapMaps(*mesh, 0, 1);
  return mesh;
}

} // namespace

TEST(MeshToPolyBounds, ImmediateObjectsHoldEveryPointTheirPolygonsName)
{
  const MeshObjectRef mesh = UVSheet();
  const auto run = ConvertBack(mesh, SYNCFLAGS::SYNCFLAGS_ALL | SYNCFLAGS::STATE_IMMEDIATE);
  ASSERT_TRUE(run->result.IsOk()) << ErrorText(run->result);
  ASSERT_EQ(run->object->GetPointCount(), 8) << "six vertices and two extra points";
  for (Int32 q = 0; q < run->object->GetPolygonCount(); ++q)
  {
    const CPolygon& polygon = run->object->GetPolygonR()[q];
    // The largest point index of every polygon stays below the point count, so the extra points
    // made for the split vertices exist in the array.
    EXPECT_LT(std::max({polygon.a, polygon.b, polygon.c, polygon.d}), run->object->GetPointCount());
  }
}

TEST(MeshToPolyBounds, ImmediateUVsAreBuiltPerPolygonThroughTheSparseIndex)
{
  MeshBuilder builder;
  // The third polygon is empty, and map 1 holds a UV per corner.
  builder.Grid(2, 1).EmptyPolygon().CornerMapOf<VertexUV>(MESHMAPCLASS_UV, SeamUV);
  const MeshObjectRef mesh = Build(builder);
  MeshMap& uvs = *mesh->GetMeshMap(1);
  // Vertex 2 moves to a slot of its own at the end; vertex 5 has no value at all.
  ASSERT_TRUE(uvs.MakeSparse().IsOk());
  ASSERT_TRUE(uvs.RemoveVertexSlot(2).IsOk());
  ASSERT_TRUE(uvs.AddVertexSlot(2).IsOk());
  ASSERT_TRUE(uvs.SetJoinedValueAs<VertexUV>(2, VertexUV{0.5f, 0.25f}).IsOk());
  ASSERT_TRUE(uvs.RemoveVertexSlot(5).IsOk());

  VariableTag* uvw = nullptr;
  // Each corner starts at (-7, -7, -7), so any corner left unwritten would show up.
  const auto run = ConvertBack(mesh, SYNCFLAGS::SYNCFLAGS_ALL | SYNCFLAGS::STATE_IMMEDIATE, nullptr, [&](BackRun& r) {
    uvw = testsupport::AddUVWTag(r.object.get(), [](Int32, Int32, Int32) { return Vector(kOld, kOld, kOld); });
    AppendRecord(r, 1, uvw, Tuvw);
  });
  ASSERT_TRUE(run->result.IsOk()) << ErrorText(run->result);
  ASSERT_EQ(run->object->GetPolygonCount(), 3);
  const UVWStruct* records = uvw->ReadableData<Tuvw>();
  // Polygon 1 is (1 2 5 4): vertex 2 read through its slot, vertex 5 without a value is zero, not
  // the value polygon 0 left at that corner.
  EXPECT_EQ(records[1].b, Vector(0.5, 0.25, 0.0));
  EXPECT_EQ(records[1].c, Vector());
  const VertexUV first = SeamUV(1, 1);
  // Corner a of polygon 1 is vertex 1, read from its polygon-1 group: SeamUV(1, 1) = (0.1, 0.1).
  EXPECT_EQ(records[1].a, Vector(first.u, first.v, 0.0));
  // The empty mesh polygon names no mesh polygon: its record is left alone.
  EXPECT_EQ(run->state._translation._polygonTranslate[2], kTranslateNone);
  EXPECT_EQ(records[2].a, Vector());
}

TEST(MeshToPolyBounds, PolesReadTheValueOfEachOfTheirCorners)
{
  // A fan of 24 triangles around vertex 0, with a UV value per polygon at every corner.
  constexpr Int32 kFan = 24;
  MeshBuilder builder;
  builder.Point({0, 0, 0});
  for (Int32 i = 0; i < kFan; ++i)
    builder.Point({std::cos(i * 2 * M_PI / kFan), std::sin(i * 2 * M_PI / kFan), 0});
  for (Int32 i = 0; i < kFan; ++i)
    builder.Triangle(0, 1 + i, 1 + (i + 1) % kFan);
  builder.CornerMapOf<VertexUV>(MESHMAPCLASS_UV, SeamUV);
  const MeshObjectRef mesh = Build(builder);
  VariableTag* uvw = nullptr;
  const auto run = ConvertBack(mesh, SYNCFLAGS::SYNCFLAGS_ALL, nullptr, [&](BackRun& r) {
    uvw = testsupport::AddUVWTag(r.object.get(), [](Int32, Int32, Int32) { return Vector(); });
    AppendRecord(r, 1, uvw, Tuvw);
  });
  ASSERT_TRUE(run->result.IsOk()) << ErrorText(run->result);
  for (Int32 q = 0; q < kFan; ++q)
  {
    const VertexUV center = SeamUV(0, MeshValue(q));
    // Corner a is the pole, vertex 0, and its value differs for every triangle: for q = 5 it is
    // (0, 0.5, 0), so handing all 24 corners one shared pole value would fail here.
    EXPECT_EQ(uvw->ReadableData<Tuvw>()[q].a, Vector(center.u, center.v, 0.0)) << "polygon " << q;
  }
}

TEST(MeshToPolyBounds, TheTranslationDumpListsMeshAndObject)
{
  testsupport::SetDebugPreferences(true, false, true);
  ClearConsole();
  MeshBuilder builder;
  builder.Points({{0, 0, 0}, {2, 0, 0}, {3, 1.5, 0}, {1, 3, 0}, {-1, 1.5, 0}}).Ngon({0, 1, 2, 3, 4});
  const auto run = ConvertBack(Build(builder), SYNCFLAGS::SYNCFLAGS_ALL);
  // The preferences are restored before any assertion can return early, so a failure here does not
  // leave the dump switched on for later tests.
  testsupport::ClearDebugPreferences();
  ASSERT_TRUE(run->result.IsOk());
  const BaseArray<String>& lines = GetConsoleLines();
  std::vector<std::string> text(lines.begin(), lines.end());
  // The lines are copied before the console is emptied, so later tests see none of this dump.
  ClearConsole();
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text[0], std::string(52, '-'));
  EXPECT_EQ(text[1], "\n(MO>PO) ConvertPolygons");
  EXPECT_NE(std::find(text.begin(), text.end(), "\n(MO) Dump 5 vertices"), text.end());
  EXPECT_NE(std::find(text.begin(), text.end(), "- P[0]: 0 1 2 3 4 "), text.end());
  // The pentagon is written as three triangle pieces, which is why the object has three polygons.
  EXPECT_NE(std::find(text.begin(), text.end(), "\n(PO) Dump 3 polygons"), text.end());
}

TEST(MeshToPolyBounds, KeptPolygonListsReturnEveryPieceToItsPolygon)
{
  // Mesh polygon 0 is a pentagon of three pieces, mesh polygon 1 a triangle; the object had the
  // triangle first and the pentagon's members after it.
  const auto build = [] {
    MeshBuilder builder;
    builder.Points({{0, 0, 0}, {2, 0, 0}, {3, 1.5, 0}, {1, 3, 0}, {-1, 1.5, 0}, {3, 3, 0}})
      .Ngon({0, 1, 2, 3, 4})
      .Triangle(3, 2, 5);
    return Build(builder);
  };
  // Place 0 lies inside the object's four polygons, while 7 lies beyond them.
  for (const UInt32 quadPlace : {0u, 7u})
  {
    SCOPED_TRACE(quadPlace == 0 ? "lists that fit" : "lists naming a polygon the object lacks");
    const auto run =
      ConvertBack(build(), SYNCFLAGS::SYNCFLAGS_ALL | SYNCFLAGS::STATE_PLAINPOLYGONS_SAME, nullptr, [&](BackRun& r) {
        MeshTranslation& t = r.state._translation;
        // The list for mesh polygon 0 starts at entry 0 (object polygons 1, 2, 3), and the list
        // for mesh polygon 1 starts at entry 3 (quadPlace).
        for (const UInt32 start : {0u, 3u})
          ASSERT_TRUE(t._polygonListStart.Append(start).IsOk());
        for (const UInt32 polygon : {1u, 2u, 3u, quadPlace})
          ASSERT_TRUE(t._polygonList.Append(polygon).IsOk());
      });
    ASSERT_TRUE(run->result.IsOk()) << ErrorText(run->result);
    // A list entry that names a polygon the object lacks leaves the triangle at the first free
    // place, 3.
    const CPolygon quad = run->object->GetPolygonR()[quadPlace == 0 ? 0 : 3];
    // The triangle (3 2 5) is stored with d repeating c.
    EXPECT_EQ(std::vector<Int32>({quad.a, quad.b, quad.c, quad.d}), std::vector<Int32>({3, 2, 5, 5}));
    EXPECT_EQ(run->state._translation._polygonTranslate[quadPlace == 0 ? 0 : 3], 1u);
    EXPECT_EQ(RecordOutlines(*run->object, 0), Outlines({{0, 1, 2, 3, 4}}));
  }
}

TEST(MeshToPolyBounds, ImmediateStatesWithoutTablesForTheirMeshBuildThem)
{
  MeshBuilder builder;
  builder.Grid(2, 1).CornerMapOf<VertexUV>(MESHMAPCLASS_UV, SeamUV);
  VariableTag* uvw = nullptr;
  const auto run = ConvertBack(
    Build(builder), SYNCFLAGS::SYNCFLAGS_ALL | SYNCFLAGS::STATE_IMMEDIATE | SYNCFLAGS::STATE_PLAINPOLYGONS_SAME,
    nullptr, [&](BackRun& r) {
      uvw = testsupport::AddUVWTag(r.object.get(), [](Int32, Int32, Int32) { return Vector(); });
      AppendRecord(r, 1, uvw, Tuvw);
    });
  ASSERT_TRUE(run->result.IsOk()) << ErrorText(run->result);
  // The missing tables are built from this mesh, which is how its six vertices get recorded.
  EXPECT_EQ(run->state._translation._meshVertexCount, 6);
  // Corner d of polygon 1 (1 2 5 4) is vertex 4: SeamUV(4, 1) = (0.4, 0.1).
  const VertexUV uv = SeamUV(4, 1);
  EXPECT_EQ(uvw->ReadableData<Tuvw>()[1].d, Vector(uv.u, uv.v, 0.0));
}
