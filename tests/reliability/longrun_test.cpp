// One process thickens the examples over and over through the generator (in new documents and by
// rebuilding standing ones) and the modeling tool (applied, and now and then dragged and undone),
// with the module's code linked in: every result equals the first of its kind, memory stays flat
// once warmed up, the conversion cache ends empty, and (under the sanitizers) nothing leaks.
// ZORADERO_LONG_RUNS sets the number of runs (default kDefaultRuns, a count the sanitizer build
// finishes quickly); the figures are printed.
#include "longrun.h"
#include "reliability_fixture.h"
#include "utils/meshobject_sync.h"

using namespace reliabilitytest;

namespace
{
constexpr int kDefaultRuns = 60;

using LongRun = ModuleInProcess;
} // namespace

TEST_F(LongRun, ThickeningTheExamplesAgainAndAgainKeepsResultsAndMemorySteadyAndTheCacheEmpty)
{
  RunLongRun({GeneratorInNewDocuments(), GeneratorRebuilt(), ToolApplied(), ToolDraggedAndUndone()},
             LongRunCount(kDefaultRuns));
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);
}
