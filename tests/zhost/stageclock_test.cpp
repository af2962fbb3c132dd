// Stage times from profiling passes: outermost passes only, the engine between a conversion and
// its write-back, nothing once the clock is gone; the summary texts.
#include <gtest/gtest.h>

#include "redov/core/profiling.h"
#include "stageclock.h"
#include "summary.h"

using namespace zhost;

namespace
{
// The passes fed to the clock: a load pass, an outer conversion, a conversion nested inside it,
// the write-back, and a pass of no stage.
REDOV_PROFILING_FUNCTION(g_read, "test", "ReadMeshFile");
REDOV_PROFILING_FUNCTION(g_convert, "test", "InitPolyMeshState");
REDOV_PROFILING_FUNCTION(g_convertInner, "test", "ConvertPolyToMeshObject");
REDOV_PROFILING_FUNCTION(g_sync, "test", "SyncPolyMeshState");
REDOV_PROFILING_FUNCTION(g_other, "test", "SomethingElse");

// A clock the test moves by hand, one second per tick.
StageClock::Clock::time_point g_now;
// Handed to the clock in place of a real one, so every stage time is an exact sum of Tick calls.
// Only differences of g_now matter, so its start and whatever earlier tests left in it change
// nothing.
StageClock::Clock::time_point Now() { return g_now; }
void Tick(int seconds) { g_now += std::chrono::seconds(seconds); }

// GetSeconds is indexed by the stage's enum value, so the STAGE order must match the order of the
// clock's array.
double Seconds(const StageClock& clock, STAGE stage) { return clock.GetSeconds()[static_cast<std::size_t>(stage)]; }
} // namespace

TEST(StageClock, SumsOutermostPassesAndTheEngineBetweenConversionAndWriteBack)
{
  // Built before any scope opens, so the clock sees every pass below.
  StageClock clock(&Now);
  {
    redov::ProfilingScope read(g_read);
    Tick(1);
  }
  // Per object, convert covers Tick(2) + Tick(3) = 5. The 4 s gap and the 5 s pass between
  // conversion and write-back give 9 of thicken. The sync pass covers Tick(6). Two objects double
  // each figure.
  for (int object = 0; object < 2; ++object)
  {
    {
      redov::ProfilingScope convert(g_convert);
      Tick(2);
      // Opened inside the outer conversion: only the outermost pass is timed, else these 3 s would
      // count twice.
      redov::ProfilingScope inner(g_convertInner);
      Tick(3);
    }
    Tick(4);
    {
      // This pass belongs to no stage, yet its 5 s go to the engine because it lies between a
      // conversion and its write-back.
      redov::ProfilingScope other(g_other);
      Tick(5);
    }
    // Stays open until the end of the iteration, so it covers Tick(6).
    redov::ProfilingScope sync(g_sync);
    Tick(6);
  }
  EXPECT_EQ(Seconds(clock, STAGE::LOAD), 1.0);
  EXPECT_EQ(Seconds(clock, STAGE::CONVERT), 2 * 5.0) << "the nested conversion is counted once";
  EXPECT_EQ(Seconds(clock, STAGE::THICKEN), 2 * 9.0);
  EXPECT_EQ(Seconds(clock, STAGE::WRITE_BACK), 2 * 6.0);
  // No save pass ran, so the save stage stays at zero.
  EXPECT_EQ(Seconds(clock, STAGE::SAVE), 0.0);
}

TEST(StageClock, DetachesWhenItGoes)
{
  // A clock left attached by an earlier test would fail this, so each clock must detach when it is
  // destroyed.
  EXPECT_FALSE(redov::IsProfilingActive());
  {
    StageClock clock(&Now);
    // Constructing a clock is enough to make profiling active.
    EXPECT_TRUE(redov::IsProfilingActive());
  }
  EXPECT_FALSE(redov::IsProfilingActive());
}

TEST(Summary, LineAndJsonCarryCountsOffsetFrontAndEveryStage)
{
  ThickenSummary summary;
  summary.input = MeshCounts{4, 1};
  summary.output = MeshCounts{8, 6};
  summary.offset = 25.0;
  // Six values: load, convert, thicken, write back, save and total. The total is printed as given
  // (4), not as the five stages' sum (3.875).
  summary.seconds = {0.5, 0.25, 0.125, 1.0, 2.0, 4.0};
  // The line prints times to three decimals and the offset in its shortest form, with the singular
  // for one polygon. The JSON prints six decimals and the default front, generator.
  EXPECT_EQ(FormatSummaryLine(summary, "in.obj", "out.obj"),
            "in.obj: 4 points, 1 polygon -> out.obj: 8 points, 6 polygons at offset 25 in 4.000 s (load 0.500, "
            "convert 0.250, thicken 0.125, write back 1.000, save 2.000)\n");
  EXPECT_EQ(FormatSummaryJson(summary),
            "{\"input\":{\"points\":4,\"polygons\":1},\"output\":{\"points\":8,\"polygons\":6},\"offset\":25,"
            "\"front\":\"generator\",\"seconds\":{\"load\":0.500000,\"convert\":0.250000,\"thicken\":0.125000,"
            "\"write_back\":1.000000,\"save\":2.000000,\"total\":4.000000}}\n");
  // File names reach the terminal escaped; one point is a point.
  summary.output = MeshCounts{1, 6};
  // An escape byte and a non-UTF-8 byte in the names come out as \x escapes, so a name cannot act
  // on the terminal. A count of one prints as "point".
  EXPECT_EQ(FormatSummaryLine(summary, "in\x1b[2J.obj", "out\xff.obj"),
            "in\\x1b[2J.obj: 4 points, 1 polygon -> out\\xff.obj: 1 point, 6 polygons at offset 25 in 4.000 s (load "
            "0.500, convert 0.250, thicken 0.125, write back 1.000, save 2.000)\n");
}

TEST(Summary, ToolRunsAddTheirApplyTimeOrDragFigures)
{
  // 0.1 + 0.2 has no short decimal form: the line and the JSON show the same shortest text.
  const double unround = 0.1 + 0.2;
  // Each row sets either an apply time or drag figures. lineMiddle and jsonMiddle must appear
  // anywhere in the texts; lineEnd and jsonEnd must end them.
  const struct
  {
    const char* name;
    std::optional<double> applySeconds;
    std::optional<DragFigures> drag;
    std::string lineMiddle;
    std::string lineEnd;
    std::string jsonMiddle;
    std::string jsonEnd;
  } rows[] = {
    {"apply", 0.25, std::nullopt, "6 polygons at offset -2.5 by the tool in 4.000 s",
     "save 2.000); tool applied in 0.250 s\n", "\"offset\":-2.5,\"front\":\"tool\",",
     "\"total\":4.000000},\"apply_seconds\":0.250000}\n"},
    {"drag", std::nullopt, DragFigures{30, 7.5, 0.125, false}, "6 polygons in 4.000 s",
     "save 2.000); drag of 30 steps to offset 7.5, 0.125 s per step\n", "\"offset\":7.5,\"front\":\"tool\",",
     "\"total\":4.000000},\"drag\":{\"steps\":30,\"offset\":7.5,\"step_seconds\":0.125000,\"cancelled\":false}}\n"},
    {"drag of one step to an offset without a short decimal", std::nullopt, DragFigures{1, unround, 0.125, false},
     "6 polygons in 4.000 s", "save 2.000); drag of 1 step to offset 0.30000000000000004, 0.125 s per step\n",
     "\"offset\":0.30000000000000004,\"front\":\"tool\",",
     "\"drag\":{\"steps\":1,\"offset\":0.30000000000000004,\"step_seconds\":0.125000,\"cancelled\":false}}\n"},
    {"cancelled drag", std::nullopt, DragFigures{3, -1.5, 0.5, true}, "in.obj: 4 points, 1 polygon; drag of 3 steps",
     "in.obj: 4 points, 1 polygon; drag of 3 steps cancelled by escape: the object is unchanged, nothing written\n",
     "\"output\":{\"points\":4,\"polygons\":1},\"offset\":-1.5,\"front\":\"tool\",",
     "\"output\":{\"points\":4,\"polygons\":1},\"offset\":-1.5,\"front\":\"tool\",\"seconds\":{\"load\":0.500000,"
     "\"convert\":0.250000,\"thicken\":0.125000,\"write_back\":1.000000,\"save\":2.000000,\"total\":4.000000},"
     "\"drag\":{\"steps\":3,\"offset\":-1.5,\"step_seconds\":0.500000,\"cancelled\":true}}\n"},
    {"cancelled drag of one step", std::nullopt, DragFigures{1, 2.0, 0.5, true}, "drag of 1 step cancelled",
     "; drag of 1 step cancelled by escape: the object is unchanged, nothing written\n", "\"front\":\"tool\"",
     "\"drag\":{\"steps\":1,\"offset\":2,\"step_seconds\":0.500000,\"cancelled\":true}}\n"},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    ThickenSummary summary;
    summary.input = MeshCounts{4, 1};
    // A cancelled drag leaves the object unchanged, so the output counts are the input's.
    summary.output = row.drag && row.drag->cancelled ? summary.input : MeshCounts{8, 6};
    summary.front = FRONT::TOOL;
    // With a drag, its offset is the summary's. Such lines print no "at offset" part, while the
    // apply row's line does.
    summary.offset = row.drag ? row.drag->offset : -2.5;
    summary.seconds = {0.5, 0.25, 0.125, 1.0, 2.0, 4.0};
    summary.applySeconds = row.applySeconds;
    summary.drag = row.drag;
    const std::string line = FormatSummaryLine(summary, "in.obj", "out.obj");
    const std::string json = FormatSummaryJson(summary);
    EXPECT_NE(line.find(row.lineMiddle), std::string::npos) << line;
    // The tail is compared. std::min keeps substr's start at zero when the line is shorter than
    // the expected ending, so a short line fails the comparison instead of throwing.
    EXPECT_EQ(line.substr(line.size() - std::min(line.size(), row.lineEnd.size())), row.lineEnd);
    EXPECT_NE(json.find(row.jsonMiddle), std::string::npos) << json;
    EXPECT_EQ(json.substr(json.size() - std::min(json.size(), row.jsonEnd.size())), row.jsonEnd);
  }
}
