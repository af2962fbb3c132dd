// N-gon tessellation: entries cover the polygon once, keep its winding and never fail on geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "support/mesh_builder.h"

using namespace redov;
using testsupport::MeshBuilder;

namespace
{
using Outline2 = std::vector<std::pair<double, double>>;

struct Shape
{
  const char* name;
  std::vector<Outline2> outlines; // hull counter-clockwise, then holes
  bool tilted;                    // lay the shape into the xz plane instead of xy
  bool wellFormed;                // false: only "never fails" is checked
  double size = 1.0;              // the outlines are scaled by this
};

Vector Place(const std::pair<double, double>& p, bool tilted)
{
  return tilted ? Vector(p.first, 0.0, p.second) : Vector(p.first, p.second, 0.0);
}

// Twice the signed area of a 2D outline.
double Area2(const Outline2& outline)
{
  double sum = 0.0;
  for (size_t i = 0; i < outline.size(); ++i)
  {
    const auto& a = outline[i];
    const auto& b = outline[(i + 1) % outline.size()];
    sum += a.first * b.second - b.first * a.second;
  }
  return sum;
}

// Even-odd point-in-polygon test over every outline.
bool Inside(const std::vector<Outline2>& outlines, double x, double y)
{
  bool inside = false;
  for (const Outline2& outline : outlines)
    for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++)
    {
      const auto& a = outline[i];
      const auto& b = outline[j];
      if ((a.second > y) != (b.second > y) &&
          x < (b.first - a.first) * (y - a.second) / (b.second - a.second) + a.first)
        inside = !inside;
    }
  return inside;
}

Outline2 Reversed(Outline2 outline) { return Outline2(outline.rbegin(), outline.rend()); }

// count points around the circle of radius about (cx, cy), counter-clockwise (clockwise when
// reversed); every other point is pulled in to inner times the radius, inner 1 giving a round rim.
Outline2 Circle(int count, double radius, double inner = 1.0, bool reversed = false, double cx = 0.0, double cy = 0.0)
{
  Outline2 outline;
  for (int k = 0; k < count; ++k)
  {
    const double angle = (reversed ? -2.0 : 2.0) * M_PI * k / count;
    const double r = k % 2 == 1 ? radius * inner : radius;
    outline.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
  }
  return outline;
}

// A 4 x 4 square whose lower side holds count points bulging out by at most 1e-8: their corners
// turn by less than the tessellation's tolerance.
Outline2 NearlyFlatSide(int count)
{
  Outline2 outline;
  for (int k = 0; k < count; ++k)
  {
    const double x = 4.0 * k / count;
    outline.push_back({x, -1e-8 * std::sin(M_PI * x / 4.0)});
  }
  outline.push_back({4, 0});
  outline.push_back({4, 4});
  outline.push_back({0, 4});
  return outline;
}

// A sawtooth of count corners: a base from (0, 0) to (count - 3, 0), then back along a zigzag of
// heights 2 and 1 at every whole x. The base corners' triangles hold half of the zigzag until the
// teeth near them are clipped.
Outline2 Sawtooth(int count)
{
  Outline2 outline = {{0, 0}, {count - 3, 0}};
  for (int x = count - 3; x >= 0; --x)
    outline.push_back({x, x % 2 == 0 ? 2 : 1});
  return outline;
}

// The outline turned by degrees about the origin.
Outline2 Turned(Outline2 outline, double degrees)
{
  const double c = std::cos(degrees * M_PI / 180.0);
  const double s = std::sin(degrees * M_PI / 180.0);
  for (auto& p : outline)
    p = {c * p.first - s * p.second, s * p.first + c * p.second};
  return outline;
}

// A side x side plate whose cells of odd column and row are square holes: its hull, then the holes.
std::vector<Outline2> Plate(int side)
{
  std::vector<Outline2> outlines = {{{0, 0}, {double(side), 0}, {double(side), double(side)}, {0, double(side)}}};
  for (int y = 1; y + 1 < side; y += 2)
  {
    for (int x = 1; x + 1 < side; x += 2)
      outlines.push_back(
        Reversed({{double(x), double(y)}, {x + 1.0, double(y)}, {x + 1.0, y + 1.0}, {double(x), y + 1.0}}));
  }
  return outlines;
}

const Outline2 SQUARE4 = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
const Outline2 HOLE_A = Reversed({{1, 1}, {2, 1}, {2, 2}, {1, 2}});
const Outline2 HOLE_B = Reversed({{2.5, 2.5}, {3.5, 2.5}, {3, 3.5}});
const Outline2 ARROW = {{0, 0}, {4, 2}, {0, 4}, {1, 2}, {0.5, 1.5}};
const Outline2 COMB = {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
const Outline2 COLLINEAR = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {0, 2}};
} // namespace

TEST(MeshTessellation, EntriesCoverTheAreaOnceAndKeepTheWinding)
{
  const Shape shapes[] = {
    {"convex hexagon", {{{2, 0}, {4, 1}, {4, 3}, {2, 4}, {0, 3}, {0, 1}}}, false, true},
    {"concave arrow", {ARROW}, false, true},
    {"comb", {COMB}, false, true},
    {"collinear points", {COLLINEAR}, false, true},
    {"one hole", {SQUARE4, HOLE_A}, false, true},
    {"two holes", {SQUARE4, HOLE_A, HOLE_B}, false, true},
    {"hole wound like the hull", {SQUARE4, Reversed(HOLE_A)}, false, true},
    {"tilted with hole", {SQUARE4, HOLE_B}, true, true},
    {"hole touching the ray of another",
     {{{0, 0}, {6, 0}, {6, 3}, {0, 3}},
      Reversed({{1, 1}, {2, 1}, {2, 2}, {1, 2}}),
      Reversed({{3, 1}, {4, 1}, {4, 2}, {3, 2}})},
     false,
     true},
    {"degenerate line", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}}, false, false},
    {"repeated point", {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}, false, false},
    {"bow tie", {{{0, 0}, {2, 2}, {2, 0}, {0, 2}, {-1, 1}}}, false, false},
    {"hole outside the hull", {SQUARE4, Reversed({{6, 6}, {7, 6}, {7, 7}})}, false, false},
    {"comb of side 1e-300", {COMB}, false, true, 1e-300},
    {"concave arrow of side 1e-90", {ARROW}, false, true, 1e-90},
    {"tilted with hole, side 1e77", {SQUARE4, HOLE_B}, true, true, 1e77},
    {"two holes, side 1e150", {SQUARE4, HOLE_A, HOLE_B}, false, true, 1e150},
    {"comb of side 1e300", {COMB}, true, true, 1e300},
    {"sawtooth", {Sawtooth(201)}, false, true},
    {"pentagon crossing itself", {{{0, 2}, {3, 4}, {0, 1}, {1, 2}, {3, 0}}}, false, false},
    {"fine disk", {Circle(1500, 1.0)}, false, true},
    {"side bulging within 1e-8", {NearlyFlatSide(300)}, false, true},
    {"wavy rim", {Circle(1000, 1.0, 0.999)}, false, true},
    {"star", {Circle(400, 1.0, 0.2)}, true, true},
    {"disk with holes",
     {Circle(1000, 10.0), Circle(250, 3.0, 1.0, true, -4.0), Circle(150, 2.0, 0.9, true, 4.0)},
     false,
     true},
    {"sawtooth turned 10 degrees", {Turned(Sawtooth(2001), 10)}, false, true},
    {"sawtooth turned 45 degrees", {Turned(Sawtooth(2001), 45)}, true, true},
    {"comb turned 45 degrees", {Turned(COMB, 45)}, false, true},
    {"121 holes", Plate(23), false, true},
    {"121 holes, tilted", Plate(23), true, true},
    {"holes touching at a corner", {SQUARE4, HOLE_A, Reversed({{2, 2}, {3, 2}, {3, 3}, {2, 3}})}, false, true},
  };
  for (const Shape& shape : shapes)
  {
    SCOPED_TRACE(shape.name);
    MeshBuilder builder;
    std::vector<std::vector<MeshValue>> indices;
    MeshValue next = 0;
    for (const Outline2& outline : shape.outlines)
    {
      indices.emplace_back();
      for (const auto& p : outline)
      {
        builder.Point(Place(p, shape.tilted) * shape.size);
        indices.back().push_back(next++);
      }
    }
    builder.NgonWithHoles(indices);
    Result<MeshObjectRef> built = builder.Build(); // tessellates
    ASSERT_TRUE(built.IsOk()) << built.GetError().ToString();
    MeshObjectRef mesh = built.GetValue();
    const MeshPolygon& polygon = *mesh->GetPolygon(0);
    const Int32 room = polygon.GetTessellationPolygonCount(true);
    const Int32 entries = polygon.GetTessellationPolygonCount(false);
    EXPECT_LE(entries, room);
    if (!shape.wellFormed)
      continue;
    EXPECT_EQ(entries, room);

    double expectedArea = Area2(shape.outlines[0]) / 2.0;
    for (size_t h = 1; h < shape.outlines.size(); ++h)
      expectedArea -= std::fabs(Area2(shape.outlines[h])) / 2.0;
    const Vector normal = shape.tilted ? Vector(0, -1, 0) : Vector(0, 0, 1);
    double area = 0.0;
    const MeshValue* t = polygon.GetTessellationPtr();
    for (Int32 e = 0; e < entries; ++e)
    {
      const Vector a = mesh->GetVertexPosition(t[4 * e]) / shape.size;
      const Vector b = mesh->GetVertexPosition(t[4 * e + 1]) / shape.size;
      const Vector c = mesh->GetVertexPosition(t[4 * e + 2]) / shape.size;
      EXPECT_EQ(t[4 * e + 3], t[4 * e + 2]);
      const double triangle = Dot(Cross(b - a, c - a), normal) / 2.0;
      EXPECT_GE(triangle, -1e-12) << "entry " << e << " is wound backwards";
      area += triangle;
      const Vector centre = (a + b + c) / 3.0;
      if (triangle > 1e-9)
      {
        EXPECT_TRUE(Inside(shape.outlines, centre.x, shape.tilted ? centre.z : centre.y))
          << "entry " << e << " lies outside";
      }
    }
    EXPECT_NEAR(area, expectedArea, 1e-9);
  }
}

TEST(MeshTessellation, PlainPolygonsNeedNothingAndBadIndicesAreErrors)
{
  MeshObjectRef mesh = *MeshBuilder().Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).Triangle(0, 1, 2).Build();
  ModelingContext context;
  EXPECT_TRUE(mesh->TessellatePolygon(context, 0, 0).IsOk());
  EXPECT_TRUE(mesh->TessellatePolygon(context, 1, 0).GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
}

TEST(MeshTessellation, VerticesWithoutPositionsFallBackToAFan)
{
  // No position map at all: the n-gon still gets valid entries.
  MeshObjectRef mesh = *MeshObjectRef::Create();
  ModelingContext context;
  ASSERT_TRUE(mesh->AppendVertices(6, 0, context).IsOk());
  ASSERT_TRUE(mesh->AppendPolygon().IsOk());
  const MeshValue hull[] = {0, 1, 2, 3, 4, 5};
  ASSERT_TRUE(mesh->GetPolygon(0)->InitSimple(6, hull).IsOk());
  ASSERT_TRUE(mesh->TessellatePolygon(context, 0, 0).IsOk());
  EXPECT_EQ(mesh->GetPolygon(0)->GetTessellationPolygonCount(false), 4);
}

// An n-gon whose outlines cannot be cut (holes crossing each other or the hull) still gets entries
// that hold every outline edge once, as the outline runs, so that a shell built on it stays closed.
TEST(MeshTessellation, AnNgonThatCannotBeCutKeepsEveryOutlineEdge)
{
  const Shape shapes[] = {
    {"holes crossing each other", {SQUARE4, HOLE_A, Reversed({{1.5, 1.5}, {3, 1.5}, {3, 3}, {1.5, 3}})}, false, false},
    {"a hole crossing the hull", {SQUARE4, Reversed({{3, 1}, {5, 1}, {5, 2}, {3, 2}})}, false, false},
    {"a hole outside the hull", {SQUARE4, Reversed({{6, 6}, {7, 6}, {7, 7}})}, false, false},
  };
  for (const Shape& shape : shapes)
  {
    SCOPED_TRACE(shape.name);
    MeshBuilder builder;
    std::vector<std::vector<MeshValue>> indices;
    MeshValue next = 0;
    for (const Outline2& outline : shape.outlines)
    {
      indices.emplace_back();
      for (const auto& p : outline)
      {
        builder.Point(Place(p, shape.tilted));
        indices.back().push_back(next++);
      }
    }
    builder.NgonWithHoles(indices);
    Result<MeshObjectRef> built = builder.Build();
    ASSERT_TRUE(built.IsOk()) << built.GetError().ToString();
    const MeshPolygon& polygon = *built.GetValue()->GetPolygon(0);
    const Int32 entries = polygon.GetTessellationPolygonCount(false);
    EXPECT_EQ(entries, polygon.GetTessellationPolygonCount(true));
    std::map<std::pair<MeshValue, MeshValue>, int> sides;
    const MeshValue* t = polygon.GetTessellationPtr();
    for (Int32 e = 0; e < entries; ++e)
    {
      for (int k = 0; k < 3; ++k)
        ++sides[{t[4 * e + k], t[4 * e + (k + 1) % 3]}];
    }
    for (const std::vector<MeshValue>& outline : indices)
    {
      for (size_t i = 0; i < outline.size(); ++i)
      {
        const MeshValue a = outline[i];
        const MeshValue b = outline[(i + 1) % outline.size()];
        EXPECT_EQ((sides[{a, b}]), 1) << "edge " << a << "-" << b;
        EXPECT_EQ((sides[{b, a}]), 0) << "edge " << a << "-" << b << " backwards";
      }
    }
  }
}
