// The command line of the host program: subcommands and their options.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zhost
{

// Options of `zhost thicken`.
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
  // Names of the groups (polygon-selection tags) that limit the thickening; none: everything.
  std::vector<std::string> only;
  // Threads of the job system; 0 uses every core.
  int threads = 0;
  bool json = false;
  bool quiet = false;
  // The module file; "" takes the one built beside the program for hostApi.
  std::string modulePath;
  // The host API generation the host offers; 0 follows the module (and loads the default build).
  int hostApi = 0;
};

// Options of `zhost info`.
struct InfoOptions
{
  std::string file;
};

// Options of `zhost example`.
struct ExampleOptions
{
  std::string name;
  std::string output;
  // Quads of the "grid" example.
  int quads = 65536;
};

enum class COMMAND
{
  NONE,
  THICKEN,
  INFO,
  EXAMPLE,
};

// A parsed command line: the command to run with its options, or the exit code to end with at
// once (0 after --help, 2 after a usage error, whose message was printed).
struct CommandLine
{
  COMMAND command = COMMAND::NONE;
  int exitCode = 0;
  ThickenOptions thicken;
  InfoOptions info;
  ExampleOptions example;
};

// Parses argv. Help goes to standard output, a usage error to standard error as one line
// "zhost: problem"; both set command NONE with the exit code.
CommandLine ParseCommandLine(int argc, const char* const* argv);

} // namespace zhost
