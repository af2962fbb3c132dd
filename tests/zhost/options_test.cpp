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
struct Parsed
{
  CommandLine line;
  std::string out;
  std::string err;
};

Parsed Parse(std::vector<const char*> args)
{
  args.insert(args.begin(), "zhost");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Parsed parsed{ParseCommandLine(static_cast<int>(args.size()), args.data()), "", ""};
  parsed.out = testing::internal::GetCapturedStdout();
  parsed.err = testing::internal::GetCapturedStderr();
  return parsed;
}
} // namespace

TEST(Options, ThickenTakesEveryOption)
{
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
  ASSERT_EQ(parsed.line.command, COMMAND::THICKEN) << parsed.err;
  const ThickenOptions& options = parsed.line.thicken;
  EXPECT_EQ(options.input, "in.obj");
  EXPECT_EQ(options.output, "out.OBJ");
  EXPECT_EQ(options.offset, -2.5);
  EXPECT_TRUE(options.noCaps && options.noOffsetSurface && options.removeSource && options.parallelBorders &&
              options.parallelExtrude && options.json && options.quiet);
  EXPECT_EQ(options.only, (std::vector<std::string>{"a", "b c"}));
  EXPECT_EQ(options.threads, 4);
  EXPECT_EQ(options.modulePath, "/x/zoradero.so");
  EXPECT_EQ(options.hostApi, 20017);
  EXPECT_EQ(parsed.out + parsed.err, "");

  EXPECT_EQ(options.front, FRONT::GENERATOR);

  const Parsed defaults = Parse({"thicken", "in.obj", "out.obj"});
  ASSERT_EQ(defaults.line.command, COMMAND::THICKEN);
  EXPECT_FALSE(defaults.line.thicken.offset.has_value()) << "the generator's default offset applies";
  EXPECT_EQ(defaults.line.thicken.threads, 0);
  EXPECT_EQ(defaults.line.thicken.hostApi, 0) << "the host follows the module";
  EXPECT_FALSE(defaults.line.thicken.selectionMode.has_value()) << "the tool's default selection mode applies";
}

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
  for (const auto& row : rows)
  {
    const Parsed parsed = Parse(row.args);
    SCOPED_TRACE(parsed.err);
    ASSERT_NE(parsed.line.command, COMMAND::NONE);
    const ThickenOptions& options =
      parsed.line.command == COMMAND::DRAG ? parsed.line.drag.thicken : parsed.line.thicken;
    EXPECT_EQ(options.input, "in.obj");
    EXPECT_EQ(options.output, "out.obj");
    EXPECT_EQ(options.only, row.only);
  }
}

TEST(Options, VerboseIsTakenByEveryCommand)
{
  EXPECT_TRUE(Parse({"thicken", "in.obj", "out.obj", "--verbose"}).line.thicken.verbose);
  EXPECT_TRUE(Parse({"drag", "in.obj", "out.obj", "--steps", "1", "--verbose"}).line.drag.thicken.verbose);
  EXPECT_TRUE(Parse({"info", "in.obj", "--verbose"}).line.info.verbose);
  EXPECT_TRUE(Parse({"example", "sheet", "out.obj", "--verbose"}).line.example.verbose);
  EXPECT_FALSE(Parse({"thicken", "in.obj", "out.obj"}).line.thicken.verbose);
}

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
    SCOPED_TRACE(row.args.back());
    ASSERT_EQ(parsed.line.command, COMMAND::THICKEN) << parsed.err;
    EXPECT_EQ(parsed.line.thicken.front, FRONT::TOOL);
    EXPECT_EQ(parsed.line.thicken.selectionMode, row.selectionMode);
    EXPECT_EQ(parsed.line.thicken.capSelection, row.capSelection);
  }
}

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
    EXPECT_EQ(options.thicken.front, FRONT::TOOL);
    EXPECT_EQ(options.steps, row.steps);
    EXPECT_EQ(options.scale, row.scale);
    EXPECT_EQ(options.escape, row.escape);
  }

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
  EXPECT_FALSE(choices.offset.has_value());
}

TEST(Options, UsageErrorsExitWithTwoAndOneLine)
{
  const struct
  {
    std::vector<const char*> args;
    const char* message;
  } rows[] = {
    {{}, "subcommand"},
    {{"thicken", "in.obj"}, "OUTPUT"},
    {{"thicken", "in.obj", "out.obj", "--bogus"}, "--bogus"},
    {{"thicken", "in.ply", "out.obj"}, "in.ply: unknown file type (expected .obj or .vdoc)"},
    {{"thicken", "in.obj", "out"}, "out: unknown file type"},
    {{"thicken", "in.obj", "out.obj", "--offset", "nan"}, "'nan' is not a finite number"},
    {{"thicken", "in.obj", "out.obj", "--offset", "-inf"}, "'-inf' is not a finite number"},
    {{"thicken", "in.obj", "out.obj", "--offset", "ten"}, "'ten' is not a finite number"},
    {{"thicken", "in.obj", "out.obj", "--threads", "0"}, "--threads"},
    {{"thicken", "in.obj", "out.obj", "--host-api", "0"}, "--host-api"},
    {{"thicken", "in.obj", "out.obj", "--host-api", "new"}, "--host-api"},
    {{"thicken", "in.obj", "out.obj", "--front", "brush"}, "brush"},
    {{"thicken", "in.obj", "out.obj", "--selection-mode", "both"}, "--selection-mode: needs --front tool"},
    {{"thicken", "in.obj", "out.obj", "--cap-selection"}, "--cap-selection: needs --front tool"},
    {{"thicken", "in.obj", "out.obj", "--front", "generator", "--cap-selection"}, "needs --front tool"},
    {{"thicken", "in.obj", "out.obj", "--front", "tool", "--selection-mode", "all"}, "all"},
    {{"drag", "in.obj", "out.obj"}, "--steps"},
    {{"drag", "in.obj", "out.obj", "--steps", "1,nan"}, "'nan' is not a finite number"},
    {{"drag", "in.obj", "out.obj", "--steps", "1,,2"}, "'' is not a finite number"},
    {{"drag", "in.obj", "out.obj", "--steps", "1", "--scale", "inf"}, "'inf' is not a finite number"},
    {{"drag", "in.obj", "out.obj", "--steps", "1", "--offset", "2"}, "--offset"},
    {{"drag", "in.obj", "out.obj", "--steps", "1", "--front", "tool"}, "--front"},
    {{"thicken", "in.obj", "out.obj", "--only", "rim", "lid"}, "lid"},
    {{"thicken", "in.obj", "out.obj", "--only"}, "--only"},
    {{"thicken", "in.obj", "out.obj", "--module", ""}, "--module"},
    {{"drag", "in.obj", "out.obj", "--steps", "1", "--module="}, "--module"},
    {{"info"}, "FILE"},
    {{"example", "cube", "out.obj"}, "cube"},
  };
  for (const auto& row : rows)
  {
    const Parsed parsed = Parse(row.args);
    SCOPED_TRACE(parsed.err);
    EXPECT_EQ(parsed.line.command, COMMAND::NONE);
    EXPECT_EQ(parsed.line.exitCode, 2);
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(parsed.err.rfind("zhost: ", 0), 0u);
    EXPECT_EQ(parsed.err.find('\n'), parsed.err.size() - 1) << "one line";
    EXPECT_NE(parsed.err.find(row.message), std::string::npos);
  }
}

TEST(Options, HelpShowsAWorkedExampleAndExitsWithZero)
{
  for (const char* command : {"thicken", "drag", "info", "example"})
  {
    SCOPED_TRACE(command);
    const Parsed parsed = Parse({command, "--help"});
    EXPECT_EQ(parsed.line.command, COMMAND::NONE);
    EXPECT_EQ(parsed.line.exitCode, 0);
    EXPECT_NE(parsed.out.find("Examples (in an empty folder):\n  zhost "), std::string::npos) << parsed.out;
    EXPECT_NE(parsed.out.find(std::string("\n  zhost ") + command + " "), std::string::npos) << parsed.out;
    EXPECT_EQ(parsed.err, "");
  }
}

TEST(Options, InfoOfAMissingFileFailsWithOneLine)
{
  testsupport::TempFolder folder;
  const std::string missing = folder.Path("none.obj");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = RunInfoCommand(InfoOptions{missing, false});
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "zhost: " + missing + ": cannot read (No such file or directory)\n");
}
