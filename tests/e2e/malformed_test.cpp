// zhost on the malformed meshes and damaged documents of tests/data/malformed: each run either
// writes a shell that `zhost info` reads or ends with exit code 1 and one line naming the file and
// the problem, leaving no output behind; never a crash or a sanitizer report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/tempfolder.h"
#include "zhost_run.h"

namespace
{
using testsupport::RunZhost;
using testsupport::ZhostRun;

// One corpus file and what thickening it gives: a written shell (message null) or a failure whose
// line holds message and names the input file (or, for a shell that would not read back, the output).
struct MalformedCase
{
  const char* file;
  const char* message;
  bool namesOutput = false;
};

const MalformedCase kCases[] = {
  {"edge_four_faces.obj", nullptr},
  {"edge_same_direction.obj", nullptr},
  {"edge_three_faces.obj", nullptr},
  {"empty.obj", "no polygons to thicken"},
  {"face_1000_corners.obj", nullptr},
  {"face_round_disc_one_and_half_times.obj",
   ":1002: face cannot be cut into polygons (the outlines cannot be cut into triangles)"},
  {"face_sawtooth_1001_corners.obj", nullptr},
  {"face_square_round_three_times.obj",
   ":6: face cannot be cut into polygons (the outlines cannot be cut into triangles)"},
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
  {"ngon_hole_bridged.obj", nullptr},
  {"ngon_hole_touching_hull.obj", nullptr},
  {"ngon_record_does_not_build.vdoc", "n-gon 0 names side 2 of triangle 0, which has no such side (at byte 425)"},
  {"point_not_a_number.vdoc", "document file: object \"grid20\": point 0 is not a finite number"},
  {"polygon_selection_tag_of_1001_polygons_on_one.vdoc",
   "document file: object \"tri\": tag type 5673 (\"grp\") names polygon 1 of 1"},
  {"repeated_corners.obj", nullptr},
  {"thin_hexagon.obj", "shell.obj: face 2 would not read back (the hull has no area)", true},
  {"tiny_coordinates.obj", nullptr},
  {"vertex_twice_in_face.obj", nullptr},
  {"zero_area_faces.obj", nullptr},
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
      continue;
    }
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("zhost: " + (row.namesOutput ? output : input), 0), 0u) << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_EQ(folder.List(), "") << "no output is left";
  }
}
