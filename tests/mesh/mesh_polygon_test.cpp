// MeshPolygon: forms, outlines, edges, insertion, reversal and copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "redov/mesh/meshpolygon.h"

using namespace redov;

namespace
{
// Short name for the value that fills unused corner slots, such as the fourth of a triangle.
constexpr MeshValue NONE = MeshConstant::INVALID;

// Copies the vertex block, hull first and then holes, into a vector; a polygon without a block
// gives an empty vector.
std::vector<MeshValue> AllVertices(const MeshPolygon& polygon)
{
  const MeshValue* v = polygon.GetAllVertexPtr();
  return v ? std::vector<MeshValue>(v, v + polygon.GetAllVertexCount()) : std::vector<MeshValue>();
}

// Converts nested vectors into the list type that Init takes; an append that fails is reported as
// a test failure instead of stopping the test.
BaseArray<BaseArray<MeshValue>> Outlines(std::vector<std::vector<MeshValue>> outlines)
{
  BaseArray<BaseArray<MeshValue>> lists;
  for (const auto& outline : outlines)
  {
    BaseArray<MeshValue>& list = *lists.Append();
    EXPECT_TRUE(list.AppendBlock(outline.data(), static_cast<Int>(outline.size())).IsOk());
  }
  return lists;
}
} // namespace

TEST(MeshPolygon, NewPolygonIsEmptyAllNone)
{
  MeshPolygon polygon;
  EXPECT_TRUE(polygon.IsEmpty());
  for (Int i = 0; i < 4; ++i)
    EXPECT_EQ(polygon[i], NONE);
  EXPECT_EQ(polygon.GetAllVertexPtr(), nullptr);
  EXPECT_EQ(polygon.GetAllVertexCount(), 0);
  EXPECT_EQ(polygon.GetOutlineCount(), 0);
  EXPECT_EQ(polygon.GetTessellationPolygonCount(true), 0);
}

TEST(MeshPolygon, InitChoosesPlainOrNgon)
{
  struct Case
  {
    std::vector<std::vector<MeshValue>> outlines;
    bool ok;
    bool ngon;
    // Worked numbers: a pentagon gives 5 + 0 - 2 = 3, a quad with a triangle hole gives 7 + 2 - 2
    // = 7, and two triangle holes give 10 + 4 - 2 = 12; plain triangles and quads take one entry.
    Int32 room; // V + 2H - 2 for n-gons
  };
  // No outlines, a hull of two vertices, or a hole of two vertices is rejected; five or more hull
  // vertices, or any hole, makes an n-gon.
  const Case cases[] = {
    {{}, false, false, 0},
    {{{0, 1}}, false, false, 0},
    {{{0, 1, 2}}, true, false, 1},
    {{{0, 1, 2, 3}}, true, false, 1},
    {{{0, 1, 2, 3, 4}}, true, true, 3},
    {{{0, 1, 2, 3}, {4, 5, 6}}, true, true, 7},
    {{{0, 1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, true, true, 12},
    {{{0, 1, 2, 3}, {4, 5}}, false, false, 0},
  };
  for (const Case& c : cases)
  {
    MeshPolygon polygon;
    const Result<void> result = polygon.Init(Outlines(c.outlines));
    EXPECT_EQ(result.IsOk(), c.ok) << c.outlines.size();
    if (!c.ok)
    {
      EXPECT_TRUE(result.GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
      continue;
    }
    EXPECT_EQ(polygon.IsNgon(), c.ngon);
    EXPECT_EQ(polygon.GetOutlineCount(), static_cast<Int32>(c.outlines.size()));
    EXPECT_EQ(polygon.GetTessellationPolygonCount(true), c.room);
    std::vector<MeshValue> all;
    for (const auto& outline : c.outlines)
      all.insert(all.end(), outline.begin(), outline.end());
    // The vertex block holds every outline back to back, in the order they were given.
    EXPECT_EQ(AllVertices(polygon), all);
  }
}

TEST(MeshPolygon, InitSimpleMakesTriangleQuadOrNgon)
{
  const MeshValue indices[] = {7, 8, 9, 10, 11};
  MeshPolygon polygon;
  EXPECT_TRUE(polygon.InitSimple(2, indices).GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
  ASSERT_TRUE(polygon.InitSimple(3, indices).IsOk());
  EXPECT_TRUE(polygon.IsTriangle());
  EXPECT_EQ(polygon[3], NONE);
  ASSERT_TRUE(polygon.InitSimple(4, indices).IsOk());
  EXPECT_TRUE(polygon.IsQuad());
  ASSERT_TRUE(polygon.InitSimple(5, indices).IsOk());
  EXPECT_TRUE(polygon.IsNgon());
  // An n-gon keeps the marker in slot 0, where a plain polygon keeps its first vertex.
  EXPECT_EQ(polygon[0], MeshConstant::NGON);
  EXPECT_EQ(polygon.GetHoleCount(), 0);
  EXPECT_EQ(AllVertices(polygon), (std::vector<MeshValue>{7, 8, 9, 10, 11}));
  // Until tessellated the entries are a fan, non-degenerate first.
  EXPECT_EQ(polygon.GetTessellationPolygonCount(false), 3);
  const MeshValue* t = polygon.GetTessellationPtr();
  // Each entry takes four slots; a triangle entry repeats its third vertex in the fourth.
  EXPECT_EQ(std::vector<MeshValue>(t, t + 4), (std::vector<MeshValue>{7, 8, 9, 9}));
}

TEST(MeshPolygon, FindEdgeEitherDirectionHullThenHoles)
{
  MeshPolygon polygon;
  ASSERT_TRUE(polygon.Init(Outlines({{0, 1, 2, 3}, {4, 5, 6}})).IsOk());
  struct Case
  {
    MeshValue a, b;
    Int32 segment, outline;
  };
  // Segment k joins vertex k to the next one, and the last segment wraps around to the first
  // vertex, so 3-0 is segment 3 and 4-6 is hole segment 2; pairs that are not adjacent, or that
  // lie on different outlines, give -1 and also set outline to -1.
  const Case cases[] = {{0, 1, 0, 0}, {1, 0, 0, 0},   {3, 0, 3, 0},  {5, 6, 1, 1},
                        {4, 6, 2, 1}, {0, 2, -1, -1}, {3, 4, -1, -1}};
  for (const Case& c : cases)
  {
    Int32 outline = 99;
    EXPECT_EQ(polygon.FindEdge(c.a, c.b, outline), c.segment) << c.a << "-" << c.b;
    EXPECT_EQ(outline, c.outline) << c.a << "-" << c.b;
  }
}

TEST(MeshPolygon, EdgeRangeWalksHullThenHoles)
{
  MeshPolygon polygon;
  ASSERT_TRUE(polygon.Init(Outlines({{0, 1, 2, 3, 4}, {5, 6, 7}})).IsOk());
  std::vector<MeshEdge> edges;
  // The given value fills the first field of every edge; with 5 hull and 3 hole segments this
  // yields 8 edges.
  for (const MeshEdge edge : polygon.GetEdges(42))
    edges.push_back(edge);
  ASSERT_EQ(edges.size(), 8u);
  EXPECT_EQ(edges[0], (MeshEdge{42, 0, 0}));
  EXPECT_EQ(edges[4], (MeshEdge{42, 0, 4}));
  EXPECT_EQ(edges[5], (MeshEdge{42, 1, 0}));
  EXPECT_EQ(edges[7], (MeshEdge{42, 1, 2}));
  MeshPolygon empty;
  EXPECT_TRUE(empty.GetEdges(0).begin() == empty.GetEdges(0).end());
  MeshPolygon triangle;
  triangle.SetPlain(0, 1, 2, NONE);
  Int count = 0;
  for (const MeshEdge edge : triangle.GetEdges(1))
    EXPECT_EQ(edge._segment, static_cast<MeshValue>(count++));
  EXPECT_EQ(count, 3);
}

TEST(MeshPolygon, InsertVertexGrowsThePolygon)
{
  struct Case
  {
    std::vector<std::vector<MeshValue>> outlines;
    Int32 segment, outline, count;
    bool reverse;
    std::vector<MeshValue> expected;
    bool ngon;
  };
  // The new vertices go after the start of the segment; count 2 with value 9 adds 9 and 10, and
  // reverse stores them as 10, 9; a triangle grows into a quad, while a quad grows into an n-gon.
  const Case cases[] = {
    {{{0, 1, 2}}, 1, 0, 1, false, {0, 1, 9, 2}, false},
    {{{0, 1, 2}}, 2, 0, 1, false, {0, 1, 2, 9}, false},
    {{{0, 1, 2, 3}}, 3, 0, 1, false, {0, 1, 2, 3, 9}, true},
    {{{0, 1, 2, 3}}, 0, 0, 2, true, {0, 10, 9, 1, 2, 3}, true},
    {{{0, 1, 2, 3}, {4, 5, 6}}, 1, 1, 1, false, {0, 1, 2, 3, 4, 5, 9, 6}, true},
  };
  for (const Case& c : cases)
  {
    MeshPolygon polygon;
    ASSERT_TRUE(polygon.Init(Outlines(c.outlines)).IsOk());
    // A plain polygon counts as size - 2 entries, so a quad that becomes a pentagon goes from 2 to
    // 3.
    const Int32 entriesBefore =
      polygon.IsNgon() ? polygon.GetTessellationPolygonCount(false) : static_cast<Int32>(c.outlines[0].size()) - 2;
    ASSERT_TRUE(polygon.InsertVertex(9, c.count, c.segment, c.outline, c.reverse).IsOk());
    EXPECT_EQ(AllVertices(polygon), c.expected);
    EXPECT_EQ(polygon.IsNgon(), c.ngon);
    // The entry along a hull segment is split into count + 1 entries; a hole segment has no entry yet
    // (the fan covers the hull only until the polygon is tessellated).
    if (c.ngon)
    {
      EXPECT_EQ(polygon.GetTessellationPolygonCount(false), entriesBefore + (c.outline == 0 ? c.count : 0));
    }
  }
}

TEST(MeshPolygon, InsertVertexSplitsQuadEntries)
{
  // A hexagon whose entries are two quads, as a converted n-gon stores its source quads.
  struct Case
  {
    Int32 segment;
    std::vector<std::vector<MeshValue>> expected;
  };
  // Only the quad that holds the segment is split, into two triangles that meet at 9 and a third
  // that closes the quad; with segment 5, the closing segment 5-0 lies in the second quad, and the
  // entry count goes from 2 to 4.
  const Case cases[] = {
    {1, {{1, 9, 3, 3}, {9, 2, 3, 3}, {1, 3, 0, 0}, {0, 3, 4, 5}}},
    {5, {{0, 1, 2, 3}, {5, 9, 3, 3}, {9, 0, 3, 3}, {5, 3, 4, 4}}},
  };
  for (const Case& c : cases)
  {
    MeshPolygon polygon;
    ASSERT_TRUE(polygon.Init(Outlines({{0, 1, 2, 3, 4, 5}})).IsOk());
    // A hexagon has room for 6 - 2 = 4 entries, or 16 slots; the two unused entries are zeroed.
    const MeshValue quads[] = {0, 1, 2, 3, 0, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0};
    std::copy(std::begin(quads), std::end(quads), polygon.GetTessellationPtr());
    ASSERT_TRUE(polygon.InsertVertex(9, 1, c.segment, 0, false).IsOk());
    const MeshValue* t = polygon.GetTessellationPtr();
    std::vector<std::vector<MeshValue>> entries;
    for (Int32 e = 0; e < polygon.GetTessellationPolygonCount(false); ++e)
      entries.emplace_back(t + 4 * e, t + 4 * e + 4);
    EXPECT_EQ(entries, c.expected) << "segment " << c.segment;
  }
}

TEST(MeshPolygon, InsertVertexRejectsInvalidSegmentOrOutline)
{
  MeshPolygon polygon;
  polygon.SetPlain(0, 1, 2, 3);
  // A quad has segments 0 to 3 and only outline 0, so each pair is out of range.
  for (auto [segment, outline] : {std::pair{4, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
  {
    const Result<void> result = polygon.InsertVertex(9, 1, segment, outline, false);
    ASSERT_TRUE(result.IsError());
    EXPECT_EQ(result.GetError().GetMessage(), "MeshPolygon::InsertVertex: invalid segment value");
  }
  // After each rejection the vertices are left as they were.
  EXPECT_EQ(AllVertices(polygon), (std::vector<MeshValue>{0, 1, 2, 3}));
}

TEST(MeshPolygon, ReverseKeepsHolesOppositeAndTriangleNone)
{
  MeshPolygon triangle;
  triangle.SetPlain(0, 1, 2, NONE);
  // Only the three used slots turn around; the unused fourth slot stays NONE instead of moving to
  // the front.
  triangle.Reverse();
  EXPECT_EQ(AllVertices(triangle), (std::vector<MeshValue>{2, 1, 0}));
  EXPECT_EQ(triangle[3], NONE);

  MeshPolygon ngon;
  ASSERT_TRUE(ngon.Init(Outlines({{0, 1, 2, 3}, {4, 5, 6}})).IsOk());
  const std::vector<MeshValue> before(ngon.GetTessellationPtr(), ngon.GetTessellationPtr() + 4);
  ngon.Reverse();
  // Each outline is reversed in place, and the holes stay after the hull.
  EXPECT_EQ(AllVertices(ngon), (std::vector<MeshValue>{3, 2, 1, 0, 6, 5, 4}));
  const MeshValue* t = ngon.GetTessellationPtr();
  // The first fan entry is reversed as well, and its fourth slot again repeats its new third
  // vertex.
  EXPECT_EQ(std::vector<MeshValue>(t, t + 4), (std::vector<MeshValue>{before[2], before[1], before[0], before[0]}));
}

TEST(MeshPolygon, CopyFromIsDeep)
{
  MeshPolygon source;
  ASSERT_TRUE(source.Init(Outlines({{0, 1, 2, 3, 4}, {5, 6, 7}})).IsOk());
  MeshPolygon copy;
  ASSERT_TRUE(copy.CopyFrom(source).IsOk());
  EXPECT_EQ(AllVertices(copy), AllVertices(source));
  // The copy owns its own block, so a write to it does not reach the source.
  copy.GetAllVertexPtr()[0] = 99;
  EXPECT_EQ(source.GetAllVertexPtr()[0], 0u);
  // Copying a polygon onto itself succeeds.
  ASSERT_TRUE(copy.CopyFrom(copy).IsOk());
  MeshPolygon plain;
  plain.SetPlain(4, 5, 6, NONE);
  // Copying a plain polygon over an n-gon turns the copy back into a plain triangle.
  ASSERT_TRUE(copy.CopyFrom(plain).IsOk());
  EXPECT_TRUE(copy.IsTriangle());
}

TEST(MeshPolygon, BlockAllocationFailureIsOutOfMemory)
{
  MeshPolygon source;
  ASSERT_TRUE(source.Init(Outlines({{0, 1, 2, 3, 4}})).IsOk());
  MeshPolygon copy;
  copy.SetPlain(0, 1, 2, 3);
  {
    // The first allocation inside this scope fails.
    AllocFailureScope failure(1);
    const Result<void> result = copy.CopyFrom(source);
    ASSERT_TRUE(result.IsError());
    EXPECT_TRUE(result.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY));
  }
  // A copy that fails leaves the destination as it was before the call.
  EXPECT_TRUE(copy.IsQuad());
  AllocFailureScope failure(1);
  // Adding a vertex to a quad needs an n-gon block, so the failed allocation shows up here and the
  // quad is kept.
  EXPECT_TRUE(copy.InsertVertex(9, 1, 0, 0, false).GetError().Is(ERROR_TYPE::OUT_OF_MEMORY));
  EXPECT_TRUE(copy.IsQuad());
}
