// The long run of the module built for the modeling command (host API 23000), loaded from its file
// as the host loads it: the generator, the tool and the host's migrated command all reach the
// thickening command. Every result equals the first of its kind, memory stays flat once warmed up
// and nothing leaks. This build keeps no conversion cache: the host's migrated command converts
// with free-standing states that each call releases, so one left behind shows as a leak.
// ZORADERO_LONG_RUNS sets the number of runs (default kDefaultRuns); the figures are printed.
#include <gtest/gtest.h>

#include <optional>

#include "longrun.h"
#include "modulefile.h"

using namespace reliabilitytest;

namespace
{
constexpr int kDefaultRuns = 60;

// Loads the module file for the test and unloads it afterwards.
class CommandBuildLongRun : public testing::Test
{
protected:
  void SetUp() override
  {
    redov::Result<zhost::ModuleHandle> loaded = zhost::LoadModuleFile(ZORADERO_MODULE_23000, 0);
    ASSERT_TRUE(loaded.IsOk()) << loaded.GetError().ToString();
    module.emplace(std::move(loaded).GetValue());
  }
  void TearDown() override { module.reset(); }

  std::optional<zhost::ModuleHandle> module;
};
} // namespace

TEST_F(CommandBuildLongRun, ThickeningTheExamplesAgainAndAgainKeepsResultsAndMemorySteady)
{
  RunLongRun({GeneratorInNewDocuments(), GeneratorRebuilt(), ToolApplied(), ToolDraggedAndUndone(), MigratedCommand()},
             LongRunCount(kDefaultRuns));
}
