// `zhost drag`: load the module, read the input, make it the active object of a new document, drag
// the modeling tool over it with a scripted mouse, then write the result, or, after escape, show
// that the object is as it was and write nothing.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "closedshell.h"
#include "commands.h"
#include "failure.h"
#include "fileio.h"
#include "generatorrun.h"
#include "inputfaces.h"
#include "meshfile.h"
#include "modulefile.h"
#include "objwriter.h"
#include "redov/core/jobsystem.h"
#include "res/description/zoraderotool.h"
#include "summary.h"
#include "thickeninput.h"
#include "tooldocument.h"
#include "toolrun.h"

namespace zhost
{
namespace
{
using redov::Result;

REDOV_PROFILING_FUNCTION(g_dragProfile, "zhost/drag", "RunDrag");

// The object's state to compare after a cancelled drag: its OBJ text (points, polygons, n-gons,
// UVs, normals and groups). Empty unless the drag is scripted to end with escape.
Result<std::string> StateBeforeDrag(PolygonObject& object, const DragOptions& options)
{
  if (!options.escape)
    return std::string();
  return WriteObjText(object);
}

// Fails with "input: the cancelled drag left the object changed" unless object is as before.
Result<void> CheckUnchanged(PolygonObject& object, const std::string& before, const std::string& input)
{
  ASSIGN_OR_RETURN(const std::string after, WriteObjText(object));
  if (after != before)
    return redov::IllegalStateError(input + ": the cancelled drag left the object changed");
  return redov::OK;
}

// The drag's figures: steps given, the offset the tool holds now, the mean seconds of a step.
DragFigures FiguresOf(const DragOutcome& outcome, const BaseContainer& parameters, bool cancelled)
{
  DragFigures figures;
  figures.steps = outcome.steps;
  figures.offset = parameters.GetFloat(ZORADEROTOOL_OFFSET);
  figures.secondsPerStep = outcome.seconds / std::max<Int32>(1, outcome.steps);
  figures.cancelled = cancelled;
  return figures;
}

// Why the drag failed: the tool answers only that it failed, at the last step the window gave it.
// An offset that is no longer a finite number is named as the cause; otherwise the same thickening
// at the offset of that step through the generator gives the reason (the tool left the object as
// it was).
redov::Error DragFailure(const DragOptions& options, const DragOutcome& outcome, BaseDocument& document,
                         const std::vector<BaseTag*>& tags, double offset)
{
  const std::string& input = options.thicken.input;
  const std::size_t steps = options.steps.size();
  double summed = 0.0;
  for (std::size_t step = 0; step < steps && step < static_cast<std::size_t>(outcome.steps); ++step)
  {
    summed += options.scale * options.steps[step];
    if (!std::isfinite(summed))
      return redov::IllegalArgumentError(redov::FormatString(
        "@: the drag failed at step @ of @: the offset (scale times the summed steps) is no longer a finite number",
        input, step + 1, steps));
  }
  const redov::Error failed = redov::UnknownError(
    redov::FormatString("@: the modeling tool failed at drag step @ of @ (offset @) and left the object as it was",
                        input, outcome.steps, steps, FormatOffset(offset)));
  return WhyToolFailed(failed, document, tags, options.thicken, offset);
}

// The whole run.
Result<ThickenSummary> RunDrag(const DragOptions& options)
{
  const ThickenOptions& choices = options.thicken;
  // An output the save would refuse (a device, a FIFO, a folder) is refused before any work, also
  // for a drag scripted to end with escape, which would have written it had it finished.
  RETURN_IF_ERROR(OutputFile::CheckTarget(choices.output));
  const bool showProgress = ProgressWanted(choices.quiet);
  RETURN_IF_ERROR(InWords(redov::SetJobSystemSize(choices.threads), choices.input, "start the threads"));
  ASSIGN_OR_RETURN(ModuleHandle module, LoadModuleFile(choices.modulePath, choices.hostApi));
  ASSIGN_OR_RETURN(ToolData * tool, FindModelingTool());
  StageClock clock;
  ThickenSummary summary;
  {
    redov::ProfilingScope profile(g_dragProfile);
    ASSIGN_OR_RETURN(ThickenInput input, LoadThickenInput(choices, showProgress));
    summary.input = input.counts;
    summary.front = FRONT::TOOL;
    const std::vector<BaseTag*> tags = input.tags;
    const std::string dragging = "drag over " + FormatCountOf(summary.input.polygons, "polygon");
    ASSIGN_OR_RETURN(DocumentPtr document, MakeToolDocument(std::move(input.source), input.tags));
    PolygonObject& object = GetToolObject(*document);
    BaseContainer parameters;
    RETURN_IF_ERROR(MakeToolParameters(*tool, *document, choices, parameters));
    ASSIGN_OR_RETURN(const std::string before, StateBeforeDrag(object, options));
    DragOutcome outcome;
    ASSIGN_OR_RETURN(outcome, InWords(redov::CatchAllocFailure([&] {
                                        return DragTool(*tool, *document, parameters,
                                                        DragScript{options.steps, options.scale, options.escape},
                                                        choices.input);
                                      }),
                                      choices.input, dragging));
    summary.drag = FiguresOf(outcome, parameters, options.escape);
    summary.offset = summary.drag->offset;
    if (options.escape)
    {
      RETURN_IF_ERROR(CheckUnchanged(object, before, choices.input));
      summary.output = summary.input;
    }
    else
    {
      if (!outcome.succeeded)
        return InWords(DragFailure(options, outcome, *document, tags, summary.drag->offset), choices.input, dragging);
      RETURN_IF_ERROR(InWords(CheckClosedShell(object, choices, summary.input.points), choices.input,
                              "check the shell of " + FormatCountOf(object.GetPolygonCount(), "polygon")));
      summary.output = CountsOf(object);
      Progress saving("saving " + choices.output, showProgress);
      const Result<void> written = WriteMeshFile(object, choices.output, saving.Callback());
      if (written.IsError())
        return NameShellFaceByInput(written.GetError(), object, choices);
    }
  }
  summary.seconds = clock.GetSeconds();
  return summary;
}
} // namespace

int RunDragCommand(const DragOptions& options)
{
  const Result<ThickenSummary> summary = RunDrag(options);
  if (summary.IsError())
    return ReportFailure(summary.GetError(), options.thicken.verbose);
  const Result<void> printed = PrintSummary(summary.GetValue(), options.thicken);
  if (printed.IsError())
    return ReportFailure(printed.GetError(), options.thicken.verbose);
  return options.escape ? kCancelledExit : 0;
}

} // namespace zhost
