// Stage times from profiling passes: outermost passes only, the engine between a conversion and
// its write-back, nothing once the clock is gone; the summary texts.
#include <gtest/gtest.h>

#include "redov/core/profiling.h"
#include "stageclock.h"
#include "summary.h"

using namespace zhost;

namespace
{
REDOV_PROFILING_FUNCTION(g_read, "test", "ReadMeshFile");
REDOV_PROFILING_FUNCTION(g_convert, "test", "InitPolyMeshState");
REDOV_PROFILING_FUNCTION(g_convertInner, "test", "ConvertPolyToMeshObject");
REDOV_PROFILING_FUNCTION(g_sync, "test", "SyncPolyMeshState");
REDOV_PROFILING_FUNCTION(g_other, "test", "SomethingElse");

// A clock the test moves by hand, one second per tick.
StageClock::Clock::time_point g_now;
StageClock::Clock::time_point Now() { return g_now; }
void Tick(int seconds) { g_now += std::chrono::seconds(seconds); }

double Seconds(const StageClock& clock, STAGE stage) { return clock.GetSeconds()[static_cast<std::size_t>(stage)]; }
} // namespace

TEST(StageClock, SumsOutermostPassesAndTheEngineBetweenConversionAndWriteBack)
{
  StageClock clock(&Now);
  {
    redov::ProfilingScope read(g_read);
    Tick(1);
  }
  for (int object = 0; object < 2; ++object)
  {
    {
      redov::ProfilingScope convert(g_convert);
      Tick(2);
      redov::ProfilingScope inner(g_convertInner);
      Tick(3);
    }
    Tick(4);
    {
      redov::ProfilingScope other(g_other);
      Tick(5);
    }
    redov::ProfilingScope sync(g_sync);
    Tick(6);
  }
  EXPECT_EQ(Seconds(clock, STAGE::LOAD), 1.0);
  EXPECT_EQ(Seconds(clock, STAGE::CONVERT), 2 * 5.0) << "the nested conversion is counted once";
  EXPECT_EQ(Seconds(clock, STAGE::THICKEN), 2 * 9.0);
  EXPECT_EQ(Seconds(clock, STAGE::WRITE_BACK), 2 * 6.0);
  EXPECT_EQ(Seconds(clock, STAGE::SAVE), 0.0);
}

TEST(StageClock, DetachesWhenItGoes)
{
  EXPECT_FALSE(redov::IsProfilingActive());
  {
    StageClock clock(&Now);
    EXPECT_TRUE(redov::IsProfilingActive());
  }
  EXPECT_FALSE(redov::IsProfilingActive());
}

TEST(Summary, LineAndJsonCarryCountsAndEveryStage)
{
  ThickenSummary summary;
  summary.input = MeshCounts{4, 1};
  summary.output = MeshCounts{8, 6};
  summary.seconds = {0.5, 0.25, 0.125, 1.0, 2.0, 4.0};
  EXPECT_EQ(FormatSummaryLine(summary, "in.obj", "out.obj"),
            "in.obj: 4 points, 1 polygons -> out.obj: 8 points, 6 polygons in 4.000 s (load 0.500, convert 0.250, "
            "thicken 0.125, write back 1.000, save 2.000)\n");
  EXPECT_EQ(FormatSummaryJson(summary),
            "{\"input\":{\"points\":4,\"polygons\":1},\"output\":{\"points\":8,\"polygons\":6},\"seconds\":{\"load\":"
            "0.500000,\"convert\":0.250000,\"thicken\":0.125000,\"write_back\":1.000000,\"save\":2.000000,\"total\":4."
            "000000}}\n");
}
