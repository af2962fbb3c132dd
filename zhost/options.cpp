// Command-line parsing. CLI11 splits the line into the command, its options and arguments and
// writes the help; every value is read here, strictly, and every usage error is put into words here.
// CLI11's exceptions stay inside this unit.
#include "options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <map>

#include "examples.h"
#include "failure.h"
#include "meshfile.h"
#include "modulefile.h"
#include "objparse.h"
#include "standardoutput.h"

namespace zhost
{
namespace
{
using redov::Result;

constexpr int kUsageExit = 2;

// The ranges of the options that take whole numbers.
constexpr long long kMostThreads = 4096;
constexpr long long kMostHostApi = 999999;
constexpr long long kMostQuads = 1 << 26;
constexpr long long kMostUvIslands = 256;

// The commands, each with the line that shows how it is used.
struct CommandUse
{
  const char* name;
  const char* use;
};
constexpr CommandUse kCommands[] = {
  {"thicken", "zhost thicken INPUT OUTPUT [options]"},
  {"drag", "zhost drag INPUT OUTPUT --steps DX[,DX...] [options]"},
  {"info", "zhost info FILE [--verbose]"},
  {"example", "zhost example NAME OUTPUT [options]"},
};
constexpr const char* kCommandList =
  "the commands are thicken, drag, info and example (zhost COMMAND --help shows how to use each)";

// The help texts' examples: each command line "  zhost ..." is followed by what it prints, indented
// by four, and a sentence saying what it did; run in order in an empty folder they print just that
// (the seconds aside).
constexpr const char* kExamplesHeading = "Examples (in an empty folder):\n";
// The example the sheet examples start from.
constexpr const char* kSheetExample =
  "  zhost example sheet sheet.obj\n"
  "    sheet.obj: example sheet written, 289 points, 252 faces (0 n-gons), 252 polygons\n";

// What the value of each option that takes one must be, as the messages name it.
const std::map<std::string, std::string>& ValueTakes()
{
  static const std::map<std::string, std::string> takes = {
    {"--offset", "a finite decimal number"},
    {"--scale", "a finite decimal number"},
    {"--steps", "finite decimal numbers separated by commas"},
    {"--front", "generator or tool"},
    {"--selection-mode", "source, offset or both"},
    {"--only", "a group name"},
    {"--threads", "a whole number from 1 to " + std::to_string(kMostThreads)},
    {"--host-api", "a whole number from 1 to " + std::to_string(kMostHostApi)},
    {"--module", "the path of a module file"},
    {"--quads", "a whole number from 1 to " + std::to_string(kMostQuads)},
    {"--shuffle", "a whole number from 0 to " + std::to_string(UINT_MAX)},
    {"--uv-islands", "a whole number from 1 to " + std::to_string(kMostUvIslands)},
  };
  return takes;
}

// What the value of option name must be ("a value" for an option the table does not know).
std::string Takes(const std::string& name)
{
  const auto found = ValueTakes().find(name);
  return found == ValueTakes().end() ? "a value" : found->second;
}

// A usage error saying problem.
redov::Error UsageError(const std::string& problem) { return redov::IllegalArgumentError(problem); }

// "name: expected what it takes, 'value'".
redov::Error NotWhatItTakes(const std::string& name, const std::string& value)
{
  return UsageError(name + ": expected " + Takes(name) + ", '" + value + "'");
}

// How command is used: "zhost thicken INPUT OUTPUT [options]".
std::string UseOf(const std::string& command)
{
  for (const CommandUse& known : kCommands)
  {
    if (command == known.name)
      return known.use;
  }
  return "zhost COMMAND [options]";
}

// Adds an option that takes a value (--name VALUE or --name=VALUE). The parser only collects the
// values as they were typed, one each time the option is given; they are read after the parse.
CLI::Option* AddValue(CLI::App& command, const std::string& name, const std::string& description,
                      const std::string& text)
{
  return command.add_option(name, CLI::callback_t(), description)
    ->expected(1)
    ->allow_extra_args(false)
    ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
    ->option_text(text);
}

// Adds an argument (a file or a name) that command needs, collected as typed.
void AddArgument(CLI::App& command, const std::string& name, const std::string& description)
{
  command.add_option(name, CLI::callback_t(), description)->required();
}

// Adds a flag; what it collects is read after the parse.
void AddFlag(CLI::App& command, const std::string& name, const std::string& description)
{
  command.add_flag(name, description);
}

// The values given to option (or argument) name of command, in the order given.
const std::vector<std::string>& Values(const CLI::App& command, const std::string& name)
{
  static const std::vector<std::string> none;
  const CLI::Option* option = command.get_option_no_throw(name);
  return option ? option->results() : none;
}

// The usage error of option name given times times.
redov::Error GivenTwiceError(const std::string& name, std::size_t times)
{
  return UsageError(redov::FormatString("@ is given @ times; give it once", name, times));
}

// The one value given to option name, or null when it was not given; fails when it was given more
// than once.
Result<const std::string*> OneValue(const CLI::App& command, const std::string& name)
{
  const std::vector<std::string>& values = Values(command, name);
  if (values.size() > 1)
    return GivenTwiceError(name, values.size());
  return values.empty() ? nullptr : &values.front();
}

// The value of an argument the parse found present.
const std::string& ArgumentValue(const CLI::App& command, const std::string& name)
{
  return Values(command, name).front();
}

// Reads flag name: set when given; fails for a value given to it (--json=yes) and when it is given
// more than once.
Result<void> ReadFlag(const CLI::App& command, const std::string& name, bool& value)
{
  const CLI::Option* flag = command.get_option_no_throw(name);
  for (const std::string& given : flag->results())
  {
    if (given != "true")
      return UsageError(name + ": takes no value, '" + given + "'");
  }
  if (flag->count() > 1)
    return GivenTwiceError(name, flag->count());
  value = value || flag->count() > 0;
  return redov::OK;
}

// Reads a decimal number wholly as the OBJ reader reads a coordinate: no hex, no blanks, finite.
Result<void> ReadDecimal(const std::string& name, const std::string& text, double& value)
{
  if (!ReadObjNumber(text, value))
    return NotWhatItTakes(name, text);
  return redov::OK;
}

// Reads the decimal number of option name when it was given.
Result<void> ReadDecimalOption(const CLI::App& command, const std::string& name, std::optional<double>& value)
{
  ASSIGN_OR_RETURN(const std::string* text, OneValue(command, name));
  if (!text)
    return redov::OK;
  double number = 0.0;
  RETURN_IF_ERROR(ReadDecimal(name, *text, number));
  value = number;
  return redov::OK;
}

// Reads the whole number of option name, from lowest to highest, when it was given: decimal digits
// and nothing else (no sign, no blanks, no hex).
template <typename T>
Result<void> ReadWholeOption(const CLI::App& command, const std::string& name, long long lowest, long long highest,
                             T& value)
{
  ASSIGN_OR_RETURN(const std::string* text, OneValue(command, name));
  if (!text)
    return redov::OK;
  long long number = 0;
  const char* const end = text->data() + text->size();
  const std::from_chars_result parsed = std::from_chars(text->data(), end, number);
  const bool digits = !text->empty() && std::isdigit(static_cast<unsigned char>(text->front()));
  if (!digits || parsed.ptr != end || parsed.ec != std::errc() || number < lowest || number > highest)
    return NotWhatItTakes(name, *text);
  value = static_cast<T>(number);
  return redov::OK;
}

// Reads option name, one of the words of choices, when it was given.
template <typename T>
Result<void> ReadChoiceOption(const CLI::App& command, const std::string& name, const std::map<std::string, T>& choices,
                              T& value)
{
  ASSIGN_OR_RETURN(const std::string* text, OneValue(command, name));
  if (!text)
    return redov::OK;
  const auto found = choices.find(*text);
  if (found == choices.end())
    return NotWhatItTakes(name, *text);
  value = found->second;
  return redov::OK;
}

// Reads argument name, the path of a mesh file of a kind the program knows.
Result<void> ReadMeshFileName(const CLI::App& command, const std::string& name, std::string& path)
{
  path = ArgumentValue(command, name);
  if (GetMeshFileKind(path) == MESHFILE_KIND::UNKNOWN)
    return UsageError(path + ": unknown file type (expected " + KnownMeshFileExtensions() + ")");
  return redov::OK;
}

// Fails when option name, which applies only where applies is true, was given anyway: "name: needs
// condition".
Result<void> CheckApplies(const CLI::App& command, const std::string& name, bool applies, const std::string& condition)
{
  const CLI::Option* option = command.get_option_no_throw(name);
  if (option->count() > 0 && !applies)
    return UsageError(name + ": needs " + condition);
  return redov::OK;
}

// True when arg looks like an option (-x, --name), not a value such as -2.
bool LooksLikeOption(const std::string& arg)
{
  return arg.size() > 1 && arg[0] == '-' && !std::isdigit(static_cast<unsigned char>(arg[1])) && arg[1] != '.';
}

// Fails for what the parse left over: anything before the command, an option the command does not
// have, an argument too many.
Result<void> CheckLeftOver(const CLI::App& app, const CLI::App& command)
{
  const std::vector<std::string> beforeCommand = app.remaining();
  if (!beforeCommand.empty())
    return UsageError("'" + beforeCommand.front() + "' comes before the command; use: " + UseOf(command.get_name()));
  const std::vector<std::string> leftOver = command.remaining();
  for (const std::string& arg : leftOver)
  {
    if (LooksLikeOption(arg))
      return UsageError(redov::FormatString("@ has no option @; zhost @ --help lists its options", command.get_name(),
                                            arg.substr(0, arg.find('=')), command.get_name()));
  }
  if (!leftOver.empty())
    return UsageError("unexpected argument '" + leftOver.front() + "'; use: " + UseOf(command.get_name()));
  return redov::OK;
}

// Fails for the first argument or option that command needs and was not given.
Result<void> CheckRequired(const CLI::App& command)
{
  for (const CLI::Option* option : command.get_options())
  {
    if (option->get_required() && option->count() == 0)
      return UsageError(option->get_name() + " is missing; use: " + UseOf(command.get_name()));
  }
  return redov::OK;
}

// Reads the files and thickening choices that `thicken` and `drag` share.
Result<void> ReadThickeningChoices(const CLI::App& command, ThickenOptions& options)
{
  RETURN_IF_ERROR(ReadMeshFileName(command, "INPUT", options.input));
  RETURN_IF_ERROR(ReadMeshFileName(command, "OUTPUT", options.output));
  RETURN_IF_ERROR(ReadFlag(command, "--no-caps", options.noCaps));
  RETURN_IF_ERROR(ReadFlag(command, "--no-offset-surface", options.noOffsetSurface));
  RETURN_IF_ERROR(ReadFlag(command, "--remove-source", options.removeSource));
  RETURN_IF_ERROR(ReadFlag(command, "--parallel-borders", options.parallelBorders));
  RETURN_IF_ERROR(ReadFlag(command, "--parallel-extrude", options.parallelExtrude));
  options.only = Values(command, "--only");
  const std::map<std::string, SELECTION_MODE> modes = {
    {"source", SELECTION_MODE::SOURCE}, {"offset", SELECTION_MODE::OFFSET}, {"both", SELECTION_MODE::BOTH}};
  SELECTION_MODE mode = SELECTION_MODE::OFFSET;
  RETURN_IF_ERROR(ReadChoiceOption(command, "--selection-mode", modes, mode));
  if (!Values(command, "--selection-mode").empty())
    options.selectionMode = mode;
  RETURN_IF_ERROR(ReadFlag(command, "--cap-selection", options.capSelection));
  RETURN_IF_ERROR(ReadWholeOption(command, "--threads", 1, kMostThreads, options.threads));
  RETURN_IF_ERROR(ReadFlag(command, "--json", options.json));
  RETURN_IF_ERROR(ReadFlag(command, "--quiet", options.quiet));
  RETURN_IF_ERROR(ReadFlag(command, "--verbose", options.verbose));
  RETURN_IF_ERROR(ReadWholeOption(command, "--host-api", 1, kMostHostApi, options.hostApi));
  ASSIGN_OR_RETURN(const std::string* module, OneValue(command, "--module"));
  if (module && module->empty())
    return NotWhatItTakes("--module", *module);
  options.modulePath = module ? *module : "";
  // The generator has no selection mode or cap selection.
  const bool tool = options.front == FRONT::TOOL;
  RETURN_IF_ERROR(CheckApplies(command, "--selection-mode", tool, "--front tool"));
  return CheckApplies(command, "--cap-selection", tool, "--front tool");
}

// Reads the options of `thicken`.
Result<void> ReadThicken(const CLI::App& command, ThickenOptions& options)
{
  RETURN_IF_ERROR(ReadDecimalOption(command, "--offset", options.offset));
  const std::map<std::string, FRONT> fronts = {{"generator", FRONT::GENERATOR}, {"tool", FRONT::TOOL}};
  RETURN_IF_ERROR(ReadChoiceOption(command, "--front", fronts, options.front));
  return ReadThickeningChoices(command, options);
}

// Reads the options of `drag`; each --steps is a comma-separated list whose every entry is a
// number (split here: an empty entry is a typing mistake, not nothing).
Result<void> ReadDrag(const CLI::App& command, DragOptions& options)
{
  options.thicken.front = FRONT::TOOL;
  for (const std::string& list : Values(command, "--steps"))
  {
    std::size_t start = 0;
    while (true)
    {
      const std::size_t comma = list.find(',', start);
      const std::string entry = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      double step = 0.0;
      if (!ReadObjNumber(entry, step))
        return NotWhatItTakes("--steps", list);
      options.steps.push_back(step);
      if (comma == std::string::npos)
        break;
      start = comma + 1;
    }
  }
  std::optional<double> scale;
  RETURN_IF_ERROR(ReadDecimalOption(command, "--scale", scale));
  options.scale = scale.value_or(options.scale);
  RETURN_IF_ERROR(ReadFlag(command, "--escape", options.escape));
  return ReadThickeningChoices(command, options.thicken);
}

// Reads the argument and option of `info`.
Result<void> ReadInfo(const CLI::App& command, InfoOptions& options)
{
  RETURN_IF_ERROR(ReadMeshFileName(command, "FILE", options.file));
  return ReadFlag(command, "--verbose", options.verbose);
}

// Reads the arguments and options of `example`; the grid's options are refused for the others.
Result<void> ReadExample(const CLI::App& command, ExampleOptions& options)
{
  options.name = ArgumentValue(command, "NAME");
  const std::vector<std::string> names = ExampleNameList();
  if (std::find(names.begin(), names.end(), options.name) == names.end())
    return UsageError("NAME: expected an example name (" + ExampleNames() + "), '" + options.name + "'");
  RETURN_IF_ERROR(ReadMeshFileName(command, "OUTPUT", options.output));
  RETURN_IF_ERROR(ReadWholeOption(command, "--quads", 1, kMostQuads, options.quads));
  RETURN_IF_ERROR(ReadWholeOption(command, "--shuffle", 0, UINT_MAX, options.shuffle));
  RETURN_IF_ERROR(ReadWholeOption(command, "--uv-islands", 1, kMostUvIslands, options.uvIslands));
  const bool grid = options.name == "grid";
  for (const char* gridOnly : {"--quads", "--shuffle", "--uv-islands"})
    RETURN_IF_ERROR(CheckApplies(command, gridOnly, grid, "the grid example"));
  return ReadFlag(command, "--verbose", options.verbose);
}

// Reads the parsed line into line (its command set); fails with the first usage error: no command
// or an unknown one, an option or argument the command does not take, a missing one, a value that
// is not what its option takes.
Result<void> ReadCommandLine(const CLI::App& app, CommandLine& line)
{
  const std::vector<CLI::App*> parsed = app.get_subcommands();
  const CLI::App* command = parsed.empty() ? nullptr : parsed.front();
  if (!command)
  {
    const std::vector<std::string> leftOver = app.remaining();
    if (leftOver.empty())
      return UsageError(std::string("a command is needed; ") + kCommandList);
    return UsageError("unknown command '" + leftOver.front() + "'; " + kCommandList);
  }
  RETURN_IF_ERROR(CheckLeftOver(app, *command));
  RETURN_IF_ERROR(CheckRequired(*command));
  const std::string& name = command->get_name();
  if (name == "thicken")
  {
    RETURN_IF_ERROR(ReadThicken(*command, line.thicken));
    line.command = COMMAND::THICKEN;
  }
  else if (name == "drag")
  {
    RETURN_IF_ERROR(ReadDrag(*command, line.drag));
    line.command = COMMAND::DRAG;
  }
  else if (name == "info")
  {
    RETURN_IF_ERROR(ReadInfo(*command, line.info));
    line.command = COMMAND::INFO;
  }
  else
  {
    RETURN_IF_ERROR(ReadExample(*command, line.example));
    line.command = COMMAND::EXAMPLE;
  }
  return redov::OK;
}

// Adds --verbose.
void AddVerbose(CLI::App& command)
{
  AddFlag(command, "--verbose", "On failure, also print the class of the error and where it was made");
}

// Adds the input and output files of a thickening command.
void AddInputOutput(CLI::App& command)
{
  AddArgument(command, "INPUT", "Mesh file to thicken (.obj or .vdoc)");
  AddArgument(command, "OUTPUT", "Mesh file to write the shell to (.obj or .vdoc)");
}

// Adds the choices of a thickening that `thicken` and `drag` share.
void AddThickeningChoices(CLI::App& command)
{
  AddFlag(command, "--no-caps", "Leave the open borders unbridged");
  AddFlag(command, "--no-offset-surface", "Make no offset surface");
  AddFlag(command, "--remove-source", "Drop the source surface from the result");
  AddFlag(command, "--parallel-borders", "Keep open borders parallel to their edges");
  AddFlag(command, "--parallel-extrude", "Move every point the full offset");
  // One group per --only: the words after it are the input and output, not more groups.
  AddValue(command, "--only", "Thicken only the polygons of this group (repeatable)", "GROUP");
  AddValue(command, "--selection-mode",
           "Surfaces that receive the output selections: source, offset or both (tool only; default offset)",
           "source|offset|both");
  AddFlag(command, "--cap-selection", "Add the caps of selected borders to the selection (tool only)");
  AddValue(command, "--threads",
           "Threads of the job system, 1 to " + std::to_string(kMostThreads) + " (default: every core)", "N");
  AddFlag(command, "--json", "Print the summary as one JSON object");
  AddFlag(command, "--quiet", "Print no summary and no progress");
  AddVerbose(command);
  AddValue(command, "--host-api",
           "Host API version to offer, 1 to " + std::to_string(kMostHostApi) +
             "; loads the module built for it (default: the module's own, " + std::to_string(DefaultHostApi()) +
             " when no --module is given)",
           "VERSION");
  AddValue(command, "--module",
           "Module file to load (default: the one built with zhost for --host-api); a name without a folder is a "
           "file in the current folder",
           "FILE");
}

// Adds `thicken` with its options.
void AddThicken(CLI::App& app)
{
  CLI::App* thicken = app.add_subcommand("thicken", "Thicken the surface of a mesh file into a shell");
  AddInputOutput(*thicken);
  AddValue(*thicken, "--offset",
           "Distance of the offset surface along the normals, a decimal number such as -2.5 or 1e3 (default 25)",
           "NUMBER");
  AddValue(*thicken, "--front",
           "Front end that thickens: generator (an object over the input, the default) or tool (the modeling tool "
           "applied once to the selected input)",
           "generator|tool");
  AddThickeningChoices(*thicken);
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

// Adds `drag` with its options.
void AddDrag(CLI::App& app)
{
  CLI::App* drag =
    app.add_subcommand("drag", "Thicken a mesh file by a scripted mouse drag in a viewport through the modeling tool");
  AddInputOutput(*drag);
  AddValue(*drag, "--steps",
           "Horizontal mouse movements in pixels, one per drag step, decimal numbers (required; repeatable)",
           "DX[,DX...]")
    ->required();
  AddValue(*drag, "--scale", "The viewport's offset per pixel, a decimal number (default 1)", "NUMBER");
  AddFlag(*drag, "--escape", "End the drag with escape: the object stays as it was, nothing is written, exit code 3");
  AddThickeningChoices(*drag);
  drag->footer(std::string(kExamplesHeading) + kSheetExample +
               "  zhost drag sheet.obj shell.obj --steps 4,4,2 --scale 0.5\n"
               "    sheet.obj: 289 points, 252 polygons -> shell.obj: 578 points, 576 polygons in 0.101 s (load 0.011, "
               "convert 0.030, thicken 0.033, write back 0.009, save 0.013); drag of 3 steps to offset 5, 0.025 s per "
               "step\n"
               "drags the modeling tool 10 pixels to the right in three steps: the sheet is thickened by 5 units.");
}

// Adds `info` with its argument.
void AddInfo(CLI::App& app)
{
  CLI::App* info = app.add_subcommand("info", "Show the points, polygons, n-gons and tags of a mesh file");
  AddArgument(*info, "FILE", "Mesh file to describe (.obj or .vdoc)");
  AddVerbose(*info);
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
void AddExample(CLI::App& app)
{
  CLI::App* example = app.add_subcommand("example", "Write one of the generated example meshes");
  AddArgument(*example, "NAME", "Example to write: " + ExampleNames());
  AddArgument(*example, "OUTPUT", "Mesh file to write (.obj or .vdoc)");
  AddValue(*example, "--quads",
           "Quads of the grid example, 1 to " + std::to_string(kMostQuads) +
             " (default 65536); where they make no grid at most twice as long as wide, the nearest such grid above",
           "N");
  AddValue(*example, "--shuffle",
           "Write the grid's points and faces in an order drawn from this seed (default 0: in rows)", "SEED");
  AddValue(*example, "--uv-islands",
           "Cut the grid's UV map into N x N islands with UV seams between them, N from 1 to " +
             std::to_string(kMostUvIslands) + " (default 1: no seams)",
           "N");
  AddVerbose(*example);
  example->footer(std::string(kExamplesHeading) +
                  "  zhost example grid grid.obj --quads 4096\n"
                  "    grid.obj: example grid of 4096 quads (64 x 64) written, 4225 points, 4096 faces (0 n-gons), "
                  "4096 polygons\n"
                  "writes a wavy 64 x 64 quad grid with UVs.\n"
                  "  zhost example grid grid-shuffled.obj --quads 4096 --shuffle 7\n"
                  "    grid-shuffled.obj: example grid of 4096 quads (64 x 64) written, 4225 points, 4096 faces (0 "
                  "n-gons), 4096 polygons\n"
                  "writes the same grid with its points and faces in an order drawn from seed 7.\n"
                  "  zhost example grid grid-seams.obj --quads 4096 --uv-islands 8\n"
                  "    grid-seams.obj: example grid of 4096 quads (64 x 64) written, 4225 points, 4096 faces (0 "
                  "n-gons), 4096 polygons\n"
                  "writes the same grid with its UVs in 8 x 8 islands, split along their seams.\n"
                  "  zhost example grid grid-wide.obj --quads 1000\n"
                  "    grid-wide.obj: example grid of 1000 quads (25 x 40) written, 1066 points, 1000 faces (0 "
                  "n-gons), 1000 polygons\n"
                  "writes exactly the quads asked, in a grid whose long side is at most twice its short one.\n"
                  "  zhost example grid grid-prime.obj --quads 1021\n"
                  "    grid-prime.obj: example grid of 1023 quads (31 x 33, the nearest grid above 1021) written, "
                  "1088 points, 1023 faces (0 n-gons), 1023 polygons\n"
                  "1021 quads make no such grid: the one with the fewest quads above them is written.");
}

// Prints the help of the command the line names; a failed write ends the run as failed.
int PrintHelp(const CLI::App& app)
{
  const Result<void> printed = WriteStandardOutput(app.help());
  return printed.IsOk() ? 0 : ReportFailure(printed.GetError(), false);
}

// The usage error of an option that takes a value and ends the line without one.
redov::Error ValueMissingError(int argc, const char* const* argv)
{
  const std::string last = argv[argc - 1];
  const std::string name = last.substr(0, last.find('='));
  return UsageError(name + ": expected " + Takes(name) + " after it");
}
} // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv)
{
  CommandLine line;
  CLI::App app("zhost: thickens polygon meshes with the zoradero module", "zhost");
  app.require_subcommand(1);
  // What the parse leaves over is refused in words below (the commands inherit this).
  app.allow_extras();
  AddThicken(app);
  AddDrag(app);
  AddInfo(app);
  AddExample(app);
  Result<void> read = redov::OK;
  try
  {
    app.parse(argc, argv);
    read = ReadCommandLine(app, line);
  }
  catch (const CLI::CallForHelp&)
  {
    line.exitCode = PrintHelp(app);
    return line;
  }
  catch (const CLI::RequiredError& error)
  {
    // A missing command, argument or option: said in words once what was given is checked.
    read = ReadCommandLine(app, line);
    if (read.IsOk())
      read = UsageError(error.what());
  }
  catch (const CLI::ArgumentMismatch&)
  {
    read = ValueMissingError(argc, argv);
  }
  catch (const CLI::ParseError& error)
  {
    if (error.get_exit_code() == 0)
    {
      line.exitCode = PrintHelp(app);
      return line;
    }
    read = UsageError(error.what());
  }
  if (read.IsError())
  {
    // Printed as any failure is; the exit code is the usage error's.
    ReportFailure(read.GetError(), false);
    line = CommandLine();
    line.exitCode = kUsageExit;
  }
  return line;
}

} // namespace zhost
