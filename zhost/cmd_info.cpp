// `zhost info` and `zhost example`.
#include "commands.h"
#include "examples.h"
#include "failure.h"
#include "meshfile.h"
#include "meshinfo.h"
#include "objreader.h"
#include "printable.h"
#include "standardoutput.h"

namespace zhost
{

int RunInfoCommand(const InfoOptions& options)
{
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
  redov::Result<std::string> text = MakeExampleText(options.name, options.quads, options.shuffle, options.uvIslands);
  if (text.IsError())
    return ReportFailure(InWords(text.GetError(), options.output, "make the " + options.name + " example"),
                         options.verbose);
  redov::Result<PolygonObjectPtr> object = ReadObjText(text.GetValue(), options.name + ".obj");
  if (object.IsError())
    return ReportFailure(InWords(object.GetError(), options.output, "make the " + options.name + " example"),
                         options.verbose);
  {
    Progress progress("writing " + options.output, ProgressWanted(false));
    redov::Result<void> written = WriteMeshFile(*object.GetValue(), options.output, progress.Callback());
    if (written.IsError())
      return ReportFailure(written.GetError(), options.verbose);
  }
  const redov::Result<void> printed = WriteStandardOutput(Printable(options.output) + ": example " + options.name +
                                                          " written, " + DescribeCounts(*object.GetValue()) + "\n");
  if (printed.IsError())
    return ReportFailure(printed.GetError(), options.verbose);
  return 0;
}

} // namespace zhost
