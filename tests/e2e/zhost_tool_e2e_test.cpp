// zhost end to end through the modeling tool: a scripted drag gives the same shell as one apply of
// the tool with the summed offset and as the generator; the tool thickens only the named groups;
// a drag ended by escape writes nothing and leaves the object as it was; bad input fails with one
// line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meshfile.h"
#include "support/tempfolder.h"
#include "zhost_run.h"

namespace
{
using testsupport::ReadBack;
using testsupport::ReadText;
using testsupport::RunZhost;
using testsupport::TempFolder;
using testsupport::ZhostRun;

// Thirty horizontal steps of -1, 0, 1 and 2 pixels in turn: 13 pixels in all, passing through an
// offset of exactly zero at the third step.
std::string ThirtySteps()
{
  std::string steps;
  for (int step = 0; step < 30; ++step)
    steps += (step ? "," : "") + std::to_string(step % 4 - 1);
  return steps;
}

// A strip of three quads, the first two in group "left".
constexpr const char* kStrip = "v 0 0 0\nv 10 0 0\nv 20 0 0\nv 30 0 0\nv 0 10 0\nv 10 10 0\nv 20 10 0\nv 30 10 0\n"
                               "g left\nf 1 2 6 5\nf 2 3 7 6\ng \nf 3 4 8 7\n";

// Two quads in group "a", after a group "empty" that no face follows.
constexpr const char* kEmptyGroup = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\n"
                                    "g empty\ng a\nf 1 2 3 4\nf 2 5 6 3\n";

// A unit square far out along its normal: an offset of 1.7e308 takes it beyond the largest double.
constexpr const char* kFarSquare = "v 0 0 8e307\nv 1 0 8e307\nv 1 1 8e307\nv 0 1 8e307\nf 1 2 3 4\n";

// Runs zhost and expects success with nothing on standard error.
ZhostRun RunOk(const TempFolder& folder, const std::vector<std::string>& args)
{
  ZhostRun run = RunZhost(folder, args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  return run;
}
} // namespace

TEST(ZhostToolEndToEnd, ADragOfThirtyStepsEqualsOneApplyAndTheGenerator)
{
  TempFolder folder;
  const std::string grid = folder.Path("grid.obj");
  RunOk(folder, {"example", "grid", grid, "--quads", "65536"});
  // 0.25 x 13 pixels: every partial sum is exact, so the three runs see the same offset.
  const ZhostRun drag =
    RunOk(folder, {"drag", grid, folder.Path("drag.obj"), "--steps", ThirtySteps(), "--scale", "0.25", "--json"});
  RunOk(folder, {"thicken", grid, folder.Path("tool.obj"), "--front", "tool", "--offset", "3.25", "--quiet"});
  RunOk(folder, {"thicken", grid, folder.Path("generator.obj"), "--offset", "3.25", "--quiet"});

  EXPECT_NE(drag.out.find("\"drag\":{\"steps\":30,\"offset\":3.25,\"step_seconds\":"), std::string::npos) << drag.out;
  EXPECT_NE(drag.out.find("\"cancelled\":false}}\n"), std::string::npos) << drag.out;
  const std::string dragged = ReadText(folder.Path("drag.obj"));
  EXPECT_FALSE(dragged.empty());
  EXPECT_TRUE(dragged == ReadText(folder.Path("tool.obj"))) << "the drag writes what one apply writes";
  EXPECT_TRUE(dragged == ReadText(folder.Path("generator.obj"))) << "the tool writes what the generator writes";
}

TEST(ZhostToolEndToEnd, TheToolThickensTheNamedGroupsOrTheWholeObjectAsTheGeneratorDoes)
{
  const struct
  {
    const char* name;
    std::vector<std::string> options;
  } rows[] = {
    {"whole object", {"--offset", "2"}},
    {"one group", {"--offset", "2", "--only", "left"}},
    {"no caps, negative offset", {"--offset", "-3", "--no-caps"}},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    TempFolder folder;
    const std::string input = folder.Write("strip.obj", kStrip);
    std::vector<std::string> tool = {"thicken", input, folder.Path("tool.obj"), "--front", "tool"};
    std::vector<std::string> generator = {"thicken", input, folder.Path("generator.obj")};
    tool.insert(tool.end(), row.options.begin(), row.options.end());
    generator.insert(generator.end(), row.options.begin(), row.options.end());
    const ZhostRun applied = RunOk(folder, tool);
    RunOk(folder, generator);
    EXPECT_NE(applied.out.find("; tool applied in "), std::string::npos) << applied.out;
    EXPECT_EQ(ReadText(folder.Path("tool.obj")), ReadText(folder.Path("generator.obj")));
  }
}

TEST(ZhostToolEndToEnd, SelectionModeAndCapSelectionChooseTheSelectedSurfaces)
{
  // Group "left" (two quads) becomes the current polygon selection, which a document file keeps.
  const struct
  {
    const char* name;
    std::vector<std::string> options;
    Int32 selected;
  } rows[] = {
    {"offset surface (default)", {}, 2},
    {"source surface", {"--selection-mode", "source"}, 2},
    {"both surfaces", {"--selection-mode", "both"}, 4},
    {"both surfaces and the caps", {"--selection-mode", "both", "--cap-selection"}, 10},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    TempFolder folder;
    const std::string input = folder.Write("strip.obj", kStrip);
    std::vector<std::string> args = {"thicken", input, folder.Path("shell.vdoc"), "--front", "tool", "--only", "left"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    RunOk(folder, args);
    redov::Result<zhost::PolygonObjectPtr> shell = zhost::ReadMeshFile(folder.Path("shell.vdoc"));
    ASSERT_TRUE(shell.IsOk()) << shell.GetError().GetMessage();
    EXPECT_EQ(shell.GetValue()->GetPolygonS()->GetCount(), row.selected);
  }
}

TEST(ZhostToolEndToEnd, EscapeWritesNothingAndShowsTheObjectUnchanged)
{
  TempFolder folder;
  const std::string input = folder.Write("strip.obj", kStrip);
  const std::string output = folder.Path("out.obj");
  const ZhostRun line = RunZhost(folder, {"drag", input, output, "--steps", "4,-1,2", "--escape"});
  EXPECT_EQ(line.exitCode, 3) << line.err;
  EXPECT_EQ(line.err, "");
  EXPECT_EQ(line.out, input + ": 8 points, 3 polygons; drag of 3 steps cancelled by escape: the object is "
                              "unchanged, nothing written\n");
  const ZhostRun json = RunZhost(folder, {"drag", input, output, "--steps", "4,-1,2", "--escape", "--json"});
  EXPECT_EQ(json.exitCode, 3) << json.err;
  EXPECT_EQ(json.out.rfind("{\"input\":{\"points\":8,\"polygons\":3},\"output\":{\"points\":8,\"polygons\":3}", 0), 0u)
    << json.out;
  EXPECT_NE(json.out.find("\"cancelled\":true}}\n"), std::string::npos) << json.out;
  EXPECT_EQ(folder.List(), "strip.obj") << "no output, no temporary file";
}

TEST(ZhostToolEndToEnd, BadDragInputFailsWithOneLineAndLeavesTheOutputAlone)
{
  TempFolder folder;
  const std::string good = folder.Write("good.obj", kStrip);
  const std::string noFaces = folder.Write("points.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\n");
  const std::string notModule = folder.Write("notmodule.so", "not a library");
  const std::string emptyGroup = folder.Write("empty.obj", kEmptyGroup);
  const std::string far = folder.Write("far.obj", kFarSquare);
  // Two quads running the same way along their edge 2-3: no closed shell can be made of them.
  const std::string wound = folder.Write("wound.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\n"
                                                      "f 1 2 3 4\nf 2 3 6 5\n");
  // A hexagon 1e-30 wide in a tilted plane: moved along its normal, its corners fall on one point.
  const std::string thin = folder.Write(
    "thin.obj", testsupport::ReadText(std::string(ZORADERO_SOURCE_DIR) + "/tests/data/malformed/thin_hexagon.obj"));
  const std::string output = folder.Write("out.obj", "previous result");
  const std::string notReadBack =
    "zhost: " + thin + ":8: the face's offset would not read back from " + output + " (the hull has no area)\n";
  const std::string noFacesInGroup = "zhost: " + emptyGroup + ": group 'empty' has no faces\n";
  const std::string tooLarge =
    "zhost: " + far + ": an offset vertex would lie beyond the largest coordinate (about 1.8e308)\n";
  const struct
  {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  } rows[] = {
    {"no faces", {"drag", noFaces, output, "--steps", "1"}, 1, "zhost: " + noFaces + ": no polygons to thicken\n"},
    {"unknown group",
     {"drag", good, output, "--steps", "1", "--only", "right"},
     1,
     "zhost: " + good + ": no group named 'right'\n"},
    {"wrong module", {"drag", good, output, "--steps", "1", "--module", notModule}, 1, "zhost: " + notModule + ":"},
    {"group without faces, generator", {"thicken", emptyGroup, output, "--only", "empty"}, 1, noFacesInGroup},
    {"group without faces, tool",
     {"thicken", emptyGroup, output, "--only", "empty", "--front", "tool"},
     1,
     noFacesInGroup},
    {"group without faces, drag", {"drag", emptyGroup, output, "--steps", "1", "--only", "empty"}, 1, noFacesInGroup},
    {"coordinates too large for the offset, generator", {"thicken", far, output, "--offset", "1.7e308"}, 1, tooLarge},
    {"coordinates too large for the offset, tool",
     {"thicken", far, output, "--offset", "1.7e308", "--front", "tool"},
     1,
     tooLarge},
    {"coordinates too large for the offset, drag",
     {"drag", far, output, "--steps", "1", "--scale", "1.7e308"},
     1,
     tooLarge},
    {"faces wound against each other, tool",
     {"thicken", wound, output, "--front", "tool"},
     1,
     "zhost: " + wound +
       ":8: face runs from vertex 2 to vertex 3 as the face on line 7 does (one of them is wound against the other), "
       "so the shell would not be closed\n"},
    {"faces wound against each other, drag",
     {"drag", wound, output, "--steps", "1"},
     1,
     "zhost: " + wound +
       ":8: face runs from vertex 2 to vertex 3 as the face on line 7 does (one of them is wound against the other), "
       "so the shell would not be closed\n"},
    {"offset face that would not read back, tool", {"thicken", thin, output, "--front", "tool"}, 1, notReadBack},
    {"offset face that would not read back, drag", {"drag", thin, output, "--steps", "25"}, 1, notReadBack},
    {"non-finite scale",
     {"drag", good, output, "--steps", "1", "--scale", "nan"},
     2,
     "zhost: --scale: expected a finite decimal number, 'nan'\n"},
    {"tool option on the generator",
     {"thicken", good, output, "--cap-selection"},
     2,
     "zhost: --cap-selection: needs --front tool\n"},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const ZhostRun run = RunZhost(folder, row.args);
    EXPECT_EQ(run.exitCode, row.exitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    EXPECT_EQ(ReadText(output), "previous result");
    EXPECT_EQ(folder.List(), "empty.obj far.obj good.obj notmodule.so out.obj points.obj thin.obj wound.obj")
      << "no temporary file is left";
  }
}
