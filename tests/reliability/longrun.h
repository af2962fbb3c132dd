// The long run of the reliability tests: one process thickens the examples through each front end
// of the module in turn, run after run, checking every result against the first of its kind and the
// memory the process holds after each front end's turn. The
// front ends reach the module only through the host (its plugins and its command framework), so the
// same runs serve the module's code linked in process and a module file loaded by the host.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "redov/core/result.h"
#include "reliability_meshes.h"

namespace reliabilitytest
{

// One run of a front end on one example: the shapes of the polygon objects it made. The example
// number lets a front end keep state per example between runs.
using ThickenRun =
  std::function<redov::Result<std::vector<Shape>>(std::size_t exampleNumber, const PolygonObject& example, int run)>;

// One way into the module: its name, how often it takes its turn (every period-th run, from run
// 0) and what one run does.
struct FrontEnd
{
  const char* name;
  int period;
  ThickenRun thicken;
};

// The generator over a copy of the example in a new document, with the run's options.
FrontEnd GeneratorInNewDocuments();

// The generator of one standing document per example (made at its first run with that run's
// options), set dirty and rebuilt every run.
FrontEnd GeneratorRebuilt();

// The modeling tool applied once, as the host's apply action does, to a copy of the example that
// is the active object of a new document in model mode, with the run's options.
FrontEnd ToolApplied();

// The modeling tool dragged over such a document to the run's offset, its result taken, then every
// undo entry undone, which must give back the example (every third run).
FrontEnd ToolDraggedAndUndone();

// The host's migrated command run on such a document's object with legacy modeling command data
// naming the conversion class that serves the thickening command, and the tool's parameters
// (needs a module that registers the thickening command).
FrontEnd MigratedCommand();

// Runs to make: ZORADERO_LONG_RUNS when set to a positive number, else defaultRuns.
int LongRunCount(int defaultRuns);

// Makes runs runs; in each, every front end whose turn it is thickens every example, in the
// table's order. Fails the test at the first run that fails, writes a diagnostic, leaves the
// example as it was, makes fewer polygons than it has, or makes shapes other than the first run of
// the same front end, example and options; and when the memory after a front end's turn rises more
// than 5% above its figure after the warm-up runs (the first 100, at most half of the runs). Prints
// the figures of each front end. The front ends (and their standing documents) are gone when it
// returns.
void RunLongRun(std::vector<FrontEnd> fronts, int runs);

} // namespace reliabilitytest
