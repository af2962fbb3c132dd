// Selections and tables holding indices past every count: nothing out of range is read or written
// (the suite runs under the address sanitizer), and what lies in range still converts.
#include <gtest/gtest.h>

#include <limits>

#include "conversion_fixture.h"
#include "support/diagnostics.h"
#include "support/mesh_builder.h"
#include "utils/mesh_to_poly_selections.h"
#include "utils/poly_to_mesh_selections.h"
#include "veriri/selectiontag.h"

using namespace redov;
using namespace conversiontest;

namespace
{
// Largest Int32, selected next to small indices so each set also holds an index that no shape's
// counts can reach.
constexpr Int32 kHuge = std::numeric_limits<Int32>::max();

// Writes the mesh back into the object after clearing its sets.
Result<void> WriteBack(ConversionFixture& fixture)
{
  // The object's sets are emptied first, so the assertions see only what the write-back itself
  // selects.
  ClearObjectSets(*fixture.object);
  // Mesh map 0 is passed as the map the write-back reads points through; the translation tables
  // come from the fixture state.
  return ConvertSelections(*fixture.mesh, fixture.object, *fixture.mesh->GetMeshMap(0), fixture.state);
}
} // namespace

TEST(SelectionBounds, ObjectSetsPastEveryCountCarryOnlyWhatExists)
{
  ConversionFixture fixture(QuadShape(), SYNCFLAGS::SYNCFLAGS_ALL);
  // The quad has points 0 to 3, so only 1 is in range; the other four indices must be skipped, not
  // read.
  SelectIndices(*fixture.object->GetPointS(), {1, 4, 1000, 1 << 30, kHuge});
  // Edge indices run four per polygon, polygon times four plus side; the quad's one polygon gives
  // 0 to 3, so only 2, its side from point 2 to point 3, survives, and 4 would already belong to a
  // second polygon.
  SelectIndices(*fixture.object->GetEdgeS(), {2, 4, 9, 1 << 29, kHuge});
  // Hidden polygons: the quad has only polygon 0, so 1 and the larger indices fall away.
  SelectIndices(*fixture.object->GetPolygonH(), {0, 1, 99999, kHuge});
  // The tag adds a third polygon selection on the mesh; neither of its indices names a polygon of
  // the quad.
  SelectionTag* tag = static_cast<SelectionTag*>(AppendTag(*fixture.object, Tpolygonselection));
  SelectIndices(*tag->GetBaseSelect(), {3, kHuge});

  ASSERT_TRUE(ConvertSelections(fixture.object, *fixture.mesh, fixture.state).IsOk());
  // Surviving indices arrive unchanged: point 1, and edge 2 as mesh points 2 and 3.
  EXPECT_EQ(MeshIndices(*fixture.mesh->GetVertexSelection(0)), (std::vector<MeshValue>{1}));
  EXPECT_EQ(MeshEdgePairs(*fixture.mesh, *fixture.mesh->GetEdgeSelection(0)),
            (std::set<std::pair<MeshValue, MeshValue>>{{2, 3}}));
  // Hidden polygons land in mesh polygon selection 1; the tag's set lands in selection 2, which
  // stays empty.
  EXPECT_EQ(MeshIndices(*fixture.mesh->GetPolygonSelection(1)), (std::vector<MeshValue>{0}));
  EXPECT_TRUE(fixture.mesh->GetPolygonSelection(2)->IsEmpty());
}

TEST(SelectionBounds, PolygonsWithoutAMeshPolygonAreSkippedOnTheWayIn)
{
  ConversionFixture fixture(StripShape(), SYNCFLAGS::SEL_ALL_CURRENT);
  MeshTranslation& translation = fixture.state._translation;
  // Object polygon 1 is marked as having no mesh polygon, so anything selected on it must be
  // dropped going in.
  translation._polygonTranslate[1] = kTranslateNone;
  SelectIndices(*fixture.object->GetPolygonS(), {0, 1});
  // Edge 0 is side a–b of polygon 0; edge 5 is side b–c of polygon 1, which now has no mesh
  // polygon.
  SelectIndices(*fixture.object->GetEdgeS(), {0, 5});
  ASSERT_TRUE(ConvertSelections(fixture.object, *fixture.mesh, fixture.state).IsOk());
  EXPECT_EQ(MeshIndices(*fixture.mesh->GetPolygonSelection(0)), (std::vector<MeshValue>{0}));
  // Only the polygon-0 entries survive: one mesh polygon and one mesh edge.
  EXPECT_EQ(fixture.mesh->GetEdgeSelection(0)->GetCount(), 1);

  translation._polygonTranslate[0] = 7; // beyond the mesh's polygons
  // Cutting the table to one entry leaves polygon 1 past its end, so neither selected polygon
  // translates to a mesh polygon that exists.
  ASSERT_TRUE(translation._polygonTranslate.Resize(1).IsOk());
  ASSERT_TRUE(ConvertSelections(fixture.object, *fixture.mesh, fixture.state).IsOk());
  // The second conversion leaves both selections empty, so it replaces what the first one wrote
  // rather than adding to it.
  EXPECT_TRUE(fixture.mesh->GetPolygonSelection(0)->IsEmpty());
  EXPECT_TRUE(fixture.mesh->GetEdgeSelection(0)->IsEmpty());
}

TEST(SelectionBounds, MeshSelectionsPastTheTablesAreSkippedOnTheWayBack)
{
  // Hidden flags are on as well, so mesh edge selection 1 is written back into the object's hidden
  // edges.
  ConversionFixture fixture(StripShape(), SYNCFLAGS::SEL_ALL_CURRENT | SYNCFLAGS::HID_ALL);
  MeshObjectInterface& mesh = *fixture.mesh;
  // The strip has six points and two polygons; vertex 50, polygon 40 and any edge of polygon 30
  // lie past every table.
  ASSERT_TRUE(mesh.GetVertexSelection(0)->Select(3).IsOk());
  ASSERT_TRUE(mesh.GetVertexSelection(0)->Select(50).IsOk());
  ASSERT_TRUE(mesh.GetPolygonSelection(0)->Select(1).IsOk());
  ASSERT_TRUE(mesh.GetPolygonSelection(0)->Select(40).IsOk());
  // Polygon 1's side 0 comes back as points (1, 2) and its side 1 as (2, 5); the edge on polygon
  // 30 has nowhere to go.
  ASSERT_TRUE(mesh.GetEdgeSelection(0)->Select(MeshEdge{1, 0, 0}).IsOk());
  ASSERT_TRUE(mesh.GetEdgeSelection(0)->Select(MeshEdge{30, 0, 2}).IsOk());
  ASSERT_TRUE(mesh.GetEdgeSelection(1)->Select(MeshEdge{1, 0, 1}).IsOk());

  testsupport::CaptureDiagnostics diagnostics; // mesh polygon 40 is reported
  ASSERT_TRUE(WriteBack(fixture).IsOk());
  // Only in-range entries come back: point 3, polygon 1 and the two edges of polygon 1.
  EXPECT_EQ(SelectedIndices(*fixture.object->GetPointS()), (std::vector<Int32>{3}));
  EXPECT_EQ(SelectedIndices(*fixture.object->GetPolygonS()), (std::vector<Int32>{1}));
  EXPECT_EQ(SelectedEdgePairs(*fixture.object, *fixture.object->GetEdgeS()), (std::set<EdgePair>{{1, 2}}));
  EXPECT_EQ(SelectedEdgePairs(*fixture.object, *fixture.object->GetEdgeH()), (std::set<EdgePair>{{2, 5}}));
}

// One way of spoiling the tables of the strip before writing back mesh edge (1, 2) of polygon 1
// and mesh polygon 1; what each leaves selected, and whether a mesh polygon beyond the list starts
// is reported.
struct SpoiledTableCase
{
  const char* name;
  // Edits the translation tables after the fixture has built them and before the write-back.
  void (*spoil)(MeshTranslation& translation);
  // Object edges, as point pairs, expected to be selected after the write-back.
  std::set<EdgePair> edges;
  std::vector<Int32> polygons;
  // Whether the diagnostics must contain the failed check that a mesh polygon index lies below the
  // mesh polygon count.
  Bool reportsUnlistedPolygon = false;
};

// Prints a case by its name in test output.
void PrintTo(const SpoiledTableCase& c, std::ostream* os) { *os << c.name; }

class SpoiledTables : public testing::TestWithParam<SpoiledTableCase>
{
};

TEST_P(SpoiledTables, ReadNothingOutOfRange)
{
  const SpoiledTableCase& c = GetParam();
  ConversionFixture fixture(StripShape(), SYNCFLAGS::SEL_ALL_CURRENT);
  // Mesh polygon 1, side 0, which intact tables carry to object edge (1, 2).
  ASSERT_TRUE(fixture.mesh->GetEdgeSelection(0)->Select(MeshEdge{1, 0, 0}).IsOk());
  ASSERT_TRUE(fixture.mesh->GetPolygonSelection(0)->Select(1).IsOk());
  // The spoiling happens after the mesh selections are made, so only the write-back sees the
  // damage.
  c.spoil(fixture.state._translation);
  testsupport::CaptureDiagnostics diagnostics;
  // Every spoiling must still let the write-back succeed; the damage only shrinks what ends up
  // selected.
  ASSERT_TRUE(WriteBack(fixture).IsOk());
  EXPECT_EQ(SelectedEdgePairs(*fixture.object, *fixture.object->GetEdgeS()), c.edges);
  EXPECT_EQ(SelectedIndices(*fixture.object->GetPolygonS()), c.polygons);
  EXPECT_EQ(diagnostics.Contains("Assertion failed: index < meshPolygonCount"), c.reportsUnlistedPolygon);
}

// Edge-table damage loses only the edge: a table cut to four entries or emptied, or entry 4 naming
// no point or point 900, drops it while polygon 1 stays. A polygon-list entry naming nothing, or
// naming polygon 9 of a two-polygon strip, drops both. A polygon count of 1000 changes nothing.
// List starts cut to one entry, or no tables at all, drop both and report mesh polygon 1.
INSTANTIATE_TEST_SUITE_P(
  Strip, SpoiledTables,
  testing::Values(
    SpoiledTableCase{"Intact", [](MeshTranslation&) {}, {{1, 2}}, {1}},
    SpoiledTableCase{"EdgeTableCutShort",
                     [](MeshTranslation& tables) { ASSERT_TRUE(tables._edgeTranslate.Resize(4).IsOk()); },
                     {},
                     {1}},
    SpoiledTableCase{"EdgeTableEmpty", [](MeshTranslation& tables) { tables._edgeTranslate.Reset(); }, {}, {1}},
    SpoiledTableCase{
      "EdgeEntryNamesNoPoint", [](MeshTranslation& tables) { tables._edgeTranslate[4] = kEdgeNone; }, {}, {1}},
    SpoiledTableCase{
      "EdgeEntryPastThePoints", [](MeshTranslation& tables) { tables._edgeTranslate[4] = PackEdge(1, 900); }, {}, {1}},
    SpoiledTableCase{"ExtraPointsMissing",
                     [](MeshTranslation& tables) {
                       // Claims five points beyond the mesh's vertices, so point 7 passes that
                       // count although the six-point strip has no point 7; the edge must still be
                       // dropped.
                       tables._pointCount = tables._meshVertexCount + 5;
                       tables._edgeTranslate[4] = PackEdge(1, 7);
                     },
                     {},
                     {1}},
    SpoiledTableCase{
      "PolygonListNamesNothing", [](MeshTranslation& tables) { tables._polygonList[1] = kTranslateNone; }, {}, {}},
    SpoiledTableCase{"PolygonListPastTheObject", [](MeshTranslation& tables) { tables._polygonList[1] = 9; }, {}, {}},
    SpoiledTableCase{
      "PolygonCountPastTheList", [](MeshTranslation& tables) { tables._objectPolygonCount = 1000; }, {{1, 2}}, {1}},
    SpoiledTableCase{"ListStartsCutShort",
                     [](MeshTranslation& tables) { ASSERT_TRUE(tables._polygonListStart.Resize(1).IsOk()); },
                     {},
                     {},
                     true},
    SpoiledTableCase{"NoTablesAtAll", [](MeshTranslation& tables) { tables.Reset(); }, {}, {}, true}),
  CaseName());

// A strip whose UV map splits vertex 1 and vertex 4 between the two quads, used as the position map
// so that the write-back has extra points: (vertex, corner list) -> whether the point is selected.
struct SplitVertexCase
{
  const char* name;
  // Mesh vertex whose whole point or listed corners are selected.
  MeshValue vertex;
  std::vector<MeshValue> corners; // empty: the vertex is selected whole
  // Sync flags for the fixture; one case adds STATE_IMMEDIATE.
  SYNCFLAGS flags;
  // Object points expected to be selected, in ascending order.
  std::vector<Int32> expected;
};

// Prints a case by its name in test output.
void PrintTo(const SplitVertexCase& c, std::ostream* os) { *os << c.name; }

class SplitVertices : public testing::TestWithParam<SplitVertexCase>
{
};

TEST_P(SplitVertices, SelectTheVertexPointByItsFirstCorner)
{
  const SplitVertexCase& c = GetParam();
  ConversionFixture fixture(StripShape(), c.flags);
  MeshObjectInterface& mesh = *fixture.mesh;
  // A vertex-type UV map, passed below as the position map in place of map 0.
  MeshMap* uvs = *mesh.AppendMeshMap(Id(MESHMAPCLASS_UV), MESHMAPTYPE::VERTEX);
  for (const MeshValue vertex : {MeshValue(1), MeshValue(4)})
  {
    // Vertices 1 and 4 each get two disjoint slots, one for polygon 0 and one for polygon 1, so
    // each becomes two points.
    GenericVertex slot = *uvs->GetWritableVertex(vertex);
    ASSERT_TRUE(slot.AllocDisjoint(2).IsOk());
    ASSERT_TRUE(slot.SetPolygonIndexAtIndex(0, 0).IsOk());
    ASSERT_TRUE(slot.SetPolygonIndexAtIndex(1, 1).IsOk());
  }
  // Tables rebuilt through the UV map: six strip points plus one extra for each of the two split
  // vertices gives 8.
  ASSERT_TRUE(BuildTranslationTable(fixture.state._translation, mesh, *uvs).IsOk());
  ASSERT_EQ(fixture.state._translation._pointCount, 8);

  MeshVertexSelection& selection = *mesh.GetVertexSelection(0);
  // An empty corner list selects the vertex whole; otherwise only the listed polygons' corners are
  // selected.
  if (c.corners.empty())
  {
    ASSERT_TRUE(selection.Select(c.vertex).IsOk());
  }
  for (const MeshValue polygon : c.corners)
    ASSERT_TRUE(selection.SelectCorner(c.vertex, polygon).IsOk());
  ASSERT_TRUE(selection.Select(40).IsOk()); // past the mesh: skipped

  BaseSelect* points = fixture.object->GetPointS();
  // Only the vertex selection is written back, straight into the object's point set.
  ASSERT_TRUE(ConvertVertexSelection(mesh, fixture.object, *uvs, fixture.state, selection, points).IsOk());
  EXPECT_EQ(SelectedIndices(*points), c.expected);
}

// Vertex 0 is joined, so it maps to point 0 however it is selected. Split vertex 4 gives point 4
// when selected whole or at its polygon-0 corner, its first slot. Its polygon-1 corner alone gives
// no point, unless STATE_IMMEDIATE is set, in which case point 4 is selected as well.
INSTANTIATE_TEST_SUITE_P(
  Strip, SplitVertices,
  testing::Values(SplitVertexCase{"JoinedVertexWhole", 0, {}, SYNCFLAGS::SEL_V_CURRENT, {0}},
                  SplitVertexCase{"JoinedVertexAtACorner", 0, {1}, SYNCFLAGS::SEL_V_CURRENT, {0}},
                  SplitVertexCase{"SplitVertexWhole", 4, {}, SYNCFLAGS::SEL_V_CURRENT, {4}},
                  SplitVertexCase{"SplitVertexAtItsFirstCorner", 4, {0}, SYNCFLAGS::SEL_V_CURRENT, {4}},
                  SplitVertexCase{"SplitVertexAtAnotherCorner", 4, {1}, SYNCFLAGS::SEL_V_CURRENT, {}},
                  SplitVertexCase{
                    "ImmediateStateSelectsInBulk", 4, {1}, SYNCFLAGS::SEL_V_CURRENT | SYNCFLAGS::STATE_IMMEDIATE, {4}}),
  CaseName());
