/*
 * Tests the tables that map mesh vertices and polygons to object points and polygons.
 * BuildTranslationTable adds one extra point after the mesh vertices for each further group of a
 * disjoint map block. The piece, point and point-vertex lookups are checked both on valid input
 * and on input out of range. The SplitMesh fixture builds its state from a real mesh with a sparse
 * UV map, while PieceTables fills the piece lists directly. Several cases capture diagnostics to
 * check which out-of-range lookups raise an assertion and which quietly return a sentinel.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/diagnostics.h"
#include "support/mesh_builder.h"
#include "utils/meshtranslation.h"

using namespace redov;

namespace
{

// Makes vertex v of map a disjoint block with one entry per element of joined (entry i joined to
// entry i - 1 when joined[i]); an empty list makes an empty block.
void SetBlock(MeshMap& map, Int v, const std::vector<Bool>& joined)
{
  // Entry 0 is never joined. For example, {false, true, false} gives three entries with entry 1
  // joined to entry 0, which makes two groups.
  Result<GenericVertex> slot = map.GetWritableVertex(v);
  ASSERT_TRUE(slot.IsOk());
  ASSERT_TRUE(slot->AllocDisjoint(static_cast<Int>(joined.size())).IsOk());
  // The loop starts at 1 because entry 0 has no predecessor, so joined[0] is ignored.
  for (size_t i = 1; i < joined.size(); ++i)
    ASSERT_TRUE(slot->SetJoined(static_cast<Int>(i), joined[i]).IsOk());
}

// Six vertices and a UV map: 0 joined; 1 [new, joined, new]; 2 [new, new] but without a slot in
// the sparse index; 3 [new, new]; 4 an empty block; 5 [new, new, new].
class SplitMesh : public testing::Test
{
protected:
  void SetUp() override
  {
    mesh =
      *testsupport::MeshBuilder().Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}).Build();
    // The UV map is appended, so GetMeshMap(0) still returns a different map, which has no
    // disjoint blocks.
    uvs = *mesh->AppendMeshMap(Id(MESHMAPCLASS_UV), MESHMAPTYPE::VERTEX);
    SetBlock(*uvs, 1, {false, true, false});
    SetBlock(*uvs, 2, {false, false});
    SetBlock(*uvs, 3, {false, false});
    SetBlock(*uvs, 4, {});
    SetBlock(*uvs, 5, {false, false, false});
    ASSERT_TRUE(uvs->MakeSparse().IsOk());
    // The sparse index is built first and vertex 2's slot is then removed, so vertex 2's block is
    // not reachable through the index.
    ASSERT_TRUE(uvs->RemoveVertexSlot(2).IsOk());
  }

  // The extra points as (vertex, entry) pairs in point order.
  std::vector<std::pair<UInt32, UInt32>> ExtraPairs() const
  {
    std::vector<std::pair<UInt32, UInt32>> pairs;
    // Extra points are the points past the mesh vertex count, and _extraPoints holds each one as a
    // packed (vertex, entry) value.
    for (Int32 e = 0; e < translation._pointCount - translation._meshVertexCount; ++e)
    {
      const VertexEntry pair = VertexEntry::Unpack(translation._extraPoints[e]);
      pairs.push_back({pair.vertex, pair.entry});
    }
    return pairs;
  }

  MeshObjectRef mesh;
  MeshMap* uvs = nullptr;
  MeshTranslation translation;
};

} // namespace

TEST_F(SplitMesh, MapWithoutDisjointVerticesGivesNoExtraPoints)
{
  ASSERT_TRUE(BuildTranslationTable(translation, *mesh, *mesh->GetMeshMap(0)).IsOk());
  EXPECT_EQ(translation._meshVertexCount, 6);
  EXPECT_EQ(translation._pointCount, 6);
  EXPECT_EQ(translation._extraPointMap.GetCount(), 0);
}

TEST_F(SplitMesh, EachFurtherGroupGetsAPointInVertexOrder)
{
  ASSERT_TRUE(BuildTranslationTable(translation, *mesh, *uvs).IsOk());
  EXPECT_EQ(translation._meshVertexCount, 6);
  EXPECT_EQ(translation._pointCount, 10);
  // Vertex 1 adds (1,2), since entry 1 is joined to entry 0. Vertex 2 has no slot and vertex 4 is
  // empty, so they add nothing. Vertex 3 adds (3,1) and vertex 5 adds (5,1) and (5,2), which makes
  // 6 + 4 = 10 points, with extra point e numbered 6 + e.
  const std::vector<std::pair<UInt32, UInt32>> expected{{1, 2}, {3, 1}, {5, 1}, {5, 2}};
  EXPECT_EQ(ExtraPairs(), expected);
  ASSERT_EQ(translation._extraPointMap.GetCount(), 4);
  for (Int32 e = 0; e < 4; ++e)
    EXPECT_EQ(translation.GetPoint(VertexEntry{expected[e].first, expected[e].second}), 6 + e);
}

TEST_F(SplitMesh, SecondRunReplacesStaleTables)
{
  // The tables are pre-filled with stale entries, including (4,1), which this mesh never produces.
  // A rebuild must match a clean build and drop that entry.
  ASSERT_TRUE(translation._extraPointMap.Set(VertexEntry{1, 2}, 99).IsOk());
  ASSERT_TRUE(translation._extraPointMap.Set(VertexEntry{4, 1}, 98).IsOk());
  ASSERT_TRUE(translation._extraPoints.Append(VertexEntry{4, 1}.Pack()).IsOk());
  ASSERT_TRUE(BuildTranslationTable(translation, *mesh, *uvs).IsOk());
  const std::vector<std::pair<UInt32, UInt32>> first = ExtraPairs();
  ASSERT_TRUE(BuildTranslationTable(translation, *mesh, *uvs).IsOk());
  EXPECT_EQ(ExtraPairs(), first);
  EXPECT_EQ(translation._extraPointMap.GetCount(), 4);
  EXPECT_EQ(translation.GetPoint(VertexEntry{1, 2}), 6);
  EXPECT_EQ(translation._extraPointMap.Find(VertexEntry{4, 1}), nullptr);
}

TEST_F(SplitMesh, OutOfMemoryIsReported)
{
  for (Int nth = 1; nth <= 3; ++nth)
  {
    // For nth from 1 to 3 the build must fail with OUT_OF_MEMORY and leave no extra points
    // counted.
    AllocFailureScope failure(nth);
    const Result<void> result = BuildTranslationTable(translation, *mesh, *uvs);
    ASSERT_TRUE(result.IsError()) << nth;
    EXPECT_TRUE(result.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY));
    EXPECT_EQ(translation._pointCount, translation._meshVertexCount);
  }
}

TEST_F(SplitMesh, PointVertexFollowsTheExtraPoints)
{
  ASSERT_TRUE(BuildTranslationTable(translation, *mesh, *uvs).IsOk());
  // Points 0 to 5 map to themselves and points 6 to 9 map to the vertices of the extra pairs (1,
  // 3, 5, 5). Points 10 and 11 lie past the point count and give kTranslateNone.
  const UInt32 expected[] = {0, 1, 2, 3, 4, 5, 1, 3, 5, 5, kTranslateNone, kTranslateNone};
  for (UInt32 point = 0; point < 12; ++point)
    EXPECT_EQ(translation.GetPointVertex(point), expected[point]) << point;
}

// Three mesh polygons: a triangle (object polygon 0), a quad (1) and an n-gon of three pieces (2 to 4).
class PieceTables : public testing::Test
{
protected:
  void SetUp() override
  {
    // Piece starts of 0, 1 and 2 give one piece each to polygons 0 and 1. The last polygon's
    // pieces run from list index 2 up to _objectPolygonCount, so 5 - 2 = 3 pieces.
    ASSERT_TRUE(translation._polygonListStart.AppendBlock(starts, 3).IsOk());
    ASSERT_TRUE(translation._polygonList.AppendBlock(list, 5).IsOk());
    translation._objectPolygonCount = 5;
  }

  static constexpr UInt32 starts[3] = {0, 1, 2};
  static constexpr UInt32 list[5] = {0, 1, 2, 3, 4};
  MeshTranslation translation;
};

TEST_F(PieceTables, PieceCountOfEachMeshPolygon)
{
  struct Case
  {
    UInt32 meshPolygon;
    Int32 objectPolygonCount;
    Int32 pieces;
    Bool asserts;
  };
  // The count is bounded by the list length (9 still gives 3) and floored at zero (0 gives none).
  // Only mesh polygons past the starts raise the assertion.
  const Case cases[] = {
    {0, 5, 1, false}, // triangle
    {1, 5, 1, false}, // quad
    {2, 5, 3, false}, // n-gon
    {2, 9, 3, false}, // a polygon count past the list stays within it
    {2, 0, 0, false}, // a polygon count before the start gives none
    {3, 5, 0, true},  // beyond the list starts
    {kTranslateNone, 5, 0, true},
  };
  for (const Case& c : cases)
  {
    translation._objectPolygonCount = c.objectPolygonCount;
    testsupport::CaptureDiagnostics diagnostics;
    EXPECT_EQ(translation.GetPieceCount(c.meshPolygon), c.pieces) << c.meshPolygon;
    EXPECT_EQ(diagnostics.Contains("Assertion failed: index < meshPolygonCount"), c.asserts) << c.meshPolygon;
  }
}

TEST_F(PieceTables, PieceNamesItsObjectPolygon)
{
  // GetPiece(2, k) reads list[2 + k]. A k past the three pieces, or a negative k, gives
  // kTranslateNone.
  EXPECT_EQ(translation.GetPiece(2, 0), 2u);
  EXPECT_EQ(translation.GetPiece(2, 2), 4u);
  EXPECT_EQ(translation.GetPiece(2, 3), kTranslateNone);
  EXPECT_EQ(translation.GetPiece(0, -1), kTranslateNone);
}

TEST(MeshTranslation, PointOfAVertexEntry)
{
  MeshTranslation translation;
  translation._meshVertexCount = 4;
  translation._pointCount = 5;
  ASSERT_TRUE(translation._extraPointMap.Set(VertexEntry{2, 1}, 4).IsOk());
  struct Case
  {
    VertexEntry pair;
    Int32 point;
    Bool asserts;
  };
  // Entry 0 returns the vertex itself without a lookup, and a vertex past _meshVertexCount returns
  // -1 quietly. Only a missing pair of an existing vertex asserts.
  const Case cases[] = {
    {{2, 0}, 2, false},  // entry 0 is the vertex itself
    {{2, 1}, 4, false},  // a recorded pair
    {{3, 1}, -1, true},  // a pair without a point
    {{7, 0}, -1, false}, // a vertex beyond the mesh
  };
  for (const Case& c : cases)
  {
    testsupport::CaptureDiagnostics diagnostics;
    EXPECT_EQ(translation.GetPoint(c.pair), c.point) << c.pair.vertex << "/" << c.pair.entry;
    EXPECT_EQ(diagnostics.Contains("Assertion failed: value != nullptr"), c.asserts);
  }
}

TEST(MeshTranslation, ResetKeepsPolygonCountAndSlots)
{
  MeshTranslation translation;
  translation._meshVertexCount = translation._pointCount = translation._objectPolygonCount = 3;
  ASSERT_TRUE(translation._polygonSlot.Append(0).IsOk());
  ASSERT_TRUE(translation._polygonTranslate.Append(0).IsOk());
  ASSERT_TRUE(translation._extraPointMap.Set(VertexEntry{0, 1}, 3).IsOk());
  // Reset clears the point count, the polygon translate table and the extra point map, but keeps
  // _objectPolygonCount and _polygonSlot.
  translation.Reset();
  EXPECT_EQ(translation._pointCount, 0);
  EXPECT_EQ(translation._objectPolygonCount, 3);
  EXPECT_EQ(translation._polygonSlot.GetCount(), 1);
  EXPECT_TRUE(translation._polygonTranslate.IsEmpty());
  EXPECT_TRUE(translation._extraPointMap.IsEmpty());
}

TEST(MeshTranslation, GrownTablesNameNothing)
{
  BaseArray<UInt32> polygons;
  BaseArray<UInt64> edges;
  // Grown tables are filled with sentinels, and the low half of an empty edge also reads as
  // kTranslateNone.
  ASSERT_TRUE(ResizeToNone(polygons, 3).IsOk());
  ASSERT_TRUE(ResizeToNone(edges, 8).IsOk());
  for (const UInt32 polygon : polygons)
    EXPECT_EQ(polygon, kTranslateNone);
  for (const UInt64 edge : edges)
  {
    EXPECT_EQ(edge, kEdgeNone);
    EXPECT_EQ(EdgeLow(edge), kTranslateNone);
  }
}

TEST(MeshTranslation, EdgeTableIsNeededForEveryWrittenBackEdgeSet)
{
  // Selection, user break and hidden edge sets need the edge table. Auto breaks and sets that are
  // not edge sets do not.
  const std::pair<SYNCFLAGS, Bool> cases[] = {
    {SYNCFLAGS::SEL_E_CURRENT, true},         {SYNCFLAGS::SEL_E_USER, true},
    {SYNCFLAGS::USERBREAKS_E_CURRENT, true},  {SYNCFLAGS::HID_E_CURRENT, true},
    {SYNCFLAGS::AUTOBREAKS_E_CURRENT, false}, {SYNCFLAGS::SEL_P_ALL | SYNCFLAGS::HID_V_CURRENT, false},
  };
  for (const auto& [flags, needed] : cases)
    EXPECT_EQ(NeedsEdgeTranslation(flags), needed) << static_cast<Int32>(flags);
}

TEST(MeshTranslation, EdgePairsPackSmallerPointLow)
{
  // Packing orders the endpoints, so both directions give one key; for example, (5,2) has low 2
  // and high 5.
  EXPECT_EQ(PackEdge(5, 2), PackEdge(2, 5));
  EXPECT_EQ(EdgeLow(PackEdge(5, 2)), 2u);
  EXPECT_EQ(EdgeHigh(PackEdge(5, 2)), 5u);
}
