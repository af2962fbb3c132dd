// zhost end to end on meshes with normals: every written face normal points to the side its face's
// winding faces, on both surfaces whichever turns over, and a face whose corners carry no normal
// (a cap) is written without one rather than with a zero vector.
#include <gtest/gtest.h>

#include <sstream>

#include "support/tempfolder.h"
#include "zhost_run.h"

namespace
{
using testsupport::RunZhost;
using testsupport::TempFolder;
using testsupport::ZhostRun;

// Two quads facing +z with normals (0 0 1), one leaning: an open sheet, so the shell has caps.
constexpr const char* kNormalSheet = "v 0 0 0\nv 10 0 0\nv 20 0 0\nv 0 10 0\nv 10 10 0\nv 20 10 2\n"
                                     "vn 0 0 1\nvn -0.2 0 0.98\nf 1//1 2//1 5//1 4//1\nf 2//1 3//2 6//2 5//1\n";
// A closed cube, faces outward, one normal per face (flat shading).
constexpr const char* kNormalCube = "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nv 0 0 10\nv 10 0 10\nv 10 10 10\n"
                                    "v 0 10 10\nvn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 1 0 0\nvn 0 1 0\nvn -1 0 0\n"
                                    "f 1//1 4//1 3//1 2//1\nf 5//2 6//2 7//2 8//2\nf 1//3 2//3 6//3 5//3\n"
                                    "f 2//4 3//4 7//4 6//4\nf 3//5 4//5 8//5 7//5\nf 4//6 1//6 5//6 8//6\n";
// A hexagon n-gon with one normal, UVs and a smooth (shared) normal at each corner.
constexpr const char* kNormalNgon = "v 20 0 0\nv 10 17 0\nv -10 17 0\nv -20 0 0\nv -10 -17 0\nv 10 -17 0\n"
                                    "vt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\n"
                                    "f 1/1/1 2/2/1 3/3/1 4/1/1 5/2/1 6/3/1\n";

struct Point3
{
  double x = 0.0, y = 0.0, z = 0.0;
};

// What a written OBJ file holds for this check: points, normals and each face's corners as
// (point, normal) indices from 0 (normal -1 when the corner names none).
struct WrittenObj
{
  std::vector<Point3> points;
  std::vector<Point3> normals;
  std::vector<std::vector<std::pair<int, int>>> faces;
};

// Parses the v, vn and f records of text (as the writer writes them: positive indices).
WrittenObj ParseWritten(const std::string& text)
{
  WrittenObj obj;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
  {
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    Point3 p;
    if (keyword == "v" && (words >> p.x >> p.y >> p.z))
      obj.points.push_back(p);
    else if (keyword == "vn" && (words >> p.x >> p.y >> p.z))
      obj.normals.push_back(p);
    else if (keyword == "f")
    {
      std::vector<std::pair<int, int>> corners;
      for (std::string corner; words >> corner;)
      {
        const std::size_t lastSlash = corner.rfind('/');
        const bool hasNormal = std::count(corner.begin(), corner.end(), '/') == 2;
        corners.emplace_back(std::stoi(corner) - 1, hasNormal ? std::stoi(corner.substr(lastSlash + 1)) - 1 : -1);
      }
      obj.faces.push_back(std::move(corners));
    }
  }
  return obj;
}

// The face's (Newell) normal, from its winding.
Point3 WindingNormal(const WrittenObj& obj, const std::vector<std::pair<int, int>>& face)
{
  Point3 n;
  for (std::size_t i = 0; i < face.size(); ++i)
  {
    const Point3& a = obj.points[face[i].first];
    const Point3& b = obj.points[face[(i + 1) % face.size()].first];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}
} // namespace

TEST(ZhostEndToEnd, WrittenNormalsPointToTheSideTheirFacesFace)
{
  const struct
  {
    const char* name;
    const char* fixture;
    const char* offset;
    bool hasCaps;
  } rows[] = {
    {"sheet, outward", kNormalSheet, "2", true},   {"sheet, inward", kNormalSheet, "-2", true},
    {"cube, outward", kNormalCube, "1", false},    {"cube, inward", kNormalCube, "-1", false},
    {"n-gon, outward", kNormalNgon, "3", true},    {"n-gon, inward", kNormalNgon, "-3", true},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    TempFolder folder;
    const std::string input = folder.Write("input.obj", row.fixture);
    const std::string output = folder.Path("shell.obj");
    const ZhostRun run = RunZhost(folder, {"thicken", input, output, "--offset", row.offset, "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const WrittenObj shell = ParseWritten(testsupport::ReadText(output));
    ASSERT_FALSE(shell.faces.empty());
    for (const Point3& n : shell.normals)
      EXPECT_FALSE(n.x == 0.0 && n.y == 0.0 && n.z == 0.0) << "no zero normal is written";
    int withNormals = 0;
    int without = 0;
    for (std::size_t f = 0; f < shell.faces.size(); ++f)
    {
      const std::vector<std::pair<int, int>>& face = shell.faces[f];
      if (face[0].second < 0)
      {
        ++without;
        continue;
      }
      ++withNormals;
      const Point3 winding = WindingNormal(shell, face);
      for (const auto& [point, normal] : face)
      {
        ASSERT_GE(normal, 0) << "a face has a normal at every corner or at none";
        const Point3& n = shell.normals[normal];
        EXPECT_GT(n.x * winding.x + n.y * winding.y + n.z * winding.z, 0.0) << "face " << f + 1 << " point " << point + 1;
      }
    }
    EXPECT_GT(withNormals, 0);
    EXPECT_EQ(without > 0, row.hasCaps) << "only the caps come without normals";
  }
}
