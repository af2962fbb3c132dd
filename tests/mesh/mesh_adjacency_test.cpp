// Edge search and fans around vertices: plain fans, seams, non-manifold edges, holes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "redov/mesh/meshvaluetypes.h"
#include "support/mesh_builder.h"

using namespace redov;
using testsupport::MeshBuilder;

namespace
{
// The set is copied in its iteration order, so it can be compared directly with a std::vector of
// expected values.
std::vector<MeshValue> Collect(const IndexSet& set)
{
  std::vector<MeshValue> values;
  for (UInt32 value : set)
    values.push_back(value);
  return values;
}

// A 2 x 2 grid (polygons 0 1 / 2 3 around centre vertex 4) with a UV map split along the edge 1-4
// (between polygons 0 and 1) and along the edge 4-7 (between polygons 2 and 3): left and right halves
// take different values.
MeshObjectRef SeamGrid()
{
  return *MeshBuilder()
            .Grid(2, 2)
            .CornerMapOf<VertexUV>(MESHMAPCLASS_UV,
                                   [](MeshValue, MeshValue p) {
                                     // The value depends only on the polygon: polygons 0 and 2 get
                                     // u 0 and polygons 1 and 3 get u 1. Corners on the middle
                                     // column therefore differ only across edges 1-4 and 4-7.
                                     return VertexUV{(p == 0 || p == 2) ? 0.0f : 1.0f, 0.0f};
                                   })
            .Build();
}

// Three triangles sharing the edge 0-1 (non-manifold), plus one triangle touching vertex 0 only.
MeshObjectRef Fins()
{
  // Triangles 0, 1 and 2 all contain the pair 0-1. Triangle 3 meets them only at vertex 0.
  return *MeshBuilder()
            .Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}, {-1, 1, 0}})
            .Triangle(0, 1, 2)
            .Triangle(1, 0, 3)
            .Triangle(0, 1, 4)
            .Triangle(0, 5, 6)
            .Build();
}
} // namespace

TEST(MeshAdjacency, FindEdgesListsEveryEdgeOfAPairInOrder)
{
  MeshObjectRef fins = Fins();
  BaseArray<MeshEdge> edges;
  // The pair may be given in either order. Triangle 1 runs 1 to 0, yet its segment 0 is still
  // found. The edges come back sorted by polygon.
  ASSERT_TRUE(fins->FindEdges(1, 0, edges).IsOk());
  ASSERT_EQ(edges.GetCount(), 3);
  EXPECT_EQ(edges[0], (MeshEdge{0, 0, 0}));
  EXPECT_EQ(edges[1], (MeshEdge{1, 0, 0}));
  EXPECT_EQ(edges[2], (MeshEdge{2, 0, 0}));
  edges.Reset();
  ASSERT_TRUE(fins->FindEdges(1, 2, edges).IsOk());
  EXPECT_EQ(edges.GetCount(), 1);
  edges.Reset();
  // No polygon has the pair 2-3, which gives an empty list rather than an error. A vertex out of
  // range is an error.
  ASSERT_TRUE(fins->FindEdges(2, 3, edges).IsOk());
  EXPECT_EQ(edges.GetCount(), 0);
  EXPECT_TRUE(fins->FindEdges(0, 99, edges).GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
}

TEST(MeshAdjacency, ConnectedPolygonsAcrossAnEdge)
{
  MeshObjectRef seam = SeamGrid();
  MeshObjectRef fins = Fins();
  // GetMeshMap(1) is the UV map that SeamGrid adds. The cases with it show seams blocking
  // connection.
  const MeshMap* uv = seam->GetMeshMap(1);
  struct Case
  {
    MeshObjectInterface* mesh;
    MeshValue a, b, polygon;
    const MeshMap* map;
    std::vector<MeshValue> expected;
  };
  // With the UV map, edge 1-4 is a seam, so polygon 0 reaches nothing across it. Edge 3-4 joins
  // polygons 0 and 2, both with u 0, so 2 is reached. On fins, edge 0-1 from triangle 0 reaches
  // triangles 1 and 2.
  const Case cases[] = {
    {fins.Get(), 0, 1, 0, nullptr, {1, 2}}, {fins.Get(), 1, 2, 0, nullptr, {}},
    {seam.Get(), 1, 4, 0, nullptr, {1}},    {seam.Get(), 1, 4, 0, seam->GetMeshMap(0), {1}},
    {seam.Get(), 1, 4, 0, uv, {}},          {seam.Get(), 3, 4, 0, uv, {2}},
  };
  for (const Case& c : cases)
  {
    const MeshPolygon& polygon = *c.mesh->GetPolygon(c.polygon);
    Int32 outline = -1;
    // FindEdge returns the segment and writes the outline that holds it. A negative segment means
    // the pair is not in the polygon.
    const Int32 segment = polygon.FindEdge(c.a, c.b, outline);
    ASSERT_GE(segment, 0);
    IndexSet others;
    // The 77 put in beforehand never appears in the result, so the call replaces the set's
    // contents rather than adding to them.
    ASSERT_TRUE(others.Insert(77).IsOk());
    ASSERT_TRUE(
      c.mesh->FindConnectedPolygons(MeshEdge{c.polygon, outline, static_cast<MeshValue>(segment)}, c.map, others)
        .IsOk());
    EXPECT_EQ(Collect(others), c.expected) << c.a << "-" << c.b;
  }
  IndexSet others;
  // Triangle 0 has no segment 7, and the call reports the edge as corrupted.
  EXPECT_EQ(fins->FindConnectedPolygons(MeshEdge{0, 0, 7}, nullptr, others).GetError().GetMessage(),
            "edge data corrupted");
}

TEST(MeshAdjacency, FansAroundAVertex)
{
  MeshObjectRef seam = SeamGrid();
  MeshObjectRef fins = Fins();
  // An n-gon with a hole whose hole vertex 4 is shared with a triangle across the hole edge 4-5.
  MeshObjectRef holed = *MeshBuilder()
                           .Points({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}})
                           .NgonWithHoles({{0, 1, 2, 3}, {4, 6, 5}})
                           .Triangle(4, 5, 6)
                           .Build();
  // Two quads that repeat vertex 0 and share nothing but that repeat.
  MeshObjectRef repeats = *MeshBuilder()
                             .Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}})
                             .Quad(0, 0, 1, 2)
                             .Quad(0, 0, 3, 4)
                             .Build();
  struct Case
  {
    MeshObjectInterface* mesh;
    const MeshMap* map;
    MeshValue vertex;
    std::vector<std::vector<MeshValue>> groups;
  };
  // With the UV map, the fan around centre vertex 4 splits at the seams into the left half {0, 2}
  // and the right half {1, 3}. In repeats, the two quads touch only through their repeated vertex
  // 0 and stay separate fans.
  const Case cases[] = {
    {seam.Get(), nullptr, 4, {{0, 1, 2, 3}}},
    {seam.Get(), seam->GetMeshMap(1), 4, {{0, 2}, {1, 3}}},
    {seam.Get(), seam->GetMeshMap(0), 4, {{0, 1, 2, 3}}},
    {seam.Get(), nullptr, 0, {{0}}},
    {fins.Get(), nullptr, 0, {{0, 1, 2}, {3}}},
    {holed.Get(), nullptr, 4, {{0, 1}}},
    {holed.Get(), nullptr, 1, {{0}}},
    {repeats.Get(), nullptr, 0, {{0}, {1}}},
  };
  for (const Case& c : cases)
  {
    BaseArray<IndexSet> groups;
    ASSERT_TRUE(c.mesh->FindConnectedPolygonGroups(c.map, c.vertex, groups).IsOk());
    std::vector<std::vector<MeshValue>> found;
    for (const IndexSet& group : groups)
      found.push_back(Collect(group));
    EXPECT_EQ(found, c.groups) << "vertex " << c.vertex;
    // From any polygon of a fan the walk reaches exactly that fan.
    for (const std::vector<MeshValue>& group : c.groups)
    {
      IndexSet reached;
      ASSERT_TRUE(c.mesh->FindConnectedPolygons(c.map, c.vertex, group.back(), 0, reached).IsOk());
      EXPECT_EQ(Collect(reached), group);
    }
  }
  IndexSet reached;
  // Polygon 3 of the grid does not use vertex 0, so the walk is refused.
  EXPECT_TRUE(seam->FindConnectedPolygons(nullptr, 0, 3, 0, reached).GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
  BaseArray<IndexSet> groups;
  EXPECT_TRUE(seam->FindConnectedPolygonGroups(nullptr, 99, groups).GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
}

TEST(MeshAdjacency, LargeFansUseTheHeap)
{
  // A pole with 40 triangles: more than the fixed room of the per-vertex work.
  MeshBuilder builder;
  builder.Point(Vector(0, 0, 0));
  const int n = 40;
  for (int i = 0; i < n; ++i)
    builder.Point(Vector(std::cos(i * 6.283185307 / n), std::sin(i * 6.283185307 / n), 0));
  for (int i = 0; i < n; ++i)
    builder.Triangle(0, static_cast<MeshValue>(1 + i), static_cast<MeshValue>(1 + (i + 1) % n));
  MeshObjectRef pole = *builder.Build();
  BaseArray<Int32> groupOfEntry;
  // This overload returns the number of groups and fills one group index per polygon entry at
  // vertex 0. The closed fan gives 1 group and 40 entries.
  EXPECT_EQ(*pole->FindConnectedPolygonGroups(nullptr, 0, groupOfEntry), 1);
  EXPECT_EQ(groupOfEntry.GetCount(), n);
  const MeshEdge edge{0, 0, 0};
  // Segment 0 of triangle 0 has two adjacent segments in its outline, 2 and 1. Index 2 is past
  // them and fails.
  EXPECT_EQ(*edge.GetAdjacentEdge(*pole, 0), (MeshEdge{0, 0, 2}));
  EXPECT_EQ(*edge.GetAdjacentEdge(*pole, 1), (MeshEdge{0, 0, 1}));
  EXPECT_TRUE(edge.GetAdjacentEdge(*pole, 2).IsError());
}
