// `zhost thicken`: load the module, read the input, thicken it in a new document (under a thickening
// generator that the document evaluates, or in place by applying the modeling tool once), write the
// shell, report.
#include <chrono>
#include <cstdio>

#include "closedshell.h"
#include "commands.h"
#include "failure.h"
#include "fileio.h"
#include "generatorrun.h"
#include "inputfaces.h"
#include "meshfile.h"
#include "modulefile.h"
#include "redov/core/assert.h"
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

REDOV_PROFILING_FUNCTION(g_runProfile, "zhost/thicken", "RunThicken");

// Polygons from which a mesh counts as large: its thickening shows a progress line.
constexpr Int32 kLargeMeshPolygons = 200000;

// Thickens the input in place by applying the modeling tool once; answers the seconds the tool took
// in *applySeconds.
Result<ThickenedDocument> ThickenWithTool(ThickenInput input, const ThickenOptions& options, double* applySeconds)
{
  ASSIGN_OR_RETURN(ToolData * tool, FindModelingTool());
  ASSIGN_OR_RETURN(DocumentPtr document, MakeToolDocument(std::move(input.source), input.tags));
  BaseContainer parameters;
  RETURN_IF_ERROR(MakeToolParameters(*tool, *document, options, parameters));
  const auto start = std::chrono::steady_clock::now();
  const Result<void> applied = ApplyTool(*tool, *document, parameters, options.input);
  if (applied.IsError())
    return WhyToolFailed(applied.GetError(), *document, input.tags, options, parameters.GetFloat(ZORADEROTOOL_OFFSET));
  *applySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  PolygonObject* thickened = &GetToolObject(*document);
  return ThickenedDocument{std::move(document), thickened, parameters.GetFloat(ZORADEROTOOL_OFFSET)};
}

// The whole run.
Result<ThickenSummary> RunThicken(const ThickenOptions& options)
{
  // An output the save would refuse (a device, a FIFO, a folder) is refused before any work.
  RETURN_IF_ERROR(OutputFile::CheckTarget(options.output));
  const bool showProgress = ProgressWanted(options.quiet);
  RETURN_IF_ERROR(InWords(redov::SetJobSystemSize(options.threads), options.input, "start the threads"));
  ASSIGN_OR_RETURN(ModuleHandle module, LoadModuleFile(options.modulePath, options.hostApi));
  StageClock clock;
  ThickenSummary summary;
  {
    redov::ProfilingScope profile(g_runProfile);
    ASSIGN_OR_RETURN(ThickenInput input, LoadThickenInput(options, showProgress));
    summary.input = input.counts;
    summary.front = options.front;
    const std::string thickening = "thicken " + FormatCountOf(summary.input.polygons, "polygon");
    ThickenedDocument result;
    {
      Progress progress("thickening " + options.input, showProgress);
      if (summary.input.polygons >= kLargeMeshPolygons)
        progress.Show();
      if (options.front == FRONT::TOOL)
      {
        double applySeconds = 0.0;
        ASSIGN_OR_RETURN(result, InWords(redov::CatchAllocFailure(
                                           [&] { return ThickenWithTool(std::move(input), options, &applySeconds); }),
                                         options.input, thickening));
        summary.applySeconds = applySeconds;
      }
      else
      {
        ASSIGN_OR_RETURN(
          result, InWords(redov::CatchAllocFailure([&] { return ThickenWithGenerator(std::move(input), options); }),
                          options.input, thickening));
      }
    }
    RETURN_IF_ERROR(InWords(CheckClosedShell(*result.thickened, options, summary.input.points), options.input,
                            "check the shell of " + FormatCountOf(result.thickened->GetPolygonCount(), "polygon")));
    summary.output = CountsOf(*result.thickened);
    summary.offset = result.offset;
    Progress saving("saving " + options.output, showProgress);
    const Result<void> written = WriteMeshFile(*result.thickened, options.output, saving.Callback());
    if (written.IsError())
      return NameShellFaceByInput(written.GetError(), *result.thickened, options);
  }
  summary.seconds = clock.GetSeconds();
  return summary;
}
} // namespace

int RunThickenCommand(const ThickenOptions& options)
{
  const Result<ThickenSummary> summary = RunThicken(options);
  if (summary.IsError())
    return ReportFailure(summary.GetError(), options.verbose);
  const Result<void> printed = PrintSummary(summary.GetValue(), options);
  if (printed.IsError())
    return ReportFailure(printed.GetError(), options.verbose);
  return 0;
}

} // namespace zhost
