// N-gon records: outline helper -> records -> outlines -> ResetPoints, translation,
// modeling library dissolves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "support/host/hostfixtures.h"

using testsupport::AddOutlineNgon;
using testsupport::HostPtr;
using testsupport::MakePolygonObject;

namespace
{
// A 4 x 4 square (points 0-3) with a 2 x 2 square hole (points 4-7), both counter-clockwise.
HostPtr<PolygonObject> MakeFramePoints()
{
  return MakePolygonObject({Vector(0, 0, 0), Vector(4, 0, 0), Vector(4, 4, 0), Vector(0, 4, 0), Vector(1, 1, 0),
                            Vector(3, 1, 0), Vector(3, 3, 0), Vector(1, 3, 0)},
                           {});
}

// The outline point lists read back from record 0 (split at each outline end).
std::vector<std::vector<Int32>> OutlinesOf(const PolygonObject* object)
{
  std::vector<std::vector<Int32>> outlines(1);
  const redov::BaseArray<Int32>* points = object->GetNgonBase()->GetOutlinePoints(0);
  for (Int32 point : *points)
  {
    if (point == NOTOK)
      outlines.emplace_back();
    else
      outlines.back().push_back(point);
  }
  outlines.pop_back();
  return outlines;
}

// The list rotated so that it starts at its smallest entry.
std::vector<Int32> Canonical(std::vector<Int32> outline)
{
  std::size_t start = 0;
  for (std::size_t i = 1; i < outline.size(); ++i)
    start = outline[i] < outline[start] ? i : start;
  std::vector<Int32> result(outline.begin() + static_cast<long>(start), outline.end());
  result.insert(result.end(), outline.begin(), outline.begin() + static_cast<long>(start));
  return result;
}
} // namespace

TEST(HostNgons, OutlineWithHoleRoundTrips)
{
  HostPtr<PolygonObject> object = MakeFramePoints();
  const Int32 first = AddOutlineNgon(object.get(), {{0, 1, 2, 3}, {4, 5, 6, 7}});
  EXPECT_EQ(first, 0);
  EXPECT_EQ(object->GetPolygonCount(), 8);
  EXPECT_EQ(object->CountNgons(), 1);

  const NgonOutline& record = object->GetNgonBase()->GetOutlines()[0];
  Int32 outlineEnds = 0;
  Int32 edges = 0;
  for (Int32 i = 0; i < record.count; ++i)
  {
    const UInt32 code = record.edges[i];
    EXPECT_LT(NgonCodePolygon(code), 8);
    outlineEnds += (code & NGONCODE_OUTLINEEND) ? 1 : 0;
    edges += (code & NGONCODE_NOEDGE) ? 0 : 1;
  }
  EXPECT_EQ(outlineEnds, 2);
  EXPECT_EQ(edges, 8);
  ASSERT_NE(object->GetAndBuildNgon(), nullptr);
  const std::vector<std::vector<Int32>> outlines = OutlinesOf(object.get());
  ASSERT_EQ(outlines.size(), 2u);
  EXPECT_EQ(Canonical(outlines[0]), (std::vector<Int32>{0, 1, 2, 3}));
  // The hole runs against the hull in the members' winding.
  EXPECT_EQ(Canonical(outlines[1]), (std::vector<Int32>{4, 7, 6, 5}));
  for (Int32 p = 0; p < 8; ++p)
    EXPECT_EQ(object->GetNgonBase()->FindNgon(p), 0);
}

TEST(HostNgons, ConcaveOutlineAndPlainPolygons)
{
  // An L shape of six points: four triangles, codes for six edges.
  HostPtr<PolygonObject> object = MakePolygonObject(
    {Vector(0, 0, 0), Vector(2, 0, 0), Vector(2, 1, 0), Vector(1, 1, 0), Vector(1, 2, 0), Vector(0, 2, 0)}, {});
  EXPECT_EQ(AddOutlineNgon(object.get(), {{0, 1, 2, 3, 4, 5}}), 0);
  EXPECT_EQ(object->GetPolygonCount(), 4);
  ASSERT_NE(object->GetAndBuildNgon(), nullptr);
  EXPECT_EQ(Canonical(OutlinesOf(object.get())[0]), (std::vector<Int32>{0, 1, 2, 3, 4, 5}));
  // A single quad outline is a plain polygon with no record.
  EXPECT_EQ(AddOutlineNgon(object.get(), {{0, 1, 2, 3}}), 4);
  EXPECT_EQ(object->CountNgons(), 1);
  const CPolygon quad = object->GetPolygonR()[4];
  EXPECT_EQ(quad.d, 3);
}

TEST(HostNgons, OutlineHelperRejectsBadInput)
{
  HostPtr<PolygonObject> object = MakeFramePoints();
  redov::BaseArray<redov::BaseArray<Int32>> outlines;
  EXPECT_TRUE(AddNgonFromOutlines(object.get(), outlines).IsError());
  ASSERT_TRUE(outlines.Append().IsOk());
  for (Int32 point : {0, 1, 99})
    ASSERT_TRUE(outlines[0].Append(point).IsOk());
  redov::Result<Int32> result = AddNgonFromOutlines(object.get(), outlines);
  ASSERT_TRUE(result.IsError());
  EXPECT_TRUE(result.GetError().Is(redov::ERROR_TYPE::ILLEGAL_ARGUMENT));
  EXPECT_TRUE(AddNgonFromOutlines(nullptr, outlines).IsError());
}

TEST(HostNgons, ResetPointsRejectsMissingPolygonsAndSides)
{
  struct Case
  {
    UInt32 code;
    Bool ok;
  };
  const Case cases[] = {
    {(0u << 2) | 0u, true},  {(1u << 2) | 3u | NGONCODE_OUTLINEEND, true},
    {(5u << 2) | 0u, false}, {(5u << 2) | NGONCODE_NOEDGE, false},
    {(1u << 2) | 2u, false},
  };
  for (const Case& c : cases)
  {
    HostPtr<PolygonObject> object =
      MakePolygonObject({Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0)},
                        {CPolygon{0, 1, 2, 3}, CPolygon{0, 2, 3, 3}});
    ASSERT_NE(object->GetAndBuildNgon(), nullptr);
    NgonBase* ngons = object->GetNgonBase();
    ASSERT_TRUE(ngons->Create(&c.code, 1));
    ngons->InitMap();
    EXPECT_EQ(ngons->ResetPoints(object.get()), c.ok) << std::hex << c.code;
  }
}

TEST(HostNgons, TranslateAndShrinkDropRecords)
{
  HostPtr<PolygonObject> object = MakeFramePoints();
  AddOutlineNgon(object.get(), {{0, 1, 2, 3}, {4, 5, 6, 7}});
  NgonBase* ngons = object->GetNgonBase();
  const NgonTranslateMap keep{0, nullptr, 0};
  ASSERT_TRUE(ngons->Translate(keep));
  EXPECT_EQ(ngons->GetCount(), 0);

  AddOutlineNgon(object.get(), {{0, 1, 2, 3}, {4, 5, 6, 7}});
  EXPECT_EQ(object->CountNgons(), 1);
  ASSERT_TRUE(object->ResizeObject(8, 3));
  EXPECT_EQ(object->CountNgons(), 0);

  AddOutlineNgon(object.get(), {{0, 1, 2, 3}, {4, 5, 6, 7}});
  ASSERT_TRUE(ngons->Translate(NgonTranslateMap{1, nullptr, 1}));
  EXPECT_EQ(object->CountNgons(), 0);

  // A refused translation keeps the records.
  AddOutlineNgon(object.get(), {{0, 1, 2, 3}, {4, 5, 6, 7}});
  ngons->SetTranslateFails(true);
  EXPECT_FALSE(ngons->Translate(NgonTranslateMap{1, nullptr, 1}));
  EXPECT_EQ(object->CountNgons(), 1);
}

TEST(HostNgons, ModelingDropsNgonsIntoTheirMembers)
{
  HostPtr<PolygonObject> object = MakeFramePoints();
  AddOutlineNgon(object.get(), {{0, 1, 2, 3}, {4, 5, 6, 7}});
  Modeling* modeling = Modeling::Alloc();
  ASSERT_NE(modeling, nullptr);
  EXPECT_FALSE(modeling->DropNgon(object.get(), object->GetPolygonCount(), 0));
  ASSERT_TRUE(modeling->InitObject(object.get(), 0));
  EXPECT_FALSE(modeling->DropNgon(object.get(), object->GetPolygonCount() + 1, 0));
  ASSERT_TRUE(modeling->DropNgon(object.get(), object->GetPolygonCount(), 0));
  ASSERT_TRUE(modeling->ApplyChanges(object.get(), 0, nullptr));
  EXPECT_EQ(object->CountNgons(), 0);
  EXPECT_EQ(object->GetPolygonCount(), 8);
  Modeling::Free(modeling);
  EXPECT_EQ(modeling, nullptr);
}

TEST(HostNgons, BuildSwitchAndCloneOfRecords)
{
  HostPtr<PolygonObject> object = MakeFramePoints();
  AddOutlineNgon(object.get(), {{0, 1, 2, 3}, {4, 5, 6, 7}});
  HostPtr<BaseObject> clone(static_cast<BaseObject*>(object->GetClone(COPYFLAGS::NONE)));
  EXPECT_EQ(static_cast<PolygonObject*>(clone.get())->CountNgons(), 1);
  object->SetNgonBuildFails(true);
  EXPECT_EQ(object->GetAndBuildNgon(), nullptr);
  HostPtr<PolygonObject> plain = MakeFramePoints();
  EXPECT_EQ(plain->GetNgonBase(), nullptr);
  EXPECT_NE(plain->GetAndBuildNgon(), nullptr);
  EXPECT_EQ(plain->CountNgons(), 0);
}

TEST(HostNgons, ManyNgonsGoInTogetherAndABadOneChangesNothing)
{
  // Frame points plus a pentagon of points 8-12 beside the frame.
  HostPtr<PolygonObject> object =
    MakePolygonObject({Vector(0, 0, 0), Vector(4, 0, 0), Vector(4, 4, 0), Vector(0, 4, 0), Vector(1, 1, 0),
                       Vector(3, 1, 0), Vector(3, 3, 0), Vector(1, 3, 0), Vector(5, 0, 0), Vector(7, 0, 0),
                       Vector(8, 2, 0), Vector(6, 3, 0), Vector(5, 2, 0)},
                      {CPolygon{0, 1, 5, 4}});
  auto makeList = [](const std::vector<std::vector<std::vector<Int32>>>& ngons) {
    NgonOutlineList list;
    EXPECT_TRUE(list.Resize(static_cast<Int>(ngons.size())).IsOk());
    for (std::size_t n = 0; n < ngons.size(); ++n)
    {
      EXPECT_TRUE(list[n].Resize(static_cast<Int>(ngons[n].size())).IsOk());
      for (std::size_t o = 0; o < ngons[n].size(); ++o)
        EXPECT_TRUE(list[n][o].AppendBlock(ngons[n][o].data(), static_cast<Int>(ngons[n][o].size())).IsOk());
    }
    return list;
  };
  redov::BaseArray<Int32> firstPolygons;
  Int failed = 99;
  // The third n-gon names a missing point: nothing is added.
  redov::Result<void> added = AddNgonsFromOutlines(
    object.get(), makeList({{{8, 9, 10, 11, 12}}, {{0, 1, 2}}, {{0, 1, 42}}}), firstPolygons, &failed);
  ASSERT_TRUE(added.IsError());
  EXPECT_EQ(failed, 2);
  EXPECT_EQ(object->GetPolygonCount(), 1);
  EXPECT_EQ(object->CountNgons(), 0);

  added =
    AddNgonsFromOutlines(object.get(), makeList({{{8, 9, 10, 11, 12}}, {{2, 3, 7, 6}}, {{0, 1, 2, 3}, {4, 5, 6, 7}}}),
                         firstPolygons, &failed);
  ASSERT_TRUE(added.IsOk()) << added.GetError().GetMessage();
  EXPECT_EQ(failed, -1);
  ASSERT_EQ(firstPolygons.GetCount(), 3);
  EXPECT_EQ(firstPolygons[0], 1);
  EXPECT_EQ(firstPolygons[1], 4) << "the pentagon has three members";
  EXPECT_EQ(firstPolygons[2], 5) << "the quad is one plain polygon";
  EXPECT_EQ(object->GetPolygonCount(), 13);
  EXPECT_EQ(object->CountNgons(), 2);
  NgonBase* ngons = object->GetNgonBase();
  for (Int32 p = 1; p < 4; ++p)
    EXPECT_EQ(ngons->FindNgon(p), 0);
  EXPECT_EQ(ngons->FindNgon(4), NOTOK);
  for (Int32 p = 5; p < 13; ++p)
    EXPECT_EQ(ngons->FindNgon(p), 1);
  EXPECT_EQ(Canonical(OutlinesOf(object.get())[0]), (std::vector<Int32>{8, 9, 10, 11, 12}));
}

namespace
{
// One cut of an n-gon: whether it succeeded, its member triangles (each rotated to start at its
// smallest point, then sorted) and the outlines of its record.
struct NgonCutResult
{
  bool ok = false;
  std::vector<std::array<Int32, 3>> triangles;
  std::vector<std::vector<Int32>> outlines;
};

// The triangle a, b, c rotated to start at its smallest point (winding kept).
std::array<Int32, 3> RotatedTriangle(Int32 a, Int32 b, Int32 c)
{
  if (b < a && b < c)
    return {b, c, a};
  if (c < a && c < b)
    return {c, a, b};
  return {a, b, c};
}

// Cuts the outlines of points into a fresh object.
NgonCutResult CutOutlines(const std::vector<Vector>& points, const std::vector<std::vector<Int32>>& outlines)
{
  HostPtr<PolygonObject> object = MakePolygonObject({}, {});
  EXPECT_TRUE(object->ResizeObject(static_cast<Int32>(points.size()), 0));
  std::copy(points.begin(), points.end(), object->GetPointW());
  redov::BaseArray<redov::BaseArray<Int32>> lists;
  EXPECT_TRUE(lists.Resize(static_cast<Int>(outlines.size())).IsOk());
  for (std::size_t i = 0; i < outlines.size(); ++i)
    EXPECT_TRUE(
      lists[static_cast<Int>(i)].AppendBlock(outlines[i].data(), static_cast<Int>(outlines[i].size())).IsOk());
  NgonCutResult cut;
  cut.ok = AddNgonFromOutlines(object.get(), lists).IsOk();
  if (!cut.ok)
    return cut;
  for (Int32 p = 0; p < object->GetPolygonCount(); ++p)
  {
    const CPolygon& triangle = object->GetPolygonR()[p];
    EXPECT_TRUE(triangle.IsTriangle());
    cut.triangles.push_back(RotatedTriangle(triangle.a, triangle.b, triangle.c));
  }
  std::sort(cut.triangles.begin(), cut.triangles.end());
  EXPECT_NE(object->GetAndBuildNgon(), nullptr);
  for (const std::vector<Int32>& outline : OutlinesOf(object.get()))
    cut.outlines.push_back(Canonical(outline));
  return cut;
}

// outlines each run the other way.
std::vector<std::vector<Int32>> Reversed(std::vector<std::vector<Int32>> outlines)
{
  for (std::vector<Int32>& outline : outlines)
    std::reverse(outline.begin(), outline.end());
  return outlines;
}

// The normal of triangle a, b, c of points (long double: the tests' own far corners stay exact enough).
std::array<long double, 3> TriangleNormal(const std::vector<Vector>& points, const std::array<Int32, 3>& triangle)
{
  const Vector& a = points[triangle[0]];
  const Vector& b = points[triangle[1]];
  const Vector& c = points[triangle[2]];
  const long double ux = (long double)b.x - a.x, uy = (long double)b.y - a.y, uz = (long double)b.z - a.z;
  const long double vx = (long double)c.x - a.x, vy = (long double)c.y - a.y, vz = (long double)c.z - a.z;
  return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

// The hexagon (0,0) (1,0) (2,1) (2,2) (1,2) (0,1) with corner far moved to farPoint, mapped into 3D
// by place(x, y).
template <typename PLACE>
std::vector<Vector> Hexagon(Int far, Vector farPoint, PLACE place)
{
  std::vector<Vector> corners = {Vector(0, 0, 0), Vector(1, 0, 0), Vector(2, 1, 0),
                                 Vector(2, 2, 0), Vector(1, 2, 0), Vector(0, 1, 0)};
  if (far >= 0)
    corners[far] = farPoint;
  std::vector<Vector> points;
  for (const Vector& corner : corners)
    points.push_back(place(corner.x, corner.y));
  return points;
}
} // namespace

// Both windings of an n-gon are cut alike: the same triangles turned over, whatever the size of
// the numbers, so a face written back in either winding reads again. Every triangle turns the
// way the hull runs and the record keeps the given outlines.
TEST(HostNgons, BothWindingsCutIntoTheSameTrianglesTurnedOver)
{
  constexpr Float far = 1.7e30;
  auto flat = [](Float x, Float y) { return Vector(x, y, 0); };
  auto upright = [](Float x, Float y) { return Vector(x, 0, y); };
  auto tilted = [](Float x, Float y) { return Vector(x, y, 0.5 * x + 0.25 * y); };
  auto tiny = [](Float x, Float y) { return Vector(x * 1e-30, y * 1e-30, 0); };
  auto tiniest = [](Float x, Float y) { return Vector(x * 1e-300, y * 1e-300, 0); };
  auto hugeTilted = [](Float x, Float y) { return Vector(x * 1e300, y * 1e300, (0.5 * x + 0.25 * y) * 1e300); };
  const std::vector<std::vector<Int32>> hexagon = {{0, 1, 2, 3, 4, 5}};
  struct Row
  {
    const char* name;
    std::vector<Vector> points;
    std::vector<std::vector<Int32>> outlines;
    Vector normal; // of the given winding
  };
  const Row rows[] = {
    {"hexagon", Hexagon(-1, Vector(), flat), hexagon, Vector(0, 0, 1)},
    {"far corner on the diagonal", Hexagon(2, Vector(far, far, 0), flat), hexagon, Vector(0, 0, 1)},
    {"far corner along x", Hexagon(3, Vector(far, 2, 0), flat), hexagon, Vector(0, 0, 1)},
    {"far corner, upright", Hexagon(2, Vector(far, far, 0), upright), hexagon, Vector(0, -1, 0)},
    {"far corner, tilted", Hexagon(2, Vector(far, far, 0), tilted), hexagon, Vector(-0.5, -0.25, 1)},
    {"hexagon 1e-30 wide", Hexagon(-1, Vector(), tiny), hexagon, Vector(0, 0, 1)},
    {"hexagon 1e-300 wide", Hexagon(-1, Vector(), tiniest), hexagon, Vector(0, 0, 1)},
    {"hexagon 1e300 wide, tilted", Hexagon(-1, Vector(), hugeTilted), hexagon, Vector(-0.5, -0.25, 1)},
    {"hexagon 1 wide at z = 1e308", Hexagon(-1, Vector(), [](Float x, Float y) { return Vector(x, y, 1e308); }),
     hexagon, Vector(0, 0, 1)},
    {"frame with a hole",
     {Vector(0, 0, 0), Vector(4, 0, 0), Vector(4, 4, 0), Vector(0, 4, 0), Vector(1, 1, 0), Vector(3, 1, 0),
      Vector(3, 3, 0), Vector(1, 3, 0)},
     {{0, 1, 2, 3}, {4, 5, 6, 7}},
     Vector(0, 0, 1)},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    const NgonCutResult given = CutOutlines(row.points, row.outlines);
    const NgonCutResult reversed = CutOutlines(row.points, Reversed(row.outlines));
    ASSERT_TRUE(given.ok);
    ASSERT_TRUE(reversed.ok);
    std::vector<std::array<Int32, 3>> turnedOver;
    for (const std::array<Int32, 3>& triangle : given.triangles)
      turnedOver.push_back(RotatedTriangle(triangle[0], triangle[2], triangle[1]));
    std::sort(turnedOver.begin(), turnedOver.end());
    EXPECT_EQ(reversed.triangles, turnedOver);
    EXPECT_EQ(given.outlines[0], Canonical(row.outlines[0]));
    EXPECT_EQ(reversed.outlines[0], Canonical(Reversed(row.outlines)[0]));
    for (const std::array<Int32, 3>& triangle : given.triangles)
    {
      const std::array<long double, 3> normal = TriangleNormal(row.points, triangle);
      EXPECT_GT(normal[0] * row.normal.x + normal[1] * row.normal.y + normal[2] * row.normal.z, 0.0L)
        << triangle[0] << " " << triangle[1] << " " << triangle[2];
    }
  }
}

namespace
{
// The failures of triangles (rotated to start at their smallest point) as a cut of the
// outlines of flat points (coordinates exact in doubles): every outline edge must be a side of one
// triangle, run as the outline runs, every other side a side of one more, run the other way, no
// triangle may turn right, and the areas must add up to the outlines' (a hole's counted against).
// Empty when the triangles tile the outlines.
std::vector<std::string> TilingFaults(const std::vector<Vector>& points,
                                      const std::vector<std::vector<Int32>>& outlines,
                                      const std::vector<std::array<Int32, 3>>& triangles)
{
  auto cross = [&](Int32 a, Int32 b, Int32 c) {
    return (long double)(points[b].x - points[a].x) * (points[c].y - points[a].y) -
           (long double)(points[b].y - points[a].y) * (points[c].x - points[a].x);
  };
  std::vector<std::string> faults;
  std::map<std::pair<Int32, Int32>, int> sides;
  long double area = 0.0L;
  for (const std::array<Int32, 3>& t : triangles)
  {
    if (cross(t[0], t[1], t[2]) < 0.0L)
      faults.push_back("a triangle turns right");
    area += cross(t[0], t[1], t[2]);
    for (int k = 0; k < 3; ++k)
      ++sides[{t[k], t[(k + 1) % 3]}];
  }
  long double outlineArea = 0.0L;
  for (const std::vector<Int32>& outline : outlines)
  {
    long double twice = 0.0L;
    for (std::size_t i = 0; i < outline.size(); ++i)
    {
      const Int32 a = outline[i];
      const Int32 b = outline[(i + 1) % outline.size()];
      twice += (long double)points[a].x * points[b].y - (long double)points[b].x * points[a].y;
      if (sides[{a, b}] != 1)
        faults.push_back("outline edge " + std::to_string(a) + "-" + std::to_string(b) + " is no side of one triangle");
      sides.erase({a, b});
    }
    outlineArea += &outline == &outlines[0] ? std::fabs(twice) : -std::fabs(twice);
  }
  for (const auto& [side, count] : sides)
  {
    if (count != 1 || sides.count({side.second, side.first}) == 0 || sides.at({side.second, side.first}) != 1)
      faults.push_back("inner side " + std::to_string(side.first) + "-" + std::to_string(side.second) +
                       " is not shared");
  }
  if (std::fabs(area - outlineArea) > 1e-9L * std::fabs(outlineArea))
    faults.push_back("the areas do not add up");
  return faults;
}

// A comb of teeth 10 high standing on a bar, counter-clockwise: few of its corners are ears.
std::vector<Vector> Comb(Int32 teeth)
{
  std::vector<Vector> points = {Vector(0, 0, 0), Vector(2 * teeth, 0, 0)};
  for (Int32 i = teeth - 1; i >= 0; --i)
  {
    for (const Vector& corner :
         {Vector(2 * i + 2, 10, 0), Vector(2 * i + 1, 10, 0), Vector(2 * i + 1, 1, 0), Vector(2 * i, 1, 0)})
      points.push_back(corner);
  }
  return points;
}

// A star of tips points, tips 1000 and notches 300 from its centre, on whole numbers.
std::vector<Vector> Star(Int32 tips)
{
  std::vector<Vector> points;
  for (Int32 k = 0; k < 2 * tips; ++k)
  {
    const Float angle = 3.141592653589793 * k / tips;
    const Float radius = k % 2 == 0 ? 1000.0 : 300.0;
    points.push_back(Vector(std::round(radius * std::cos(angle)), std::round(radius * std::sin(angle)), 0));
  }
  return points;
}

// A sawtooth of corners corners, counter-clockwise: a base from (0, 0) to (corners - 3, 0), then
// back along a zigzag of heights 2 and 1 at every whole x. Only the teeth's tips and the last
// corners are ears, and the base corners' triangles hold half of the zigzag.
std::vector<Vector> Sawtooth(Int32 corners)
{
  const Int32 last = corners - 3;
  std::vector<Vector> points = {Vector(0, 0, 0), Vector(last, 0, 0)};
  for (Int32 x = last; x >= 0; --x)
    points.push_back(Vector(x, x % 2 == 0 ? 2 : 1, 0));
  return points;
}

// corners points on a circle of radius 1000, on whole numbers, visited with stride step (1: a convex
// polygon; 2 for an odd count: a star that turns left at every corner and winds twice).
std::vector<Vector> RoundPolygon(Int32 corners, Int32 step)
{
  std::vector<Vector> points;
  for (Int32 k = 0; k < corners; ++k)
  {
    const Float angle = 2.0 * 3.141592653589793 * (k * step % corners) / corners;
    points.push_back(Vector(std::round(1000.0 * std::cos(angle)), std::round(1000.0 * std::sin(angle)), 0));
  }
  return points;
}

// The eight lattice points round a 4 x 4 square, walked times times (each visit a point of its own).
std::vector<Vector> SquareWalkedRound(Float times)
{
  const Vector corners[8] = {Vector(0, 0, 0), Vector(2, 0, 0), Vector(4, 0, 0), Vector(4, 2, 0),
                             Vector(4, 4, 0), Vector(2, 4, 0), Vector(0, 4, 0), Vector(0, 2, 0)};
  std::vector<Vector> points;
  for (Int32 k = 0; k < static_cast<Int32>(8 * times); ++k)
    points.push_back(corners[k % 8]);
  return points;
}
} // namespace

// Any outline that bounds an area once, or touches itself at a point, is cut into triangles that
// tile it, in n log n whatever its shape (a plane sweep); an outline that crosses itself, overlaps
// itself or winds round more than once is refused. A strictly convex outline becomes the fan around
// its last point.
TEST(HostNgons, CutsEverySimpleOutlineIntoTrianglesThatTileIt)
{
  struct Row
  {
    const char* name;
    std::vector<Vector> points;
    // The outline when it is not each point once, in order.
    std::vector<Int32> outline = {};
    bool cut = true;
  };
  auto turned = [](std::vector<Vector> points, double degrees) {
    const double c = std::cos(degrees * M_PI / 180.0);
    const double s = std::sin(degrees * M_PI / 180.0);
    for (Vector& p : points)
      p = Vector(c * p.x - s * p.y, s * p.x + c * p.y, 0.0);
    return points;
  };
  const Vector square[4] = {Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0)};
  const Row rows[] = {
    {"comb of 12 teeth", Comb(12)},
    {"comb of 60 teeth, turned 45 degrees", turned(Comb(60), 45)},
    {"sawtooth of 201 corners", Sawtooth(201)},
    {"sawtooth of 2001 corners, turned 10 degrees", turned(Sawtooth(2001), 10)},
    {"star of 9 tips", Star(9)},
    {"square walked round once", SquareWalkedRound(1.0)},
    {"convex pentagon", RoundPolygon(5, 1)},
    {"two squares passing through their shared corner",
     {Vector(0, 0, 0), Vector(10, 0, 0), Vector(10, 10, 0), Vector(20, 10, 0), Vector(20, 20, 0), Vector(10, 20, 0),
      Vector(0, 10, 0)},
     {0, 1, 2, 3, 4, 5, 2, 6}},
    {"a square and a square hole joined by an edge walked both ways",
     {Vector(0, 0, 0), Vector(10, 0, 0), Vector(10, 10, 0), Vector(0, 10, 0), Vector(3, 3, 0), Vector(7, 3, 0),
      Vector(7, 7, 0), Vector(3, 7, 0)},
     {0, 1, 2, 3, 0, 4, 7, 6, 5, 4}},
    {"pentagon crossing itself: a cut frees a corner that is no neighbour",
     {Vector(1, 1, 0), Vector(0, 1, 0), Vector(3, 0, 0), Vector(2, 4, 0), Vector(0, 0, 0)},
     {},
     false},
    {"pentagon crossing itself: a cut frees a corner tested before",
     {Vector(1, 2, 0), Vector(4, 3, 0), Vector(3, 0, 0), Vector(3, 3, 0), Vector(1, 4, 0)},
     {},
     false},
    {"heptagram: left turns only, but winding twice", RoundPolygon(7, 2), {}, false},
    {"star of 41 corners winding twice", RoundPolygon(41, 2), {}, false},
    {"square walked round 1.5 times", SquareWalkedRound(1.5), {}, false},
    {"square walked round 2.5 times", SquareWalkedRound(2.5), {}, false},
    {"a square's four points walked round twice", {square, square + 4}, {0, 1, 2, 3, 0, 1, 2, 3}, false},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    std::vector<Int32> outline = row.outline;
    if (outline.empty())
    {
      for (Int32 i = 0; i < static_cast<Int32>(row.points.size()); ++i)
        outline.push_back(i);
    }
    const NgonCutResult cut = CutOutlines(row.points, {outline});
    ASSERT_EQ(cut.ok, row.cut);
    if (!cut.ok)
      continue;
    EXPECT_EQ(TilingFaults(row.points, {outline}, cut.triangles), std::vector<std::string>{});
  }
  // The convex outline's fan: around its last point, each triangle a point and its successor.
  const std::vector<Vector> convex = RoundPolygon(40, 1);
  std::vector<Int32> outline;
  std::vector<std::array<Int32, 3>> fan;
  for (Int32 i = 0; i < 40; ++i)
    outline.push_back(i);
  for (Int32 i = 0; i + 2 < 40; ++i)
    fan.push_back(RotatedTriangle(39, i, i + 1));
  std::sort(fan.begin(), fan.end());
  EXPECT_EQ(CutOutlines(convex, {outline}).triangles, fan);
}

namespace
{
// count points around a circle of radius r centred at (cx, 0, 0), tilted out of the xy plane, visited
// turns times round.
std::vector<Vector> TiltedCircle(int count, double r, double cx = 0.0, int turns = 1)
{
  std::vector<Vector> points;
  for (int k = 0; k < count; ++k)
  {
    const double angle = 2.0 * M_PI * turns * k / count;
    points.emplace_back(cx + r * std::cos(angle), r * std::sin(angle), 0.3 * r * std::cos(angle));
  }
  return points;
}
} // namespace

// Checking an n-gon's outlines (what a writer asks before it writes a face its reader cuts) accepts
// and refuses what adding the n-gon does, with the same message, in either winding.
TEST(HostNgons, CheckingOutlinesAnswersAsAddingThemDoes)
{
  const struct
  {
    const char* name;
    std::vector<Vector> points;
  } rows[] = {
    {"regular 64-gon", TiltedCircle(64, 1.0)},
    {"2000 corners far from the origin", TiltedCircle(2000, 1.0, 1.0e7)},
    {"pentagram: every corner turns left, twice round", TiltedCircle(5, 1.0, 0.0, 2)},
    {"9 corners three times round", TiltedCircle(9, 1.0, 0.0, 4)},
    {"hexagon with a corner on its neighbours' line",
     {Vector(2, 0, 0), Vector(1, 1, 0), Vector(0, 2, 0), Vector(-2, 0, 0), Vector(-1, -1.5, 0), Vector(1, -1.5, 0)}},
    {"concave arrow",
     {Vector(0, 0, 0), Vector(4, 0, 0), Vector(4, 4, 0), Vector(2, 1, 0), Vector(0, 4, 0), Vector(-1, 2, 0)}},
    {"bow tie", {Vector(0, 0, 0), Vector(2, 2, 0), Vector(4, 0, 0), Vector(4, 2, 0), Vector(2, 0, 0), Vector(0, 2, 0)}},
    {"all on one line", {Vector(0, 0, 0), Vector(1, 1, 1), Vector(2, 2, 2), Vector(3, 3, 3), Vector(4, 4, 4)}},
    {"thin hexagon, a few last bits high",
     {Vector(2, 1, 0), Vector(1, 1 + 1.5e-15, 0), Vector(-1, 1 + 1.5e-15, 0), Vector(-2, 1, 0),
      Vector(-1, 1 - 1.5e-15, 0), Vector(1, 1 - 1.5e-15, 0)}},
    {"sawtooth of 1001 corners", Sawtooth(1001)},
  };
  int refusedRows = 0;
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    redov::BaseArray<redov::BaseArray<Int32>> outlines;
    ASSERT_TRUE(outlines.Append().IsOk());
    for (Int32 i = 0; i < Int32(row.points.size()); ++i)
      ASSERT_TRUE(outlines[0].Append(i).IsOk());
    for (bool reversed : {false, true})
    {
      SCOPED_TRACE(reversed ? "reversed" : "as given");
      if (reversed)
        std::reverse(outlines[0].begin(), outlines[0].end());
      const redov::Result<void> checked = CheckNgonOutlines(row.points.data(), Int32(row.points.size()), outlines);
      HostPtr<PolygonObject> object = MakePolygonObject({}, {});
      ASSERT_TRUE(object->ResizeObject(Int32(row.points.size()), 0));
      std::copy(row.points.begin(), row.points.end(), object->GetPointW());
      const redov::Result<Int32> added = AddNgonFromOutlines(object.get(), outlines);
      EXPECT_EQ(checked.IsOk(), added.IsOk());
      if (checked.IsError() && added.IsError())
      {
        EXPECT_EQ(checked.GetError().GetMessage(), added.GetError().GetMessage());
      }
      refusedRows += checked.IsError() ? 1 : 0;
    }
  }
  EXPECT_GT(refusedRows, 0) << "some faces are refused";
}
