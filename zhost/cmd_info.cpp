// `zhost info` and `zhost example`.
#include <cstdio>

#include "commands.h"
#include "examples.h"
#include "meshfile.h"
#include "meshinfo.h"
#include "objreader.h"

namespace zhost
{

int ReportFailure(const redov::Error& error)
{
  std::fprintf(stderr, "zhost: %s\n", error.GetMessage().c_str());
  return 1;
}

int RunInfoCommand(const InfoOptions& options)
{
  Progress progress("loading " + options.file, ProgressWanted(false));
  redov::Result<PolygonObjectPtr> object = ReadMeshFile(options.file, progress.Callback());
  if (object.IsError())
    return ReportFailure(object.GetError());
  std::fputs(DescribeMesh(*object.GetValue(), options.file).c_str(), stdout);
  return 0;
}

int RunExampleCommand(const ExampleOptions& options)
{
  redov::Result<std::string> text = MakeExampleText(options.name, options.quads, options.shuffle, options.uvIslands);
  if (text.IsError())
    return ReportFailure(text.GetError());
  redov::Result<PolygonObjectPtr> object = ReadObjText(text.GetValue(), options.name + ".obj");
  if (object.IsError())
    return ReportFailure(object.GetError());
  Progress progress("writing " + options.output, ProgressWanted(false));
  redov::Result<void> written = WriteMeshFile(*object.GetValue(), options.output, progress.Callback());
  if (written.IsError())
    return ReportFailure(written.GetError());
  return 0;
}

} // namespace zhost
