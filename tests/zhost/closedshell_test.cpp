// Closed shells by their edges: the first edge whose uses do not pair up, and the runs refused for it.
#include <gtest/gtest.h>

#include <vector>

#include "closedshell.h"
#include "support/tempfolder.h"

using namespace zhost;

namespace
{
// A polygon object of pointCount points (all at the origin: only the polygons count here).
PolygonObjectPtr Shell(Int32 pointCount, const std::vector<CPolygon>& polygons)
{
  PolygonObjectPtr object(PolygonObject::Alloc(pointCount, static_cast<Int32>(polygons.size())));
  EXPECT_TRUE(object);
  std::copy(polygons.begin(), polygons.end(), object->GetPolygonW());
  return object;
}

// The faces of the unit cube over points 0 to 7, facing outward.
const std::vector<CPolygon> kCube = {{0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5},
                                     {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}};

// kCube with its points moved by offset (a second cube).
std::vector<CPolygon> CubeFrom(Int32 offset)
{
  std::vector<CPolygon> faces;
  for (const CPolygon& face : kCube)
    faces.push_back(CPolygon{face.a + offset, face.b + offset, face.c + offset, face.d + offset});
  return faces;
}

// polygons with more appended.
std::vector<CPolygon> With(std::vector<CPolygon> polygons, const std::vector<CPolygon>& more)
{
  polygons.insert(polygons.end(), more.begin(), more.end());
  return polygons;
}

// A closed grid of n x n quads over n x n points whose rows and columns wrap round (a torus):
// every edge of two quads running opposite ways, n * n points in many buckets, 2 n^2 edges.
std::vector<CPolygon> Torus(Int32 n)
{
  std::vector<CPolygon> quads;
  auto at = [n](Int32 i, Int32 j) { return (j % n) * n + (i % n); };
  for (Int32 j = 0; j < n; ++j)
  {
    for (Int32 i = 0; i < n; ++i)
      quads.push_back(CPolygon{at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
  }
  return quads;
}
} // namespace

TEST(ClosedShell, TheLowestEdgeWhoseUsesDoNotPairUpIsFound)
{
  // The second cube of "sharing an edge" lies on points 2, 3 of the first (its points 8.. mapped so
  // that its edge 1-0 runs along the first's 2-3); "touching at a corner" shares point 6 alone.
  std::vector<CPolygon> sharingEdge = CubeFrom(8);
  for (CPolygon& face : sharingEdge)
  {
    for (Int32* corner : {&face.a, &face.b, &face.c, &face.d})
      *corner = *corner == 8 ? 3 : (*corner == 9 ? 2 : *corner);
  }
  std::vector<CPolygon> touching = CubeFrom(7);
  std::vector<CPolygon> turned = kCube;
  turned[5] = CPolygon{7, 6, 5, 4};
  std::vector<CPolygon> torusTurned = Torus(300);
  torusTurned[45150] = CPolygon{torusTurned[45150].d, torusTurned[45150].c, torusTurned[45150].b, torusTurned[45150].a};
  std::vector<CPolygon> torusOpen = Torus(300);
  torusOpen.erase(torusOpen.begin() + 45150);
  const struct
  {
    const char* name;
    Int32 points;
    std::vector<CPolygon> polygons;
    UnpairedEdge expected;
  } rows[] = {
    {"closed cube", 8, kCube, {}},
    {"cube without its top: open", 8, std::vector<CPolygon>(kCube.begin(), kCube.end() - 1), {4, 5, 0, 1}},
    {"cube with its top turned over", 8, turned, {4, 5, 0, 2}},
    {"cube with its bottom twice", 8, With(kCube, {kCube[0]}), {0, 1, 1, 2}},
    {"cube with a triangle along its edge 0-1 (three faces there)", 9, With(kCube, {{0, 1, 8, 8}}), {0, 1, 2, 1}},
    {"two cubes sharing an edge: its four uses pair up", 16, With(kCube, sharingEdge), {}},
    {"two cubes touching at a corner", 15, With(kCube, touching), {}},
    {"a triangle folded onto one edge: its side from a point to itself joins nothing",
     8,
     With(kCube, {{0, 0, 1, 1}}),
     {}},
    {"torus of 90,000 quads", 90000, Torus(300), {}},
    {"the torus with one quad turned over", 90000, torusTurned, {45150, 45151, 0, 2}},
    {"the torus without one quad", 90000, torusOpen, {45150, 45151, 0, 1}},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const PolygonObjectPtr shell = Shell(row.points, row.polygons);
    const redov::Result<UnpairedEdge> found = FindUnpairedEdge(*shell);
    ASSERT_TRUE(found.IsOk()) << found.GetError().GetMessage();
    EXPECT_EQ(found.GetValue().low, row.expected.low);
    EXPECT_EQ(found.GetValue().high, row.expected.high);
    EXPECT_EQ(found.GetValue().up, row.expected.up);
    EXPECT_EQ(found.GetValue().down, row.expected.down);
  }
}

TEST(ClosedShell, AShellThatIsNotClosedIsRefusedOnlyWhereTheOptionsAskForAClosedOne)
{
  testsupport::TempFolder folder;
  ThickenOptions options;
  options.input = folder.Write("in.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n");
  // Its first four points are the input's; the edge missing lies on the offset surface.
  const PolygonObjectPtr open = Shell(8, {{3, 2, 1, 0}, {4, 5, 6, 7}, {1, 5, 4, 0}, {2, 6, 5, 1}, {3, 7, 6, 2}});
  const redov::Result<void> refused = CheckClosedShell(*open, options, 4);
  ASSERT_TRUE(refused.IsError());
  EXPECT_EQ(refused.GetError().GetMessage(),
            options.input + ": the shell made of it is not closed (the edge between its points 1 and 4 is a side of "
                            "one face only)");
  const PolygonObjectPtr closed = Shell(8, kCube);
  EXPECT_TRUE(CheckClosedShell(*closed, options, 4).IsOk());
  // Each option that leaves the shell open on purpose.
  for (const auto set : std::vector<void (*)(ThickenOptions&)>{
         [](ThickenOptions& o) { o.only = {"rim"}; }, [](ThickenOptions& o) { o.removeSource = true; },
         [](ThickenOptions& o) { o.noOffsetSurface = true; }, [](ThickenOptions& o) { o.noCaps = true; }})
  {
    ThickenOptions open_ = options;
    set(open_);
    EXPECT_FALSE(AsksForClosedShell(open_));
    EXPECT_TRUE(CheckClosedShell(*open, open_, 4).IsOk());
  }
}
