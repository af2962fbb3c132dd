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

// The help texts' examples: each command line "  zhost ..." is followed by what it prints, indented
// by four, and a sentence saying what it did; run in order in an empty folder they print just that
// (the seconds aside).
constexpr const char* kExamplesHeading = "Examples (in an empty folder):\n";
// The example the sheet examples start from.
constexpr const char* kSheetExample =
  "  zhost example sheet sheet.obj\n"
  "    sheet.obj: example sheet written, 289 points, 252 faces (0 n-gons), 252 polygons\n";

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

// Checks that a module path names a file.
std::string CheckModulePath(const std::string& path)
{
  if (path.empty())
    return "an empty path names no module file";
  return "";
}

// Adds --verbose.
void AddVerbose(CLI::App& command, bool& verbose)
{
  command.add_flag("--verbose", verbose, "On failure, also print the class of the error and where it was made");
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
  // One group per --only: the words after it are the input and output, not more groups.
  command.add_option("--only", options.only, "Thicken only the polygons of this group (repeatable)")
    ->expected(1)
    ->allow_extra_args(false)
    ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
    ->option_text("GROUP");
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
  AddVerbose(command, options.verbose);
  command
    .add_option("--host-api", options.hostApi,
                "Host API version to offer; loads the module built for it (default: the module's own, " +
                  std::to_string(DefaultHostApi()) + " when no --module is given)")
    ->check(CLI::Range(1, 999999));
  command
    .add_option("--module", options.modulePath,
                "Module file to load (default: the one built with zhost for --host-api); a name without a "
                "folder is a file in the current folder")
    ->check(CLI::Validator(CheckModulePath, "FILE"));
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
  thicken->footer(std::string(kExamplesHeading) + kSheetExample +
                  "  zhost thicken sheet.obj shell.obj --offset 10 --only border\n"
                  "    sheet.obj: 289 points, 252 polygons -> shell.obj: 409 points, 432 polygons at offset 10 in 0.098 s "
                  "(load 0.016, convert 0.025, thicken 0.030, write back 0.007, save 0.013)\n"
                  "thickens the polygons of group \"border\" of sheet.obj by 10 units and writes the shell.\n"
                  "  zhost thicken sheet.obj shell.obj --front tool --selection-mode both\n"
                  "    sheet.obj: 289 points, 252 polygons -> shell.obj: 578 points, 576 polygons at offset 25 by the tool "
                  "in 0.105 s (load 0.019, convert 0.024, thicken 0.037, write back 0.007, save 0.016); tool applied in "
                  "0.069 s\n"
                  "applies the modeling tool once to the whole sheet at the default offset; both surfaces keep the "
                  "selections.\n"
                  "  zhost thicken sheet.obj shell.obj --host-api 20017\n"
                  "    sheet.obj: 289 points, 252 polygons -> shell.obj: 578 points, 576 polygons at offset 25 in 0.122 s "
                  "(load 0.009, convert 0.013, thicken 0.022, write back 0.032, save 0.043)\n"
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
  drag->footer(std::string(kExamplesHeading) + kSheetExample +
               "  zhost drag sheet.obj shell.obj --steps 4,4,2 --scale 0.5\n"
               "    sheet.obj: 289 points, 252 polygons -> shell.obj: 578 points, 576 polygons in 0.101 s (load 0.011, "
               "convert 0.030, thicken 0.033, write back 0.009, save 0.013); drag of 3 steps to offset 5, 0.025 s per "
               "step\n"
               "drags the modeling tool 10 pixels to the right in three steps: the sheet is thickened by 5 units.");
}

// Adds `info` with its argument.
void AddInfo(CLI::App& app, InfoOptions& options)
{
  CLI::App* info = app.add_subcommand("info", "Show the points, polygons, n-gons and tags of a mesh file");
  info->add_option("FILE", options.file, "Mesh file to describe (.obj or .vdoc)")
    ->required()
    ->check(CLI::Validator(CheckMeshFileName, "MESHFILE"));
  AddVerbose(*info, options.verbose);
  info->footer(std::string(kExamplesHeading) +
               "  zhost example prism prism.obj\n"
               "    prism.obj: example prism written, 18 points, 14 faces (2 n-gons), 20 polygons\n"
               "  zhost info prism.obj\n"
               "    prism.obj: 18 points, 14 faces (2 n-gons), 20 polygons\n"
               "      uvw: 20 polygons, 1920 bytes\n"
               "      polygon selection \"sides\": 12 of 20 polygons\n"
               "      polygon selection \"top\": 4 of 20 polygons\n"
               "      polygon selection \"bottom\": 4 of 20 polygons\n"
               "the faces are those of the file, each n-gon one face; the polygons are the pieces the host holds, an\n"
               "n-gon cut into several.");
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
  AddVerbose(*example, options.verbose);
  example->footer(std::string(kExamplesHeading) +
                  "  zhost example grid grid.obj --quads 4096\n"
                  "    grid.obj: example grid written, 4225 points, 4096 faces (0 n-gons), 4096 polygons\n"
                  "writes a wavy 64 x 64 quad grid with UVs.\n"
                  "  zhost example grid grid-shuffled.obj --quads 4096 --shuffle 7\n"
                  "    grid-shuffled.obj: example grid written, 4225 points, 4096 faces (0 n-gons), 4096 polygons\n"
                  "writes the same grid with its points and faces in an order drawn from seed 7.\n"
                  "  zhost example grid grid-seams.obj --quads 4096 --uv-islands 8\n"
                  "    grid-seams.obj: example grid written, 4225 points, 4096 faces (0 n-gons), 4096 polygons\n"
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
