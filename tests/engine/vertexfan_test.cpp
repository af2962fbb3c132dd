// Vertex fans: every build gives the fans of a plain all-pairs reference, and around large n-gons the
// corner index gives the fans that a walk over the outlines gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine_fixtures.h"
#include "tools/zoradero_cornerindex.h"
#include "tools/zoradero_vertexfan.h"

using namespace redov;
using namespace enginetest;
using testsupport::MeshBuilder;

namespace
{

// count points on the circle of radius r in the z = 0 plane, counter-clockwise (clockwise when reversed).
void CirclePoints(MeshBuilder& b, int count, double r, bool reversed = false)
{
  for (int k = 0; k < count; ++k)
  {
    const double angle = (reversed ? -2.0 : 2.0) * M_PI * k / count;
    b.Point(Vector(r * std::cos(angle), r * std::sin(angle), 0.0));
  }
}

// Indices first .. first + count - 1.
std::vector<MeshValue> Run(int first, int count)
{
  std::vector<MeshValue> indices;
  for (int k = 0; k < count; ++k)
    indices.push_back(MeshValue(first + k));
  return indices;
}

// A disk n-gon of 200 corners ringed by 200 quads, with an annulus hole of 120 corners.
MeshObjectRef RingedDiskWithHole()
{
  MeshBuilder b;
  CirclePoints(b, 200, 2.0);
  CirclePoints(b, 120, 1.0, true);
  CirclePoints(b, 200, 3.0);
  b.NgonWithHoles({Run(0, 200), Run(200, 120)});
  for (int k = 0; k < 200; ++k)
    b.Quad(MeshValue(k), MeshValue(320 + k), MeshValue(320 + (k + 1) % 200), MeshValue((k + 1) % 200));
  return Build(b);
}

// An n-gon of 150 corners whose hole touches its hull at corner 0, so that corner 0 sits in two outlines.
MeshObjectRef HoleTouchingTheHull()
{
  MeshBuilder b;
  CirclePoints(b, 150, 2.0);
  CirclePoints(b, 79, 1.0, true);
  std::vector<MeshValue> hole = Run(150, 79);
  hole.insert(hole.begin(), 0);
  b.NgonWithHoles({Run(0, 150), hole});
  return Build(b);
}

// Two n-gons of 100 corners side by side, sharing one side of 30 corners.
MeshObjectRef TwoNgonsSharingASide()
{
  MeshBuilder b;
  for (int k = 0; k <= 30; ++k)
    b.Point(Vector(0.0, k, 0.0));
  std::vector<MeshValue> left = Run(0, 31), right;
  for (int k = 0; k < 69; ++k)
    b.Point(Vector(-10.0 * std::sin(M_PI * (k + 1) / 70), 30.0 - 30.0 * (k + 1) / 70, 0.0));
  std::vector<MeshValue> leftRest = Run(31, 69);
  left.insert(left.end(), leftRest.begin(), leftRest.end());
  for (int k = 0; k < 69; ++k)
    b.Point(Vector(10.0 * std::sin(M_PI * (k + 1) / 70), 30.0 * (k + 1) / 70, 0.0));
  for (int k = 30; k >= 0; --k)
    right.push_back(MeshValue(k));
  std::vector<MeshValue> rightRest = Run(100, 69);
  right.insert(right.end(), rightRest.begin(), rightRest.end());
  std::reverse(left.begin(), left.end());
  b.Ngon(left).Ngon(right);
  return Build(b);
}

struct FanRow
{
  const char* name;
  std::function<MeshObjectRef()> make;
};

// The fan structure of a build: polygons, then the fan of each.
std::vector<Int> FanShape(const ZoraderoVertexFan& fan)
{
  std::vector<Int> shape;
  for (Int i = 0; i < fan.GetPolygonCount(); ++i)
  {
    shape.push_back(Int(fan.GetPolygon(i)));
    shape.push_back(fan.GetFanOf(i));
  }
  return shape;
}

// The outline neighbours of vertex in polygon (every corner at the vertex, holes included).
std::vector<MeshValue> NeighboursIn(const MeshPolygon& polygon, MeshValue vertex)
{
  std::vector<MeshValue> neighbours;
  for (Int32 outline = 0; outline < polygon.GetOutlineCount(); ++outline)
  {
    const Int32 length = polygon.GetOutlineVertexCount(outline);
    const MeshValue* vertices = polygon.GetOutlineVertexPtr(outline);
    for (Int32 s = 0; s < length; ++s)
    {
      if (vertices[s] != vertex)
        continue;
      neighbours.push_back(vertices[(s + length - 1) % length]);
      neighbours.push_back(vertices[(s + 1) % length]);
    }
  }
  return neighbours;
}

// The fan shape by a plain reference: two polygons around the vertex are joined when they reach the
// same neighbour other than the vertex; a fan is numbered by its smallest polygon.
std::vector<Int> ReferenceFanShape(const MeshObjectInterface& mesh, MeshValue vertex)
{
  const MeshPolygonList around = mesh.GetVertexPolygons(Int(vertex));
  const Int count = around.GetCount();
  std::vector<std::vector<MeshValue>> neighbours;
  for (MeshValue polygon : around)
    neighbours.push_back(NeighboursIn(*mesh.GetPolygon(Int(polygon)), vertex));
  std::vector<Int> fanOf(std::size_t(count), -1);
  Int fans = 0;
  for (Int first = 0; first < count; ++first)
  {
    if (fanOf[std::size_t(first)] >= 0)
      continue;
    fanOf[std::size_t(first)] = fans;
    for (bool grown = true; grown;)
    {
      grown = false;
      for (Int i = 0; i < count; ++i)
        for (Int j = 0; j < count; ++j)
        {
          if (fanOf[std::size_t(i)] != fans || fanOf[std::size_t(j)] >= 0)
            continue;
          for (MeshValue n : neighbours[std::size_t(i)])
            if (n != vertex && std::count(neighbours[std::size_t(j)].begin(), neighbours[std::size_t(j)].end(), n) > 0)
            {
              fanOf[std::size_t(j)] = fans;
              grown = true;
              break;
            }
        }
    }
    ++fans;
  }
  std::vector<Int> shape;
  for (Int i = 0; i < count; ++i)
  {
    shape.push_back(Int(around[i]));
    shape.push_back(fanOf[std::size_t(i)]);
  }
  return shape;
}

// Two triangle fans that touch only at vertex 0 (a bow tie), plus a quad that names vertex 0 twice.
MeshObjectRef BowTieWithRepeatedCorner()
{
  MeshBuilder b;
  b.Points({Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0), Vector(-1, 0, 0), Vector(-1, -1, 0),
            Vector(0, -1, 0), Vector(2, 2, 0)});
  b.Triangle(0, 1, 2).Triangle(0, 2, 3).Triangle(0, 4, 5).Triangle(0, 5, 6).Quad(0, 7, 0, 1);
  return Build(b);
}

} // namespace

TEST(ZoraderoFans, BuildGivesTheFansOfThePlainReference)
{
  const FanRow rows[] = {
    {"flat grid", [] { return FlatGrid(3); }},
    {"fold", Fold},
    {"closed cube", ClosedCube},
    {"back to back", BackToBack},
    {"three normals about one axis", ThreeNormalsAboutOneAxis},
    {"square with hole", SquareWithHole},
    {"pyramid of 6", [] { return Pyramid(6); }},
    {"pyramid of 32, all bits of a mask", [] { return Pyramid(32); }},
    {"pyramid of 40, beyond a mask", [] { return Pyramid(40); }},
    {"bow tie with a repeated corner", BowTieWithRepeatedCorner},
    {"ringed disk with hole", RingedDiskWithHole},
  };
  ZoraderoVertexFan fan;
  for (const FanRow& row : rows)
  {
    SCOPED_TRACE(row.name);
    const MeshObjectRef mesh = row.make();
    for (Int v = 0; v < mesh->GetVertexCount(); ++v)
    {
      SCOPED_TRACE("vertex " + std::to_string(v));
      ASSERT_TRUE(fan.Build(*mesh, MeshValue(v)).IsOk());
      const std::vector<Int> reference = ReferenceFanShape(*mesh, MeshValue(v));
      EXPECT_EQ(FanShape(fan), reference);
      std::vector<Int> sizes;
      for (std::size_t i = 1; i < reference.size(); i += 2)
      {
        sizes.resize(std::max(sizes.size(), std::size_t(reference[i] + 1)));
        ++sizes[std::size_t(reference[i])];
      }
      ASSERT_EQ(std::size_t(fan.GetFanCount()), sizes.size());
      for (Int32 f = 0; f < fan.GetFanCount(); ++f)
        EXPECT_EQ(fan.GetFanSize(f), sizes[std::size_t(f)]) << "fan " << f;
    }
  }
}

TEST(ZoraderoFans, CornerIndexGivesTheFansOfTheWalk)
{
  const FanRow rows[] = {
    {"ringed disk with hole", RingedDiskWithHole},
    {"hole touching the hull", HoleTouchingTheHull},
    {"two n-gons sharing a side", TwoNgonsSharingASide},
  };
  for (const FanRow& row : rows)
  {
    SCOPED_TRACE(row.name);
    const MeshObjectRef mesh = row.make();
    ZoraderoCornerIndex index;
    ASSERT_TRUE(index.Build(*mesh).IsOk());
    ZoraderoVertexFan walked, indexed;
    Int indexedCorners = 0;
    for (Int v = 0; v < mesh->GetVertexCount(); ++v)
    {
      SCOPED_TRACE("vertex " + std::to_string(v));
      ASSERT_TRUE(walked.Build(*mesh, MeshValue(v)).IsOk());
      ASSERT_TRUE(indexed.Build(*mesh, MeshValue(v), &index).IsOk());
      EXPECT_EQ(FanShape(indexed), FanShape(walked));
      EXPECT_EQ(indexed.GetFanCount(), walked.GetFanCount());
      const ZoraderoCornerIndex::Corner* first = nullptr;
      const ZoraderoCornerIndex::Corner* last = nullptr;
      for (Int i = 0; i < walked.GetPolygonCount(); ++i)
        if (index.Find(walked.GetPolygon(i), MeshValue(v), first, last))
          indexedCorners += last - first;
    }
    EXPECT_GT(indexedCorners, 100) << "the index took part";
  }
}
