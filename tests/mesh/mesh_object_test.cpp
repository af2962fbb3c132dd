// MeshObjectInterface: state, building, Initialize, normals, selections, references.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "redov/core/parallelfor.h"
#include "redov/mesh/meshvaluetypes.h"
#include "support/mesh_builder.h"
#include "support/mesh_invariants.h"

using namespace redov;
using testsupport::MeshBuilder;

namespace
{
// The elements of a range, in its order.
template <typename RANGE>
std::vector<MeshValue> Collect(const RANGE& range)
{
  // Copies the range's values in iteration order.
  std::vector<MeshValue> values;
  for (MeshValue value : range)
    values.push_back(value);
  return values;
}

std::vector<MeshValue> List(const MeshObjectInterface& mesh, Int v)
{
  // The polygons around vertex v, from the list Initialize builds.
  const MeshPolygonList list = mesh.GetVertexPolygons(v);
  return {list.begin(), list.end()};
}
} // namespace

TEST(MeshObject, NewMeshIsEmptyWithIdentityMatrixAndClearFlags)
{
  MeshObjectRef mesh = *MeshObjectRef::Create();
  ASSERT_FALSE(mesh.IsNull());
  EXPECT_EQ(mesh->GetVertexCount(), 0);
  EXPECT_EQ(mesh->GetPolygonCount(), 0);
  EXPECT_EQ(mesh->GetMeshMapCount(), 0);
  // A new mesh's matrix equals the default Matrix().
  EXPECT_EQ(mesh->_matrix, Matrix());
  EXPECT_EQ(mesh->GetChangeFlags(), MESHCHANGEFLAGS::NONE);
  mesh->SetChangeFlags(MESHCHANGEFLAGS::GEOMETRY | MESHCHANGEFLAGS::SELECTION);
  EXPECT_TRUE(mesh->IsGeometryChanged());
  // Clearing one flag leaves the others set.
  mesh->ClearChangeFlags(MESHCHANGEFLAGS::GEOMETRY);
  EXPECT_FALSE(mesh->IsGeometryChanged());
  EXPECT_TRUE(mesh->IsSelectionChanged());
  // Initialize succeeds on an empty mesh.
  EXPECT_TRUE(mesh->Initialize().IsOk());
}

TEST(MeshObject, ReferencesCountAndReleaseTheMesh)
{
  MeshObjectRef first = *MeshObjectRef::Create();
  EXPECT_EQ(first.GetReferenceCount(), 1);
  {
    // A copy adds a reference to the same object.
    MeshObjectRef second = first;
    EXPECT_EQ(first.GetReferenceCount(), 2);
    EXPECT_EQ(second.Get(), first.Get());
  }
  EXPECT_EQ(first.GetReferenceCount(), 1);
  // Moving leaves the source null and the count at 1.
  MeshObjectRef moved = std::move(first);
  EXPECT_TRUE(first.IsNull());
  EXPECT_EQ(moved.GetReferenceCount(), 1);
  const MeshObjectRef& self = moved; // assigning a reference to itself must keep its count
  moved = self;
  EXPECT_EQ(moved.GetReferenceCount(), 1);
  moved.Reset();
  // After Reset the reference converts to false.
  EXPECT_FALSE(moved);
  AllocFailureScope failure(1);
  // With the first allocation failing, Create returns OUT_OF_MEMORY instead of a null reference.
  EXPECT_TRUE(MeshObjectRef::Create().GetError().Is(ERROR_TYPE::OUT_OF_MEMORY));
}

TEST(MeshObject, ResetKeepsTheMatrixAndDropsEverythingElse)
{
  MeshObjectRef mesh =
    *MeshBuilder().Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).Triangle(0, 1, 2).StandardSelections().Build();
  // The offset is set so the test can see Reset keep it.
  mesh->_matrix.off = Vector(1, 2, 3);
  mesh->SetChangeFlags(MESHCHANGEFLAGS::GEOMETRY);
  mesh->Reset();
  EXPECT_EQ(mesh->_matrix.off, Vector(1, 2, 3));
  EXPECT_EQ(mesh->GetVertexCount(), 0);
  EXPECT_EQ(mesh->GetPolygonCount(), 0);
  EXPECT_EQ(mesh->GetMeshMapCount(), 0);
  EXPECT_EQ(mesh->GetVertexSelectionCount() + mesh->GetEdgeSelectionCount() + mesh->GetPolygonSelectionCount(), 0);
  EXPECT_EQ(mesh->GetChangeFlags(), MESHCHANGEFLAGS::NONE);
}

TEST(MeshObject, AppendedMapsAndVerticesGetClassDefaults)
{
  MeshObjectRef mesh = *MeshObjectRef::Create();
  ModelingContext context;
  // The first new vertex index is returned, 0 in an empty mesh.
  ASSERT_EQ(*mesh->AppendVertices(3, 6, context), 0u);
  // A map appended after the vertices gets a slot for each of the 3 vertices, filled with the
  // class default -1.
  MeshMap* index = *mesh->AppendMeshMap(Id(MESHMAPCLASS_VERTEXINDEX), MESHMAPTYPE::VERTEX);
  EXPECT_EQ(mesh->GetMeshMap(0), index);
  EXPECT_EQ(mesh->GetMeshMap(1), nullptr);
  EXPECT_EQ(index->GetVertexCount(), 3);
  EXPECT_EQ(*index->GetJoinedValueAs<Int32>(2), -1);
  // Vertex 3 appended later also gets -1 in the map and an empty polygon list.
  ASSERT_EQ(*mesh->AppendVertex(), 3u);
  EXPECT_EQ(*index->GetJoinedValueAs<Int32>(3), -1);
  EXPECT_TRUE(mesh->GetVertexPolygons(3).IsEmpty());
  // An unknown class fails and adds no map.
  EXPECT_TRUE(mesh->AppendMeshMap(Id("net.redov.mesh.meshmapclass.none"), MESHMAPTYPE::VERTEX).IsError());
  EXPECT_EQ(mesh->GetMeshMapCount(), 1);
  // The two polygons start empty; indexes 2 and -1 are out of range and give null.
  ASSERT_EQ(*mesh->AppendPolygons(2, 2), 0u);
  EXPECT_TRUE(mesh->GetPolygon(1)->IsEmpty());
  EXPECT_EQ(mesh->GetPolygon(2), nullptr);
  EXPECT_EQ(mesh->GetPolygon(-1), nullptr);
}

// Appends of empty polygons, few or enough for parallel blocks, after a triangle that stays as it was;
// out of memory leaves the polygons as they were.
TEST(MeshObject, AppendPolygonsAddsEmptyPolygonsSeriallyAndInBlocks)
{
  // Counts of 0, 1 and 196613 polygons, each run with parallel loops on and off.
  for (Int count : {0, 1, 3 * 65536 + 5})
    for (Bool parallel : {true, false})
    {
      SCOPED_TRACE(std::to_string(count) + (parallel ? " parallel" : " serial"));
      MeshObjectRef mesh = *MeshBuilder().Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).Triangle(0, 1, 2).Build();
      // The flag is restored before any ASSERT, so a failing check cannot leave parallel loops off
      // for later tests.
      g_enableParallelFor = parallel;
      // The triangle holds index 0, so the first new polygon is 1 even when count is 0.
      const Result<MeshValue> first = mesh->AppendPolygons(count, 0);
      g_enableParallelFor = true;
      ASSERT_TRUE(first.IsOk());
      EXPECT_EQ(*first, 1u);
      ASSERT_EQ(mesh->GetPolygonCount(), count + 1);
      EXPECT_TRUE(mesh->GetPolygon(0)->IsTriangle());
      Int empty = 0;
      for (Int p = 1; p <= count; ++p)
        empty += mesh->GetPolygon(p)->IsEmpty() ? 1 : 0;
      EXPECT_EQ(empty, count);
      {
        AllocFailureScope failure(1, true);
        // The failed append must leave the count at count + 1; CheckMeshInvariants returns an
        // empty string when nothing is broken.
        EXPECT_TRUE(mesh->AppendPolygons(2 * count + 8, 0).IsError());
      }
      EXPECT_EQ(mesh->GetPolygonCount(), count + 1);
      EXPECT_EQ(testsupport::CheckMeshInvariants(*mesh), "");
    }
}

TEST(MeshObject, AppendVerticesFailureLeavesEveryMapInStep)
{
  MeshObjectRef mesh = *MeshBuilder()
                          .Grid(2, 2)
                          .JoinedMapOf<VertexWeight>(MESHMAPCLASS_WEIGHT, [](MeshValue) { return VertexWeight{}; })
                          .Build();
  ModelingContext context;
  // Fails the nth allocation for n from 1 to 4 until the append succeeds; after each failure the
  // mesh and its weight map must still pass the invariant checks.
  for (Int nth = 1; nth <= 4; ++nth)
  {
    Result<MeshValue> result = MeshValue(0);
    {
      AllocFailureScope failure(nth, true);
      result = mesh->AppendVertices(100000, 0, context);
    }
    if (result.IsOk())
      break;
    EXPECT_TRUE(result.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY));
    EXPECT_EQ(testsupport::CheckMeshInvariants(*mesh), "");
  }
}

TEST(MeshObject, InitializeListsPolygonsAroundEachVertexOnce)
{
  // Quad 0, triangle 1 sharing edge 1-2, an n-gon with a hole (2), an empty polygon (3), a polygon
  // that repeats a vertex (4), and an isolated point 11.
  MeshObjectRef mesh = *MeshBuilder()
                          .Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}})
                          .Points({{3, 0, 0}, {6, 0, 0}, {6, 3, 0}, {4, 1, 0}, {5, 1, 0}, {5, 2, 0}, {9, 9, 9}})
                          .Quad(0, 1, 2, 3)
                          .Triangle(1, 4, 2)
                          .NgonWithHoles({{5, 6, 7}, {8, 10, 9}})
                          .EmptyPolygon()
                          .Ngon({0, 1, 0, 4, 2})
                          .Build();
  struct Case
  {
    Int vertex;
    std::vector<MeshValue> polygons;
  };
  // Polygon 4 repeats vertex 0 but lists it once; vertex 9 is reached only through the hole of
  // polygon 2; point 11 is in no polygon.
  const Case cases[] = {{0, {0, 4}}, {1, {0, 1, 4}}, {2, {0, 1, 4}}, {3, {0}}, {4, {1, 4}}, {9, {2}}, {11, {}}};
  for (const Case& c : cases)
    EXPECT_EQ(List(*mesh, c.vertex), c.polygons) << c.vertex;
  // The builder made points 0 to 11, so vertex 12 is out of range and has no polygons.
  EXPECT_EQ(mesh->GetVertexPolygons(12).GetCount(), 0);
  EXPECT_EQ(mesh->_vertexPolygonList[1].ToString(), "[0, 1, 4]");
  EXPECT_EQ(testsupport::CheckMeshInvariants(*mesh), "");
}

TEST(MeshObject, InitializeRejectsAVertexOutOfRange)
{
  MeshObjectRef mesh = *MeshBuilder().Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).Triangle(0, 1, 2).Build();
  // Polygon 0 becomes a triangle that names vertex 7 in a mesh of three points.
  mesh->GetPolygon(0)->SetPlain(0, 1, 7, MeshConstant::INVALID);
  const Result<void> result = mesh->Initialize();
  ASSERT_TRUE(result.IsError());
  EXPECT_TRUE(result.GetError().Is(ERROR_TYPE::ILLEGAL_STATE));
  EXPECT_EQ(mesh->GetVertexCount(), 3);
  // The failed Initialize keeps the vertex count and builds no polygon lists.
  EXPECT_TRUE(mesh->GetVertexPolygons(0).IsEmpty());
}

TEST(MeshObject, PolygonNormalFollowsTheRightHandRule)
{
  MeshObjectRef mesh = *MeshBuilder()
                          .Points({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 0, 0}, {3, 0, 0}})
                          .Quad(0, 1, 2, 3)
                          .Quad(3, 2, 1, 0)
                          .Triangle(0, 4, 5)
                          .EmptyPolygon()
                          .NgonWithHoles({{0, 1, 2, 3, 4}, {0, 3, 2}})
                          .Build();
  // Quad 0 runs counterclockwise seen from +z; unnormalised the z part is twice its area, 2 * 4 =
  // 8.
  EXPECT_EQ(mesh->CalculatePolygonNormal(0, true), Vector(0, 0, 1));
  EXPECT_EQ(mesh->CalculatePolygonNormal(0, false), Vector(0, 0, 8));
  // Quad 1 runs the other way round and points down.
  EXPECT_EQ(mesh->CalculatePolygonNormal(1, true), Vector(0, 0, -1));
  // Triangle 2 lies on the x axis and the empty polygon has no corners, so both give the zero
  // vector.
  EXPECT_EQ(mesh->CalculatePolygonNormal(2, true), Vector());
  EXPECT_EQ(mesh->CalculatePolygonNormal(3, true), Vector());
  // The third argument picks an outline: outline 1 (0, 3, 2) runs clockwise seen from +z and
  // points down; outline 2 does not exist and gives zero.
  EXPECT_EQ(mesh->CalculatePolygonNormal(4, true, 1), Vector(0, 0, -1));
  EXPECT_EQ(mesh->CalculatePolygonNormal(4, true, 2), Vector());
  // An out-of-range polygon gives zero.
  EXPECT_EQ(mesh->CalculatePolygonNormal(99, true), Vector());
}

TEST(MeshObject, PlainPolygonNormalIsTheNormalOfTheSameOutlineAsAnNgonHull)
{
  // A triangle or quad is read corner by corner from the position array; an n-gon's hull walks its
  // outline. Both must give the same bits, and a corner out of range counts as the origin (point 4).
  struct Row
  {
    const char* name;
    std::vector<MeshValue> plain;
    std::vector<MeshValue> hull;
  };
  const Row rows[] = {
    {"triangle", {0, 1, 2}, {0, 1, 2}},
    {"twisted quad", {0, 1, 2, 3}, {0, 1, 2, 3}},
    {"quad with a corner out of range", {0, 1, 2, 99}, {0, 1, 2, 4}},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    MeshBuilder builder;
    // The far hole at z = 5 makes polygon 0 an n-gon while its hull matches the plain polygon
    // built next.
    builder.Points({{0.1, 0.2, 0.3}, {2.3, -0.1, 0.7}, {2.9, 1.7, -0.4}, {-0.2, 2.1, 0.9}, {0, 0, 0}})
      .Points({{1, 1, 5}, {1.2, 1, 5}, {1, 1.2, 5}})
      .NgonWithHoles({row.hull, {5, 7, 6}});
    if (row.hull.size() == 3)
      builder.Triangle(row.hull[0], row.hull[1], row.hull[2]);
    else
      builder.Quad(row.hull[0], row.hull[1], row.hull[2], row.hull[3]);
    MeshObjectRef mesh = *builder.Build();
    // Polygon 1 is rewritten with the plain corners; corner 99 is out of range and reads as the
    // origin, like hull point 4.
    mesh->GetPolygon(1)->SetPlain(row.plain[0], row.plain[1], row.plain[2],
                                  row.plain.size() == 4 ? row.plain[3] : MeshConstant::INVALID);
    for (const Bool normalize : {true, false})
    {
      const Vector plain = mesh->CalculatePolygonNormal(1, normalize);
      const Vector ngon = mesh->CalculatePolygonNormal(0, normalize);
      EXPECT_FALSE(plain.IsZero());
      // The two normals must match bit for bit, normalised or not.
      EXPECT_EQ(std::memcmp(&plain, &ngon, sizeof(Vector)), 0);
    }
  }
}

TEST(MeshObject, PolygonNormalOfAnySizeAnywhereIsItsUnitNormal)
{
  // A square tilted by 45 degrees about x, scaled, and a flat square far from the origin against
  // its size: the products of the normal neither overflow nor vanish, as a quad and as an n-gon.
  const double half = std::sqrt(0.5);
  const std::vector<Vector> tilted = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}};
  const std::vector<Vector> flat = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  struct Row
  {
    const char* name;
    const std::vector<Vector>& square;
    double side;
    Vector at;
    Vector normal;
  };
  // At side 1e300, squares of the coordinates exceed the double range; at 1e-300 they fall below
  // the smallest double.
  const Row rows[] = {
    {"side 1e-300", tilted, 1e-300, {}, {0, -half, half}},
    {"side 1e-90", tilted, 1e-90, {}, {0, -half, half}},
    {"side 1e77", tilted, 1e77, {}, {0, -half, half}},
    {"side 1e150", tilted, 1e150, {}, {0, -half, half}},
    {"side 1e300", tilted, 1e300, {}, {0, -half, half}},
    {"side 1 at z = 1e308", flat, 1, {0, 0, 1e308}, {0, 0, 1}},
    {"side 1e100 at z = -1e308", flat, 1e100, {0, 0, -1e308}, {0, 0, 1}},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    MeshBuilder builder;
    for (const Vector& corner : row.square)
      builder.Point(corner * row.side + row.at);
    MeshObjectRef mesh = *builder.Quad(0, 1, 2, 3).NgonWithHoles({{0, 1, 2, 3}}).Build();
    // Polygon 0 is the quad and polygon 1 the n-gon of the same corners; both must be within 1e-15
    // of the unit normal.
    for (Int polygon : {0, 1})
    {
      const Vector normal = mesh->CalculatePolygonNormal(polygon, true);
      EXPECT_NEAR(normal.x, row.normal.x, 1e-15) << "polygon " << polygon;
      EXPECT_NEAR(normal.y, row.normal.y, 1e-15) << "polygon " << polygon;
      EXPECT_NEAR(normal.z, row.normal.z, 1e-15) << "polygon " << polygon;
    }
  }
}

TEST(MeshObject, SelectionsAppendAndGrowBeyondTheirRoom)
{
  // A one-cell grid with the standard selections has 2 vertex, 4 edge and 2 polygon selections.
  MeshObjectRef mesh = *MeshBuilder().Grid(1, 1).StandardSelections().Build();
  EXPECT_EQ(mesh->GetVertexSelectionCount(), 2);
  EXPECT_EQ(mesh->GetEdgeSelectionCount(), 4);
  EXPECT_EQ(mesh->GetPolygonSelectionCount(), 2);
  MeshPolygonSelection* polygons = *mesh->AppendPolygonSelection();
  EXPECT_EQ(mesh->GetPolygonSelection(2), polygons);
  EXPECT_EQ(mesh->GetPolygonSelection(3), nullptr);
  // Selecting a polygon twice is allowed and iteration comes out ascending, {3, 70000}.
  ASSERT_TRUE(polygons->Select(70000).IsOk());
  ASSERT_TRUE(polygons->Select(3).IsOk());
  ASSERT_TRUE(polygons->Select(3).IsOk());
  EXPECT_EQ(Collect(*polygons), (std::vector<MeshValue>{3, 70000}));
  // Deselecting an unselected polygon, again or far out of range, does nothing.
  polygons->Deselect(3);
  polygons->Deselect(3);
  polygons->Deselect(99999999);
  EXPECT_EQ(polygons->GetCount(), 1);

  MeshVertexSelection& vertices = *mesh->GetVertexSelection(0);
  // The range takes both ends, 1 to 3; after vertex 2 is deselected, 1 and 3 remain.
  ASSERT_TRUE(vertices.SelectRange(1, 3).IsOk());
  // Selects vertex 2 only at its corner in polygon 0, so vertex 2 gets a corner list [0] while
  // vertex 1, selected whole, has none.
  ASSERT_TRUE(vertices.SelectCorner(2, 0).IsOk());
  MeshPolygonList corners;
  EXPECT_TRUE(vertices.GetCornerList(2, corners));
  EXPECT_EQ(corners.ToString(), "[0]");
  EXPECT_FALSE(vertices.GetCornerList(1, corners));
  vertices.Deselect(2);
  // Deselecting vertex 2 also drops its corner list.
  EXPECT_FALSE(vertices.GetCornerList(2, corners));
  EXPECT_EQ(Collect(vertices), (std::vector<MeshValue>{1, 3}));
}

TEST(MeshObject, EdgeSelectionIteratesByPolygonOutlineSegment)
{
  MeshObjectRef mesh =
    *MeshBuilder()
       .Points({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {5, 0, 0}})
       .Triangle(1, 7, 2)
       .NgonWithHoles({{0, 1, 2, 3}, {4, 6, 5}})
       .Build();
  MeshEdgeSelection& edges = *mesh->AppendEdgeSelection().GetValue();
  // Edges are polygon, outline, segment; {1, 0, 1} is selected twice and segment 12 is accepted
  // even though no outline has that many.
  for (const MeshEdge& edge :
       {MeshEdge{1, 1, 2}, MeshEdge{1, 0, 1}, MeshEdge{0, 0, 2}, MeshEdge{1, 0, 1}, MeshEdge{1, 0, 12}})
    ASSERT_TRUE(edges.Select(edge).IsOk());
  std::vector<MeshEdge> walked(edges.begin(), edges.end());
  // Iteration is ordered by polygon, then outline, then segment, with the duplicate counted once.
  EXPECT_EQ(walked, (std::vector<MeshEdge>{{0, 0, 2}, {1, 0, 1}, {1, 0, 12}, {1, 1, 2}}));
  edges.Deselect(MeshEdge{1, 0, 12});
  EXPECT_EQ(edges.GetCount(), 3);
  EXPECT_EQ(edges.FindNextPolygon(1), 1);
  // No edge lies on polygon 2 or later, so the search gives -1.
  EXPECT_EQ(edges.FindNextPolygon(2), -1);
  BaseArray<MeshVertexPair> pairs;
  // Segment 1 of polygon 1's outline runs from 1 to 2; segment 2 of its hole runs from 5 back to 4
  // and comes out as (4, 5).
  ASSERT_TRUE(edges.GetPolygonEdgeVertexPairs(*mesh, 1, pairs).IsOk());
  ASSERT_EQ(pairs.GetCount(), 2);
  EXPECT_EQ(pairs[0], (MeshVertexPair{1, 2}));
  EXPECT_EQ(pairs[1], (MeshVertexPair{4, 5}));
}

TEST(MeshObject, EdgeSelectionAgreesWithASetOfEdgesInEveryForm)
{
  // Each row selects edges on polygons drawn from its ranges, one range after the other: few far
  // apart stay a list, many close together take masks, and an edge far beyond the masks ends them.
  struct Draw
  {
    Int count;
    MeshValue firstPolygon;
    MeshValue polygons;
  };
  const struct
  {
    const char* name;
    std::vector<Draw> draws;
  } rows[] = {
    {"few edges far apart", {{40, 0, 1000000}}},
    {"many edges close together", {{3000, 0, 300}}},
    {"close together, then far away", {{2000, 0, 200}, {30, 500000, 500000}}},
    {"far apart, then close together", {{30, 0, 1000000}, {3000, 100, 300}}},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    // A fixed seed makes every run draw the same edges.
    std::mt19937 random(7);
    MeshEdgeSelection selection;
    std::set<MeshEdge> model;
    MeshValue end = 0;
    for (const Draw& draw : row.draws)
    {
      for (Int i = 0; i < draw.count; ++i)
      {
        // The polygon falls in the draw's range, the outline is 1 about one time in three, and the
        // segment is 0 to 11.
        const MeshEdge edge{draw.firstPolygon + static_cast<MeshValue>(random() % draw.polygons),
                            static_cast<Int32>(random() % 3 == 0 ? 1 : 0), static_cast<MeshValue>(random() % 12)};
        ASSERT_TRUE(selection.Select(edge).IsOk());
        model.insert(edge);
        // end is one past the largest polygon drawn and bounds the probes below.
        end = std::max(end, edge._polygon + 1);
      }
    }
    // Checks the selection against the std::set of the same edges, in order and in count.
    auto expectSameEdges = [&](const MeshEdgeSelection& edges) {
      EXPECT_EQ(std::vector<MeshEdge>(edges.begin(), edges.end()), std::vector<MeshEdge>(model.begin(), model.end()));
      EXPECT_EQ(edges.GetCount(), static_cast<Int>(model.size()));
    };
    expectSameEdges(selection);
    for (Int i = 0; i < 2000; ++i)
    {
      const MeshEdge probe{static_cast<MeshValue>(random() % end), static_cast<Int32>(random() % 2),
                           static_cast<MeshValue>(random() % 12)};
      ASSERT_EQ(selection.IsSelected(probe), model.count(probe) == 1);
      // The first model edge on polygon p or later, so the expected next polygon is its polygon,
      // or -1 when there is none.
      const auto next = model.lower_bound(MeshEdge{probe._polygon, 0, 0});
      ASSERT_EQ(selection.FindNextPolygon(probe._polygon), next == model.end() ? -1 : Int(next->_polygon));
      BaseArray<MeshEdge> ofPolygon;
      ASSERT_TRUE(selection.GetPolygonEdges(probe._polygon, ofPolygon).IsOk());
      // The edges of polygon p alone lie between next and this bound.
      const auto last = model.lower_bound(MeshEdge{probe._polygon + 1, 0, 0});
      ASSERT_EQ(std::vector<MeshEdge>(ofPolygon.begin(), ofPolygon.end()), std::vector<MeshEdge>(next, last));
    }
    // Every third edge deselected; a copy holds the same edges.
    Int k = 0;
    // Deselects the edges at positions 0, 3, 6 and so on in set order, removing each from the
    // model too.
    for (auto it = model.begin(); it != model.end(); ++k)
    {
      if (k % 3 != 0)
      {
        ++it;
        continue;
      }
      selection.Deselect(*it);
      it = model.erase(it);
    }
    expectSameEdges(selection);
    MeshEdgeSelection copy;
    ASSERT_TRUE(copy.CopyFrom(selection).IsOk());
    expectSameEdges(copy);
    // Every fifth polygon dropped, the others moved down.
    std::vector<MeshValue> newPolygon(end);
    for (MeshValue p = 0; p < end; ++p)
      newPolygon[p] = p % 5 == 0 ? MeshConstant::INVALID : p - p / 5 - 1;
    ASSERT_TRUE(selection.Renumber(newPolygon.data(), end).IsOk());
    std::set<MeshEdge> renumbered;
    for (const MeshEdge& edge : model)
    {
      // Edges on dropped polygons leave the model; the others keep their outline and segment under
      // the new polygon.
      if (newPolygon[edge._polygon] != MeshConstant::INVALID)
        renumbered.insert(MeshEdge{newPolygon[edge._polygon], edge._outline, edge._segment});
    }
    model.swap(renumbered);
    expectSameEdges(selection);
  }
}

TEST(MeshObject, CopyFromIsDeep)
{
  // A two-cell grid with a corner UV map whose value is (vertex, polygon), with polygon 1 selected
  // in the first polygon selection.
  MeshObjectRef source = *MeshBuilder()
                            .Grid(2, 1)
                            .CornerMapOf<VertexUV>(MESHMAPCLASS_UV,
                                                   [](MeshValue v, MeshValue p) {
                                                     return VertexUV{static_cast<Float32>(v), static_cast<Float32>(p)};
                                                   })
                            .StandardSelections()
                            .SelectPolygons(0, {1})
                            .Build();
  MeshObjectRef copy = *MeshObjectRef::Create();
  ASSERT_TRUE(copy->CopyFrom(*source).IsOk());
  EXPECT_EQ(copy->GetVertexCount(), 6);
  EXPECT_EQ(copy->GetPolygonCount(), 2);
  EXPECT_TRUE(copy->GetPolygonSelection(0)->IsSelected(1));
  // The copy keeps block slots, not just joined values.
  EXPECT_TRUE(copy->GetMeshMap(1)->GetVertex(1)->IsDisjoint());
  EXPECT_EQ(testsupport::CheckMeshInvariants(*copy), "");
  // Turning the source's first polygon into a triangle leaves the copy's quad as it was, so the
  // copy owns its polygons.
  source->GetPolygon(0)->SetPlain(0, 1, 2, MeshConstant::INVALID);
  EXPECT_TRUE(copy->GetPolygon(0)->IsQuad());
}
