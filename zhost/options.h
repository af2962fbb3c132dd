// The command line of the host program: subcommands and their options.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zhost
{

// The front end of the module that thickens: its generator object, or its modeling tool applied once.
enum class FRONT
{
  GENERATOR,
  TOOL,
};

// The surfaces that receive the output selections (the tool's selection mode; values as the tool's
// parameter reads them).
enum class SELECTION_MODE
{
  SOURCE = 0,
  OFFSET = 1,
  BOTH = 2,
};

// Options of `zhost thicken` (and the thickening choices of `zhost drag`).
struct ThickenOptions
{
  std::string input;
  std::string output;
  // The offset; none keeps the generator's default.
  std::optional<double> offset;
  bool noCaps = false;
  bool noOffsetSurface = false;
  bool removeSource = false;
  bool parallelBorders = false;
  bool parallelExtrude = false;
  // The front end; the selection mode and cap selection are the tool's only.
  FRONT front = FRONT::GENERATOR;
  // Surfaces that receive the output selections; none keeps the tool's default.
  std::optional<SELECTION_MODE> selectionMode;
  bool capSelection = false;
  // Names of the groups (polygon-selection tags) that limit the thickening; none: everything.
  std::vector<std::string> only;
  // Threads of the job system; 0 uses every core.
  int threads = 0;
  bool json = false;
  bool quiet = false;
  // A failure also prints the class of its error and where it was made.
  bool verbose = false;
  // The module file; "" takes the one built beside the program for hostApi.
  std::string modulePath;
  // The host API generation the host offers; 0 follows the module (and loads the default build).
  int hostApi = 0;
};

// Options of `zhost drag`: a scripted mouse drag in a viewport through the modeling tool.
struct DragOptions
{
  // Input, output and thickening choices; the offset is not read (the drag sets it) and the front
  // is always the tool.
  ThickenOptions thicken;
  // Horizontal mouse movements in pixels, one per drag step.
  std::vector<double> steps;
  // The viewport's offset per pixel: the final offset is scale times the sum of the steps.
  double scale = 1.0;
  // Ends the drag with escape instead of finishing it: nothing is written.
  bool escape = false;
};

// Options of `zhost info`.
struct InfoOptions
{
  std::string file;
  bool verbose = false;
};

// Options of `zhost example`.
struct ExampleOptions
{
  std::string name;
  std::string output;
  // Quads of the "grid" example.
  int quads = 65536;
  // Seed of the grid's point and face order (0: in rows).
  unsigned shuffle = 0;
  // Islands of the grid's UV map along each side (1: one UV per point, no seams).
  int uvIslands = 1;
  bool verbose = false;
};

enum class COMMAND
{
  NONE,
  THICKEN,
  DRAG,
  INFO,
  EXAMPLE,
};

// A parsed command line: the command to run with its options, or the exit code to end with at
// once (0 after --help, 1 when the help could not be written, 2 after a usage error, whose message
// was printed).
struct CommandLine
{
  COMMAND command = COMMAND::NONE;
  int exitCode = 0;
  ThickenOptions thicken;
  DragOptions drag;
  InfoOptions info;
  ExampleOptions example;
};

// Parses argv. Values are read wholly and strictly (numbers as the OBJ reader reads them, whole
// numbers as decimal digits, choices as their words). Help goes to standard output; a usage error
// (no or an unknown command, an option the command does not take or one given twice, a missing
// argument, a value that is not what its option takes) to standard error as one line "zhost:
// problem" in words, as Printable shows it; both set command NONE with the exit code.
CommandLine ParseCommandLine(int argc, const char* const* argv);

} // namespace zhost
