// One process thickens the examples through the generator over and over, in fresh documents and
// by rebuilding a standing one: memory stays flat once warmed up, the conversion cache ends empty,
// and (under the sanitizers) nothing leaks. ZORADERO_LONG_RUNS sets the number of runs (default
// kDefaultRuns, a count the sanitizer build finishes quickly); the figures are printed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "reliability_fixture.h"
#include "support/diagnostics.h"
#include "thickendocument.h"
#include "utils/meshobject_sync.h"
#include "veriri/evaluation.h"

using namespace reliabilitytest;

namespace
{
constexpr int kDefaultRuns = 60;
// Runs after which memory must have settled; at most half the runs for short counts.
constexpr int kWarmUpRuns = 100;
// How far memory may rise above its settled figure.
constexpr double kAllowedGrowth = 0.05;

// Runs to make: ZORADERO_LONG_RUNS when set to a positive number, else kDefaultRuns.
int LongRunCount()
{
  const char* text = std::getenv("ZORADERO_LONG_RUNS");
  const int runs = text ? std::atoi(text) : 0;
  return runs > 0 ? runs : kDefaultRuns;
}

// The generator's switches for run number run: both offset signs, with and without caps and source.
zhost::ThickenOptions RunOptions(int run)
{
  zhost::ThickenOptions options;
  options.offset = run % 2 == 0 ? 2.0 : -1.5;
  options.noCaps = run % 3 == 1;
  options.removeSource = run % 5 == 2;
  options.parallelBorders = run % 7 == 3;
  return options;
}

// Polygons in the first output object of doc's generator; 0 when there is none.
Int32 OutputPolygonCount(const BaseDocument& doc)
{
  const BaseObject* generator = doc.GetFirstObject();
  const BaseObject* output = generator ? generator->GetCache() : nullptr;
  const BaseObject* thickened = output ? output->GetDown() : nullptr;
  return thickened && thickened->IsInstanceOf(Opolygon)
           ? static_cast<const PolygonObject*>(thickened)->GetPolygonCount()
           : 0;
}

using LongRun = GeneratorProcess;
} // namespace

TEST_F(LongRun, ThickeningTheExamplesAgainAndAgainKeepsMemoryFlatAndTheCacheEmpty)
{
  const std::vector<zhost::PolygonObjectPtr> examples = ReadExamples();
  // One standing document per example, rebuilt every run.
  std::vector<zhost::DocumentPtr> standing;
  for (const zhost::PolygonObjectPtr& example : examples)
  {
    ASSERT_TRUE(example);
    redov::Result<zhost::DocumentPtr> doc = zhost::MakeThickenDocument(CopyOf(*example), RunOptions(0), {});
    ASSERT_TRUE(doc.IsOk()) << doc.GetError().GetMessage();
    standing.push_back(std::move(doc).GetValue());
  }

  const int runs = LongRunCount();
  const int warmUp = std::min(kWarmUpRuns, runs / 2);
  std::size_t settled = 0;
  std::size_t highest = 0;
  testsupport::CaptureDiagnostics diagnostics;
  for (int run = 0; run < runs; ++run)
  {
    for (std::size_t e = 0; e < examples.size(); ++e)
    {
      redov::Result<zhost::DocumentPtr> fresh = zhost::MakeThickenDocument(CopyOf(*examples[e]), RunOptions(run), {});
      ASSERT_TRUE(fresh.IsOk());
      ASSERT_TRUE(EvaluateDocument(fresh.GetValue().get()).IsOk());
      ASSERT_GE(OutputPolygonCount(*fresh.GetValue()), examples[e]->GetPolygonCount()) << "run " << run;

      standing[e]->GetFirstObject()->SetDirty(DIRTYFLAGS::DATA);
      ASSERT_TRUE(EvaluateDocument(standing[e].get()).IsOk());
      ASSERT_GE(OutputPolygonCount(*standing[e]), examples[e]->GetPolygonCount()) << "run " << run;
    }
    ASSERT_EQ(diagnostics.Lines(), std::vector<std::string>()) << "run " << run;
    if (run + 1 == warmUp)
      settled = CurrentMemoryBytes();
    else if (run + 1 > warmUp)
      highest = std::max(highest, CurrentMemoryBytes());
  }
  standing.clear();
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);
  EXPECT_LE(static_cast<double>(highest), (1.0 + kAllowedGrowth) * static_cast<double>(settled))
    << "memory after " << warmUp << " runs: " << settled << " bytes, highest later: " << highest;
  std::printf("long run: %d runs of %zu examples; memory after %d runs %zu bytes, highest afterwards %zu bytes "
              "(%+.2f%%)\n",
              runs, examples.size(), warmUp, settled, highest,
              settled ? 100.0 * (static_cast<double>(highest) / static_cast<double>(settled) - 1.0) : 0.0);
}
