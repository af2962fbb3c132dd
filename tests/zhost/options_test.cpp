// The command line: every option of `thicken`, and one line with exit code 2 for each usage error.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "commands.h"
#include "options.h"
#include "support/tempfolder.h"

using namespace zhost;

namespace
{
// Bundles what one parse returns with everything it printed, so each test can check the parsed
// values and the exact stdout and stderr text together.
struct Parsed
{
  // The parsed result; when parsing stops early, on a usage error or on --help, the tests expect
  // command NONE and read exitCode instead.
  CommandLine line;
  // Everything ParseCommandLine wrote to stdout during this one call, for example the --help text.
  std::string out;
  // Everything ParseCommandLine wrote to stderr during this one call; the usage-error rows compare
  // it byte for byte.
  std::string err;
};

// Builds a full argv by putting "zhost" in front, so {"thicken", "in.obj", "out.obj"} becomes argc
// 4 with argv[0] "zhost". The vector is taken by value, so this insert leaves the caller's rows
// untouched.
Parsed Parse(std::vector<const char*> args)
{
  args.insert(args.begin(), "zhost");
  // Both captures start before the parse so that a message on either stream is recorded; each
  // GetCaptured call below ends its capture and returns the text.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The two strings start empty and are filled only after the parse, because the captured text
  // exists only once ParseCommandLine has returned.
  Parsed parsed{ParseCommandLine(static_cast<int>(args.size()), args.data()), "", ""};
  parsed.out = testing::internal::GetCapturedStdout();
  parsed.err = testing::internal::GetCapturedStderr();
  return parsed;
}
} // namespace

// Gives every thicken option on one line and checks that each lands in its field, that nothing is
// printed and that unset choices keep their defaults.
TEST(Options, ThickenTakesEveryOption)
{
  // "-2.5" after --offset must be taken as its value and not as an option, "b c" must stay one
  // group name, and the upper-case "out.OBJ" must pass the file-type check.
  const Parsed parsed = Parse({"thicken",
                               "in.obj",
                               "out.OBJ",
                               "--offset",
                               "-2.5",
                               "--no-caps",
                               "--no-offset-surface",
                               "--remove-source",
                               "--parallel-borders",
                               "--parallel-extrude",
                               "--only",
                               "a",
                               "--only",
                               "b c",
                               "--threads",
                               "4",
                               "--json",
                               "--quiet",
                               "--module",
                               "/x/zoradero.so",
                               "--host-api",
                               "20017"});
  // ASSERT, not EXPECT, because every check below reads parsed.line.thicken; on failure the
  // parser's stderr line shows why.
  ASSERT_EQ(parsed.line.command, COMMAND::THICKEN) << parsed.err;
  const ThickenOptions& options = parsed.line.thicken;
  EXPECT_EQ(options.input, "in.obj");
  EXPECT_EQ(options.output, "out.OBJ");
  EXPECT_EQ(options.offset, -2.5);
  // One combined check covers the seven flags that take no value; if it fails, check each flag on
  // its own to find the one that was not set.
  EXPECT_TRUE(options.noCaps && options.noOffsetSurface && options.removeSource && options.parallelBorders &&
              options.parallelExtrude && options.json && options.quiet);
  // Repeated --only values are kept in the order given, and a value with a space is not split.
  EXPECT_EQ(options.only, (std::vector<std::string>{"a", "b c"}));
  EXPECT_EQ(options.threads, 4);
  EXPECT_EQ(options.modulePath, "/x/zoradero.so");
  EXPECT_EQ(options.hostApi, 20017);
  // A successful parse prints nothing on either stream.
  EXPECT_EQ(parsed.out + parsed.err, "");

  // --front was not given, so the thicken command uses GENERATOR as its front.
  EXPECT_EQ(options.front, FRONT::GENERATOR);

  // The shortest valid thicken line, used to check what each field holds when its option is
  // absent.
  const Parsed defaults = Parse({"thicken", "in.obj", "out.obj"});
  ASSERT_EQ(defaults.line.command, COMMAND::THICKEN);
  // offset is optional and stays empty when not given, so "not given" cannot be mixed up with an
  // offset of zero.
  EXPECT_FALSE(defaults.line.thicken.offset.has_value()) << "the generator's default offset applies";
  // 0 means --threads was not given; an explicit value must be 1 to 4096, as the usage-error rows
  // check.
  EXPECT_EQ(defaults.line.thicken.threads, 0);
  // 0 means --host-api was not given; an explicit value must be 1 to 999999.
  EXPECT_EQ(defaults.line.thicken.hostApi, 0) << "the host follows the module";
  EXPECT_FALSE(defaults.line.thicken.selectionMode.has_value()) << "the tool's default selection mode applies";
}

// --only may come before, between or after the positional arguments, may use the "=" form, and is
// also taken by drag.
TEST(Options, OnlyTakesOneGroupEachTime)
{
  const struct
  {
    std::vector<const char*> args;
    std::vector<std::string> only;
  } rows[] = {
    {{"thicken", "--only", "caps", "in.obj", "out.obj"}, {"caps"}},
    {{"thicken", "--only", "caps", "--only", "rim", "in.obj", "out.obj"}, {"caps", "rim"}},
    {{"thicken", "in.obj", "--only", "caps", "out.obj"}, {"caps"}},
    {{"thicken", "in.obj", "out.obj", "--only=rim", "--only", "lid"}, {"rim", "lid"}},
    {{"drag", "--only", "caps", "in.obj", "out.obj", "--steps", "1"}, {"caps"}},
  };
  // Each row must parse to some command; input, output and the --only list are then compared.
  for (const auto& row : rows)
  {
    const Parsed parsed = Parse(row.args);
    // Traces the parser's stderr so that an unexpected usage error shows its message.
    SCOPED_TRACE(parsed.err);
    ASSERT_NE(parsed.line.command, COMMAND::NONE);
    // drag keeps its thickening choices in drag.thicken, so the row's command decides which struct
    // is read.
    const ThickenOptions& options =
      parsed.line.command == COMMAND::DRAG ? parsed.line.drag.thicken : parsed.line.thicken;
    EXPECT_EQ(options.input, "in.obj");
    EXPECT_EQ(options.output, "out.obj");
    EXPECT_EQ(options.only, row.only);
  }
}

// Each command keeps verbose in its own options struct; the last line checks that it is false when
// absent.
TEST(Options, VerboseIsTakenByEveryCommand)
{
  EXPECT_TRUE(Parse({"thicken", "in.obj", "out.obj", "--verbose"}).line.thicken.verbose);
  EXPECT_TRUE(Parse({"drag", "in.obj", "out.obj", "--steps", "1", "--verbose"}).line.drag.thicken.verbose);
  EXPECT_TRUE(Parse({"info", "in.obj", "--verbose"}).line.info.verbose);
  EXPECT_TRUE(Parse({"example", "sheet", "out.obj", "--verbose"}).line.example.verbose);
  EXPECT_FALSE(Parse({"thicken", "in.obj", "out.obj"}).line.thicken.verbose);
}

// With --front tool, the tool's selection options are accepted in either order and in "=" form.
TEST(Options, ToolFrontTakesItsSelectionOptions)
{
  const struct
  {
    std::vector<const char*> args;
    std::optional<SELECTION_MODE> selectionMode;
    bool capSelection;
  } rows[] = {
    {{"thicken", "in.obj", "out.obj", "--front", "tool"}, std::nullopt, false},
    {{"thicken", "in.obj", "out.obj", "--front", "tool", "--selection-mode", "source"}, SELECTION_MODE::SOURCE, false},
    {{"thicken", "in.obj", "out.obj", "--selection-mode", "both", "--front", "tool", "--cap-selection"},
     SELECTION_MODE::BOTH,
     true},
    {{"thicken", "in.obj", "out.obj", "--front=tool", "--selection-mode=offset"}, SELECTION_MODE::OFFSET, false},
  };
  for (const auto& row : rows)
  {
    const Parsed parsed = Parse(row.args);
    // The last argument names the row in a failure.
    SCOPED_TRACE(row.args.back());
    ASSERT_EQ(parsed.line.command, COMMAND::THICKEN) << parsed.err;
    EXPECT_EQ(parsed.line.thicken.front, FRONT::TOOL);
    // selectionMode stays empty when --selection-mode is not given, as in the first row.
    EXPECT_EQ(parsed.line.thicken.selectionMode, row.selectionMode);
    EXPECT_EQ(parsed.line.thicken.capSelection, row.capSelection);
  }
}

// --steps takes comma-separated numbers, and a second --steps appends: "1" then "2,3" gives {1, 2,
// 3}. scale defaults to 1.0 and escape to false, and a negative value such as "-2" after --scale
// is read as its value.
TEST(Options, DragTakesStepsScaleEscapeAndTheThickeningChoices)
{
  const struct
  {
    std::vector<const char*> args;
    std::vector<double> steps;
    double scale;
    bool escape;
  } rows[] = {
    {{"drag", "in.obj", "out.obj", "--steps", "4"}, {4.0}, 1.0, false},
    {{"drag", "in.obj", "out.obj", "--steps", "4,-2.5,0", "--scale", "0.5"}, {4.0, -2.5, 0.0}, 0.5, false},
    {{"drag", "in.obj", "out.obj", "--steps=-3,1", "--escape", "--scale", "-2"}, {-3.0, 1.0}, -2.0, true},
    {{"drag", "in.obj", "out.obj", "--steps", "1", "--steps", "2,3"}, {1.0, 2.0, 3.0}, 1.0, false},
  };
  for (const auto& row : rows)
  {
    const Parsed parsed = Parse(row.args);
    SCOPED_TRACE(parsed.err);
    ASSERT_EQ(parsed.line.command, COMMAND::DRAG);
    const DragOptions& options = parsed.line.drag;
    EXPECT_EQ(options.thicken.input, "in.obj");
    EXPECT_EQ(options.thicken.output, "out.obj");
    // drag sets its front to TOOL without --front; --front itself is rejected for drag, as the
    // usage-error rows show.
    EXPECT_EQ(options.thicken.front, FRONT::TOOL);
    EXPECT_EQ(options.steps, row.steps);
    EXPECT_EQ(options.scale, row.scale);
    EXPECT_EQ(options.escape, row.escape);
  }

  // drag accepts every thicken choice except --offset and --front, and takes a .vdoc input.
  const Parsed every = Parse({"drag",
                              "in.vdoc",
                              "out.obj",
                              "--steps",
                              "1",
                              "--no-caps",
                              "--no-offset-surface",
                              "--remove-source",
                              "--parallel-borders",
                              "--parallel-extrude",
                              "--only",
                              "a",
                              "--selection-mode",
                              "both",
                              "--cap-selection",
                              "--threads",
                              "2",
                              "--json",
                              "--quiet",
                              "--module",
                              "/x/zoradero.so"});
  ASSERT_EQ(every.line.command, COMMAND::DRAG) << every.err;
  const ThickenOptions& choices = every.line.drag.thicken;
  EXPECT_TRUE(choices.noCaps && choices.noOffsetSurface && choices.removeSource && choices.parallelBorders &&
              choices.parallelExtrude && choices.capSelection && choices.json && choices.quiet);
  EXPECT_EQ(choices.only, std::vector<std::string>{"a"});
  EXPECT_EQ(choices.selectionMode, SELECTION_MODE::BOTH);
  EXPECT_EQ(choices.threads, 2);
  EXPECT_EQ(choices.modulePath, "/x/zoradero.so");
  // drag has no --offset, so the offset stays empty.
  EXPECT_FALSE(choices.offset.has_value());
}

// Each row is one usage error: no command, exit code 2, nothing on stdout, and exactly the
// message, ending in one newline, on stderr.
TEST(Options, UsageErrorsExitWithTwoAndOneLine)
{
  // The list of commands ends each message about a missing or unknown command.
  const std::string commands =
    "the commands are thicken, drag, info and example (zhost COMMAND --help shows how to use each)\n";
  const std::string useThicken = "; use: zhost thicken INPUT OUTPUT [options]\n";
  // Joined as "zhost: --offset" + decimal + value + "'\n"; for the value "ten" this gives "zhost:
  // --offset: expected a finite decimal number, 'ten'\n".
  const std::string decimal = ": expected a finite decimal number, '";
  // Every --steps error quotes the whole value, so in "1,,2" the empty item between the commas
  // fails the whole list.
  const std::string steps = "zhost: --steps: expected finite decimal numbers separated by commas, '";
  // Among the rows: a count of repeats includes the "=" form (--json=true then --json is 2 times),
  // and the count is the total number of times even with other options in between, as in the 3
  // times for --quiet. A control byte in a value is shown as a backslash escape in the message,
  // not as the raw byte.
  const struct
  {
    std::vector<const char*> args;
    std::string message;
  } rows[] = {
    {{}, "zhost: a command is needed; " + commands},
    {{"bogus"}, "zhost: unknown command 'bogus'; " + commands},
    {{"--offset", "2", "thicken", "in.obj", "out.obj"}, "zhost: '--offset' comes before the command" + useThicken},
    {{"thicken", "in.obj"}, "zhost: OUTPUT is missing" + useThicken},
    {{"thicken", "in.obj", "out.obj", "--bogus"},
     "zhost: thicken has no option --bogus; zhost thicken --help lists its options\n"},
    {{"thicken", "in.obj", "out.obj", "--bogus=2"},
     "zhost: thicken has no option --bogus; zhost thicken --help lists its options\n"},
    {{"thicken", "in.obj", "out.obj", "more.obj"}, "zhost: unexpected argument 'more.obj'" + useThicken},
    {{"thicken", "in.ply", "out.obj"}, "zhost: in.ply: unknown file type (expected .obj or .vdoc)\n"},
    {{"thicken", "in.obj", "out"}, "zhost: out: unknown file type (expected .obj or .vdoc)\n"},
    {{"thicken", "in.obj", "out.obj", "--offset", "nan"}, "zhost: --offset" + decimal + "nan'\n"},
    {{"thicken", "in.obj", "out.obj", "--offset", "-inf"}, "zhost: --offset" + decimal + "-inf'\n"},
    {{"thicken", "in.obj", "out.obj", "--offset", "ten"}, "zhost: --offset" + decimal + "ten'\n"},
    {{"thicken", "in.obj", "out.obj", "--offset", "0x10"}, "zhost: --offset" + decimal + "0x10'\n"},
    {{"thicken", "in.obj", "out.obj", "--offset", " 5"}, "zhost: --offset" + decimal + " 5'\n"},
    {{"thicken", "in.obj", "out.obj", "--offset", "5 "}, "zhost: --offset" + decimal + "5 '\n"},
    {{"thicken", "in.obj", "out.obj", "--offset", "1e999"}, "zhost: --offset" + decimal + "1e999'\n"},
    {{"thicken", "in.obj", "out.obj", "--offset", "1", "--offset", "2"},
     "zhost: --offset is given 2 times; give it once\n"},
    {{"thicken", "in.obj", "out.obj", "--json", "--json"}, "zhost: --json is given 2 times; give it once\n"},
    {{"thicken", "in.obj", "out.obj", "--quiet", "--no-caps", "--quiet", "--quiet"},
     "zhost: --quiet is given 3 times; give it once\n"},
    {{"thicken", "in.obj", "out.obj", "--no-caps", "--no-caps"}, "zhost: --no-caps is given 2 times; give it once\n"},
    {{"thicken", "in.obj", "out.obj", "--json=true", "--json"}, "zhost: --json is given 2 times; give it once\n"},
    {{"drag", "in.obj", "out.obj", "--steps", "1", "--escape", "--escape"},
     "zhost: --escape is given 2 times; give it once\n"},
    {{"info", "in.obj", "--verbose", "--verbose"}, "zhost: --verbose is given 2 times; give it once\n"},
    {{"example", "grid", "out.obj", "--verbose", "--verbose"}, "zhost: --verbose is given 2 times; give it once\n"},
    {{"thicken", "in.obj", "out.obj", "--offset"}, "zhost: --offset: expected a finite decimal number after it\n"},
    {{"thicken", "in.obj", "out.obj", "--threads", "0"},
     "zhost: --threads: expected a whole number from 1 to 4096, '0'\n"},
    {{"thicken", "in.obj", "out.obj", "--threads", "0x10"},
     "zhost: --threads: expected a whole number from 1 to 4096, '0x10'\n"},
    {{"thicken", "in.obj", "out.obj", "--threads", " 4"},
     "zhost: --threads: expected a whole number from 1 to 4096, ' 4'\n"},
    {{"thicken", "in.obj", "out.obj", "--threads", "+4"},
     "zhost: --threads: expected a whole number from 1 to 4096, '+4'\n"},
    {{"thicken", "in.obj", "out.obj", "--threads", "99999999999999999999"},
     "zhost: --threads: expected a whole number from 1 to 4096, '99999999999999999999'\n"},
    {{"thicken", "in.obj", "out.obj", "--host-api", "0"},
     "zhost: --host-api: expected a whole number from 1 to 999999, '0'\n"},
    {{"thicken", "in.obj", "out.obj", "--host-api", "new"},
     "zhost: --host-api: expected a whole number from 1 to 999999, 'new'\n"},
    {{"thicken", "in.obj", "out.obj", "--front", "brush"}, "zhost: --front: expected generator or tool, 'brush'\n"},
    {{"thicken", "in.obj", "out.obj", "--front", "1"}, "zhost: --front: expected generator or tool, '1'\n"},
    {{"thicken", "in.obj", "out.obj", "--front", "\x1b[2J"},
     "zhost: --front: expected generator or tool, '\\x1b[2J'\n"},
    {{"thicken", "in.obj", "out.obj", "--selection-mode", "both"}, "zhost: --selection-mode: needs --front tool\n"},
    {{"thicken", "in.obj", "out.obj", "--cap-selection"}, "zhost: --cap-selection: needs --front tool\n"},
    {{"thicken", "in.obj", "out.obj", "--front", "generator", "--cap-selection"},
     "zhost: --cap-selection: needs --front tool\n"},
    {{"thicken", "in.obj", "out.obj", "--front", "tool", "--selection-mode", "all"},
     "zhost: --selection-mode: expected source, offset or both, 'all'\n"},
    {{"thicken", "in.obj", "out.obj", "--front", "tool", "--selection-mode", "2"},
     "zhost: --selection-mode: expected source, offset or both, '2'\n"},
    {{"thicken", "in.obj", "out.obj", "--json=yes"}, "zhost: --json: takes no value, 'yes'\n"},
    {{"drag", "in.obj", "out.obj"},
     "zhost: --steps is missing; use: zhost drag INPUT OUTPUT --steps DX[,DX...] [options]\n"},
    {{"drag", "in.obj", "out.obj", "--steps", "1,nan"}, steps + "1,nan'\n"},
    {{"drag", "in.obj", "out.obj", "--steps", "1,,2"}, steps + "1,,2'\n"},
    {{"drag", "in.obj", "out.obj", "--steps", "1, 2"}, steps + "1, 2'\n"},
    {{"drag", "in.obj", "out.obj", "--steps", "0x1"}, steps + "0x1'\n"},
    {{"drag", "in.obj", "out.obj", "--steps", "1", "--scale", "inf"}, "zhost: --scale" + decimal + "inf'\n"},
    {{"drag", "in.obj", "out.obj", "--steps", "1", "--offset", "2"},
     "zhost: drag has no option --offset; zhost drag --help lists its options\n"},
    {{"drag", "in.obj", "out.obj", "--offset", "3", "--steps", "1"},
     "zhost: drag has no option --offset; zhost drag --help lists its options\n"},
    {{"drag", "in.obj", "out.obj", "--steps", "1", "--front", "tool"},
     "zhost: drag has no option --front; zhost drag --help lists its options\n"},
    {{"thicken", "in.obj", "out.obj", "--only", "rim", "lid"}, "zhost: unexpected argument 'lid'" + useThicken},
    {{"thicken", "in.obj", "out.obj", "--only"}, "zhost: --only: expected a group name after it\n"},
    {{"thicken", "in.obj", "out.obj", "--module", ""}, "zhost: --module: expected the path of a module file, ''\n"},
    {{"drag", "in.obj", "out.obj", "--steps", "1", "--module="},
     "zhost: --module: expected the path of a module file after it\n"},
    {{"info"}, "zhost: FILE is missing; use: zhost info FILE [--verbose]\n"},
    {{"info", "in.obj", "out.obj"}, "zhost: unexpected argument 'out.obj'; use: zhost info FILE [--verbose]\n"},
    {{"example", "cube", "out.obj"}, "zhost: NAME: expected an example name (sheet, prism, tube, grid), 'cube'\n"},
    {{"example", "sheet", "out.obj", "--quads", "5"}, "zhost: --quads: needs the grid example\n"},
    {{"example", "prism", "out.obj", "--shuffle", "0"}, "zhost: --shuffle: needs the grid example\n"},
    {{"example", "tube", "out.obj", "--uv-islands", "2"}, "zhost: --uv-islands: needs the grid example\n"},
    {{"example", "grid", "out.obj", "--quads", "0x100"},
     "zhost: --quads: expected a whole number from 1 to 67108864, '0x100'\n"},
    {{"example", "grid", "out.obj", "--shuffle", "-1"},
     "zhost: --shuffle: expected a whole number from 0 to 4294967295, '-1'\n"},
  };
  // Every row is checked the same way, so a new usage error needs only a new row.
  for (const auto& row : rows)
  {
    const Parsed parsed = Parse(row.args);
    SCOPED_TRACE(row.message);
    // A usage error leaves no command, so nothing runs.
    EXPECT_EQ(parsed.line.command, COMMAND::NONE);
    EXPECT_EQ(parsed.line.exitCode, 2);
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(parsed.err, row.message);
  }
}

// Numbers accept an exponent, a leading '+', the "=" form and leading zeros read as decimal ("010"
// gives 10), while hexadecimal, NaN, infinity, overflow and spaces are refused.
TEST(Options, NumbersAreReadWhollyAsDecimals)
{
  const struct
  {
    std::vector<const char*> args;
    double offset;
  } offsets[] = {
    {{"thicken", "in.obj", "out.obj", "--offset", "1e3"}, 1000.0},
    {{"thicken", "in.obj", "out.obj", "--offset=+2.5"}, 2.5},
    {{"thicken", "in.obj", "out.obj", "--offset", "-0.125"}, -0.125},
    {{"thicken", "in.obj", "out.obj", "--offset", "010"}, 10.0},
  };
  for (const auto& row : offsets)
  {
    const Parsed parsed = Parse(row.args);
    SCOPED_TRACE(row.args.back());
    ASSERT_EQ(parsed.line.command, COMMAND::THICKEN) << parsed.err;
    // offset is optional, so the comparison also needs it to be set.
    EXPECT_EQ(parsed.line.thicken.offset, row.offset);
  }

  // The grid example takes its three grid options; 4294967295 is the top of the 0 to 4294967295
  // range that --shuffle accepts.
  const Parsed grid =
    Parse({"example", "grid", "g.obj", "--quads", "4096", "--shuffle", "4294967295", "--uv-islands=8", "--verbose"});
  ASSERT_EQ(grid.line.command, COMMAND::EXAMPLE) << grid.err;
  EXPECT_EQ(grid.line.example.name, "grid");
  EXPECT_EQ(grid.line.example.output, "g.obj");
  EXPECT_EQ(grid.line.example.quads, 4096);
  EXPECT_EQ(grid.line.example.shuffle, 4294967295u);
  EXPECT_EQ(grid.line.example.uvIslands, 8);
  const Parsed sheet = Parse({"example", "sheet", "s.vdoc"});
  ASSERT_EQ(sheet.line.command, COMMAND::EXAMPLE) << sheet.err;
  // Examples other than grid keep the default of 65536 quads.
  EXPECT_EQ(sheet.line.example.quads, 65536) << "the grid's default stays";
  // The highest values in the --threads and --host-api ranges are accepted.
  const Parsed limits = Parse({"thicken", "in.obj", "out.obj", "--threads", "4096", "--host-api", "999999"});
  ASSERT_EQ(limits.line.command, COMMAND::THICKEN) << limits.err;
  EXPECT_EQ(limits.line.thicken.threads, 4096);
  EXPECT_EQ(limits.line.thicken.hostApi, 999999);
}

// --help on each command prints to stdout a worked example that runs that same command, sets no
// command, exits with 0 and writes nothing to stderr.
TEST(Options, HelpShowsAWorkedExampleAndExitsWithZero)
{
  for (const char* command : {"thicken", "drag", "info", "example"})
  {
    SCOPED_TRACE(command);
    const Parsed parsed = Parse({command, "--help"});
    EXPECT_EQ(parsed.line.command, COMMAND::NONE);
    EXPECT_EQ(parsed.line.exitCode, 0);
    EXPECT_NE(parsed.out.find("Examples (in an empty folder):\n  zhost "), std::string::npos) << parsed.out;
    // Among the example lines, at least one runs the command whose help this is.
    EXPECT_NE(parsed.out.find(std::string("\n  zhost ") + command + " "), std::string::npos) << parsed.out;
    EXPECT_EQ(parsed.err, "");
  }
}

// A file that cannot be read is a run failure, not a usage error: exit code 1 and one stderr line
// giving the path and the system's reason.
TEST(Options, InfoOfAMissingFileFailsWithOneLine)
{
  testsupport::TempFolder folder;
  const std::string missing = folder.Path("none.obj");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The info command is run directly with the path of a file that does not exist, without going
  // through the parser.
  const int code = RunInfoCommand(InfoOptions{missing, false});
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "zhost: " + missing + ": cannot read (No such file or directory)\n");
}
