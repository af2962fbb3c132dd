// `zhost info` and `zhost example`.
#include "commands.h"
#include "examples.h"
#include "failure.h"
#include "fileio.h"
#include "meshfile.h"
#include "meshinfo.h"
#include "objreader.h"
#include "printable.h"
#include "standardoutput.h"
#include "redov/core/jobsystem.h"

namespace zhost
{
namespace
{
// The example made, as its summary names it: "example prism", or for the grid its quads and shape,
// and the quads asked where they make no grid ("example grid of 8 quads (2 x 4, the nearest grid
// above 7)").
std::string ExampleMade(const ExampleOptions& options)
{
  if (options.name != "grid")
    return "example " + options.name;
  const GridShape shape = GetGridShape(options.quads);
  const int made = shape.columns * shape.rows;
  return "example grid of " + FormatPlainCountOf(made, "quad") + " (" + std::to_string(shape.columns) + " x " +
         std::to_string(shape.rows) +
         (made == options.quads ? ")" : ", the nearest grid above " + std::to_string(options.quads) + ")");
}
} // namespace

int RunInfoCommand(const InfoOptions& options)
{
  const redov::Result<void> started = InWords(redov::SetJobSystemSize(0), options.file, "start the threads");
  if (started.IsError())
    return ReportFailure(started.GetError(), options.verbose);
  Progress progress("loading " + options.file, ProgressWanted(false));
  redov::Result<PolygonObjectPtr> object = ReadMeshFile(options.file, progress.Callback());
  if (object.IsError())
    return ReportFailure(object.GetError(), options.verbose);
  const redov::Result<void> printed = WriteStandardOutput(DescribeMesh(*object.GetValue(), options.file));
  if (printed.IsError())
    return ReportFailure(printed.GetError(), options.verbose);
  return 0;
}

int RunExampleCommand(const ExampleOptions& options)
{
  // An output the save would refuse (a device, a FIFO, a folder) is refused before any work.
  const redov::Result<void> replaceable = OutputFile::CheckTarget(options.output);
  if (replaceable.IsError())
    return ReportFailure(replaceable.GetError(), options.verbose);
  const redov::Result<void> started = InWords(redov::SetJobSystemSize(0), options.output, "start the threads");
  if (started.IsError())
    return ReportFailure(started.GetError(), options.verbose);
  redov::Result<PolygonObjectPtr> object = redov::CatchAllocFailure([&]() -> redov::Result<PolygonObjectPtr> {
    ASSIGN_OR_RETURN(const std::string text,
                     MakeExampleText(options.name, options.quads, options.shuffle, options.uvIslands));
    return ReadObjText(text, options.name + ".obj");
  });
  if (object.IsError())
    return ReportFailure(InWords(object.GetError(), options.output, "make the " + options.name + " example"),
                         options.verbose);
  {
    Progress progress("writing " + options.output, ProgressWanted(false));
    redov::Result<void> written = WriteMeshFile(*object.GetValue(), options.output, progress.Callback());
    if (written.IsError())
      return ReportFailure(written.GetError(), options.verbose);
  }
  const redov::Result<void> printed = WriteStandardOutput(Printable(options.output) + ": " + ExampleMade(options) +
                                                          " written, " + DescribeCounts(*object.GetValue()) + "\n");
  if (printed.IsError())
    return ReportFailure(printed.GetError(), options.verbose);
  return 0;
}

} // namespace zhost
