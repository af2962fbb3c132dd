// Command-line parsing with CLI11; its exceptions stay inside this unit.
#include "options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>

#include "examples.h"
#include "meshfile.h"
#include "modulefile.h"

namespace zhost
{
namespace
{
constexpr int kUsageExit = 2;

// Checks that a path names a mesh file kind the program knows.
std::string CheckMeshFileName(const std::string& path)
{
  if (GetMeshFileKind(path) == MESHFILE_KIND::UNKNOWN)
    return path + ": unknown file type (expected " + KnownMeshFileExtensions() + ")";
  return "";
}

// Checks that an offset is a finite number.
std::string CheckFinite(const std::string& text)
{
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value))
    return "'" + text + "' is not a finite number";
  return "";
}

// Adds `thicken` with its options.
void AddThicken(CLI::App& app, ThickenOptions& options)
{
  CLI::App* thicken = app.add_subcommand("thicken", "Thicken the surface of a mesh file into a shell");
  thicken->add_option("INPUT", options.input, "Mesh file to thicken (.obj or .vdoc)")
    ->required()
    ->check(CLI::Validator(CheckMeshFileName, "MESHFILE"));
  thicken->add_option("OUTPUT", options.output, "Mesh file to write the shell to (.obj or .vdoc)")
    ->required()
    ->check(CLI::Validator(CheckMeshFileName, "MESHFILE"));
  thicken->add_option("--offset", options.offset, "Distance of the offset surface along the normals (default 25)")
    ->check(CLI::Validator(CheckFinite, "FINITE"));
  thicken->add_flag("--no-caps", options.noCaps, "Leave the open borders unbridged");
  thicken->add_flag("--no-offset-surface", options.noOffsetSurface, "Make no offset surface");
  thicken->add_flag("--remove-source", options.removeSource, "Drop the source surface from the result");
  thicken->add_flag("--parallel-borders", options.parallelBorders, "Keep open borders parallel to their edges");
  thicken->add_flag("--parallel-extrude", options.parallelExtrude, "Move every point the full offset");
  thicken->add_option("--only", options.only, "Thicken only the polygons of this group (repeatable)");
  thicken->add_option("--threads", options.threads, "Threads of the job system (default: every core)")
    ->check(CLI::Range(1, 4096));
  thicken->add_flag("--json", options.json, "Print the summary as one JSON object");
  thicken->add_flag("--quiet", options.quiet, "Print no summary and no progress");
  thicken
    ->add_option("--host-api", options.hostApi,
                 "Host API version to offer; loads the module built for it (default: the module's own, " +
                   std::to_string(DefaultHostApi()) + " when no --module is given)")
    ->check(CLI::Range(1, 999999));
  thicken->add_option("--module", options.modulePath,
                      "Module file to load (default: the one built with zhost for --host-api)");
  thicken->footer("Example:\n  zhost thicken examples/sheet.obj build/out/sheet.obj --offset 10 --only border\n"
                  "thickens the polygons of group \"border\" of sheet.obj by 10 units and writes the shell.\n"
                  "  zhost thicken examples/sheet.obj build/out/sheet.obj --host-api 20017\n"
                  "thickens with the module built for host API 20017, offering that host API.");
}

// Adds `info` with its argument.
void AddInfo(CLI::App& app, InfoOptions& options)
{
  CLI::App* info = app.add_subcommand("info", "Show the points, polygons, n-gons and tags of a mesh file");
  info->add_option("FILE", options.file, "Mesh file to describe (.obj or .vdoc)")
    ->required()
    ->check(CLI::Validator(CheckMeshFileName, "MESHFILE"));
  info->footer("Example:\n  zhost info examples/prism.obj\n"
               "prints \"examples/prism.obj: 12 points, 14 polygons, 2 n-gons\" and a line per tag.");
}

// Adds `example` with its arguments.
void AddExample(CLI::App& app, ExampleOptions& options)
{
  CLI::App* example = app.add_subcommand("example", "Write one of the generated example meshes");
  example->add_option("NAME", options.name, "Example to write: " + ExampleNames())
    ->required()
    ->check(CLI::IsMember(ExampleNameList()));
  example->add_option("OUTPUT", options.output, "Mesh file to write (.obj or .vdoc)")
    ->required()
    ->check(CLI::Validator(CheckMeshFileName, "MESHFILE"));
  example->add_option("--quads", options.quads, "Quads of the \"grid\" example (default 65536)")
    ->check(CLI::Range(1, 1 << 26));
  example->footer("Example:\n  zhost example grid build/grid.obj --quads 1048576\n"
                  "writes a wavy 1024 x 1024 quad grid with UVs.");
}
} // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv)
{
  CommandLine line;
  CLI::App app("zhost: thickens polygon meshes with the zoradero module", "zhost");
  app.require_subcommand(1);
  AddThicken(app, line.thicken);
  AddInfo(app, line.info);
  AddExample(app, line.example);
  try
  {
    app.parse(argc, argv);
  }
  catch (const CLI::CallForHelp&)
  {
    std::fputs(app.help().c_str(), stdout);
    return line;
  }
  catch (const CLI::ParseError& error)
  {
    if (error.get_exit_code() == 0)
    {
      std::fputs(app.help().c_str(), stdout);
      return line;
    }
    std::fprintf(stderr, "zhost: %s\n", error.what());
    line.exitCode = kUsageExit;
    return line;
  }
  if (app.got_subcommand("thicken"))
    line.command = COMMAND::THICKEN;
  else if (app.got_subcommand("info"))
    line.command = COMMAND::INFO;
  else
    line.command = COMMAND::EXAMPLE;
  return line;
}

} // namespace zhost
