// The spatial visiting order of the engine's loops: every element once, by code, ties in index order,
// and neighbours in space close together in the order.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine_fixtures.h"
#include "tools/zoradero_blocks.h"
#include "tools/zoradero_walkorder.h"

using namespace redov;
using namespace enginetest;

namespace
{
struct WalkRow
{
  const char* name;
  std::function<MeshObjectRef()> make;
};

// Points given one by one (no polygons).
MeshObjectRef PointsAt(std::initializer_list<Vector> positions)
{
  MeshBuilder builder;
  builder.Points(positions);
  return Build(builder);
}

// Gives a point with a non-finite coordinate, which must still get a code and be visited once.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Shared rows for the ordering tests, covering a single point, coincident points whose codes tie,
// points given far corner first and a NaN point.
const WalkRow kRows[] = {
  {"grid", [] { return FlatGrid(5); }},
  {"large grid", [] { return FlatGrid(24); }},
  {"one point", [] { return PointsAt({Vector(1, 2, 3)}); }},
  {"equal points",
   [] {
     return PointsAt({Vector(1, 1, 1), Vector(1, 1, 1), Vector(1, 1, 1)});
   }},
  {"far corners first",
   [] {
     return PointsAt({Vector(9, 9, 9), Vector(0, 0, 0), Vector(9, 0, 0), Vector(0, 0, 1)});
   }},
  {"non-finite point",
   [] {
     return PointsAt({Vector(2, 2, 2), Vector(kNaN, 0, 0), Vector(0, 0, 0)});
   }},
};

// The vertex codes of mesh computed in blocks of size vertices; empty when they cannot be had.
std::vector<UInt32> CodesInBlocksOf(const MeshObjectInterface& mesh, Int size)
{
  // Sets the global block size only for this computation and restores it before returning, so
  // later tests see the default; a failed computation maps to an empty vector.
  const Int blockSize = g_zoraderoBlockSize;
  g_zoraderoBlockSize = size;
  BaseArray<UInt32> codes;
  const bool computed = ZoraderoWalkOrder::ComputeVertexCodes(mesh, codes).IsOk();
  g_zoraderoBlockSize = blockSize;
  return computed ? std::vector<UInt32>(codes.begin(), codes.end()) : std::vector<UInt32>();
}
} // namespace

TEST(ZoraderoWalkOrder, EveryVertexOnceByCodeTiesInIndexOrder)
{
  for (const WalkRow& row : kRows)
  {
    SCOPED_TRACE(row.name);
    const MeshObjectRef mesh = row.make();
    BaseArray<UInt32> codes;
    BaseArray<Int32> order;
    ASSERT_TRUE(ZoraderoWalkOrder::ComputeVertexCodes(*mesh, codes).IsOk());
    ASSERT_TRUE(ZoraderoWalkOrder::SortByCode(codes, order).IsOk());
    ASSERT_EQ(order.GetCount(), mesh->GetVertexCount());
    // Counts visits per vertex index; each must be seen exactly once for the order to be a
    // permutation.
    std::vector<int> seen(std::size_t(order.GetCount()), 0);
    for (Int k = 0; k < order.GetCount(); ++k)
    {
      ++seen[std::size_t(order[k])];
      if (k == 0)
        continue;
      const UInt32 before = codes[order[k - 1]], here = codes[order[k]];
      // Codes must not decrease along the order, and equal codes must keep ascending index order,
      // as the coincident points check.
      EXPECT_TRUE(before < here || (before == here && order[k - 1] < order[k])) << "at " << k;
    }
    for (int count : seen)
      EXPECT_EQ(count, 1);
  }
}

TEST(ZoraderoWalkOrder, BlocksOfAnySizeGiveTheSameCodes)
{
  for (const WalkRow& row : kRows)
  {
    SCOPED_TRACE(row.name);
    const MeshObjectRef mesh = row.make();
    // The default block size gives the reference codes; blocks of one and two vertices must
    // reproduce them exactly, NaN point included.
    const std::vector<UInt32> codes = CodesInBlocksOf(*mesh, g_zoraderoBlockSize);
    for (Int size : {1, 2})
      EXPECT_EQ(CodesInBlocksOf(*mesh, size), codes) << "blocks of " << size;
  }
}

TEST(ZoraderoWalkOrder, TheOriginComesBeforeTheFarCorner)
{
  const MeshObjectRef mesh = PointsAt({Vector(9, 9, 9), Vector(0, 0, 0), Vector(9, 0, 0), Vector(0, 0, 1)});
  BaseArray<UInt32> codes;
  BaseArray<Int32> order;
  ASSERT_TRUE(ZoraderoWalkOrder::ComputeVertexCodes(*mesh, codes).IsOk());
  ASSERT_TRUE(ZoraderoWalkOrder::SortByCode(codes, order).IsOk());
  // Vertex 1 at the origin must come first and vertex 0 at (9, 9, 9) last.
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(order[3], 0);
}

TEST(ZoraderoWalkOrder, OnlyAScrambledMeshIsWalkedInSpatialOrder)
{
  const struct
  {
    const char* name;
    std::function<MeshObjectRef()> make;
    bool local;
  } rows[] = {
    {"grid", [] { return FlatGrid(24); }, true},
    {"closed cube", ClosedCube, true},
    {"single quad", SingleQuad, true},
    {"shuffled wavy grid", ShuffledWavyGrid, false},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    // Expected true for the fixtures built in order and false only for the shuffled wavy grid.
    EXPECT_EQ(ZoraderoWalkOrder::IsIndexOrderLocal(*row.make()), row.local);
  }
}
