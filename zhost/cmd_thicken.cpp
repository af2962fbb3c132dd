// `zhost thicken`: load the module, read the input, place it under a thickening generator in a new
// document, evaluate the document, write the generator's output, report.
#include <cstdio>

#include "commands.h"
#include "meshfile.h"
#include "modulefile.h"
#include "redov/core/assert.h"
#include "redov/core/jobsystem.h"
#include "summary.h"
#include "thickendocument.h"
#include "veriri/evaluation.h"

namespace zhost
{
namespace
{
using redov::Result;

REDOV_PROFILING_FUNCTION(g_runProfile, "zhost/thicken", "RunThicken");

// Polygons from which a mesh counts as large: its thickening shows a progress line.
constexpr Int32 kLargeMeshPolygons = 200000;

// Points and polygons of object.
MeshCounts CountsOf(const PolygonObject& object)
{
  return MeshCounts{object.GetPointCount(), object.GetPolygonCount()};
}

// Builds the document's generator outputs. A build that fails reports on the diagnostic output
// and still answers an object, so any line reported meanwhile fails the run as "input: line".
Result<void> EvaluateThickening(BaseDocument& document, const std::string& input)
{
  std::vector<std::string> reported;
  redov::DiagnosticSink previous =
    redov::SetDiagnosticSink([&reported](const std::string& line) { reported.push_back(line); });
  const Result<void> evaluated = EvaluateDocument(&document);
  redov::SetDiagnosticSink(std::move(previous));
  if (evaluated.IsError())
    return redov::IllegalStateError(input + ": " + evaluated.GetError().GetMessage());
  if (!reported.empty())
    return redov::IllegalStateError(input + ": " + reported.front());
  return redov::OK;
}

// The thickened object: the polygon object under the generator's output.
Result<PolygonObject*> GetThickenedObject(BaseDocument& document, const std::string& input)
{
  const BaseObject* generator = document.GetFirstObject();
  const BaseObject* output = generator ? generator->GetCache() : nullptr;
  BaseObject* thickened = output ? output->GetDown() : nullptr;
  if (!thickened || !thickened->IsInstanceOf(Opolygon))
    return redov::IllegalStateError(input + ": the generator gave no polygon object");
  return static_cast<PolygonObject*>(thickened);
}

// The whole run.
Result<ThickenSummary> RunThicken(const ThickenOptions& options)
{
  const bool showProgress = ProgressWanted(options.quiet);
  RETURN_IF_ERROR(redov::SetJobSystemSize(options.threads));
  ASSIGN_OR_RETURN(ModuleHandle module, LoadModuleFile(options.modulePath));
  StageClock clock;
  ThickenSummary summary;
  {
    redov::ProfilingScope profile(g_runProfile);
    Progress loading("loading " + options.input, showProgress);
    ASSIGN_OR_RETURN(PolygonObjectPtr source, ReadMeshFile(options.input, loading.Callback()));
    summary.input = CountsOf(*source);
    RETURN_IF_ERROR(CheckThickenInput(*source, options.input));
    ASSIGN_OR_RETURN(const std::vector<BaseTag*> tags, FindGroupTags(*source, options.only, options.input));
    ASSIGN_OR_RETURN(DocumentPtr document, MakeThickenDocument(std::move(source), options, tags));
    {
      Progress thickening("thickening " + options.input, showProgress);
      if (summary.input.polygons >= kLargeMeshPolygons)
        thickening.Show();
      RETURN_IF_ERROR(EvaluateThickening(*document, options.input));
    }
    ASSIGN_OR_RETURN(PolygonObject * thickened, GetThickenedObject(*document, options.input));
    summary.output = CountsOf(*thickened);
    Progress saving("saving " + options.output, showProgress);
    RETURN_IF_ERROR(WriteMeshFile(*thickened, options.output, saving.Callback()));
  }
  summary.seconds = clock.GetSeconds();
  return summary;
}
} // namespace

int RunThickenCommand(const ThickenOptions& options)
{
  const Result<ThickenSummary> summary = RunThicken(options);
  if (summary.IsError())
    return ReportFailure(summary.GetError());
  if (options.json)
    std::fputs(FormatSummaryJson(summary.GetValue()).c_str(), stdout);
  else if (!options.quiet)
    std::fputs(FormatSummaryLine(summary.GetValue(), options.input, options.output).c_str(), stdout);
  return 0;
}

} // namespace zhost
