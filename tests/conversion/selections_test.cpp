/*
 * Checks how ConvertSelections carries a polygon object's selected and hidden sets, shading breaks
 * and selection tags into a mesh's vertex, edge and polygon selections, and back again. Most tests
 * build a ConversionFixture from a shape and sync flags, select on the object, convert, and read
 * the mesh. Round trips then clear the object's sets and convert back, so only what returns is
 * seen. The host's automatic break computation is a stub whose answer, failure and call log are
 * set and reset around each case, and an allocation failure scope makes one chosen allocation
 * fail. Further cases break tags, drop standard mesh selections or make object sets answer null,
 * and check each error's type and message.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "conversion_fixture.h"
#include "redov/core/alloc.h"
#include "redov/core/profiling.h"
#include "support/diagnostics.h"
#include "utils/mesh_to_poly_selections.h"
#include "utils/poly_to_mesh_selections.h"
#include "veriri/autobreaks.h"
#include "veriri/selectiontag.h"

using namespace redov;
using namespace conversiontest;

namespace
{

// Carries the object's selections into the mesh and straight back into the cleared object.
void RoundTrip(ConversionFixture& fixture)
{
  // Going in must succeed before anything is cleared; on failure the error text is printed.
  const Result<void> in = ConvertSelections(fixture.object, *fixture.mesh, fixture.state);
  ASSERT_TRUE(in.IsOk()) << in.GetError().ToString();
  // Cleared between the two passes, so any set found filled afterwards came back through the mesh.
  ClearObjectSets(*fixture.object);
  const Result<void> back =
    ConvertSelections(*fixture.mesh, fixture.object, *fixture.mesh->GetMeshMap(0), fixture.state);
  ASSERT_TRUE(back.IsOk()) << back.GetError().ToString();
}

// Edge sets are compared as point pairs, since a shared edge has an index on each of its polygons;
// pairs do not depend on which polygon's side carries it.
Bool IsEdgeSet(SELECTIONSET set)
{
  return set == SELECTIONSET::EDGE_SELECTED || set == SELECTIONSET::EDGE_HIDDEN || set == SELECTIONSET::EDGE_PHONGBREAK;
}

} // namespace

// One set of the object selected before the round trip and what it holds after it; every other set
// must come back empty.
struct RoundTripCase
{
  const char* name;
  const Shape* shape;
  // Flags for the conversion; a set whose flag is off is expected to come back empty.
  SYNCFLAGS flags;
  // The one set selected before the round trip and checked after it.
  SELECTIONSET set;
  std::vector<Int32> indices;  // points or polygons (point and polygon sets)
  std::vector<EdgePair> edges; // edges (edge sets)
  // Expected contents of that set afterwards: indices in ascending order, while edges are compared
  // as a set, so their order does not matter.
  std::vector<Int32> expectedIndices;
  std::vector<EdgePair> expectedEdges;
};

// Prints a case by its name in test output.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class SelectionRoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

TEST_P(SelectionRoundTrip, CarriesTheSetThereAndBack)
{
  const RoundTripCase& c = GetParam();
  ConversionFixture fixture(*c.shape, c.flags);
  BaseSelect* select = fixture.object->GetSelection(c.set);
  // Each case fills only one of the two lists, so only that kind of element is selected.
  SelectIndices(*select, c.indices);
  SelectEdgePairs(*fixture.object, *select, c.edges);

  RoundTrip(fixture);

  if (IsEdgeSet(c.set))
    EXPECT_EQ(SelectedEdgePairs(*fixture.object, *select),
              std::set<EdgePair>(c.expectedEdges.begin(), c.expectedEdges.end()));
  else
    EXPECT_EQ(SelectedIndices(*select), c.expectedIndices);
  // Every other set must stay empty, so nothing leaks from one set into another along the way.
  for (Int32 other = 0; other < static_cast<Int32>(SELECTIONSET::COUNT); ++other)
  {
    if (other != static_cast<Int32>(c.set))
    {
      EXPECT_EQ(fixture.object->GetSelection(static_cast<SELECTIONSET>(other))->GetCount(), 0) << "set " << other;
    }
  }
}

// Most cases come back as sent, and indices return sorted, as GridPointsFarApart shows.
// StripFlagOffCarriesNothing selects hidden points under flags that carry only selections, so they
// are lost. The pentagon loses edge (0, 2) between its pieces, and selecting polygon 1 returns
// polygons 0 and 1 as one n-gon. The ring loses edge (1, 5) but keeps its hull and hole edges.
INSTANTIATE_TEST_SUITE_P(
  Fixtures, SelectionRoundTrip,
  testing::Values(
    RoundTripCase{"TriangleAllEdges",
                  &TriangleShape(),
                  SYNCFLAGS::SEL_E_CURRENT,
                  SELECTIONSET::EDGE_SELECTED,
                  {},
                  {{0, 1}, {1, 2}, {0, 2}},
                  {},
                  {{0, 1}, {1, 2}, {0, 2}}},
    RoundTripCase{
      "QuadPoints", &QuadShape(), SYNCFLAGS::SEL_V_CURRENT, SELECTIONSET::POINT_SELECTED, {0, 2}, {}, {0, 2}, {}},
    RoundTripCase{
      "QuadHiddenPoints", &QuadShape(), SYNCFLAGS::HID_V_CURRENT, SELECTIONSET::POINT_HIDDEN, {1, 3}, {}, {1, 3}, {}},
    RoundTripCase{"StripSharedAndOuterEdges",
                  &StripShape(),
                  SYNCFLAGS::SEL_E_CURRENT,
                  SELECTIONSET::EDGE_SELECTED,
                  {},
                  {{1, 4}, {0, 1}},
                  {},
                  {{1, 4}, {0, 1}}},
    RoundTripCase{"StripHiddenEdges",
                  &StripShape(),
                  SYNCFLAGS::HID_E_CURRENT,
                  SELECTIONSET::EDGE_HIDDEN,
                  {},
                  {{2, 5}},
                  {},
                  {{2, 5}}},
    RoundTripCase{"StripUserBreaks",
                  &StripShape(),
                  SYNCFLAGS::USERBREAKS_E_CURRENT,
                  SELECTIONSET::EDGE_PHONGBREAK,
                  {},
                  {{1, 4}, {4, 5}},
                  {},
                  {{1, 4}, {4, 5}}},
    RoundTripCase{
      "StripPolygons", &StripShape(), SYNCFLAGS::SEL_P_CURRENT, SELECTIONSET::POLYGON_SELECTED, {1}, {}, {1}, {}},
    RoundTripCase{
      "StripHiddenPolygons", &StripShape(), SYNCFLAGS::HID_P_CURRENT, SELECTIONSET::POLYGON_HIDDEN, {0}, {}, {0}, {}},
    RoundTripCase{"StripFlagOffCarriesNothing",
                  &StripShape(),
                  SYNCFLAGS::SEL_ALL_CURRENT,
                  SELECTIONSET::POINT_HIDDEN,
                  {2, 3},
                  {},
                  {},
                  {}},
    RoundTripCase{"StripEverythingUnderAllFlags",
                  &StripShape(),
                  SYNCFLAGS::SYNCFLAGS_ALL,
                  SELECTIONSET::EDGE_SELECTED,
                  {},
                  {{3, 4}},
                  {},
                  {{3, 4}}},
    RoundTripCase{"PentagonInnerEdgeDropped",
                  &PentagonShape(),
                  SYNCFLAGS::SEL_E_CURRENT,
                  SELECTIONSET::EDGE_SELECTED,
                  {},
                  {{0, 1}, {0, 2}, {3, 4}, {1, 2}},
                  {},
                  {{0, 1}, {3, 4}, {1, 2}}},
    RoundTripCase{"PentagonPieceSelectsWholeNgon",
                  &PentagonShape(),
                  SYNCFLAGS::SEL_P_CURRENT,
                  SELECTIONSET::POLYGON_SELECTED,
                  {1},
                  {},
                  {0, 1},
                  {}},
    RoundTripCase{"RingHullAndHoleEdgesKept",
                  &RingShape(),
                  SYNCFLAGS::SEL_E_CURRENT,
                  SELECTIONSET::EDGE_SELECTED,
                  {},
                  {{0, 1}, {4, 5}, {1, 5}, {6, 7}},
                  {},
                  {{0, 1}, {4, 5}, {6, 7}}},
    RoundTripCase{"RingHiddenPoints",
                  &RingShape(),
                  SYNCFLAGS::HID_V_CURRENT,
                  SELECTIONSET::POINT_HIDDEN,
                  {0, 5, 6, 7},
                  {},
                  {0, 5, 6, 7},
                  {}},
    RoundTripCase{"GridPointsFarApart",
                  &GridShape(),
                  SYNCFLAGS::SEL_V_CURRENT,
                  SELECTIONSET::POINT_SELECTED,
                  {24, 0, 12},
                  {},
                  {0, 12, 24},
                  {}},
    RoundTripCase{"GridOnePoint", &GridShape(), SYNCFLAGS::HID_V_CURRENT, SELECTIONSET::POINT_HIDDEN, {7}, {}, {7}, {}},
    RoundTripCase{"GridRowOfPoints",
                  &GridShape(),
                  SYNCFLAGS::SEL_V_CURRENT,
                  SELECTIONSET::POINT_SELECTED,
                  {5, 6, 7, 8, 9},
                  {},
                  {5, 6, 7, 8, 9},
                  {}}),
  CaseName());

TEST(SelectionsToMesh, TriangleEdgesBecomeItsThreeSegmentsAndComeBackWithoutSide2)
{
  ConversionFixture fixture(TriangleShape(), SYNCFLAGS::SEL_E_CURRENT);
  // All three sides of the triangle.
  SelectEdgePairs(*fixture.object, *fixture.object->GetEdgeS(), {{0, 1}, {1, 2}, {0, 2}});
  ASSERT_TRUE(ConvertSelections(fixture.object, *fixture.mesh, fixture.state).IsOk());
  // Three mesh edges, one per side.
  EXPECT_EQ(fixture.mesh->GetEdgeSelection(0)->GetCount(), 3);
  EXPECT_EQ(MeshEdgePairs(*fixture.mesh, *fixture.mesh->GetEdgeSelection(0)),
            (std::set<std::pair<MeshValue, MeshValue>>{{0, 1}, {1, 2}, {0, 2}}));

  ClearObjectSets(*fixture.object);
  ASSERT_TRUE(ConvertSelections(*fixture.mesh, fixture.object, *fixture.mesh->GetMeshMap(0), fixture.state).IsOk());
  // Edge indices are polygon times four plus side; the triangle's side 2 is not used, so its sides
  // come back as 0, 1 and 3, with (0, 2) as side 3.
  EXPECT_EQ(SelectedIndices(*fixture.object->GetEdgeS()), (std::vector<Int32>{0, 1, 3}));
}

TEST(SelectionsToMesh, RingEdgesLandOnTheirOutlines)
{
  ConversionFixture fixture(RingShape(), SYNCFLAGS::SEL_E_CURRENT);
  // Edge (0, 1) lies on the ring's outline 0 and (4, 5) on outline 1; each mesh edge records the
  // outline it belongs to.
  SelectEdgePairs(*fixture.object, *fixture.object->GetEdgeS(), {{0, 1}, {4, 5}});
  ASSERT_TRUE(ConvertSelections(fixture.object, *fixture.mesh, fixture.state).IsOk());
  std::vector<Int32> outlines;
  for (const MeshEdge& edge : *fixture.mesh->GetEdgeSelection(0))
    outlines.push_back(edge._outline);
  EXPECT_EQ(outlines, (std::vector<Int32>{0, 1}));
}

TEST(SelectionsToMesh, EdgesWithoutPolygonsGiveAnEmptySelection)
{
  ConversionFixture fixture(QuadShape(), SYNCFLAGS::SEL_E_CURRENT);
  // Keeps four points but drops every polygon, so the selected edge indices name no polygon side.
  ASSERT_TRUE(fixture.object->ResizeObject(4, 0));
  SelectIndices(*fixture.object->GetEdgeS(), {0, 1});
  ASSERT_TRUE(ConvertSelections(fixture.object, *fixture.mesh, fixture.state).IsOk());
  EXPECT_TRUE(fixture.mesh->GetEdgeSelection(0)->IsEmpty());
}

TEST(SelectionsToMesh, EdgeOnAPointOfMinusOneFails)
{
  ConversionFixture fixture(TriangleShape(), SYNCFLAGS::SEL_E_CURRENT);
  // Point b of polygon 0 becomes -1, so edge 1, side b to c, has endpoints -1 and 2.
  fixture.object->GetPolygonW()[0].b = -1;
  SelectIndices(*fixture.object->GetEdgeS(), {1});
  const Result<void> result = ConvertSelections(fixture.object, *fixture.mesh, fixture.state);
  ASSERT_TRUE(result.IsError());
  // This failure is typed UNKNOWN, unlike the ILLEGAL_ARGUMENT errors in the other failing tests.
  EXPECT_EQ(result.GetError().GetType(), ERROR_TYPE::UNKNOWN);
  EXPECT_EQ(result.GetError().GetMessage(),
            "ConvertEdgeSelectionPOMO: polygon object has invalid edge vertices (p1: -1, p2: 2)");
}

// Automatic shading breaks: where the host's computation is asked, with which arguments, and what
// edge selection 3 holds.
struct AutoBreakCase
{
  const char* name;
  // Whether a phong tag is added; angleLimit sets that tag's angle limit.
  Bool phongTag;
  Bool angleLimit;
  // Whether a normal tag with one entry per polygon is created.
  Bool normalTag;
  // Makes the stubbed computation fail; the case using it expects the conversion to fail too.
  Bool computationFails;
  SYNCFLAGS flags;
  // How many calls the stub must record: 0 or 1.
  Int expectedCalls;
  // Arguments the single call must carry; its object field is not compared, because the fixture's
  // object is checked instead.
  AutoBreakCall expectedCall;
  Int expectedEdges; // -1: the conversion fails
  // The allocation of the conversion that fails (0: none), and the message the failure gives.
  Int failAllocation = 0;
  // Message expected when the conversion fails; the full-range case supplies its own.
  const char* failure = "ConvertSelections: invalid PolygonObject auto edge shading breaks";
};

// Prints a case by its name in test output.
void PrintTo(const AutoBreakCase& c, std::ostream* os) { *os << c.name; }

class AutoBreaks : public testing::TestWithParam<AutoBreakCase>
{
protected:
  // The stub's answer, failure switch and call log are reset before and after each case, so
  // nothing carries over between cases.
  void SetUp() override { ResetAutoEdgeBreaks(); }
  void TearDown() override { ResetAutoEdgeBreaks(); }
};

TEST_P(AutoBreaks, FillEdgeSelection3)
{
  const AutoBreakCase& c = GetParam();
  ConversionFixture fixture(StripShape(), c.flags);
  if (c.phongTag)
  {
    // Phong tag with edge breaks on, the case's angle limit and an angle of 0.5, which a
    // computation that gets asked receives as its phong angle.
    BaseTag* phong = AppendTag(*fixture.object, Tphong);
    ASSERT_TRUE(phong->GetDataInstance()->SetBool(PHONGTAG_ANGLELIMIT, c.angleLimit).IsOk());
    ASSERT_TRUE(phong->GetDataInstance()->SetBool(PHONGTAG_USEEDGES, true).IsOk());
    ASSERT_TRUE(phong->GetDataInstance()->SetFloat(PHONGTAG_ANGLE, 0.5).IsOk());
  }
  if (c.normalTag)
  {
    // A normal tag sized to the polygon count switches the call to its normal-tag form.
    ASSERT_NE(fixture.object->CreateDataTag(Tnormal, fixture.object->GetPolygonCount()), nullptr);
  }
  BaseSelect* answer = BaseSelect::Alloc();
  // The stub answers with this one edge, so every case that asks the host ends with one edge in
  // selection 3.
  ASSERT_TRUE(answer->Select(1)); // edge b-c of polygon 0: the shared edge (1, 4)
  SetAutoEdgeBreaksResult(answer);
  BaseSelect::Free(answer);
  SetAutoEdgeBreaksFails(c.computationFails);

  Result<void> result = OK;
  {
    // Only the conversion runs inside the failure scope; the scope closes before the checks, so
    // their own allocations are unaffected.
    redov::AllocFailureScope failure(c.failAllocation);
    result = ConvertSelections(fixture.object, *fixture.mesh, fixture.state);
  }

  if (c.expectedEdges < 0)
  {
    ASSERT_TRUE(result.IsError());
    // Failures here are typed ILLEGAL_ARGUMENT.
    EXPECT_EQ(result.GetError().GetType(), ERROR_TYPE::ILLEGAL_ARGUMENT);
    EXPECT_EQ(result.GetError().GetMessage(), c.failure);
  }
  else
  {
    ASSERT_TRUE(result.IsOk()) << result.GetError().ToString();
    EXPECT_EQ(fixture.mesh->GetEdgeSelection(3)->GetCount(), c.expectedEdges);
  }
  // The stub's call log shows whether the host computation was asked, and how.
  const BaseArray<AutoBreakCall>& calls = GetAutoEdgeBreakCalls();
  ASSERT_EQ(calls.GetCount(), c.expectedCalls);
  if (c.expectedCalls == 1)
  {
    // The call must carry the fixture's object.
    EXPECT_EQ(calls[0].object, fixture.object);
    EXPECT_EQ(calls[0].useUserBreaks, c.expectedCall.useUserBreaks);
    EXPECT_EQ(calls[0].useNormalTag, c.expectedCall.useNormalTag);
    EXPECT_DOUBLE_EQ(calls[0].normalAngle, c.expectedCall.normalAngle);
    EXPECT_DOUBLE_EQ(calls[0].phongAngle, c.expectedCall.phongAngle);
  }
}

constexpr SYNCFLAGS kAutoBreaks = SYNCFLAGS::AUTOBREAKS_E_CURRENT;
constexpr Float kPi = std::numbers::pi;

// Without a phong tag every edge breaks, all 8 sides of the strip's two quads, without asking the
// host; with a tag but neither an angle limit nor a normal tag, none break. An angle limit asks
// with user breaks and the phong angle 0.5, a normal tag asks in its normal-tag form, and either
// way the stub's one edge lands in selection 3. SYNCFLAGS_ALL alone carries no auto breaks; adding
// the bit brings back all 8.
INSTANTIATE_TEST_SUITE_P(
  Phong, AutoBreaks,
  testing::Values(
    AutoBreakCase{"NoPhongTagBreaksEveryEdge", false, false, false, false, kAutoBreaks, 0, {}, 8},
    AutoBreakCase{"AngleLimitOffGivesNone", true, false, false, false, kAutoBreaks, 0, {}, 0},
    AutoBreakCase{"AngleLimitOnAsksWithThePhongAngle",
                  true,
                  true,
                  false,
                  false,
                  kAutoBreaks,
                  1,
                  {nullptr, true, false, kPi, 0.5},
                  1},
    AutoBreakCase{"NormalTagAsksWithFiveDegrees",
                  true,
                  false,
                  true,
                  false,
                  kAutoBreaks,
                  1,
                  {nullptr, false, true, 0.0872664626, kPi},
                  1},
    AutoBreakCase{"NullResultFails", true, true, false, true, kAutoBreaks, 1, {nullptr, true, false, kPi, 0.5}, -1},
    // Every edge breaking: the set of all edges is made, then cannot take its one range.
    AutoBreakCase{"NoPhongTagFullRangeThatCannotGrowFails", false, false, false, false, kAutoBreaks, 0, {}, -1, 2,
                  "ConvertSelections: failed to select all auto break edges"},
    AutoBreakCase{"AllFlagsLeaveThemOut", false, false, false, false, SYNCFLAGS::SYNCFLAGS_ALL, 0, {}, 0},
    AutoBreakCase{
      "AllFlagsPlusTheBitCarryThem", false, false, false, false, SYNCFLAGS::SYNCFLAGS_ALL | kAutoBreaks, 0, {}, 8}),
  CaseName());

TEST(AutoBreaks, AreNeverWrittenBack)
{
  // Auto breaks fill mesh edge selection 3 going in, yet nothing at all is written back into any
  // object set.
  ConversionFixture fixture(StripShape(), SYNCFLAGS::SEL_E_ALL | kAutoBreaks);
  RoundTrip(fixture);
  for (Int32 set = 0; set < static_cast<Int32>(SELECTIONSET::COUNT); ++set)
    EXPECT_EQ(fixture.object->GetSelection(static_cast<SELECTIONSET>(set))->GetCount(), 0);
}

TEST(AutoBreaks, WithoutPolygonsThereIsNothingToBreak)
{
  ConversionFixture fixture(StripShape(), kAutoBreaks);
  // Six points and no polygons leave no edge to break, so even the every-edge path gives an empty
  // selection.
  ASSERT_TRUE(fixture.object->ResizeObject(6, 0));
  ASSERT_TRUE(ConvertSelections(fixture.object, *fixture.mesh, fixture.state).IsOk());
  EXPECT_TRUE(fixture.mesh->GetEdgeSelection(3)->IsEmpty());
}

TEST(SelectionsToMesh, MarksItsProfilingPointsAfterEachStage)
{
  ConversionFixture fixture(StripShape(), SYNCFLAGS::SYNCFLAGS_ALL | kAutoBreaks);
  std::vector<std::string> labels;
  // Records the label of each inner profiling point that ConvertSelections marks, keeping the
  // recorder it replaces.
  const ProfilingRecorder previous = SetProfilingRecorder([&labels](const ProfilingPoint& point, std::string_view) {
    if (point.GetKind() == PROFILING_POINT_KIND::INNER && std::string_view(point.GetFunction()) == "ConvertSelections")
      labels.emplace_back(point.GetLabel());
  });
  const Result<void> result = ConvertSelections(fixture.object, *fixture.mesh, fixture.state);
  // The previous recorder is restored before any assertion can end the test early.
  SetProfilingRecorder(previous);
  ASSERT_TRUE(result.IsOk());
  // Stages run in this order: selections, visibility, the edge conversion, auto breaks, then
  // selection tags.
  EXPECT_EQ(labels, (std::vector<std::string>{"Converted current component selections",
                                              "Converted current component visibility", "ConvertEdgeSelectionPOMO",
                                              "Converted auto edge breaks", "Converted component selection tags"}));
}

// An object with a point selection tag, an unrelated tag, an edge selection tag and a polygon
// selection tag, each holding one element.
class SelectionTags : public testing::Test
{
protected:
  // Tags are appended in the order point, phong, edge, polygon, giving them tag indices 0 to 3;
  // the flags sync only the user sets.
  SelectionTags() : fixture(StripShape(), SYNCFLAGS::SEL_ALL_USER)
  {
    pointTag = static_cast<SelectionTag*>(AppendTag(*fixture.object, Tpointselection));
    phongTag = AppendTag(*fixture.object, Tphong);
    edgeTag = static_cast<SelectionTag*>(AppendTag(*fixture.object, Tedgeselection));
    polygonTag = static_cast<SelectionTag*>(AppendTag(*fixture.object, Tpolygonselection));
    // Point 5, strip edge (4, 5) and polygon 1: one element per selection tag.
    SelectIndices(*pointTag->GetBaseSelect(), {5});
    SelectEdgePairs(*fixture.object, *edgeTag->GetBaseSelect(), {{4, 5}});
    SelectIndices(*polygonTag->GetBaseSelect(), {1});
  }

  // Empties the three tags' sets.
  void ClearTags()
  {
    // Emptied before the write-back, so the assertions see only what returns from the mesh.
    pointTag->GetBaseSelect()->DeselectAll();
    edgeTag->GetBaseSelect()->DeselectAll();
    polygonTag->GetBaseSelect()->DeselectAll();
  }

  // Writes the mesh back without clearing the object's own sets.
  Result<void> WriteBack()
  {
    return ConvertSelections(*fixture.mesh, fixture.object, *fixture.mesh->GetMeshMap(0), fixture.state);
  }

  ConversionFixture fixture;
  SelectionTag* pointTag = nullptr;
  BaseTag* phongTag = nullptr;
  SelectionTag* edgeTag = nullptr;
  SelectionTag* polygonTag = nullptr;
};

TEST_F(SelectionTags, AppendOneMeshSelectionAndOneRecordEach)
{
  ASSERT_TRUE(ConvertSelections(fixture.object, *fixture.mesh, fixture.state).IsOk());
  // Each selection tag appends one mesh selection after the standard ones (two vertex, four edge
  // and two polygon selections), so the tags land at 2, 4 and 2.
  EXPECT_EQ(fixture.mesh->GetVertexSelectionCount(), 3);
  EXPECT_EQ(fixture.mesh->GetEdgeSelectionCount(), 5);
  EXPECT_EQ(fixture.mesh->GetPolygonSelectionCount(), 3);
  EXPECT_EQ(MeshIndices(*fixture.mesh->GetVertexSelection(2)), (std::vector<MeshValue>{5}));
  EXPECT_EQ(MeshIndices(*fixture.mesh->GetPolygonSelection(2)), (std::vector<MeshValue>{1}));

  struct Expected
  {
    Int64 selectionIndex;
    Int32 tagIndex;
    Int32 tagType;
    BaseTag* tag;
  };
  // One record per selection tag, in tag order; the phong tag at index 1 gets none.
  const Expected expected[] = {
    {2, 0, Tpointselection, pointTag}, {4, 2, Tedgeselection, edgeTag}, {2, 3, Tpolygonselection, polygonTag}};
  ASSERT_EQ(fixture.state._selSyncInfo.GetCount(), 3);
  for (Int i = 0; i < 3; ++i)
  {
    const SelSyncInfo& record = *fixture.state._selSyncInfo[i];
    EXPECT_EQ(record.selectionIndex, expected[i].selectionIndex);
    EXPECT_EQ(record.tagIndex, expected[i].tagIndex);
    EXPECT_EQ(record.tagType, expected[i].tagType);
    // Each record also links to its own tag.
    EXPECT_EQ(record.tagLink->GetLink(), expected[i].tag);
  }
}

TEST_F(SelectionTags, ComeBackIntoTheirTags)
{
  ASSERT_TRUE(ConvertSelections(fixture.object, *fixture.mesh, fixture.state).IsOk());
  ClearTags();
  ASSERT_TRUE(WriteBack().IsOk());
  EXPECT_EQ(SelectedIndices(*pointTag->GetBaseSelect()), (std::vector<Int32>{5}));
  EXPECT_EQ(SelectedEdgePairs(*fixture.object, *edgeTag->GetBaseSelect()), (std::set<EdgePair>{{4, 5}}));
  EXPECT_EQ(SelectedIndices(*polygonTag->GetBaseSelect()), (std::vector<Int32>{1}));
}

TEST_F(SelectionTags, RecordWhoseTagChangedTypeIsSkipped)
{
  ASSERT_TRUE(ConvertSelections(fixture.object, *fixture.mesh, fixture.state).IsOk());
  ClearTags();
  // Relinking the point tag's record to the phong tag gives it a tag of the wrong type; the
  // write-back skips that record without failing.
  SetSyncInfoLink(*fixture.state._selSyncInfo[0], phongTag);
  ASSERT_TRUE(WriteBack().IsOk());
  EXPECT_EQ(pointTag->GetBaseSelect()->GetCount(), 0);
  // The other records are still written back.
  EXPECT_EQ(SelectedIndices(*polygonTag->GetBaseSelect()), (std::vector<Int32>{1}));
}

TEST_F(SelectionTags, DeletedTagFails)
{
  ASSERT_TRUE(ConvertSelections(fixture.object, *fixture.mesh, fixture.state).IsOk());
  BaseTag* doomed = edgeTag;
  // The edge tag is freed while its record still links to it.
  BaseTag::Free(doomed);
  const Result<void> result = WriteBack();
  ASSERT_TRUE(result.IsError());
  EXPECT_EQ(result.GetError().GetType(), ERROR_TYPE::ILLEGAL_ARGUMENT);
  EXPECT_EQ(result.GetError().GetMessage(), "ConvertSelections: invalid BaseTag reference");
}

TEST_F(SelectionTags, FlagsOffCarryNoTag)
{
  fixture.state._flags = SYNCFLAGS::SEL_ALL_CURRENT;
  ASSERT_TRUE(ConvertSelections(fixture.object, *fixture.mesh, fixture.state).IsOk());
  EXPECT_EQ(fixture.mesh->GetVertexSelectionCount(), 2);
  EXPECT_EQ(fixture.state._selSyncInfo.GetCount(), 0);
}

TEST(SelectionsToPolygonObject, MeshWithTooFewEdgeSelectionsWritesNoEdges)
{
  ConversionFixture fixture(StripShape(), SYNCFLAGS::SEL_ALL_CURRENT);
  // A copy of the mesh rebuilt with only two edge selections.
  MeshObjectRef small = *MeshObjectRef::Create();
  ASSERT_TRUE(small->CopyFrom(*fixture.mesh).IsOk());
  small->_edgeSelection.Reset();
  ASSERT_TRUE(small->AppendEdgeSelections(2).IsOk());
  ASSERT_TRUE(small->GetVertexSelection(0)->Select(3).IsOk());
  ASSERT_TRUE(small->GetPolygonSelection(0)->Select(1).IsOk());
  ASSERT_TRUE(small->GetEdgeSelection(0)->Select(MeshEdge{0, 0, 0}).IsOk());
  // The preset object edge 2 is still there afterwards, so with too few edge selections the
  // write-back leaves the edge set alone while points and polygons are written.
  SelectIndices(*fixture.object->GetEdgeS(), {2});

  ASSERT_TRUE(ConvertSelections(*small, fixture.object, *small->GetMeshMap(0), fixture.state).IsOk());
  EXPECT_EQ(SelectedIndices(*fixture.object->GetPointS()), (std::vector<Int32>{3}));
  EXPECT_EQ(SelectedIndices(*fixture.object->GetPolygonS()), (std::vector<Int32>{1}));
  EXPECT_EQ(SelectedIndices(*fixture.object->GetEdgeS()), (std::vector<Int32>{2}));
}

TEST(SelectionsToPolygonObject, MeshWithoutStandardSelectionsChangesNothing)
{
  ConversionFixture fixture(QuadShape(), SYNCFLAGS::SYNCFLAGS_ALL);
  MeshObjectRef bare = *MeshObjectRef::Create();
  // One vertex selection, two edge selections and no polygon selections.
  ASSERT_TRUE(bare->AppendVertexSelections(1).IsOk());
  ASSERT_TRUE(bare->AppendEdgeSelections(2).IsOk());
  SelectIndices(*fixture.object->GetPointS(), {1});
  // An empty map, passed in the position-map place.
  MeshMap unused;
  ASSERT_TRUE(ConvertSelections(*bare, fixture.object, unused, fixture.state).IsOk());
  // The preset object point stays as it was.
  EXPECT_EQ(SelectedIndices(*fixture.object->GetPointS()), (std::vector<Int32>{1}));
}

TEST(SelectionsToMesh, MeshWithoutStandardSelectionsFails)
{
  ConversionFixture fixture(QuadShape(), SYNCFLAGS::SYNCFLAGS_ALL);
  fixture.mesh->_edgeSelection.Reset();
  // Three edge selections, one fewer than the four standard ones the tag test counts; going in,
  // this fails.
  ASSERT_TRUE(fixture.mesh->AppendEdgeSelections(3).IsOk());
  const Result<void> result = ConvertSelections(fixture.object, *fixture.mesh, fixture.state);
  ASSERT_TRUE(result.IsError());
  EXPECT_EQ(result.GetError().GetMessage(), "ConvertSelections: invalid MeshObject component selection");
}

// A set of the object that answers null, in one direction, and the error it gives.
struct MissingSetCase
{
  SELECTIONSET set;
  // True converts object to mesh; false runs the write-back.
  Bool toMesh;
  const char* message;
};

// Prints a case by its set and direction in test output.
void PrintTo(const MissingSetCase& c, std::ostream* os)
{
  *os << "set " << static_cast<Int32>(c.set) << (c.toMesh ? " to mesh" : " back");
}

class MissingSet : public testing::TestWithParam<MissingSetCase>
{
};

TEST_P(MissingSet, FailsWithItsMessage)
{
  const MissingSetCase& c = GetParam();
  ConversionFixture fixture(QuadShape(), SYNCFLAGS::SYNCFLAGS_ALL);
  // The object answers null for this one set.
  fixture.object->SetSelectionMissing(c.set, true);
  const Result<void> result =
    c.toMesh ? ConvertSelections(fixture.object, *fixture.mesh, fixture.state)
             : ConvertSelections(*fixture.mesh, fixture.object, *fixture.mesh->GetMeshMap(0), fixture.state);
  ASSERT_TRUE(result.IsError());
  EXPECT_EQ(result.GetError().GetType(), ERROR_TYPE::ILLEGAL_ARGUMENT);
  EXPECT_EQ(result.GetError().GetMessage(), c.message);
}

// Going in, each group of sets has its own message. Coming back, the phong break set's message
// speaks of edge shading breaks, without the word user.
INSTANTIATE_TEST_SUITE_P(
  NullSets, MissingSet,
  testing::Values(
    MissingSetCase{SELECTIONSET::POINT_SELECTED, true, "ConvertSelections: invalid PolygonObject component selection"},
    MissingSetCase{SELECTIONSET::EDGE_SELECTED, true, "ConvertSelections: invalid PolygonObject component selection"},
    MissingSetCase{SELECTIONSET::POLYGON_SELECTED, true,
                   "ConvertSelections: invalid PolygonObject component selection"},
    MissingSetCase{SELECTIONSET::POINT_HIDDEN, true, "ConvertSelections: invalid PolygonObject component visibility"},
    MissingSetCase{SELECTIONSET::EDGE_HIDDEN, true, "ConvertSelections: invalid PolygonObject component visibility"},
    MissingSetCase{SELECTIONSET::POLYGON_HIDDEN, true, "ConvertSelections: invalid PolygonObject component visibility"},
    MissingSetCase{SELECTIONSET::EDGE_PHONGBREAK, true,
                   "ConvertSelections: invalid PolygonObject user edge shading breaks"},
    MissingSetCase{SELECTIONSET::EDGE_SELECTED, false, "ConvertSelections: invalid PolygonObject component selection"},
    MissingSetCase{SELECTIONSET::POLYGON_HIDDEN, false,
                   "ConvertSelections: invalid PolygonObject component visibility"},
    MissingSetCase{SELECTIONSET::EDGE_PHONGBREAK, false,
                   "ConvertSelections: invalid PolygonObject edge shading breaks"}));
