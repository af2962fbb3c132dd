// Edge-use count and signed volume of a polygon surface.
#include "support/shell_checker.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "support/mesh_builder.h"
#include "support/tempfolder.h"

namespace testsupport
{

// Walks every segment of every outline once, counting the uses of each undirected edge and their
// net direction, and adds each segment's volume term. The edges are classified afterwards.
ShellReport CheckShell(const redov::MeshObjectInterface& mesh)
{
  ShellReport report;
  report.vertexCount = int(mesh.GetVertexCount());
  report.polygonCount = int(mesh.GetPolygonCount());

  struct EdgeUse
  {
    int uses = 0;
    int directionSum = 0;
  };
  // Keyed by the smaller, then the larger vertex index, so both directions of an edge meet in one
  // entry. The map is ordered, so the first problem reported is the lowest bad edge.
  std::map<std::pair<redov::MeshValue, redov::MeshValue>, EdgeUse> edges;

  for (redov::Int p = 0; p < mesh.GetPolygonCount(); ++p)
  {
    const redov::MeshPolygon& polygon = *mesh.GetPolygon(p);
    // The apex of the polygon's cones: the centroid of its hull.
    redov::Vector apex;
    const redov::Int32 hullCount = polygon.GetOutlineVertexCount(0);
    const redov::MeshValue* hull = polygon.GetOutlineVertexPtr(0);
    for (redov::Int32 i = 0; i < hullCount; ++i)
      apex += mesh.GetVertexPosition(hull[i]);
    // An empty hull leaves the apex unscaled rather than dividing by zero.
    if (hullCount > 0)
      apex /= double(hullCount);

    for (redov::Int32 outline = 0; outline < polygon.GetOutlineCount(); ++outline)
    {
      const redov::Int32 count = polygon.GetOutlineVertexCount(outline);
      const redov::MeshValue* vertices = polygon.GetOutlineVertexPtr(outline);
      for (redov::Int32 s = 0; s < count; ++s)
      {
        const redov::MeshValue from = vertices[s];
        // The last vertex wraps to the first, closing the outline.
        const redov::MeshValue to = vertices[(s + 1) % count];
        EdgeUse& use = edges[std::minmax(from, to)];
        ++use.uses;
        // Counts +1 from the lower to the higher index and -1 back. Example: triangles (0, 1, 2)
        // and (2, 1, 3) use edge 1-2 once each way, giving 2 uses and a sum of 0.
        use.directionSum += from < to ? 1 : -1;
        const redov::Vector a = mesh.GetVertexPosition(from);
        const redov::Vector b = mesh.GetVertexPosition(to);
        // Adds the signed volume of the tetrahedron from the origin over the triangle (apex, a,
        // b). Over a closed surface the origin's part cancels, and hole outlines, wound opposite
        // to the hull, subtract their cones.
        report.signedVolume += redov::Dot(apex, redov::Cross(a, b)) / 6.0;
      }
    }
  }

  report.edgeCount = int(edges.size());
  for (const auto& [edge, use] : edges)
  {
    report.unpairedEdgeCount += use.directionSum != 0 ? 1 : 0;
    // A bad edge need not be unpaired: four uses, two each way, sum to 0, so such an edge fails
    // IsWatertight only.
    if (use.uses == 2 && use.directionSum == 0)
      continue;
    if (report.badEdgeCount == 0)
      report.firstProblem = std::to_string(edge.first) + "-" + std::to_string(edge.second) + ": uses " +
                            std::to_string(use.uses) + ", direction sum " + std::to_string(use.directionSum);
    ++report.badEdgeCount;
  }
  return report;
}

// Reads only v and f lines and skips all others. Missing coordinates stay 0. Each face corner
// keeps the index before its first slash, turned from 1-based to 0-based, so "3/1/2" names vertex
// 2.
ShellReport CheckObjShell(const std::string& path)
{
  MeshBuilder builder;
  std::istringstream lines(ReadText(path));
  for (std::string line; std::getline(lines, line);)
  {
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    if (keyword == "v")
    {
      double x = 0.0, y = 0.0, z = 0.0;
      words >> x >> y >> z;
      builder.Point(redov::Vector(x, y, z));
    }
    else if (keyword == "f")
    {
      std::vector<redov::MeshValue> hull;
      for (std::string corner; words >> corner;)
        hull.push_back(static_cast<redov::MeshValue>(std::stoul(corner.substr(0, corner.find('/'))) - 1));
      builder.Ngon(hull);
    }
  }
  redov::Result<redov::MeshObjectRef> mesh = builder.Build();
  EXPECT_TRUE(mesh.IsOk()) << path;
  // A failed build records a test failure and gives an all-zero report.
  return mesh.IsOk() ? CheckShell(*mesh.GetValue()) : ShellReport();
}

} // namespace testsupport
