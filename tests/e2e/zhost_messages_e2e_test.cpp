// zhost as its user reads it: every example of every --help text runs and prints what the help
// shows; a module named without a folder is the file in the current folder; a host API without a
// module names the ones there are; a failed drag says why; a failed write to standard output fails
// the run; names and tokens from files reach the terminal escaped.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace std::string_literals;

#include "support/tempfolder.h"
#include "zhost_run.h"

namespace
{
using testsupport::RunZhost;
using testsupport::RunZhostInFolder;
using testsupport::RunZhostWritingTo;
using testsupport::TempFolder;
using testsupport::ZhostRun;

// One example of a help text: its command line after "zhost" and the output it shows.
struct HelpExample
{
  std::vector<std::string> args;
  std::string output;
};

// The examples of a help text: each line "  zhost ARGS" and the lines indented by four after it.
std::vector<HelpExample> ReadHelpExamples(const std::string& help)
{
  std::vector<HelpExample> examples;
  std::istringstream lines(help.substr(help.find("Examples (in an empty folder):\n")));
  std::string line;
  while (std::getline(lines, line))
  {
    if (line.rfind("  zhost ", 0) == 0)
    {
      HelpExample example;
      std::istringstream words(line.substr(8));
      for (std::string word; words >> word;)
        example.args.push_back(word);
      examples.push_back(example);
    }
    else if (line.rfind("    ", 0) == 0 && !examples.empty())
      examples.back().output += line.substr(4) + "\n";
  }
  return examples;
}

// text with every figure of seconds (three decimals) as "#": they differ from run to run.
std::string WithoutSeconds(const std::string& text)
{
  static const std::regex seconds("[0-9]+\\.[0-9]{3}\\b");
  return std::regex_replace(text, seconds, "#");
}
} // namespace

TEST(ZhostMessages, EveryHelpExampleRunsAndPrintsWhatTheHelpShows)
{
  for (const char* command : {"thicken", "drag", "info", "example"})
  {
    SCOPED_TRACE(command);
    TempFolder folder;
    const ZhostRun help = RunZhost(folder, {command, "--help"});
    ASSERT_EQ(help.exitCode, 0) << help.err;
    const std::vector<HelpExample> examples = ReadHelpExamples(help.out);
    ASSERT_FALSE(examples.empty()) << help.out;
    bool showsCommand = false;
    for (const HelpExample& example : examples)
    {
      SCOPED_TRACE(example.args.front() + " " + example.args[1]);
      showsCommand = showsCommand || example.args.front() == command;
      EXPECT_FALSE(example.output.empty()) << "the help shows what the example prints";
      const ZhostRun run = RunZhostInFolder(folder, example.args);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(WithoutSeconds(run.out), WithoutSeconds(example.output));
    }
    EXPECT_TRUE(showsCommand) << "an example of zhost " << command;
  }
}

TEST(ZhostMessages, AModuleNamedWithoutAFolderIsTheFileInTheCurrentFolder)
{
  TempFolder folder;
  const std::string input = std::string(ZORADERO_SOURCE_DIR) + "/examples/sheet.obj";
  const std::string output = folder.Path("shell.obj");
  // A file of that name in the current folder that is no module: it is what gets opened.
  folder.Write("libc.so.6", "not a library");
  const ZhostRun local = RunZhostInFolder(folder, {"thicken", input, output, "--module", "libc.so.6"});
  EXPECT_EQ(local.exitCode, 1);
  EXPECT_EQ(local.err.rfind("zhost: ./libc.so.6: cannot be loaded (", 0), 0u) << local.err;
  // No such file here: a library of that name on the system's search path is not opened instead.
  const ZhostRun system = RunZhostInFolder(folder, {"thicken", input, output, "--module", "libm.so.6"});
  EXPECT_EQ(system.exitCode, 1);
  EXPECT_EQ(system.err, "zhost: ./libm.so.6: module file not found\n");
  const ZhostRun empty = RunZhost(folder, {"thicken", input, output, "--module", ""});
  EXPECT_EQ(empty.exitCode, 2) << "an empty module path is a usage error";
  EXPECT_EQ(empty.err.rfind("zhost: --module", 0), 0u) << empty.err;
  EXPECT_EQ(folder.List(), "libc.so.6");
}

TEST(ZhostMessages, FailuresSayWhatWentWrong)
{
  TempFolder folder;
  const std::string input = std::string(ZORADERO_SOURCE_DIR) + "/examples/sheet.obj";
  const std::string output = folder.Path("shell.obj");
  TempFolder inputs;
  const std::string far = inputs.Write("far.obj", "v 0 0 1e308\nv 1 0 1e308\nv 1 1 1e308\nv 0 1 1e308\nf 1 2 3 4\n");
  // The module's own words, without the names of its code but under --verbose.
  const std::string tooFar =
    "zhost: " + far + ": an offset vertex would lie beyond the largest coordinate \\(about 1\\.8e308\\)\n";
  const std::string madeIn =
    "zhost: \\(IllegalArgumentError in ZoraderoMesh ComputeOffsetVertices made at .+:[0-9]+\\)\n";
  const struct
  {
    const char* name;
    std::vector<std::string> args;
    std::regex message;
  } rows[] = {
    {"host API without a module",
     {"thicken", input, output, "--host-api", "22000"},
     std::regex("zhost: .*/zoradero_22000\\.so: no module is built for host API 22000; modules are built for host "
                "API 19064, 20017, 21000 and 23000 \\(--host-api\\)\n")},
    {"drag to an offset beyond the numbers",
     {"drag", input, output, "--steps", "1e308,1e308,1"},
     std::regex("zhost: " + input +
                ": the drag failed at step 2 of 3: the offset \\(scale times the summed steps\\) is no longer a finite "
                "number\n")},
    {"offset beyond the largest coordinate", {"thicken", far, output, "--offset", "1e308"}, std::regex(tooFar)},
    {"offset beyond the largest coordinate, verbose",
     {"thicken", far, output, "--offset", "1e308", "--verbose"},
     std::regex(tooFar + madeIn)},
    {"offset beyond the largest coordinate by the tool, verbose",
     {"thicken", far, output, "--offset", "1e308", "--front", "tool", "--verbose"},
     std::regex(tooFar + madeIn)},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const ZhostRun run = RunZhost(folder, row.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(std::regex_match(run.err, row.message)) << run.err;
    EXPECT_EQ(folder.List(), "");
  }
}

TEST(ZhostMessages, TheSummaryNamesTheOffsetAndTheFront)
{
  TempFolder folder;
  const std::string input = std::string(ZORADERO_SOURCE_DIR) + "/examples/sheet.obj";
  const std::string output = folder.Path("shell.obj");
  const struct
  {
    const char* name;
    std::vector<std::string> options;
    std::string line;
    std::string json;
  } rows[] = {
    {"generator's default", {}, " at offset 25 in ", "\"offset\":25,\"front\":\"generator\","},
    {"tool", {"--front", "tool", "--offset", "0.3"}, " at offset 0.3 by the tool in ", "\"offset\":0.3,\"front\":\"tool\","},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    std::vector<std::string> args = {"thicken", input, output};
    args.insert(args.end(), row.options.begin(), row.options.end());
    const ZhostRun line = RunZhost(folder, args);
    ASSERT_EQ(line.exitCode, 0) << line.err;
    EXPECT_NE(line.out.find(row.line), std::string::npos) << line.out;
    args.push_back("--json");
    const ZhostRun json = RunZhost(folder, args);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find(row.json), std::string::npos) << json.out;
  }
  // A drag's offset is the same text in the line and in the JSON: 0.1 + 0.2 has no short form.
  const ZhostRun drag = RunZhost(folder, {"drag", input, output, "--steps", "1,2", "--scale", "0.1"});
  ASSERT_EQ(drag.exitCode, 0) << drag.err;
  EXPECT_NE(drag.out.find("; drag of 2 steps to offset 0.30000000000000004, "), std::string::npos) << drag.out;
  const ZhostRun dragJson = RunZhost(folder, {"drag", input, output, "--steps", "1,2", "--scale", "0.1", "--json"});
  ASSERT_EQ(dragJson.exitCode, 0) << dragJson.err;
  EXPECT_NE(dragJson.out.find("\"offset\":0.30000000000000004,"), std::string::npos) << dragJson.out;
  const ZhostRun one = RunZhost(folder, {"drag", input, output, "--steps", "1"});
  EXPECT_NE(one.out.find("; drag of 1 step to offset 1, "), std::string::npos) << one.out;
}

TEST(ZhostMessages, AFailedWriteToStandardOutputFailsTheRun)
{
  TempFolder folder;
  const std::string input = std::string(ZORADERO_SOURCE_DIR) + "/examples/sheet.obj";
  const std::string output = folder.Path("shell.obj");
  const std::string full = "zhost: standard output: cannot write (No space left on device)\n";
  const struct
  {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  } rows[] = {
    {"summary line", {"thicken", input, output}, 1, full},
    {"JSON", {"thicken", input, output, "--json"}, 1, full},
    {"quiet: nothing to write", {"thicken", input, output, "--quiet"}, 0, ""},
    {"drag", {"drag", input, output, "--steps", "1"}, 1, full},
    {"cancelled drag", {"drag", input, output, "--steps", "1", "--escape"}, 1, full},
    {"info", {"info", input}, 1, full},
    {"example", {"example", "sheet", output}, 1, full},
    {"help", {"thicken", "--help"}, 1, full},
    {"help of the program", {"--help"}, 1, full},
    {"usage error: nothing to write",
     {"thicken", input},
     2,
     "zhost: OUTPUT is missing; use: zhost thicken INPUT OUTPUT [options]\n"},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const ZhostRun run = RunZhostWritingTo(folder, "/dev/full", row.args);
    EXPECT_EQ(run.exitCode, row.exitCode);
    EXPECT_EQ(run.err, row.err);
  }
}

TEST(ZhostMessages, NamesAndTokensFromFilesReachTheTerminalEscaped)
{
  TempFolder folder;
  // Two triangles, the first in a group named with an escape sequence, a NUL, a byte that is no
  // UTF-8, a C1 control character and an accented letter; the second in a group after it.
  const std::string names = folder.Write("names.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\ng a\x1b[31mb\0c\xff"
                                                      "d\xc2\x9b"
                                                      "e\xc3\xa9\nf 1 2 3\ng next\nf 1 3 2\n"s);
  const std::string token = folder.Write("token.obj", "v 0 0 0\nv 1 \x1b[2J\xff 0\n");
  const std::string named = folder.Write("e\x1b[2J.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const std::string namedShown = folder.Path("e\\x1b[2J.obj");
  const std::string output = folder.Path("shell.obj");
  const struct
  {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string err;
  } rows[] = {
    {"group names in info",
     {"info", names},
     0,
     names + ": 3 points, 2 faces (0 n-gons), 2 polygons\n"
             "  polygon selection \"a\\x1b[31mb\\x00c\\xffd\\xc2\\x9be\xc3\xa9\": 1 of 2 polygons\n"
             "  polygon selection \"next\": 1 of 2 polygons\n",
     ""},
    {"a token the reader refuses",
     {"info", token},
     1,
     "",
     "zhost: " + token + ":2: expected a coordinate (a finite number), '\\x1b[2J\\xff'\n"},
    {"a group the file does not hold",
     {"thicken", names, output, "--only", "r\x1b[2J"},
     1,
     "",
     "zhost: " + names + ": no group named 'r\\x1b[2J'\n"},
    {"a file name in the summary",
     {"thicken", named, output, "--offset", "1"},
     0,
     namedShown + ": 3 points, 1 polygon -> " + output +
       ": 6 points, 5 polygons at offset 1 in # s (load #, convert #, "
       "thicken #, write back #, save #)\n",
     ""},
    {"a file name in an error",
     {"info", folder.Path("none\x1b[2J.obj")},
     1,
     "",
     "zhost: " + folder.Path("none\\x1b[2J.obj") + ": cannot read (No such file or directory)\n"},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const ZhostRun run = RunZhost(folder, row.args);
    EXPECT_EQ(run.exitCode, row.exitCode);
    EXPECT_EQ(WithoutSeconds(run.out), row.out);
    EXPECT_EQ(run.err, row.err);
  }
}
