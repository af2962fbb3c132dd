// Command-line parsing with CLI11; its exceptions stay inside this unit.
#include "options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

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

// Adds the input and output files of a thickening command.
void AddInputOutput(CLI::App& command, ThickenOptions& options)
{
  command.add_option("INPUT", options.input, "Mesh file to thicken (.obj or .vdoc)")
    ->required()
    ->check(CLI::Validator(CheckMeshFileName, "MESHFILE"));
  command.add_option("OUTPUT", options.output, "Mesh file to write the shell to (.obj or .vdoc)")
    ->required()
    ->check(CLI::Validator(CheckMeshFileName, "MESHFILE"));
}

// Adds the choices of a thickening that `thicken` and `drag` share; toolOnly collects the options
// that only the modeling tool reads.
void AddThickeningChoices(CLI::App& command, ThickenOptions& options, std::vector<CLI::Option*>& toolOnly)
{
  command.add_flag("--no-caps", options.noCaps, "Leave the open borders unbridged");
  command.add_flag("--no-offset-surface", options.noOffsetSurface, "Make no offset surface");
  command.add_flag("--remove-source", options.removeSource, "Drop the source surface from the result");
  command.add_flag("--parallel-borders", options.parallelBorders, "Keep open borders parallel to their edges");
  command.add_flag("--parallel-extrude", options.parallelExtrude, "Move every point the full offset");
  command.add_option("--only", options.only, "Thicken only the polygons of this group (repeatable)");
  const std::map<std::string, SELECTION_MODE> modes = {
    {"source", SELECTION_MODE::SOURCE}, {"offset", SELECTION_MODE::OFFSET}, {"both", SELECTION_MODE::BOTH}};
  toolOnly.push_back(command
                       .add_option("--selection-mode", options.selectionMode,
                                   "Surfaces that receive the output selections: source, offset or both "
                                   "(tool only; default offset)")
                       ->transform(CLI::CheckedTransformer(modes))
                       ->option_text("source|offset|both"));
  toolOnly.push_back(command.add_flag("--cap-selection", options.capSelection,
                                      "Add the caps of selected borders to the selection (tool only)"));
  command.add_option("--threads", options.threads, "Threads of the job system (default: every core)")
    ->check(CLI::Range(1, 4096));
  command.add_flag("--json", options.json, "Print the summary as one JSON object");
  command.add_flag("--quiet", options.quiet, "Print no summary and no progress");
  command
    .add_option("--host-api", options.hostApi,
                "Host API version to offer; loads the module built for it (default: the module's own, " +
                  std::to_string(DefaultHostApi()) + " when no --module is given)")
    ->check(CLI::Range(1, 999999));
  command.add_option("--module", options.modulePath,
                     "Module file to load (default: the one built with zhost for --host-api)");
}

// Adds `thicken` with its options.
void AddThicken(CLI::App& app, ThickenOptions& options)
{
  CLI::App* thicken = app.add_subcommand("thicken", "Thicken the surface of a mesh file into a shell");
  AddInputOutput(*thicken, options);
  thicken->add_option("--offset", options.offset, "Distance of the offset surface along the normals (default 25)")
    ->check(CLI::Validator(CheckFinite, "FINITE"));
  const std::map<std::string, FRONT> fronts = {{"generator", FRONT::GENERATOR}, {"tool", FRONT::TOOL}};
  thicken
    ->add_option("--front", options.front,
                 "Front end that thickens: generator (an object over the input, the default) or tool (the "
                 "modeling tool applied once to the selected input)")
    ->transform(CLI::CheckedTransformer(fronts))
    ->option_text("generator|tool");
  std::vector<CLI::Option*> toolOnly;
  AddThickeningChoices(*thicken, options, toolOnly);
  // The generator has no selection mode or cap selection: asking for them is a usage error.
  thicken->callback([&options, toolOnly] {
    for (const CLI::Option* option : toolOnly)
    {
      if (option->count() > 0 && options.front != FRONT::TOOL)
        throw CLI::ValidationError(option->get_name(), "needs --front tool");
    }
  });
  thicken->footer("Example:\n  zhost thicken examples/sheet.obj build/out/sheet.obj --offset 10 --only border\n"
                  "thickens the polygons of group \"border\" of sheet.obj by 10 units and writes the shell.\n"
                  "  zhost thicken examples/sheet.obj build/out/sheet.obj --front tool --selection-mode both\n"
                  "applies the modeling tool once to the whole sheet; both surfaces keep the selections.\n"
                  "  zhost thicken examples/sheet.obj build/out/sheet.obj --host-api 20017\n"
                  "thickens with the module built for host API 20017, offering that host API.");
}

// Appends the numbers of a comma-separated list of steps to steps; throws the parser's validation
// error for an entry that is not a finite number (an empty one included).
void ParseSteps(const std::string& list, std::vector<double>& steps)
{
  std::size_t start = 0;
  while (true)
  {
    const std::size_t comma = list.find(',', start);
    const std::string entry = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::string problem = CheckFinite(entry);
    if (!problem.empty())
      throw CLI::ValidationError("--steps", problem);
    steps.push_back(std::strtod(entry.c_str(), nullptr));
    if (comma == std::string::npos)
      return;
    start = comma + 1;
  }
}

// Adds `drag` with its options.
void AddDrag(CLI::App& app, DragOptions& options)
{
  CLI::App* drag =
    app.add_subcommand("drag", "Thicken a mesh file by a scripted mouse drag in a viewport through the modeling tool");
  AddInputOutput(*drag, options.thicken);
  // Split by hand: the parser's own list splitting drops empty entries, which are typing mistakes.
  auto stepLists = std::make_shared<std::vector<std::string>>();
  drag->add_option("--steps", *stepLists, "Horizontal mouse movements in pixels, one per drag step (DX[,DX...])")
    ->required();
  drag->add_option("--scale", options.scale, "The viewport's offset per pixel (default 1)")
    ->check(CLI::Validator(CheckFinite, "FINITE"));
  drag->add_flag("--escape", options.escape,
                 "End the drag with escape: the object stays as it was, nothing is written, exit code 3");
  std::vector<CLI::Option*> toolOnly;
  AddThickeningChoices(*drag, options.thicken, toolOnly);
  drag->callback([&options, stepLists] {
    options.thicken.front = FRONT::TOOL;
    options.steps.clear();
    for (const std::string& list : *stepLists)
      ParseSteps(list, options.steps);
  });
  drag->footer("Example:\n  zhost drag examples/sheet.obj build/out/sheet-drag.obj --steps 4,4,2 --scale 0.5\n"
               "drags the modeling tool 10 pixels to the right in three steps: the sheet is thickened by 5 units.");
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
  example->add_option("--shuffle", options.shuffle,
                      "Write the grid's points and faces in an order drawn from this seed (default 0: in rows)");
  example->add_option("--uv-islands", options.uvIslands,
                      "Cut the grid's UV map into N x N islands with UV seams between them (default 1: no seams)")
    ->check(CLI::Range(1, 256));
  example->footer("Example:\n  zhost example grid build/grid.obj --quads 1048576\n"
                  "writes a wavy 1024 x 1024 quad grid with UVs.\n"
                  "  zhost example grid build/grid-shuffled.obj --quads 1048576 --shuffle 7\n"
                  "writes the same grid with its points and faces in an order drawn from seed 7.\n"
                  "  zhost example grid build/grid-seams.obj --quads 1048576 --uv-islands 8\n"
                  "writes the same grid with its UVs in 8 x 8 islands, split along their seams.");
}
} // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv)
{
  CommandLine line;
  CLI::App app("zhost: thickens polygon meshes with the zoradero module", "zhost");
  app.require_subcommand(1);
  AddThicken(app, line.thicken);
  AddDrag(app, line.drag);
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
  else if (app.got_subcommand("drag"))
    line.command = COMMAND::DRAG;
  else if (app.got_subcommand("info"))
    line.command = COMMAND::INFO;
  else
    line.command = COMMAND::EXAMPLE;
  return line;
}

} // namespace zhost
