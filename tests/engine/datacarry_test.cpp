// Per-vertex data on engine-made vertices: offset vertices, split vertices, the vertex-index map.
#include <gtest/gtest.h>

#include <cstring>

#include "engine_fixtures.h"
#include "redov/mesh/meshvaluetypes.h"

using namespace redov;
using namespace enginetest;

namespace
{
// True when vertex a at polygon pa and vertex b at polygon pb hold the same value in map.
bool SameValue(const MeshMap& map, Int a, MeshValue pa, Int b, MeshValue pb)
{
  const void* valueA = map.GetValueAtPolygon(a, pa);
  const void* valueB = map.GetValueAtPolygon(b, pb);
  return valueA && valueB && std::memcmp(valueA, valueB, map.GetDataType()->size) == 0;
}

// Adds a UV map split along the seam x = 1 (values differ per polygon there), a normal map with a
// value per polygon corner everywhere, and a vertex-index map.
MeshBuilder& WithMaps(MeshBuilder& builder)
{
  builder.CornerMapOf<VertexUV>(MESHMAPCLASS_UV, [](MeshValue v, MeshValue p) {
    return VertexUV{float(v % 3) + (v % 3 == 1 ? 0.5f * float(p % 2) : 0.0f), float(v / 3)};
  });
  builder.CornerMapOf<VertexNormal>(MESHMAPCLASS_NORMAL, [](MeshValue v, MeshValue p) { return VertexNormal{float(v), float(p), 1.0f}; });
  builder.JoinedMapOf<Int32>(MESHMAPCLASS_VERTEXINDEX, [](MeshValue v) { return Int32(v); });
  return builder;
}
} // namespace

TEST(ZoraderoDataCarry, OffsetPolygonsResolveTheValuesOfTheirSources)
{
  for (bool parallel : {false, true})
  {
    SCOPED_TRACE(parallel);
    MeshBuilder builder;
    builder.Grid(2, 1);
    const MeshObjectRef mesh = Build(WithMaps(builder));
    ZoraderoMesh engine;
    InitializeWhole(engine, mesh, Settings(0.2, parallel));
    ASSERT_TRUE(engine.GenerateOffset(true, parallel, false).IsOk());
    ASSERT_EQ(mesh->GetMeshMapCount(), 4);
    for (MeshValue p = 0; p < 2; ++p)
    {
      const MeshValue offsetPolygon = MeshValue(engine.GetOffsetPolygon(p));
      const MeshPolygon& source = *mesh->GetPolygon(p);
      const MeshPolygon& offset = *mesh->GetPolygon(offsetPolygon);
      for (Int32 corner = 0; corner < source.GetAllVertexCount(); ++corner)
      {
        const MeshValue v = source.GetAllVertexPtr()[corner];
        const MeshValue offsetVertex = offset.GetAllVertexPtr()[corner];
        EXPECT_EQ(Int32(offsetVertex), engine.GetVertexCopy(v, 0));
        for (Int m = 1; m <= 2; ++m)
          EXPECT_TRUE(SameValue(*mesh->GetMeshMap(m), v, p, offsetVertex, offsetPolygon)) << "map " << m << " vertex " << v;
        // Engine-made vertices come from no polygon-object point.
        EXPECT_EQ(*mesh->GetMeshMap(3)->GetJoinedValueAs<Int32>(offsetVertex), -1);
      }
    }
  }
}

TEST(ZoraderoDataCarry, SplitVertexTakesTheValuesOfTheOffsetVertexItReplaces)
{
  // The split corner of the parallel-border tests, with maps.
  MeshBuilder builder;
  SplitCornerQuads(builder).JoinedMapOf<VertexWeight>(MESHMAPCLASS_WEIGHT, [](MeshValue v) { return VertexWeight{0.5 + v}; });
  const MeshObjectRef mesh = Build(WithMaps(builder));
  ZoraderoMesh engine;
  PrepareSplitCorner(engine, mesh, 0.2);
  const Int32 offsetOne = engine.GetVertexCopy(1, 0);
  ASSERT_TRUE(engine.CorrectParallelBorders().IsOk());
  ASSERT_EQ(mesh->GetVertexCount(), 15);

  const Int split = 14;
  EXPECT_EQ(mesh->GetMeshMap(1)->GetJoinedValueAs<VertexWeight>(split)->value, 1.5);
  for (MeshValue polygon : {0u, 1u})
    for (Int m = 2; m <= 3; ++m)
      EXPECT_TRUE(SameValue(*mesh->GetMeshMap(m), offsetOne, polygon, split, polygon)) << "map " << m;
  EXPECT_EQ(*mesh->GetMeshMap(4)->GetJoinedValueAs<Int32>(split), -1);
  EXPECT_TRUE(Near(mesh->GetVertexPosition(split), Vector(1, 0, 0.2)));
}
