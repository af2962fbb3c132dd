// The plane sweep's cut of polygons with holes: the triangles tile every polygon it takes, whatever
// its shape, turn and size, outlines touching at a point included; polygons that are not simple
// are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "redov/geom/convexring.h"
#include "redov/geom/planetriangulation.h"

using namespace redov;

namespace
{
using Ring = std::vector<PlanePoint>;

// The ring turned by degrees about the origin.
Ring Turned(Ring ring, double degrees)
{
  const double c = std::cos(degrees * M_PI / 180.0);
  const double s = std::sin(degrees * M_PI / 180.0);
  for (PlanePoint& p : ring)
    p = PlanePoint{c * p.x - s * p.y, s * p.x + c * p.y};
  return ring;
}

// The ring run the other way.
Ring Reversed(Ring ring)
{
  std::reverse(ring.begin(), ring.end());
  return ring;
}

// The ring scaled by factor.
Ring Scaled(Ring ring, double factor)
{
  for (PlanePoint& p : ring)
    p = PlanePoint{p.x * factor, p.y * factor};
  return ring;
}

// A square of side size with its lower left corner at (x, y), counter-clockwise.
Ring Square(double x, double y, double size) { return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}; }

// A sawtooth of count corners: a base from (0, 0) to (count - 3, 0), then back along a zigzag of
// heights 2 and 1 at every whole x.
Ring Sawtooth(int count)
{
  Ring ring = {{0, 0}, {double(count - 3), 0}};
  for (int x = count - 3; x >= 0; --x)
    ring.push_back({double(x), x % 2 == 0 ? 2.0 : 1.0});
  return ring;
}

// A comb of teeth 10 high standing on a bar, counter-clockwise.
Ring Comb(int teeth)
{
  Ring ring = {{0, 0}, {2.0 * teeth, 0}};
  for (int i = teeth - 1; i >= 0; --i)
  {
    for (const PlanePoint& p :
         {PlanePoint{2.0 * i + 2, 10}, PlanePoint{2.0 * i + 1, 10}, PlanePoint{2.0 * i + 1, 1}, PlanePoint{2.0 * i, 1}})
      ring.push_back(p);
  }
  return ring;
}

// Two arms winding out from the centre side by side, joined at both ends: count corners.
Ring DoubleSpiral(int count)
{
  Ring inner;
  Ring outer;
  const double turns = std::max(1, count / 200);
  for (int i = 0; i < count / 2; ++i)
  {
    const double t = 2.0 * M_PI * turns * i / (count / 2);
    inner.push_back({(1.0 + t) * std::cos(t), (1.0 + t) * std::sin(t)});
    outer.push_back({(1.5 + t) * std::cos(t), (1.5 + t) * std::sin(t)});
  }
  Ring ring(outer.begin(), outer.end());
  ring.insert(ring.end(), inner.rbegin(), inner.rend());
  return ring;
}

// A plate of columns x rows unit cells whose cells of odd column and row are holes.
std::vector<Ring> Plate(int columns, int rows)
{
  std::vector<Ring> rings = {{{0, 0}, {double(columns), 0}, {double(columns), double(rows)}, {0, double(rows)}}};
  for (int y = 1; y + 1 < rows; y += 2)
  {
    for (int x = 1; x + 1 < columns; x += 2)
      rings.push_back(Reversed(Square(x, y, 1)));
  }
  return rings;
}

// What a cut gave: refused or not, and the faults of its triangles (empty when they tile the rings):
// every ring edge a side of one triangle, run as the ring runs (the hull counter-clockwise, the
// holes clockwise, as the rings are given here), every other side one of one more, run the other
// way; no triangle turning right; the areas adding up to the rings' (long double sums).
struct Cut
{
  bool ok = false;
  std::string error;
  std::vector<std::string> faults;
  size_t triangles = 0;
};

Cut CutRings(const std::vector<Ring>& rings)
{
  std::vector<PlanePoint> points;
  std::vector<Int32> sizes;
  for (const Ring& ring : rings)
  {
    points.insert(points.end(), ring.begin(), ring.end());
    sizes.push_back(Int32(ring.size()));
  }
  BaseArray<Int32> triangles;
  const Result<void> result = TriangulatePlaneRings(points.data(), sizes.data(), Int32(sizes.size()), triangles);
  Cut cut;
  cut.ok = result.IsOk();
  if (!cut.ok)
  {
    cut.error = result.GetError().GetMessage();
    return cut;
  }
  cut.triangles = size_t(triangles.GetCount() / 3);
  // The triangles turn as the hull runs: a clockwise hull is checked in the mirror.
  long double hullArea = 0.0L;
  for (Int32 k = 0; k < sizes[0]; ++k)
    hullArea +=
      (long double)points[k].x * points[(k + 1) % sizes[0]].y - (long double)points[(k + 1) % sizes[0]].x * points[k].y;
  for (PlanePoint& p : points)
    p.y = hullArea < 0.0L ? -p.y : p.y;
  auto twice = [&](Int32 a, Int32 b, Int32 c) {
    return ((long double)points[b].x - points[a].x) * ((long double)points[c].y - points[a].y) -
           ((long double)points[b].y - points[a].y) * ((long double)points[c].x - points[a].x);
  };
  std::map<std::pair<Int32, Int32>, int> sides;
  long double area = 0.0L;
  for (Int t = 0; t < triangles.GetCount(); t += 3)
  {
    const long double turn = twice(triangles[t], triangles[t + 1], triangles[t + 2]);
    if (turn < 0.0L)
      cut.faults.push_back("triangle " + std::to_string(t / 3) + " turns right");
    area += turn;
    for (Int k = 0; k < 3; ++k)
      ++sides[{triangles[t + k], triangles[t + (k + 1) % 3]}];
  }
  long double ringArea = 0.0L;
  Int32 first = 0;
  for (Int32 size : sizes)
  {
    for (Int32 k = 0; k < size; ++k)
    {
      const std::pair<Int32, Int32> edge{first + k, first + (k + 1) % size};
      ringArea += (long double)points[edge.first].x * points[edge.second].y -
                  (long double)points[edge.second].x * points[edge.first].y;
      if (sides[edge] != 1)
        cut.faults.push_back("ring edge " + std::to_string(edge.first) + " is no side of one triangle");
      sides.erase(edge);
    }
    first += size;
  }
  for (const auto& [side, uses] : sides)
  {
    const auto back = sides.find({side.second, side.first});
    if (uses != 1 || back == sides.end() || back->second != 1)
      cut.faults.push_back("side " + std::to_string(side.first) + "-" + std::to_string(side.second) + " is not shared");
  }
  if (std::fabs(area - ringArea) > 1e-9L * std::fabs(ringArea))
    cut.faults.push_back("the areas do not add up");
  return cut;
}
} // namespace

TEST(PlaneTriangulation, CutsEverySimplePolygonWithHolesIntoTrianglesThatTileIt)
{
  std::vector<Ring> jittered = Plate(9, 9);
  std::mt19937 draws(3);
  std::uniform_real_distribution<double> move(-0.1, 0.1);
  for (Ring& ring : jittered)
  {
    for (PlanePoint& p : ring)
      p = PlanePoint{p.x + move(draws), p.y + move(draws)};
  }
  // A round outline with count thin triangular holes all touching at its centre.
  auto flower = [](int count) {
    std::vector<Ring> rings(1);
    for (int i = 0; i < 64; ++i)
      rings[0].push_back({10 * std::cos(2 * M_PI * i / 64), 10 * std::sin(2 * M_PI * i / 64)});
    for (int i = 0; i < count; ++i)
    {
      const double from = 2 * M_PI * (i + 0.2) / count;
      const double to = 2 * M_PI * (i + 0.8) / count;
      rings.push_back({{0, 0}, {5 * std::cos(to), 5 * std::sin(to)}, {5 * std::cos(from), 5 * std::sin(from)}});
    }
    return rings;
  };
  auto diamond = [](double x, double y) {
    return Reversed({{x + 0.5, y}, {x + 1, y + 0.5}, {x + 0.5, y + 1}, {x, y + 0.5}});
  };
  const struct
  {
    const char* name;
    std::vector<Ring> rings;
  } rows[] = {
    {"square", {Square(0, 0, 4)}},
    {"square with a hole", {Square(0, 0, 4), Reversed(Square(1, 1, 2))}},
    {"hull run clockwise", {Reversed(Square(0, 0, 4)), Square(1, 1, 2)}},
    {"collinear corners", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {0, 2}}}},
    {"square with its side midpoints", {{{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {2, 4}, {0, 4}, {0, 2}}}},
    {"sawtooth", {Sawtooth(201)}},
    {"sawtooth turned 10 degrees", {Turned(Sawtooth(2001), 10)}},
    {"sawtooth turned 45 degrees", {Turned(Sawtooth(2001), 45)}},
    {"comb turned 45 degrees", {Turned(Comb(100), 45)}},
    {"double spiral", {DoubleSpiral(2000)}},
    {"two holes stacked", {Square(0, 0, 3), Reversed(Square(1, 1, 0.5)), Reversed(Square(1, 2, 0.5))}},
    {"121 holes", Plate(23, 23)},
    {"16 holes, points moved at random", jittered},
    {"two holes sharing a corner", {Square(0, 0, 4), Reversed(Square(1, 1, 1)), Reversed(Square(2, 2, 1))}},
    {"holes sharing corners in a checkerboard",
     {Square(0, 0, 5), Reversed(Square(1, 1, 1)), Reversed(Square(2, 2, 1)), Reversed(Square(3, 1, 1)),
      Reversed(Square(1, 3, 1)), Reversed(Square(3, 3, 1))}},
    {"a hole touching the outer outline's side", {Square(0, 0, 4), diamond(1, 0)}},
    {"a hole touching the outer outline's sides and another hole", {Square(0, 0, 4), diamond(0, 0), diamond(1, 1)}},
    {"a hole in the outer outline's lower left corner", {Square(0, 0, 4), {{0, 0}, {1, 2}, {2, 1}}}},
    {"a hole in the outer outline's lower right corner", {Square(0, 0, 4), {{4, 0}, {2, 1}, {3, 2}}}},
    {"a hole in the outer outline's upper right corner", {Square(0, 0, 4), {{4, 4}, {3, 2}, {2, 3}}}},
    {"a hole in the outer outline's upper left corner", {Square(0, 0, 4), {{0, 4}, {2, 3}, {1, 2}}}},
    {"16 holes touching at one point", flower(16)},
    {"2,000 holes touching at one point", flower(2000)},
    {"an outline through its own corner",
     {{{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}}}},
    {"a hole joined to the hull by an edge there and back",
     {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {3, 3}, {3, 7}, {7, 7}, {7, 3}, {3, 3}}}},
    {"edges of no length", {{{0, 0}, {4, 0}, {4, 0}, {4, 4}, {4, 4}, {4, 4}, {0, 4}, {0, 0}}}},
    {"side 1e-300", {Scaled(Square(0, 0, 4), 1e-300), Scaled(Reversed(Square(1, 1, 2)), 1e-300)}},
    {"side 1e300, turned", {Turned(Scaled(Sawtooth(101), 1e300), 30)}},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const Cut cut = CutRings(row.rings);
    ASSERT_TRUE(cut.ok) << cut.error;
    EXPECT_EQ(cut.faults, std::vector<std::string>{});
    size_t corners = 0;
    for (const Ring& ring : row.rings)
      corners += ring.size();
    EXPECT_EQ(cut.triangles, corners + 2 * (row.rings.size() - 1) - 2);
  }
}

TEST(PlaneTriangulation, RefusesWhatIsNoPolygonWithHoles)
{
  const struct
  {
    const char* name;
    std::vector<Ring> rings;
  } rows[] = {
    {"bow tie", {{{0, 0}, {2, 2}, {2, 0}, {0, 2}, {-1, 1}}}},
    {"all on one line", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}}},
    {"one point", {{{1, 1}, {1, 1}, {1, 1}, {1, 1}}}},
    {"a hole outside the hull", {Square(0, 0, 4), Reversed(Square(5, 5, 1))}},
    {"a hole inside a hole", {Square(0, 0, 10), Reversed(Square(1, 1, 6)), Reversed(Square(2, 2, 2))}},
    {"holes overlapping", {Square(0, 0, 10), Reversed(Square(1, 1, 3)), Reversed(Square(2, 2, 3))}},
    {"a hole crossing the hull", {Square(0, 0, 4), Reversed(Square(3, 1, 2))}},
    {"pentagram winding twice", {{{0, 1}, {-0.59, -0.81}, {0.95, 0.31}, {-0.95, 0.31}, {0.59, -0.81}}}},
    {"an outline of two corners", {{{0, 0}, {1, 1}}}},
    {"a point no number", {{{0, 0}, {1, 0}, {NAN, 1}}}},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const Cut cut = CutRings(row.rings);
    EXPECT_FALSE(cut.ok);
    EXPECT_EQ(cut.error.rfind("TriangulatePlaneRings: ", 0), 0u) << cut.error;
  }
}

// A strictly convex ring is told exactly, and its fan runs round its last corner.
TEST(PlaneTriangulation, StrictlyConvexRingsAndTheirFan)
{
  const struct
  {
    const char* name;
    Ring ring;
    bool convex;
  } rows[] = {
    {"hexagon", {{2, 0}, {4, 1}, {4, 3}, {2, 4}, {0, 3}, {0, 1}}, true},
    {"hexagon run clockwise", Reversed({{2, 0}, {4, 1}, {4, 3}, {2, 4}, {0, 3}, {0, 1}}), false},
    {"a corner on its neighbours' line", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, false},
    {"pentagram: left turns only, winding twice",
     {{0, 1}, {-0.59, -0.81}, {0.95, 0.31}, {-0.95, 0.31}, {0.59, -0.81}},
     false},
    {"thin hexagon a few last bits high",
     {{2, 1}, {1, 1 + 1.5e-15}, {-1, 1 + 1.5e-15}, {-2, 1}, {-1, 1 - 1.5e-15}, {1, 1 - 1.5e-15}},
     true},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IsStrictlyConvex(Int(row.ring.size()), [&](Int i) -> const PlanePoint& { return row.ring[i]; }),
              row.convex);
  }
  BaseArray<Int32> fan;
  ASSERT_TRUE(AppendConvexFan(5, fan).IsOk());
  const std::vector<Int32> expected = {4, 0, 1, 4, 1, 2, 4, 2, 3};
  EXPECT_EQ(std::vector<Int32>(fan.begin(), fan.end()), expected);
}
