// Removal with compaction and outline reversal: maps, per-corner blocks, selections and lists stay consistent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

#include "redov/mesh/meshvaluetypes.h"
#include "support/diagnostics.h"
#include "support/mesh_builder.h"
#include "support/mesh_invariants.h"

using namespace redov;
using testsupport::MeshBuilder;

namespace
{
IndexSet Set(std::initializer_list<UInt32> values)
{
  IndexSet set;
  for (UInt32 value : values)
    EXPECT_TRUE(set.Insert(value).IsOk());
  return set;
}

std::vector<MeshValue> Collect(const MeshIndexSelection& selection)
{
  std::vector<MeshValue> values;
  for (MeshValue value : selection)
    values.push_back(value);
  return values;
}

// UV of vertex v at polygon p on a 3 x 1 grid: the seams make every inner vertex disjoint.
VertexUV SeamUV(MeshValue v, MeshValue p) { return VertexUV{static_cast<Float32>(p), static_cast<Float32>(v)}; }

// A 3 x 1 grid of quads (vertices 0..3 bottom, 4..7 top), per-corner UVs, selections and weights.
MeshObjectRef Strip()
{
  return *MeshBuilder()
            .Grid(3, 1)
            .CornerMapOf<VertexUV>(MESHMAPCLASS_UV, SeamUV)
            .JoinedMapOf<VertexWeight>(MESHMAPCLASS_WEIGHT,
                                       [](MeshValue v) { return VertexWeight{static_cast<Float64>(v)}; })
            .StandardSelections()
            .SelectVertices(0, {1, 2, 7})
            .SelectPolygons(0, {0, 2})
            .SelectEdge(0, 2, 2, 3)
            .SelectEdge(0, 0, 0, 1)
            .Build();
}
} // namespace

TEST(MeshEditing, RemovePolygonsOnlyQueuesUntilCompact)
{
  MeshObjectRef mesh = Strip();
  ModelingContext context;
  ASSERT_TRUE(mesh->RemovePolygons(context, Set({1}), true).IsOk());
  EXPECT_TRUE(context.HasQueuedRemovals());
  EXPECT_EQ(mesh->GetPolygonCount(), 3);
  ASSERT_TRUE(mesh->Compact(context, false, nullptr).IsOk());
  EXPECT_FALSE(context.HasQueuedRemovals());
  EXPECT_EQ(mesh->GetPolygonCount(), 2);
  // Polygon 1 used vertices 1, 2, 5, 6, all shared with polygons 0 and 2: no vertex goes.
  EXPECT_EQ(mesh->GetVertexCount(), 8);
  EXPECT_EQ(testsupport::CheckMeshInvariants(*mesh), "");
}

TEST(MeshEditing, CompactRenumbersPolygonsVerticesMapsAndSelections)
{
  MeshObjectRef mesh = Strip();
  ASSERT_TRUE(mesh->AppendVertex().IsOk()); // vertex 8: isolated before the edit, it stays
  ModelingContext context;
  ASSERT_TRUE(mesh->RemovePolygons(context, Set({0}), true).IsOk());
  ASSERT_TRUE(mesh->Compact(context, false, nullptr).IsOk());
  // Vertices 0 and 4 belonged to polygon 0 only: 1..3 become 0..2, 5..8 become 3..6.
  ASSERT_EQ(mesh->GetVertexCount(), 7);
  ASSERT_EQ(mesh->GetPolygonCount(), 2);
  EXPECT_EQ(std::vector<MeshValue>(mesh->GetPolygon(0)->GetAllVertexPtr(), mesh->GetPolygon(0)->GetAllVertexPtr() + 4),
            (std::vector<MeshValue>{0, 1, 4, 3}));
  const MeshMap& uv = *mesh->GetMeshMap(1);
  // Old vertex 1 (now 0) was split between old polygons 0 and 1; the entry of polygon 0 is gone.
  ConstGenericVertex slot = *uv.GetVertex(0);
  ASSERT_TRUE(slot.IsDisjoint());
  ASSERT_EQ(slot.GetEntryCount(), 1);
  EXPECT_EQ(slot.GetPolygonIndexAtIndex(0), 0u);
  EXPECT_EQ(*static_cast<const VertexUV*>(uv.GetValueAtPolygon(0, 0)), SeamUV(1, 1));
  EXPECT_EQ(*static_cast<const VertexUV*>(uv.GetValueAtPolygon(2, 1)), SeamUV(3, 2));
  EXPECT_EQ(mesh->GetMeshMap(2)->GetJoinedValueAs<VertexWeight>(5)->value, 7.0);
  EXPECT_EQ(mesh->GetMeshMap(2)->GetJoinedValueAs<VertexWeight>(6)->value, 0.0);
  EXPECT_EQ(Collect(*mesh->GetVertexSelection(0)), (std::vector<MeshValue>{0, 1, 5}));
  EXPECT_EQ(Collect(*mesh->GetPolygonSelection(0)), (std::vector<MeshValue>{1}));
  std::vector<MeshEdge> edges(mesh->GetEdgeSelection(0)->begin(), mesh->GetEdgeSelection(0)->end());
  EXPECT_EQ(edges, (std::vector<MeshEdge>{{1, 0, 0}}));
  EXPECT_EQ(testsupport::CheckMeshInvariants(*mesh), "");
}

TEST(MeshEditing, CompactCanDropEveryIsolatedVertex)
{
  MeshObjectRef mesh = Strip();
  ASSERT_TRUE(mesh->AppendVertex().IsOk());
  ModelingContext context;
  ASSERT_TRUE(mesh->Compact(context, true, nullptr).IsOk());
  EXPECT_EQ(mesh->GetVertexCount(), 8);
  ModelingContext other;
  ASSERT_TRUE(mesh->RemovePolygons(other, Set({0, 1, 2}), false).IsOk());
  ASSERT_TRUE(mesh->Compact(other, false, nullptr).IsOk());
  EXPECT_EQ(mesh->GetPolygonCount(), 0);
  EXPECT_EQ(mesh->GetVertexCount(), 8);
  EXPECT_EQ(testsupport::CheckMeshInvariants(*mesh), "");
}

TEST(MeshEditing, RemovePolygonsRejectsBadInput)
{
  MeshObjectRef mesh = Strip();
  MeshObjectRef other = Strip();
  ModelingContext context;
  EXPECT_TRUE(mesh->RemovePolygons(context, Set({3}), true).GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
  ASSERT_TRUE(mesh->RemovePolygons(context, Set({0}), true).IsOk());
  EXPECT_TRUE(other->RemovePolygons(context, Set({0}), true).GetError().Is(ERROR_TYPE::ILLEGAL_STATE));
  EXPECT_TRUE(other->Compact(context, false, nullptr).GetError().Is(ERROR_TYPE::ILLEGAL_STATE));
  ASSERT_TRUE(mesh->Compact(context, false, nullptr).IsOk());
}

TEST(MeshEditing, ContextLeftWithQueuedRemovalsAsserts)
{
  MeshObjectRef mesh = Strip();
  testsupport::CaptureDiagnostics diagnostics;
  {
    ModelingContext context;
    ASSERT_TRUE(mesh->RemovePolygons(context, Set({0}), false).IsOk());
  }
  EXPECT_TRUE(diagnostics.Contains("Assertion failed"));
}

TEST(MeshEditing, CompactRefusesAMapThatDoesNotCoverEveryVertex)
{
  MeshObjectRef mesh = Strip();
  ASSERT_TRUE(mesh->GetMeshMap(2)->Resize(5).IsOk());
  ModelingContext context;
  ASSERT_TRUE(mesh->RemovePolygons(context, Set({0}), true).IsOk());
  EXPECT_TRUE(mesh->Compact(context, false, nullptr).GetError().Is(ERROR_TYPE::ILLEGAL_STATE));
  EXPECT_EQ(mesh->GetPolygonCount(), 3);
  EXPECT_EQ(mesh->GetMeshMap(1)->GetVertexCount(), 8);
  ASSERT_TRUE(mesh->GetMeshMap(2)->Resize(8).IsOk());
  ASSERT_TRUE(mesh->Compact(context, false, nullptr).IsOk());
  EXPECT_EQ(testsupport::CheckMeshInvariants(*mesh), "");
}

TEST(MeshEditing, CompactAllocationFailureChangesNothing)
{
  MeshObjectRef mesh = Strip();
  for (Int nth = 1; nth <= 4; ++nth)
  {
    ModelingContext context;
    ASSERT_TRUE(mesh->RemovePolygons(context, Set({0}), true).IsOk());
    Result<void> result = OK;
    {
      AllocFailureScope failure(nth);
      result = mesh->Compact(context, false, nullptr);
    }
    if (result.IsOk())
      break;
    EXPECT_TRUE(result.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY)) << nth;
    EXPECT_EQ(mesh->GetPolygonCount(), 3) << nth;
    EXPECT_EQ(testsupport::CheckMeshInvariants(*mesh), "") << nth;
    ASSERT_TRUE(mesh->Compact(context, false, nullptr).IsOk());
    mesh = Strip();
  }
}

TEST(MeshEditing, RandomEditsKeepTheInvariants)
{
  std::mt19937 random(20240611);
  MeshBuilder builder;
  builder.Grid(8, 6)
    .Points({{20, 0, 0}, {24, 0, 0}, {24, 4, 0}, {20, 4, 0}, {21, 1, 0}, {22, 1, 0}, {22, 2, 0}})
    .NgonWithHoles({{63, 64, 65, 66}, {67, 69, 68}})
    .CornerMapOf<VertexUV>(MESHMAPCLASS_UV,
                           [](MeshValue v, MeshValue p) {
                             return VertexUV{static_cast<Float32>(p % 3), static_cast<Float32>(v)};
                           })
    .StandardSelections();
  MeshObjectRef mesh = *builder.Build();
  for (int round = 0; round < 12; ++round)
  {
    const Int polygons = mesh->GetPolygonCount();
    IndexSet picked;
    for (Int p = 0; p < polygons; ++p)
    {
      const UInt32 dice = static_cast<UInt32>(random() % 6);
      const MeshValue polygon = static_cast<MeshValue>(p);
      Result<void> edit = OK;
      if (dice == 0)
        edit = picked.Insert(polygon);
      else if (dice == 1)
        edit = mesh->GetPolygonSelection(0)->Select(polygon);
      else if (dice == 2)
        edit = mesh->GetEdgeSelection(0)->Select(MeshEdge{polygon, 0, static_cast<MeshValue>(random() % 3)});
      else if (dice == 3)
        edit = mesh->GetVertexSelection(0)->SelectCorner(mesh->GetPolygon(p)->GetAllVertexPtr()[0], polygon);
      ASSERT_TRUE(edit.IsOk());
    }
    ModelingContext context;
    ASSERT_TRUE(mesh->ReverseOutlines(context, picked).IsOk());
    ASSERT_TRUE(mesh->RemovePolygons(context, picked, round % 2 == 0).IsOk());
    ASSERT_TRUE(mesh->Compact(context, false, nullptr).IsOk());
    ASSERT_EQ(mesh->GetPolygonCount(), polygons - picked.GetCount());
    ASSERT_EQ(testsupport::CheckMeshInvariants(*mesh), "") << "round " << round;
    // Every remaining corner still reads its value: the polygon's own u (p % 3 of its first number).
    const MeshMap& uv = *mesh->GetMeshMap(1);
    for (Int p = 0; p < mesh->GetPolygonCount(); ++p)
    {
      const MeshPolygon& polygon = *mesh->GetPolygon(p);
      for (Int32 i = 0; i < polygon.GetAllVertexCount(); ++i)
        ASSERT_NE(uv.GetValueAtPolygon(polygon.GetAllVertexPtr()[i], static_cast<MeshValue>(p)), nullptr) << p;
    }
  }
}

TEST(MeshEditing, ReverseOutlinesKeepsEdgeSelectionsOnTheirVertexPairs)
{
  // A triangle, a quad with a hole and a decagon (polygon 2, points 8..17) whose selected hull
  // segments move between the first eight and the later ones when reversed; in the second row also
  // every side of the quads of a grid, so many that slot 0 keeps its hull segments in masks.
  for (const Bool withGrid : {false, true})
  {
    SCOPED_TRACE(withGrid ? "with every side of a grid" : "a few edges");
    MeshBuilder builder;
    builder.Points({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {5, 0, 0}});
    for (int k = 0; k < 10; ++k)
      builder.Point(Vector(10.0 + std::cos(k * 0.6283185307), std::sin(k * 0.6283185307), 0.0));
    builder.Triangle(1, 7, 2)
      .NgonWithHoles({{0, 1, 2, 3}, {4, 6, 5}})
      .Ngon({8, 9, 10, 11, 12, 13, 14, 15, 16, 17})
      .SelectEdge(0, 0, 7, 2)
      .SelectEdge(0, 1, 3, 0)
      .SelectEdge(0, 1, 5, 4)
      .SelectEdge(0, 1, 6, 5)
      .SelectEdge(0, 1, 4, 6)
      .SelectEdge(0, 2, 8, 9)
      .SelectEdge(0, 2, 9, 10)
      .SelectEdge(0, 2, 16, 17)
      .SelectEdge(0, 2, 17, 8)
      .SelectEdge(1, 0, 1, 7)
      .SelectEdge(1, 2, 12, 13);
    if (withGrid)
      builder.Grid(10, 10);
    MeshObjectRef mesh = *builder.Build();
    IndexSet reversed = Set({0, 1, 2});
    for (MeshValue p = 3; withGrid && p < 103; ++p)
    {
      for (MeshValue side = 0; side < 4; ++side)
        ASSERT_TRUE(mesh->GetEdgeSelection(0)->Select(MeshEdge{p, 0, side}).IsOk());
      if (p % 2 == 0)
      {
        ASSERT_TRUE(reversed.Insert(p).IsOk());
      }
    }
    // Every selected edge as (polygon, smaller vertex, larger vertex), sorted; the selection iterates
    // in ascending order and finds each edge it iterates.
    auto selectedPairs = [&](Int slot) {
      std::vector<std::tuple<MeshValue, MeshValue, MeshValue>> pairs;
      const MeshEdgeSelection& selection = *mesh->GetEdgeSelection(slot);
      MeshEdge previous{0, -1, 0};
      for (const MeshEdge& edge : selection)
      {
        EXPECT_TRUE(previous < edge && selection.IsSelected(edge));
        previous = edge;
        const MeshVertexPair ends = edge.GetVertices(*mesh)->Ordered();
        pairs.emplace_back(edge._polygon, ends._first, ends._second);
      }
      std::sort(pairs.begin(), pairs.end());
      return pairs;
    };
    const auto before0 = selectedPairs(0);
    const auto before1 = selectedPairs(1);
    const Vector normalBefore = mesh->CalculatePolygonNormal(1, true);
    ModelingContext context;
    ASSERT_TRUE(mesh->ReverseOutlines(context, reversed).IsOk());
    EXPECT_EQ(selectedPairs(0), before0);
    EXPECT_EQ(selectedPairs(1), before1);
    EXPECT_EQ(mesh->GetEdgeSelection(0)->GetCount(), withGrid ? 409 : 9);
    EXPECT_EQ(mesh->CalculatePolygonNormal(1, true), -normalBefore);
    EXPECT_EQ(mesh->CalculatePolygonNormal(1, true, 1), normalBefore);
    EXPECT_EQ(mesh->GetPolygon(0)->operator[](3), MeshConstant::INVALID);
    EXPECT_TRUE(
      mesh->ReverseOutlines(context, Set({withGrid ? 103u : 3u})).GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
  }
}

namespace
{
// The normal of vertex v at polygon p in map (a zero vector where there is none).
VertexNormal NormalAt(const MeshObjectInterface& mesh, Int map, MeshValue v, MeshValue p)
{
  const void* value = mesh.GetMeshMap(map)->GetValueAtPolygon(v, p);
  return value ? *static_cast<const VertexNormal*>(value) : VertexNormal{};
}

// Every corner's normal, polygon by polygon, corner by corner.
std::vector<VertexNormal> CornerNormals(const MeshObjectInterface& mesh, Int map)
{
  std::vector<VertexNormal> normals;
  for (Int p = 0; p < mesh.GetPolygonCount(); ++p)
  {
    const MeshPolygon& polygon = *mesh.GetPolygon(p);
    for (Int32 i = 0; i < polygon.GetAllVertexCount(); ++i)
      normals.push_back(NormalAt(mesh, map, polygon.GetAllVertexPtr()[i], MeshValue(p)));
  }
  return normals;
}
} // namespace

TEST(MeshEditing, ReverseOutlinesTurnsTheNormalsOfTheReversedCorners)
{
  // Three quads in a row (points (i, j), i 0..3, j 0..1) and a hexagon n-gon apart; map 1 holds
  // normals, map 2 texture coordinates, which do not turn.
  const struct
  {
    const char* name;
    // The normal of vertex v at polygon p.
    std::function<VertexNormal(MeshValue, MeshValue)> normal;
    bool joined;
  } rows[] = {
    {"one joined normal per vertex", [](MeshValue v, MeshValue) { return VertexNormal{0.0f, 0.1f * v, 1.0f}; }, true},
    {"flat: a normal per polygon", [](MeshValue, MeshValue p) { return VertexNormal{0.5f * p, 0.0f, 1.0f}; }, false},
    {"the first two polygons share their normals, the others differ",
     [](MeshValue v, MeshValue p) { return VertexNormal{p < 2 ? 0.0f : 1.0f * p, 0.25f * v, 1.0f}; }, false},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    auto build = [&] {
      MeshBuilder builder;
      builder.Grid(3, 1);
      for (int k = 0; k < 6; ++k)
        builder.Point(Vector(10.0 + std::cos(k * 1.0471975512), std::sin(k * 1.0471975512), 0.0));
      builder.Ngon({8, 9, 10, 11, 12, 13});
      if (row.joined)
        builder.JoinedMapOf<VertexNormal>(MESHMAPCLASS_NORMAL, [&](MeshValue v) { return row.normal(v, 0); });
      else
        builder.CornerMapOf<VertexNormal>(MESHMAPCLASS_NORMAL, row.normal);
      builder.CornerMapOf<VertexUVW>(MESHMAPCLASS_UVW,
                                     [](MeshValue v, MeshValue p) { return VertexUVW{0.5f * v, 1.0f * p, 0.0f}; });
      return *builder.Build();
    };
    MeshObjectRef mesh = build();
    const std::vector<VertexNormal> before = CornerNormals(*mesh, 1);
    const std::vector<VertexNormal> uvBefore = CornerNormals(*mesh, 2);
    // Polygons 0 and 1 share vertices of which 2 uses some; 3 stands apart.
    const IndexSet reversed = Set({0, 1, 3});

    // Running out of memory at any step leaves every value as it was.
    Int failures = 0;
    for (Int nth = 1;; ++nth)
    {
      Result<void> result = OK;
      ModelingContext context;
      {
        AllocFailureScope failure(nth);
        result = mesh->ReverseOutlines(context, reversed);
      }
      if (result.IsOk())
        break;
      ++failures;
      ASSERT_TRUE(result.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY)) << nth;
      ASSERT_EQ(CornerNormals(*mesh, 1), before) << nth;
      ASSERT_EQ(testsupport::CheckMeshInvariants(*mesh), "") << nth;
    }
    EXPECT_GT(failures, 0) << "failures were injected";

    // Corners keep their place in the corner list (the outline now runs the other way), so compare
    // by vertex: the reversed polygons' corners point the other way, the others are as they were.
    MeshObjectRef original = build();
    for (Int p = 0; p < mesh->GetPolygonCount(); ++p)
    {
      const MeshPolygon& polygon = *mesh->GetPolygon(p);
      for (Int32 i = 0; i < polygon.GetAllVertexCount(); ++i)
      {
        const MeshValue v = polygon.GetAllVertexPtr()[i];
        const VertexNormal was = NormalAt(*original, 1, v, MeshValue(p));
        const VertexNormal now = NormalAt(*mesh, 1, v, MeshValue(p));
        const float sign = reversed.Contains(UInt32(p)) ? -1.0f : 1.0f;
        EXPECT_EQ(now, (VertexNormal{sign * was.x, sign * was.y, sign * was.z})) << "polygon " << p << " vertex " << v;
        EXPECT_FALSE(std::signbit(now.x) && now.x == 0.0f) << "no -0";
      }
    }
    EXPECT_EQ(testsupport::CheckMeshInvariants(*mesh), "");
    // Turned back, every normal is as it was; texture coordinates never moved.
    ModelingContext context;
    ASSERT_TRUE(mesh->ReverseOutlines(context, reversed).IsOk());
    EXPECT_EQ(CornerNormals(*mesh, 1), before);
    EXPECT_EQ(CornerNormals(*mesh, 2), uvBefore);
  }
}
