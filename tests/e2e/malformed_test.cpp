// zhost on the malformed meshes and damaged documents of tests/data/malformed: each run either
// writes a shell that `zhost info` reads or ends with exit code 1 and one line naming the file and
// the problem, leaving no output behind; never a crash or a sanitizer report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/shell_checker.h"
#include "support/tempfolder.h"
#include "zhost_run.h"

namespace
{
using testsupport::RunZhost;
using testsupport::ZhostRun;

// One corpus file and what thickening it gives: a written shell (message null) or a failure whose
// line holds message and names the input file (a shell that would not read back by the input's face).
// A written shell is closed and oriented: every edge of two faces running opposite ways, but where
// its input touches itself (an edge of four faces, fans meeting at a point), whose shell's edges of
// four faces pair up two and two.
struct MalformedCase
{
  const char* file;
  const char* message;
  bool touchesItself = false;
};

const MalformedCase kCases[] = {
  {"edge_four_faces.obj", nullptr, true},
  {"edge_same_direction.obj",
   ":9: face runs from vertex 2 to vertex 3 as the face on line 8 does (one of them is wound against the other), so "
   "the shell would not be closed"},
  {"edge_three_faces.obj",
   ":12: edge from vertex 1 to vertex 2 is a side of 3 faces (lines 10, 11 and 12), so the shell would not be "
   "closed"},
  {"empty.obj", "no polygons to thicken"},
  {"face_1000_corners.obj", nullptr},
  {"face_first_corner_at_end.obj", nullptr},
  {"face_round_disc_one_and_half_times.obj",
   ":1002: face cannot be cut into polygons (the outlines cannot be cut into triangles)"},
  {"face_sawtooth_1001_corners.obj", nullptr},
  {"face_square_round_three_times.obj", ":6: face passes vertex 1 twice, at corners 1 and 5"},
  {"face_square_round_twice.obj", ":6: face passes vertex 1 twice, at corners 1 and 5"},
  {"face_two_corners.obj", ":7: face has only 2 corners"},
  {"faces_3_to_1000_corners.obj", nullptr},
  {"far_corner_hexagons.obj", nullptr},
  {"huge_coordinates.obj", nullptr},
  {"infinite_coordinate.obj", ":5: expected a coordinate (a finite number), 'inf'"},
  {"isolated_points.obj", nullptr},
  {"largest_coordinates.obj", nullptr},
  {"matrix_offset_not_a_number.vdoc",
   "document file: object \"tri\": the matrix holds a value that is not a finite number"},
  {"missing_points.obj", ":6: face names vertex 9 of 4"},
  {"missing_relative_points.obj", ":6: face names vertex -6 of 4"},
  {"nan_coordinate.obj", ":5: expected a coordinate (a finite number), 'nan'"},
  {"ngon_hole_bridged.obj", ":10: face passes vertex 1 twice, at corners 1 and 5"},
  {"ngon_hole_touching_hull.obj", ":9: face passes vertex 1 twice, at corners 1 and 5"},
  {"ngon_record_does_not_build.vdoc", "n-gon 0 names side 2 of triangle 0, which has no such side (at byte 425)"},
  {"point_not_a_number.vdoc", "document file: object \"grid20\": point 0 is not a finite number"},
  {"polygon_selection_tag_of_1001_polygons_on_one.vdoc",
   "document file: object \"tri\": tag type 5673 (\"grp\") names polygon 1 of 1"},
  {"repeated_corners.obj", nullptr},
  {"thin_hexagon.obj", ":8: the face's offset would not read back from "},
  {"tiny_coordinates.obj", nullptr},
  {"vertex_twice_in_face.obj", ":9: face passes vertex 3 twice, at corners 3 and 7"},
  {"zero_area_faces.obj", nullptr, true},
};

const std::string kCorpus = std::string(ZORADERO_SOURCE_DIR) + "/tests/data/malformed/";
} // namespace

TEST(ZhostMalformed, EveryCorpusFileHasARow)
{
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(kCorpus))
    if (entry.path().extension() == ".obj" || entry.path().extension() == ".vdoc")
      files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  std::vector<std::string> rows;
  for (const MalformedCase& row : kCases)
    rows.push_back(row.file);
  EXPECT_EQ(files, rows);
}

TEST(ZhostMalformed, EachFileGivesAReadableShellOrOneClearLine)
{
  for (const MalformedCase& row : kCases)
  {
    SCOPED_TRACE(row.file);
    testsupport::TempFolder folder;
    const std::string input = kCorpus + row.file;
    const std::string output = folder.Path("shell.obj");
    const ZhostRun run = RunZhost(folder, {"thicken", input, output, "--quiet"});
    if (!row.message)
    {
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(run.out + run.err, "") << "no diagnostics, no sanitizer report";
      const ZhostRun info = RunZhost(folder, {"info", output});
      EXPECT_EQ(info.exitCode, 0) << info.err;
      EXPECT_EQ(info.err, "");
      EXPECT_EQ(info.out.rfind(output + ": ", 0), 0u) << info.out;
      EXPECT_EQ(folder.List(), "shell.obj");
      const testsupport::ShellReport shell = testsupport::CheckObjShell(output);
      EXPECT_TRUE(shell.IsWatertight() || row.touchesItself) << shell.firstProblem;
      continue;
    }
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("zhost: " + input, 0), 0u) << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_EQ(folder.List(), "") << "no output is left";
  }
}
