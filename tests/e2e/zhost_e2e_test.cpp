// zhost end to end: the program loads the built module, thickens each example and fixture into a
// watertight, oriented shell keeping UV seams and groups; every bad input ends with its one line
// and leaves the output file as it was; the module unloads without leaks.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "objreader.h"
#include "support/host/hostfixtures.h"
#include "support/mesh_builder.h"
#include "support/shell_checker.h"
#include "support/tempfolder.h"
#include "zhost_run.h"

namespace
{
using testsupport::ReadBack;
using testsupport::RunZhost;
using testsupport::TempFolder;
using testsupport::ZhostRun;

// The names of the polygon-selection tags.
std::vector<std::string> GroupNames(const PolygonObject& object)
{
  // Only the names are kept; the counts the helper pairs with them are dropped, so a group appears
  // here whatever its size.
  std::vector<std::string> names;
  for (const auto& [name, count] : testsupport::PolygonSelectionCounts(object))
    names.push_back(name);
  return names;
}

// A strip of three quads with a UV seam between the second and third and a group on the first two.
constexpr const char* kSeamStrip = "v 0 0 0\nv 10 0 0\nv 20 0 0\nv 30 0 0\nv 0 10 0\nv 10 10 0\nv 20 10 0\nv 30 10 0\n"
                                   "vt 0 0\nvt 0.25 0\nvt 0.5 0\nvt 0 1\nvt 0.25 1\nvt 0.5 1\nvt 0.75 0\nvt 1 0\n"
                                   "vt 0.75 1\nvt 1 1\ng left\nf 1/1 2/2 6/5 5/4\nf 2/2 3/3 7/6 6/5\ng \n"
                                   "f 3/7 4/8 8/10 7/9\n";
// A closed cube of six quads, faces outward, with a pentagon-free n-gon-free layout.
constexpr const char* kCube = "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nv 0 0 10\nv 10 0 10\nv 10 10 10\nv 0 10 10\n"
                              "g sides\nf 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";
// An open hexagonal cup: an n-gon floor and six quad walls.
constexpr const char* kCup =
  "v 20 0 0\nv 10 17 0\nv -10 17 0\nv -20 0 0\nv -10 -17 0\nv 10 -17 0\n"
  "v 20 0 10\nv 10 17 10\nv -10 17 10\nv -20 0 10\nv -10 -17 10\nv 10 -17 10\n"
  "g floor\nf 6 5 4 3 2 1\ng wall\nf 1 2 8 7\nf 2 3 9 8\nf 3 4 10 9\nf 4 5 11 10\nf 5 6 12 11\n"
  "f 6 1 7 12\n";

// One row of the thickening table: a label for the trace, where the input comes from, and the
// options appended after `thicken input output`.
struct ThickenCase
{
  // Passed to SCOPED_TRACE so any failing expectation names its row.
  std::string name;
  // The input: an example file, or a fixture text written to the test folder.
  std::string examplePath;
  // Null means the row reads examplePath; the non-null rows leave examplePath empty and have this
  // text written to input.obj in the row's folder.
  const char* fixture;
  std::vector<std::string> options;
};

// Returns the table by value; the three fixture rows add a seam with a group, a closed cube and an
// open cup with an n-gon floor to the shipped examples.
std::vector<ThickenCase> ThickenCases()
{
  const std::string examples = std::string(ZORADERO_SOURCE_DIR) + "/examples/";
  return {
    {"sheet", examples + "sheet.obj", nullptr, {}},
    {"sheet, negative offset, parallel borders",
     examples + "sheet.obj",
     nullptr,
     {"--offset", "-10", "--parallel-borders"}},
    {"prism", examples + "prism.obj", nullptr, {"--offset", "10"}},
    {"tube", examples + "tube.obj", nullptr, {"--threads", "2"}},
    {"seam strip", "", kSeamStrip, {"--offset", "2"}},
    {"cube", "", kCube, {"--offset", "-2"}},
    {"cup", "", kCup, {"--offset", "3", "--parallel-extrude"}},
  };
}
} // namespace

// Each row gets its own TempFolder, so the listing at the end shows only what that row's run left
// behind.
TEST(ZhostEndToEnd, ThickensExamplesAndFixturesIntoWatertightShells)
{
  for (const ThickenCase& row : ThickenCases())
  {
    SCOPED_TRACE(row.name);
    TempFolder folder;
    // For a fixture row, Write's returned path becomes the input; for an example row the input
    // lies outside the folder.
    const std::string input = row.fixture ? folder.Write("input.obj", row.fixture) : row.examplePath;
    const std::string output = folder.Path("shell.obj");
    std::vector<std::string> args = {"thicken", input, output};
    args.insert(args.end(), row.options.begin(), row.options.end());
    const ZhostRun run = RunZhost(folder, args);
    // ASSERT_ returns from the whole test body, so a failing run also ends the rows after it.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "") << "no leak report, no diagnostics";
    // A substring check on the summary, so the figures after the colon may vary.
    EXPECT_NE(run.out.find(" -> " + output + ": "), std::string::npos) << run.out;

    const testsupport::ShellReport shell = testsupport::CheckObjShell(output);
    EXPECT_TRUE(shell.IsWatertight()) << shell.firstProblem;
    EXPECT_GT(shell.signedVolume, 0.0) << "faces point outward";

    // Both files go through the same reader so polygon, seam and group counts compare like for
    // like.
    zhost::PolygonObjectPtr source = ReadBack(input);
    zhost::PolygonObjectPtr result = ReadBack(output);
    ASSERT_TRUE(source && result);
    // Each source polygon needs at least a front and a back face, so the seam strip's 3 quads must
    // give 6 or more; the >= leaves room for any further faces.
    EXPECT_GE(result->GetPolygonCount(), 2 * source->GetPolygonCount());
    // Only a drop fails; a shell with more seam points than its source passes.
    EXPECT_GE(testsupport::CountUvSeamPoints(*result), testsupport::CountUvSeamPoints(*source)) << "UV seams survive";
    for (const std::string& group : GroupNames(*source))
    {
      const std::vector<std::string> kept = GroupNames(*result);
      // Names are compared, not counts, so a group may hold more polygons in the shell.
      EXPECT_NE(std::find(kept.begin(), kept.end(), group), kept.end()) << "group " << group << " survives";
    }
    // An example row must leave only shell.obj; a fixture row also shows input.obj, and any other
    // name would be a stray file.
    EXPECT_EQ(folder.List(), row.fixture ? "input.obj shell.obj" : "shell.obj");
  }
}

TEST(ZhostEndToEnd, AQuadOfAnySizeGetsItsThickness)
{
  // A quad of side s facing +z, thickened by s / 10: the four offset points lie s / 10 above the
  // source points, whether s is tiny or huge (a normal that overflowed or vanished would leave them
  // on the source points).
  const struct
  {
    // Kept as text so the exact decimal handed to zhost is also what std::stod parses for the
    // expected z.
    const char* side;
    const char* offset;
  } rows[] = {{"1e-300", "1e-301"}, {"1e-90", "1e-91"}, {"1e77", "1e76"}, {"1e150", "1e149"}, {"1e300", "1e299"}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(std::string("side ") + row.side);
    const std::string side = row.side;
    TempFolder folder;
    // The corners (0,0), (s,0), (s,s), (0,s) in the plane z = 0 are wound counter-clockwise seen
    // from +z, so the normal points up.
    const std::string input = folder.Write("quad.obj", "v 0 0 0\nv " + side + " 0 0\nv " + side + " " + side +
                                                         " 0\nv 0 " + side + " 0\nf 1 2 3 4\n");
    const std::string output = folder.Path("shell.obj");
    const ZhostRun run = RunZhost(folder, {"thicken", input, output, "--offset", row.offset, "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    zhost::PolygonObjectPtr shell = ReadBack(output);
    ASSERT_TRUE(shell);
    // Four source points followed by four offset points; the loop pairs point p with point p + 4.
    ASSERT_EQ(shell->GetPointCount(), 8);
    const Vector* points = shell->GetPointR();
    for (Int32 p = 0; p < 4; ++p)
    {
      SCOPED_TRACE("point " + std::to_string(p + 1));
      EXPECT_EQ(points[p].z, 0.0);
      EXPECT_EQ(points[p + 4].x, points[p].x);
      EXPECT_EQ(points[p + 4].y, points[p].y);
      // The expected z is the parsed offset itself, so the check is exact: for side 1e300 each
      // upper point must sit at 1e299.
      EXPECT_EQ(points[p + 4].z, std::stod(row.offset));
    }
  }
}

TEST(ZhostEndToEnd, AFoldOrCornerOffsetBeyondTheLargestCoordinateIsRefusedByEveryBuildAndFront)
{
  // A roof ridge whose two faces slope down by 85 degrees, and the same roof closed at one end by a
  // gable: at an offset of 5e307 the ridge's offset points lie 5.7e308 away, beyond the largest
  // coordinate, as the flat face's do at 1.8e308 (they were put on the offset of a face, or of the
  // gable, instead). The offset of a ridge of 45-degree slopes, 1.4e308 away, is made.
  const std::string ridge = "v 0 0 0\nv 0 10 0\nv 0.8715574274765817 0 -9.961946980917455\n"
                            "v 0.8715574274765817 10 -9.961946980917455\nv -0.8715574274765817 0 -9.961946980917455\n"
                            "v -0.8715574274765817 10 -9.961946980917455\nf 1 3 4 2\nf 1 2 6 5\n";
  // One triangle through points 1, 5 and 3, all at y = 0, closing that end of the ridge; appended
  // to the ridge text so roof.obj shares its points.
  const std::string gable = "f 1 5 3\n";
  const std::string gentle =
    "v 0 0 0\nv 0 10 0\nv 7.0710678118654755 0 -7.0710678118654755\n"
    "v 7.0710678118654755 10 -7.0710678118654755\nv -7.0710678118654755 0 -7.0710678118654755\n"
    "v -7.0710678118654755 10 -7.0710678118654755\nf 1 3 4 2\nf 1 2 6 5\n";
  TempFolder folder;
  // Both of these must be refused; only gentle.obj is expected to succeed.
  const std::string inputs[] = {folder.Write("ridge.obj", ridge), folder.Write("roof.obj", ridge + gable)};
  const std::string fits = folder.Write("gentle.obj", gentle);
  const std::string output = folder.Path("shell.obj");
  for (const char* build : {"19064", "20017", "21000", "23000"})
  {
    for (const std::string& input : inputs)
    {
      const std::vector<std::string> runs[] = {
        {"thicken", input, output, "--offset", "5e307"},
        {"thicken", input, output, "--offset", "5e307", "--front", "tool"},
        {"drag", input, output, "--steps", "5e307"},
      };
      // Taken by value because runs is const and each copy gets the host-api pair appended.
      for (std::vector<std::string> args : runs)
      {
        args.insert(args.end(), {"--host-api", build});
        // args.back() is the build number, so the trace reads build, command, input, build.
        SCOPED_TRACE(std::string(build) + " " + args[0] + " " + input + " " + args.back());
        const ZhostRun run = RunZhost(folder, args);
        // Exit code 1, not 2: the command line parses, and the refusal comes from the geometry.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "zhost: " + input +
                             ": an offset vertex would lie beyond the largest coordinate (about "
                             "1.8e308)\n");
      }
    }
    SCOPED_TRACE(build);
    // The same 1e308-sized offset must succeed on each build for the gentle ridge, so the refusal
    // follows the fold's distance and not the offset's size.
    const ZhostRun made = RunZhost(folder, {"thicken", fits, output, "--offset", "1e308", "--host-api", build});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    // Removed so the next build's runs start without an output file and the final listing holds
    // only the three inputs.
    std::filesystem::remove(output);
  }
  EXPECT_EQ(folder.List(), "gentle.obj ridge.obj roof.obj");
}

TEST(ZhostEndToEnd, OnlyLimitsTheThickeningToTheNamedGroups)
{
  TempFolder folder;
  const std::string input = folder.Write("input.obj", kSeamStrip);
  // Same input and offset in both runs; only --only left differs.
  const ZhostRun all = RunZhost(folder, {"thicken", input, folder.Path("all.obj"), "--json", "--offset", "2"});
  const ZhostRun left =
    RunZhost(folder, {"thicken", input, folder.Path("left.obj"), "--json", "--offset", "2", "--only", "left"});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  ASSERT_EQ(left.exitCode, 0) << left.err;
  zhost::PolygonObjectPtr allShell = ReadBack(folder.Path("all.obj"));
  zhost::PolygonObjectPtr leftShell = ReadBack(folder.Path("left.obj"));
  ASSERT_TRUE(allShell && leftShell);
  // The strip's left group holds two of its three quads, so the limited shell must have fewer
  // polygons.
  EXPECT_LT(leftShell->GetPolygonCount(), allShell->GetPolygonCount());
  // rfind at position 0 is a prefix test: the JSON must open with kSeamStrip's 8 points and 3
  // polygons.
  EXPECT_EQ(left.out.rfind("{\"input\":{\"points\":8,\"polygons\":3},\"output\":{", 0), 0u) << left.out;
  EXPECT_NE(left.out.find("\"seconds\":{\"load\":"), std::string::npos);
  // The first newline must be the last character, so the JSON is exactly one line.
  EXPECT_EQ(left.out.find('\n'), left.out.size() - 1) << "one line";
}

TEST(ZhostEndToEnd, DocumentFilesCarryTheShellBothWays)
{
  TempFolder folder;
  const std::string document = folder.Path("shell.vdoc");
  const std::string again = folder.Path("again.obj");
  const ZhostRun first =
    RunZhost(folder, {"thicken", std::string(ZORADERO_SOURCE_DIR) + "/examples/prism.obj", document, "--quiet"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out + first.err, "") << "--quiet prints nothing";
  const ZhostRun info = RunZhost(folder, {"info", document});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  // A prefix check on the first line of the info report; later lines list tags such as the
  // selection checked next.
  EXPECT_EQ(info.out.rfind(document + ": 36 points, 28 faces (4 n-gons), 40 polygons\n", 0), 0u) << info.out;
  EXPECT_NE(info.out.find("polygon selection \"top\""), std::string::npos) << info.out;
  // Thickening the document again shows it reads back as input; the result is then checked as a
  // watertight OBJ.
  const ZhostRun second = RunZhost(folder, {"thicken", document, again, "--offset", "2"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const testsupport::ShellReport shell = testsupport::CheckObjShell(again);
  EXPECT_TRUE(shell.IsWatertight()) << shell.firstProblem;
  EXPECT_EQ(folder.List(), "again.obj shell.vdoc");
}

// Every row shares one output file holding "previous result"; each failure must leave those bytes
// and the folder's file list as they were.
TEST(ZhostEndToEnd, BadInputFailsWithOneLineAndLeavesTheOutputAlone)
{
  TempFolder folder;
  const std::string good = folder.Write("good.obj", kSeamStrip);
  const std::string badFace = folder.Write("face.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 9\n");
  const std::string badCoordinate = folder.Write("nan.obj", "v 0 0 0\nv 1 nan 0\nv 1 1 0\nf 1 2 3\n");
  const std::string notModule = folder.Write("notmodule.so", "not a library");
  const std::string noFaces = folder.Write("points.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\n");
  const std::string far = folder.Write("far.obj", "v 0 0 1e308\nv 1 0 1e308\nv 1 1 1e308\nv 0 1 1e308\nf 1 2 3 4\n");
  const std::string output = folder.Write("out.obj", "previous result");
  const struct
  {
    const char* name;
    std::vector<std::string> args;
    // 2 marks a rejected command line (bad option or value), 1 a failure while loading, reading or
    // thickening.
    int exitCode;
    // Searched as a substring of the one stderr line; the module rows end at the path and colon,
    // so the loader's reason after it is not checked.
    std::string message;
  } rows[] = {
    {"missing input",
     {"thicken", folder.Path("none.obj"), output},
     1,
     "zhost: " + folder.Path("none.obj") + ": cannot read (No such file or directory)\n"},
    {"face naming a missing vertex",
     {"thicken", badFace, output},
     1,
     "zhost: " + badFace + ":5: face names vertex 9 of 4\n"},
    {"non-finite coordinate",
     {"thicken", badCoordinate, output},
     1,
     "zhost: " + badCoordinate + ":2: expected a coordinate (a finite number), 'nan'\n"},
    {"non-finite offset",
     {"thicken", good, output, "--offset", "inf"},
     2,
     "zhost: --offset: expected a finite decimal number, 'inf'\n"},
    {"unknown option",
     {"thicken", good, output, "--thickness", "2"},
     2,
     "zhost: thicken has no option --thickness; zhost thicken --help lists its options\n"},
    {"no faces", {"thicken", noFaces, output}, 1, "zhost: " + noFaces + ": no polygons to thicken\n"},
    {"unknown group", {"thicken", good, output, "--only", "right"}, 1, "zhost: " + good + ": no group named 'right'\n"},
    {"offset points beyond the largest coordinate",
     {"thicken", far, output, "--offset", "1e308"},
     1,
     "zhost: " + far + ": an offset vertex would lie beyond the largest coordinate (about 1.8e308)\n"},
    {"missing module",
     {"thicken", good, output, "--module", folder.Path("none.so")},
     1,
     "zhost: " + folder.Path("none.so") + ":"},
    {"wrong module", {"thicken", good, output, "--module", notModule}, 1, "zhost: " + notModule + ":"},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const ZhostRun run = RunZhost(folder, row.args);
    EXPECT_EQ(run.exitCode, row.exitCode);
    // Nothing may reach standard output on failure, not even a partial summary.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("zhost: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    // Checked after every row, so a row that truncated or replaced out.obj fails at that row.
    EXPECT_EQ(testsupport::ReadText(output), "previous result");
    EXPECT_EQ(folder.List(), "face.obj far.obj good.obj nan.obj notmodule.so out.obj points.obj")
      << "no temporary file is left";
  }
}

TEST(ZhostEndToEnd, HostApiChoosesTheModuleAndTheHostItOffers)
{
  TempFolder folder;
  const std::string input = std::string(ZORADERO_SOURCE_DIR) + "/examples/prism.obj";
  // One output path serves every row; a later row simply overwrites it.
  const std::string output = folder.Path("shell.obj");
  const struct
  {
    const char* name;
    std::vector<std::string> options;
    int exitCode;
    // Expected start of standard error; the empty string of the success rows always matches, since
    // substr(0, 0) is empty.
    std::string errorStart;
  } rows[] = {
    {"default module", {}, 0, ""},
    {"built module of 19064", {"--host-api", "19064"}, 0, ""},
    {"module file, host follows it", {"--module", ZORADERO_MODULE_20017}, 0, ""},
    {"newer host than the module", {"--module", ZORADERO_MODULE_19064, "--host-api", "21000"}, 0, ""},
    {"older host than the module",
     {"--module", ZORADERO_MODULE_20017, "--host-api", "20016"},
     1,
     std::string("zhost: ") + ZORADERO_MODULE_20017 + ": needs a newer host (this host offers API 20016)"},
    {"no module built for the host", {"--host-api", "12345"}, 1, "zhost: "},
    {"not a number", {"--host-api", "new"}, 2, "zhost: "},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    std::vector<std::string> args = {"thicken", input, output, "--quiet"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    const ZhostRun run = RunZhost(folder, args);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
    EXPECT_EQ(run.err.substr(0, row.errorStart.size()), row.errorStart);
    if (row.exitCode != 0)
    {
      // Failures must write exactly one line; success rows are not counted.
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
  }
}

TEST(ZhostEndToEnd, EveryThreadCountGivesTheSameShell)
{
  // The examples, and a grid in shuffled order large enough that every parallel loop of the
  // conversion, the engine and the write-back splits into several blocks. Document output keeps
  // every tag, so the files must agree byte for byte.
  const std::string examples = std::string(ZORADERO_SOURCE_DIR) + "/examples/";
  TempFolder folder;
  // The grid comes from zhost's own example command, so its size and shuffle are set by these
  // flags.
  const ZhostRun grid =
    RunZhost(folder, {"example", "grid", folder.Path("grid.obj"), "--quads", "9000", "--shuffle", "3"});
  ASSERT_EQ(grid.exitCode, 0) << grid.err;
  const std::pair<std::string, std::vector<std::string>> rows[] = {
    {examples + "sheet.obj", {"--offset", "-10"}},
    {examples + "prism.obj", {"--offset", "10"}},
    {examples + "tube.obj", {}},
    {examples + "sheet.obj", {"--front", "tool", "--only", "left"}},
    {folder.Path("grid.obj"), {"--offset", "5"}},
  };
  for (const auto& [input, options] : rows)
  {
    // options[1] is read only when options is non-empty, and every non-empty list here has at
    // least two entries.
    SCOPED_TRACE(input + (options.empty() ? "" : " " + options[0] + " " + options[1]));
    std::string first;
    // "1" runs first, so first holds the single-thread shell and the 2- and 8-thread shells are
    // compared with it.
    for (const char* threads : {"1", "2", "8"})
    {
      SCOPED_TRACE(std::string(threads) + " threads");
      // Each thread count writes its own document, so a stale file from another count is never
      // read back by mistake.
      const std::string output = folder.Path(std::string("shell-") + threads + ".vdoc");
      std::vector<std::string> args = {"thicken", input, output, "--quiet", "--threads", threads};
      args.insert(args.end(), options.begin(), options.end());
      const ZhostRun run = RunZhost(folder, args);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const std::string shell = testsupport::ReadText(output);
      // Required because an empty first means no shell has been stored yet; an empty shell would
      // silently become the reference.
      ASSERT_FALSE(shell.empty());
      if (first.empty())
        first = shell;
      EXPECT_TRUE(shell == first) << "the shell differs from the one thickened on one thread";
    }
  }
}
