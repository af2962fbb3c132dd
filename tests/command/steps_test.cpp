// The command's work on one mesh object: the zero and non-finite offsets, the selection numbers,
// the reversal by sign, the output selection and the removed source.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/engine_fixtures.h"
#include "support/mesh_invariants.h"
#include "support/shell_checker.h"
#include "tools/zoradero_command_steps.h"

using namespace redov;
using namespace enginetest;

namespace
{
// A 2 x 2 grid: polygon selection 0 holds polygons 0 and 1, polygon selection 2 holds polygon 3.
MeshObjectRef GridWithSelections()
{
  MeshBuilder b;
  b.Grid(2, 2);
  b.StandardSelections();
  b.SelectPolygons(0, {0, 1});
  b.SelectPolygons(2, {3});
  return Build(b);
}

// One quad facing +z, selected in polygon selection 0.
MeshObjectRef SelectedQuad()
{
  MeshBuilder b;
  b.Grid(1, 1);
  b.StandardSelections();
  b.SelectPolygons(0, {0});
  return Build(b);
}

// Turns a braced list into the selection-number vector; Numbers({}) is the empty list, which the
// command reads as the whole mesh.
std::vector<UInt32> Numbers(std::initializer_list<UInt32> numbers) { return numbers; }

// Sets the offset and two switches; every other field keeps the default of CommandThickenValues,
// and the switch defaults keep the source and build caps.
CommandThickenValues Values(double offset, bool keepSource = true, bool caps = true)
{
  CommandThickenValues values;
  values.offset = offset;
  values.keepSource = keepSource;
  values.createCaps = caps;
  return values;
}

// Points and polygon count of mesh, to see that a run left it as it was.
struct MeshSnapshot
{
  std::vector<Vector> points;
  Int polygonCount = 0;
  // Compares every point exactly and in index order, and the polygon count, so a moved point or an
  // added polygon makes two snapshots differ.
  bool operator==(const MeshSnapshot&) const = default;
};

// Captures vertex positions and the polygon count only; selections and the contents of polygons
// are not compared.
MeshSnapshot Snapshot(const MeshObjectInterface& mesh)
{
  MeshSnapshot snapshot;
  for (Int v = 0; v < mesh.GetVertexCount(); ++v)
    snapshot.points.push_back(mesh.GetVertexPosition(v));
  snapshot.polygonCount = mesh.GetPolygonCount();
  return snapshot;
}

// For a polygon in the xy plane the z part of its normal is +1 or -1 by winding; for an upright
// cap it is 0.
double PolygonNormalZ(const MeshObjectInterface& mesh, Int polygon)
{
  return mesh.CalculatePolygonNormal(polygon, true, 0).z;
}
} // namespace

TEST(CommandSteps, SettingsRecordTakesTheSixValuesAndFixesTheRest)
{
  // Aggregate order, as the expectations show: offset, keepSource, createOffsetPolygons,
  // createCaps, forceParallelBorders, parallelExtrude; the mix of false and true lets a swapped
  // field show.
  CommandThickenValues values{-3.5, false, false, true, true, true};
  const ZoraderoSettings settings = MakeCommandSettings(values);
  EXPECT_EQ(settings.offset, -3.5);
  EXPECT_FALSE(settings.keepSource);
  EXPECT_FALSE(settings.createOffsetPolygons);
  EXPECT_TRUE(settings.createCaps);
  EXPECT_TRUE(settings.forceParallelBorders);
  EXPECT_TRUE(settings.parallelExtrude);
  // These last three are not among the six values: MakeCommandSettings sets them the same whatever
  // is passed.
  EXPECT_FALSE(settings.capSelection);
  EXPECT_EQ(settings.selectionMode, SELECTIONMODES::OFFSET_ONLY);
  EXPECT_TRUE(settings.direction == Vector());
}

TEST(CommandSteps, SelectionNumbersChooseTheProcessedPolygons)
{
  constexpr UInt32 END = COMMAND_SELECTION_END;
  struct Row
  {
    const char* name;
    std::vector<UInt32> numbers;
    Int processed;
  };
  // Numbers are read in order up to the first END and ignored after it (0, END, 2 processes 2, not
  // 3); a number naming no selection, such as 7 or 0x80000000, adds nothing but does not stop the
  // reading; selection 1 has no polygons here.
  Row rows[] = {
    {"empty: the whole mesh", Numbers({}), 4},
    {"current selection", Numbers({0}), 2},
    {"first tag", Numbers({2}), 1},
    {"both", Numbers({0, 2}), 3},
    {"end only", Numbers({END}), 0},
    {"end first", Numbers({END, 0}), 0},
    {"entries after the end", Numbers({0, END, 2}), 2},
    {"no such selection", Numbers({7}), 0},
    {"no such selection, then a tag", Numbers({7, 2}), 1},
    {"too large to name one", Numbers({0x80000000u, 0}), 2},
    {"hidden polygons (none)", Numbers({1}), 0},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    const MeshObjectRef mesh = GridWithSelections();
    // Caps are off, so the count grows by exactly the processed number: for both selections 4 + 3
    // = 7.
    const Result<void> result = ThickenCommandMesh(mesh, MakeCommandSettings(Values(0.5, true, false)), row.numbers);
    ASSERT_TRUE(result.IsOk()) << ErrorText(result);
    // Without caps each processed polygon adds one offset polygon.
    EXPECT_EQ(mesh->GetPolygonCount(), 4 + row.processed);
  }
}

TEST(CommandSteps, ZeroAndNonFiniteOffsetsLeaveTheMeshAsItWas)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row
  {
    const char* name;
    double offset;
    bool fails;
  };
  const Row rows[] = {{"zero", 0.0, false},
                      {"negative zero", -0.0, false},
                      {"NaN", nan, true},
                      {"infinity", inf, true},
                      {"negative infinity", -inf, true}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    const MeshObjectRef mesh = GridWithSelections();
    const MeshSnapshot before = Snapshot(*mesh);
    // Caps are on and the source is kept, so any step that ran would add polygons or move points,
    // which the snapshot would show.
    const Result<void> result = ThickenCommandMesh(mesh, MakeCommandSettings(Values(row.offset)), Numbers({}));
    EXPECT_EQ(result.IsError(), row.fails);
    // Both the zero offsets, which succeed, and the non-finite ones, which fail, must leave the
    // points and the polygon count untouched.
    EXPECT_TRUE(Snapshot(*mesh) == before);
  }
}

TEST(CommandSteps, TinyOffsetStillRunsEveryStep)
{
  const MeshObjectRef mesh = SingleQuad();
  ASSERT_TRUE(ThickenCommandMesh(mesh, MakeCommandSettings(Values(1e-9)), Numbers({})).IsOk());
  // The kept source, its offset copy, and one cap for each of the quad's four sides.
  EXPECT_EQ(mesh->GetPolygonCount(), 1 + 1 + 4);
}

TEST(CommandSteps, MissingMeshIsRefused)
{
  const Result<void> result = ThickenCommandMesh(MeshObjectRef(), MakeCommandSettings(Values(1.0)), Numbers({}));
  ASSERT_TRUE(result.IsError());
  EXPECT_EQ(result.GetError().GetType(), ERROR_TYPE::ILLEGAL_ARGUMENT);
}

TEST(CommandSteps, SignChoosesWhichSurfacesTurnOver)
{
  // A single quad facing +z: polygon 0 the source, 1 the offset copy, 2 to 5 the caps.
  struct Row
  {
    double offset;
    bool offsetPolygons;
    double sourceZ;
    double offsetZ;
  };
  // First row traced: offset 0.25 turns the source over to -z and the copy faces +z; a negative
  // offset turns the copy instead. Without offset polygons, polygon 1 is the first cap, whose
  // normal has z 0.
  const Row rows[] = {{0.25, true, -1, 1}, {-0.25, true, 1, -1}, {-0.25, false, 1, 0}, {0.25, false, -1, 0}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(std::to_string(row.offset) + (row.offsetPolygons ? " with offset polygons" : ""));
    const MeshObjectRef mesh = SingleQuad();
    CommandThickenValues values = Values(row.offset);
    // Values has no parameter for this switch, so it is set on the result.
    values.createOffsetPolygons = row.offsetPolygons;
    ASSERT_TRUE(ThickenCommandMesh(mesh, MakeCommandSettings(values), Numbers({})).IsOk());
    EXPECT_NEAR(PolygonNormalZ(*mesh, 0), row.sourceZ, 1e-9);
    if (row.offsetPolygons)
    {
      EXPECT_NEAR(PolygonNormalZ(*mesh, 1), row.offsetZ, 1e-9);
      const testsupport::ShellReport report = testsupport::CheckShell(*mesh);
      EXPECT_TRUE(report.IsWatertight()) << report.firstProblem;
      // Whichever surface turns over, the closed shell keeps a positive signed volume.
      EXPECT_GT(report.signedVolume, 0.0);
    }
  }
}

TEST(CommandSteps, OutputSelectionIsTheOffsetSurfaceAndTheSourceGoesWhenNotKept)
{
  for (bool keepSource : {true, false})
  {
    SCOPED_TRACE(keepSource ? "source kept" : "source removed");
    const MeshObjectRef mesh = SelectedQuad();
    ASSERT_TRUE(ThickenCommandMesh(mesh, MakeCommandSettings(Values(0.5, keepSource)), Numbers({})).IsOk());
    // Kept: source, copy and four caps, 6; removed: 5.
    EXPECT_EQ(mesh->GetPolygonCount(), (keepSource ? 2 : 1) + 4);
    EXPECT_EQ(testsupport::CheckMeshInvariants(*mesh), "");
    // Selection 0, which held the source, afterwards holds just the offset polygon, whose four
    // corners lie at z 0.5, the offset.
    const MeshPolygonSelection* selected = mesh->GetPolygonSelection(0);
    ASSERT_NE(selected, nullptr);
    ASSERT_EQ(selected->GetCount(), 1);
    for (UInt32 polygon : *selected)
    {
      const MeshPolygon* outline = mesh->GetPolygon(Int(polygon));
      for (Int corner = 0; corner < 4; ++corner)
        EXPECT_NEAR(mesh->GetVertexPosition((*outline)[corner]).z, 0.5, 1e-9);
    }
  }
}
