// N-gons with holes through zhost: a plate of quads whose inner cells are holes is one n-gon, kept in a
// document (OBJ has no holes). Every build and both fronts thicken it into a closed, outward shell,
// written as a document and as OBJ, however many holes it has and wherever they lie; the OBJ writer
// writes each member of an n-gon with holes once.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "meshfile.h"
#include "support/host/hostfixtures.h"
#include "support/shell_checker.h"
#include "support/tempfolder.h"
#include "zhost_run.h"

namespace
{
using testsupport::RunZhost;
using testsupport::TempFolder;
using testsupport::ZhostRun;

// A plate of columns x rows unit quads in the xy plane, made one n-gon: its outer outline
// counter-clockwise and one hole per cell of holes (column, row), clockwise. jitter moves every
// point by up to that much in each of x, y and z (the same draws every time).
testsupport::HostPtr<PolygonObject> MakePlate(int columns, int rows, const std::vector<std::pair<int, int>>& holes,
                                              double jitter = 0.0)
{
  std::mt19937 draws(7);
  std::uniform_real_distribution<double> move(-jitter, jitter);
  testsupport::HostPtr<PolygonObject> plate = testsupport::MakePolygonObject({}, {});
  const int width = columns + 1;
  EXPECT_TRUE(plate->ResizeObject(width * (rows + 1), 0));
  Vector* points = plate->GetPointW();
  for (int y = 0; y <= rows; ++y)
  {
    for (int x = 0; x <= columns; ++x)
      points[y * width + x] = Vector(x + move(draws), y + move(draws), move(draws));
  }
  auto point = [&](int x, int y) { return y * width + x; };
  std::vector<std::vector<Int32>> outlines(1);
  for (int x = 0; x < columns; ++x)
    outlines[0].push_back(point(x, 0));
  for (int y = 0; y < rows; ++y)
    outlines[0].push_back(point(columns, y));
  for (int x = columns; x > 0; --x)
    outlines[0].push_back(point(x, rows));
  for (int y = rows; y > 0; --y)
    outlines[0].push_back(point(0, y));
  for (const auto& [x, y] : holes)
    outlines.push_back({point(x, y), point(x, y + 1), point(x + 1, y + 1), point(x + 1, y)});
  testsupport::AddOutlineNgon(plate.get(), outlines);
  return plate;
}

// The cells (x, y) of odd x and y below columns - 1 and rows - 1: holes with a quad between each two
// and between them and the outer outline.
std::vector<std::pair<int, int>> OddCells(int columns, int rows)
{
  std::vector<std::pair<int, int>> cells;
  for (int y = 1; y + 1 < rows; y += 2)
  {
    for (int x = 1; x + 1 < columns; x += 2)
      cells.emplace_back(x, y);
  }
  return cells;
}

// The module of each build in this tree, by host API.
std::vector<std::pair<std::string, std::string>> BuildModules()
{
  std::vector<std::pair<std::string, std::string>> modules;
#ifdef ZORADERO_MODULE_19064
  modules.emplace_back("19064", ZORADERO_MODULE_19064);
#endif
#ifdef ZORADERO_MODULE_20017
  modules.emplace_back("20017", ZORADERO_MODULE_20017);
#endif
  modules.emplace_back("21000", ZORADERO_MODULE);
#ifdef ZORADERO_MODULE_23000
  modules.emplace_back("23000", ZORADERO_MODULE_23000);
#endif
  return modules;
}

// The shell of an OBJ file, or of a document written out as OBJ beside it.
testsupport::ShellReport ShellOf(const TempFolder& folder, const std::string& path)
{
  if (path.size() < 5 || path.substr(path.size() - 5) != ".vdoc")
    return testsupport::CheckObjShell(path);
  redov::Result<zhost::PolygonObjectPtr> shell = zhost::ReadMeshFile(path);
  EXPECT_TRUE(shell.IsOk()) << shell.GetError().GetMessage();
  if (shell.IsError())
    return {};
  const std::string written = folder.Path("from-document.obj");
  EXPECT_TRUE(zhost::WriteMeshFile(*shell.GetValue(), written).IsOk());
  return testsupport::CheckObjShell(written);
}

// The face lines of an OBJ file.
std::vector<std::string> FaceLines(const std::string& path)
{
  std::vector<std::string> faces;
  std::istringstream text(testsupport::ReadText(path));
  for (std::string line; std::getline(text, line);)
  {
    if (line.rfind("f ", 0) == 0)
      faces.push_back(line);
  }
  return faces;
}
} // namespace

TEST(ZhostNgonHoles, PlatesWithAnyNumberOfHolesThickenIntoClosedShells)
{
  const struct
  {
    const char* name;
    testsupport::HostPtr<PolygonObject> plate;
  } rows[] = {
    {"one hole", MakePlate(3, 3, {{1, 1}})},
    {"two holes stacked", MakePlate(3, 5, {{1, 1}, {1, 3}})},
    {"two holes stacked, points moved at random", MakePlate(3, 5, {{1, 1}, {1, 3}}, 0.05)},
    {"two holes side by side", MakePlate(5, 3, {{1, 1}, {3, 1}})},
    {"eight holes", MakePlate(9, 5, OddCells(9, 5))},
    {"16 holes, every point on an outline", MakePlate(9, 9, OddCells(9, 9))},
    {"121 holes", MakePlate(23, 23, OddCells(23, 23))},
    {"121 holes, points moved at random", MakePlate(23, 23, OddCells(23, 23), 0.05)},
    {"three holes in a row", MakePlate(7, 3, {{1, 1}, {3, 1}, {5, 1}})},
  };
  const std::vector<std::pair<std::string, std::string>> modules = BuildModules();
  ASSERT_EQ(modules.size(), 4u) << "every build's module is in the tree";
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    TempFolder folder;
    const std::string input = folder.Path("plate.vdoc");
    ASSERT_TRUE(zhost::WriteMeshFile(*row.plate, input).IsOk());
    std::vector<std::vector<std::string>> runs;
    for (const auto& [api, module] : modules)
    {
      runs.push_back({"thicken", input, folder.Path("shell-" + api + ".obj"), "--module", module});
      runs.push_back({"thicken", input, folder.Path("shell-" + api + ".vdoc"), "--module", module});
      runs.push_back({"thicken", input, folder.Path("tool-" + api + ".obj"), "--module", module, "--front", "tool"});
    }
    for (const std::vector<std::string>& run : runs)
    {
      SCOPED_TRACE(run[2] + (run.size() > 5 ? " by the tool" : ""));
      const ZhostRun thickened = RunZhost(folder, run);
      ASSERT_EQ(thickened.exitCode, 0) << thickened.err;
      const testsupport::ShellReport shell = ShellOf(folder, run[2]);
      EXPECT_TRUE(shell.IsWatertight()) << shell.firstProblem;
      EXPECT_GT(shell.signedVolume, 0.0) << "faces point outward";
    }
  }
}

// An n-gon with holes has no face of its own in OBJ: its members are written, each once, and the
// summary counts what the file holds; without holes it is one face along its outline, which reads
// back as the same members.
TEST(ZhostNgonHoles, TheObjWriterWritesEachMemberOnce)
{
  const struct
  {
    const char* name;
    testsupport::HostPtr<PolygonObject> plate;
    int borderEdges;
  } rows[] = {
    {"no hole", MakePlate(3, 3, {}), 12},
    {"one hole", MakePlate(3, 3, {{1, 1}}), 16},
    {"two holes", MakePlate(3, 5, {{1, 1}, {1, 3}}), 24},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    TempFolder folder;
    const std::string input = folder.Path("plate.vdoc");
    const std::string output = folder.Path("plate.obj");
    ASSERT_TRUE(zhost::WriteMeshFile(*row.plate, input).IsOk());
    const ZhostRun run = RunZhost(folder, {"thicken", input, output, "--no-offset-surface", "--no-caps", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> faces = FaceLines(output);
    std::map<std::pair<std::string, std::string>, int> directedEdges;
    for (const std::string& face : faces)
    {
      std::istringstream corners(face.substr(2));
      std::vector<std::string> points;
      for (std::string corner; corners >> corner;)
        points.push_back(corner.substr(0, corner.find('/')));
      for (std::size_t i = 0; i < points.size(); ++i)
        ++directedEdges[{points[i], points[(i + 1) % points.size()]}];
    }
    int borderEdges = 0;
    for (const auto& [edge, uses] : directedEdges)
    {
      EXPECT_EQ(uses, 1) << "edge " << edge.first << "-" << edge.second << " is written more than once";
      borderEdges += directedEdges.count({edge.second, edge.first}) == 0 ? 1 : 0;
    }
    EXPECT_EQ(borderEdges, row.borderEdges);
    zhost::PolygonObjectPtr readBack = testsupport::ReadBack(output);
    ASSERT_TRUE(readBack);
    const std::string polygons = "\"polygons\":" + std::to_string(readBack->GetPolygonCount()) + "}";
    EXPECT_NE(run.out.find(polygons, run.out.find("\"output\":")), std::string::npos) << run.out;
    EXPECT_EQ(readBack->GetPolygonCount(), row.plate->GetPolygonCount());
    if (row.borderEdges > 12)
    {
      EXPECT_EQ(faces.size(), std::size_t(row.plate->GetPolygonCount())) << "one face per member";
    }
  }
}
