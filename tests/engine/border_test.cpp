// Border records: which edges are open borders, the record lookups and the border normal.
#include <gtest/gtest.h>

#include "engine_fixtures.h"

using namespace redov;
using namespace enginetest;

namespace
{
// Runs Initialize (with the given selection numbers) and GenerateOffset without polygons.
void Offset(ZoraderoMesh& engine, const MeshObjectRef& mesh, const SelectionIndexList& selections)
{
  ASSERT_TRUE(engine.Initialize(mesh, Settings(0.2), selections).IsOk());
  const Result<void> result = engine.GenerateOffset(false, false, false);
  ASSERT_TRUE(result.IsOk()) << ErrorText(result);
}
} // namespace

TEST(ZoraderoBorders, RecordCounts)
{
  struct Case
  {
    const char* name;
    std::function<MeshObjectRef()> make;
    std::vector<MeshValue> selected; // polygons put into selection 0 (empty: whole mesh)
    Int records;
  };
  // Three quads sharing one edge (0-1): a non-manifold edge that is no border.
  auto threeWings = [] {
    MeshBuilder b;
    b.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, -1, 0}, {1, -1, 0}});
    b.Quad(0, 1, 3, 2).Quad(1, 0, 4, 5).Quad(0, 1, 7, 6);
    return Build(b);
  };
  const Case cases[] = {
    {"one selected quad in a grid", [] { return FlatGrid(3); }, {4}, 4},
    {"whole grid", [] { return FlatGrid(3); }, {}, 12},
    {"closed cube", ClosedCube, {}, 0},
    {"hole edges included", SquareWithHole, {}, 8},
    {"non-manifold edge of three processed polygons", threeWings, {}, 9},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    MeshObjectRef mesh = c.make();
    for (MeshValue p : c.selected)
      ASSERT_TRUE(mesh->GetPolygonSelection(0)->Select(p).IsOk());
    ZoraderoMesh engine;
    Offset(engine, mesh, c.selected.empty() ? SelectionIndexList() : Selections({0}));
    EXPECT_EQ(engine.GetBorderData().GetCount(), c.records);
    for (const ZoraderoBorderData& record : engine.GetBorderData())
    {
      // [a, a', b', b] with a' and b' the offset vertices of a and b.
      ASSERT_EQ(record._vertices.GetCount(), 4);
      EXPECT_EQ(Int32(record._vertices[1]), engine.GetVertexCopy(record._vertices[0], 0));
      EXPECT_EQ(Int32(record._vertices[2]), engine.GetVertexCopy(record._vertices[3], 0));
      EXPECT_EQ(record._baseVertices[1], Int32(record._vertices[1]));
      EXPECT_EQ(record._capPolygon, -1);
    }
  }
}

TEST(ZoraderoBorders, LookupsReturnTheLastMatch)
{
  struct Lookup
  {
    UInt32 skip;
    Int32 vertex;
    UInt32 record;
  };
  struct Case
  {
    const char* name;
    std::function<MeshObjectRef()> make;
    Int records;
    std::vector<Lookup> byVertex;
  };
  // Two quads touching at vertex 2 only: four border edges meet there.
  auto touching = [] {
    MeshBuilder b;
    b.Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}});
    b.Quad(0, 1, 2, 3).Quad(2, 4, 5, 6);
    return Build(b);
  };
  // A quad naming vertex 1 twice: its records are 0-1, 1-1, 1-2 and 2-0.
  auto repeatedCorner = [] {
    MeshBuilder b;
    b.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).Quad(0, 1, 1, 2);
    return Build(b);
  };
  const Case cases[] = {
    // The middle point 4 of a 2 x 2 grid is on no border; point 0 only on records 0 (0-1) and 1 (3-0).
    {"grid", [] { return FlatGrid(2); }, 8, {{UInt32(-1), 4, UInt32(-1)}, {1, 0, 0}, {0, 0, 1}}},
    // Records 1 (1-2), 2 (2-3), 4 (2-4) and 7 (6-2) hold vertex 2.
    {"two quads touching at a corner", touching, 8, {{UInt32(-1), 2, 7}, {7, 2, 4}, {0, 5, 6}, {0, 99, UInt32(-1)}}},
    // Record 1 holds vertex 1 at both ends and counts once.
    {"a quad with a repeated corner", repeatedCorner, 4,
     {{UInt32(-1), 1, 2}, {2, 1, 1}, {1, 1, 2}, {UInt32(-1), 0, 3}, {3, 0, 0}, {UInt32(-1), 2, 3}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const MeshObjectRef mesh = c.make();
    ZoraderoMesh engine;
    Offset(engine, mesh, SelectionIndexList());
    ASSERT_EQ(engine.GetBorderData().GetCount(), c.records);
    for (const Lookup& lookup : c.byVertex)
      EXPECT_EQ(engine.FindBorderByVertex(lookup.skip, lookup.vertex), lookup.record)
        << "vertex " << lookup.vertex << " skipping " << Int32(lookup.skip);
  }

  const MeshObjectRef mesh = touching();
  ZoraderoMesh engine;
  Offset(engine, mesh, SelectionIndexList());
  const Int32 offset2 = engine.GetVertexCopy(2, 0);
  EXPECT_EQ(engine.FindBorderByEdge(UInt32(-1), std::minmax(2, offset2)), 7u);
  EXPECT_EQ(engine.FindBorderByEdge(7, std::minmax(2, offset2)), 4u);
  EXPECT_EQ(engine.FindBorderByEdge(UInt32(-1), ZoraderoEdgePair(0, 5)), UInt32(-1));
  EXPECT_TRUE(engine.GetBorderData()[1].SharesSideEdge(engine.GetBorderData()[2]));
  EXPECT_FALSE(engine.GetBorderData()[0].SharesSideEdge(engine.GetBorderData()[2]));
}

TEST(ZoraderoBorders, BorderNormalFacesLikeThePolygon)
{
  // A concave (arrow-shaped) n-gon bent out of its plane at the reflex corner: on every edge the
  // border normal stays on the polygon's side.
  auto arrow = [](double size) {
    MeshBuilder b;
    b.Points(
      {{0, 0, 0}, {2 * size, 0, 0}, {2 * size, 2 * size, 0}, {1.2 * size, 0.9 * size, 0.3 * size}, {0, 2 * size, 0}});
    b.Ngon({0, 1, 2, 3, 4});
    return Build(b);
  };
  const MeshObjectRef mesh = arrow(1.0);
  ZoraderoMesh engine;
  Offset(engine, mesh, SelectionIndexList());
  const Vector polygonNormal = mesh->CalculatePolygonNormal(0, true, 0);
  for (UInt32 r = 0; r < UInt32(engine.GetBorderData().GetCount()); ++r)
  {
    const Vector normal = engine.GetBorderNormal(r);
    EXPECT_NEAR(normal.GetLength(), 1.0, 1e-9);
    EXPECT_GT(Dot(normal, polygonNormal), 0.0) << "record " << r << " " << ToString(normal);
    EXPECT_EQ(engine.GetBorderData()[r]._normal, normal);
  }
  // The same n-gon scaled up gets the same border normals: the edge vectors are scaled before their
  // cross products (the products of sides of 1e150 and more would overflow).
  for (const double size : {1e77, 1e150, 1e300})
  {
    SCOPED_TRACE("size " + std::to_string(std::log10(size)));
    const MeshObjectRef large = arrow(size);
    ZoraderoMesh largeEngine;
    Offset(largeEngine, large, SelectionIndexList());
    ASSERT_EQ(largeEngine.GetBorderData().GetCount(), engine.GetBorderData().GetCount());
    for (UInt32 r = 0; r < UInt32(engine.GetBorderData().GetCount()); ++r)
      EXPECT_TRUE(Near(largeEngine.GetBorderNormal(r), engine.GetBorderNormal(r), 1e-12))
        << "record " << r << " " << ToString(largeEngine.GetBorderNormal(r));
  }
  // Once computed, a record's normal is kept: moving the reflex corner (on every record's polygon)
  // changes the polygon but not the normals asked for again.
  std::vector<Vector> first;
  for (UInt32 r = 0; r < UInt32(engine.GetBorderData().GetCount()); ++r)
    first.push_back(engine.GetBorderNormal(r));
  ASSERT_TRUE(engine.MoveVertex(3, Vector(1.2, 0.9, -0.6)).IsOk());
  EXPECT_FALSE(Near(mesh->CalculatePolygonNormal(0, true, 0), polygonNormal));
  for (UInt32 r = 0; r < UInt32(first.size()); ++r)
    EXPECT_EQ(engine.GetBorderNormal(r), first[r]) << "record " << r;
  // A triangle's border normal is its polygon normal.
  MeshBuilder t;
  t.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).Triangle(0, 1, 2);
  const MeshObjectRef triangle = Build(t);
  ZoraderoMesh triangleEngine;
  Offset(triangleEngine, triangle, SelectionIndexList());
  EXPECT_TRUE(Near(triangleEngine.GetBorderNormal(0), Vector(0, 0, 1)));
  EXPECT_EQ(triangleEngine.GetBorderNormal(7), Vector());
  // On a quad naming a corner twice, the edges beside the repeated corner (whose corner triangle has
  // no area) and the edge from the corner to itself take the polygon normal.
  MeshBuilder r;
  r.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).Quad(0, 1, 1, 2);
  const MeshObjectRef repeated = Build(r);
  ZoraderoMesh repeatedEngine;
  Offset(repeatedEngine, repeated, SelectionIndexList());
  ASSERT_EQ(repeatedEngine.GetBorderData().GetCount(), 4);
  for (UInt32 record = 0; record < 4; ++record)
    EXPECT_TRUE(Near(repeatedEngine.GetBorderNormal(record), Vector(0, 0, 1)))
      << "record " << record << " " << ToString(repeatedEngine.GetBorderNormal(record));
}
