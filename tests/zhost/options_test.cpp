// The command line: every option of `thicken`, and one line with exit code 2 for each usage error.
#include <gtest/gtest.h>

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

  const Parsed defaults = Parse({"thicken", "in.obj", "out.obj"});
  ASSERT_EQ(defaults.line.command, COMMAND::THICKEN);
  EXPECT_FALSE(defaults.line.thicken.offset.has_value()) << "the generator's default offset applies";
  EXPECT_EQ(defaults.line.thicken.threads, 0);
  EXPECT_EQ(defaults.line.thicken.hostApi, 0) << "the host follows the module";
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
  for (const char* command : {"thicken", "info", "example"})
  {
    SCOPED_TRACE(command);
    const Parsed parsed = Parse({command, "--help"});
    EXPECT_EQ(parsed.line.command, COMMAND::NONE);
    EXPECT_EQ(parsed.line.exitCode, 0);
    EXPECT_NE(parsed.out.find(std::string("Example:\n  zhost ") + command), std::string::npos) << parsed.out;
    EXPECT_EQ(parsed.err, "");
  }
}

TEST(Options, InfoOfAMissingFileFailsWithOneLine)
{
  testsupport::TempFolder folder;
  const std::string missing = folder.Path("none.obj");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = RunInfoCommand(InfoOptions{missing});
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "zhost: " + missing + ": cannot read (No such file or directory)\n");
}
