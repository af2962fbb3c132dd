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
  builder.CornerMapOf<VertexNormal>(MESHMAPCLASS_NORMAL, [](MeshValue v, MeshValue p) {
    return VertexNormal{float(v), float(p), 1.0f};
  });
  builder.JoinedMapOf<Int32>(MESHMAPCLASS_VERTEXINDEX, [](MeshValue v) { return Int32(v); });
  return builder;
}

// A UV map with one value per vertex (held as a plain array) and a vertex-index map.
MeshBuilder& WithJoinedMaps(MeshBuilder& builder)
{
  builder.JoinedMapOf<VertexUV>(MESHMAPCLASS_UV, [](MeshValue v) { return VertexUV{float(v % 3), float(v / 3)}; });
  builder.JoinedMapOf<Int32>(MESHMAPCLASS_VERTEXINDEX, [](MeshValue v) { return Int32(v); });
  return builder;
}

// The maps of row, built on a 2 x 1 grid; the map on part of the mesh leaves vertices 1 and 4 without a
// slot in the UV map.
MeshObjectRef GridWithMaps(const char* row)
{
  MeshBuilder builder;
  builder.Grid(2, 1);
  const bool seams = std::strcmp(row, "seams and corner values") == 0;
  const MeshObjectRef mesh = Build(seams ? WithMaps(builder) : WithJoinedMaps(builder));
  if (std::strcmp(row, "a map on part of the mesh") == 0)
  {
    MeshMap& uv = *mesh->GetMeshMap(1);
    EXPECT_TRUE(uv.MakeSparse().IsOk());
    EXPECT_TRUE(uv.RemoveVertexSlot(1).IsOk());
    EXPECT_TRUE(uv.RemoveVertexSlot(4).IsOk());
  }
  return mesh;
}

// True for a map of the vertex-index class.
bool IsVertexIndexMap(const MeshMap& map) { return map.GetClass()->GetClassId() == Id(MESHMAPCLASS_VERTEXINDEX); }
} // namespace

TEST(ZoraderoDataCarry, OffsetPolygonsResolveTheValuesOfTheirSources)
{
  for (const char* row : {"seams and corner values", "one value per vertex", "a map on part of the mesh"})
    for (bool parallel : {false, true})
    {
      SCOPED_TRACE(std::string(row) + (parallel ? ", parallel borders" : ""));
      const MeshObjectRef mesh = GridWithMaps(row);
      const Int mapCount = mesh->GetMeshMapCount();
      ZoraderoMesh engine;
      InitializeWhole(engine, mesh, Settings(0.2, parallel));
      ASSERT_TRUE(engine.GenerateOffset(true, parallel, false).IsOk());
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
          for (Int m = 1; m < mapCount; ++m)
          {
            const MeshMap& map = *mesh->GetMeshMap(m);
            // Engine-made vertices come from no polygon-object point.
            if (IsVertexIndexMap(map))
            {
              EXPECT_EQ(*map.GetJoinedValueAs<Int32>(offsetVertex), -1);
            }
            // A source without a value leaves its offset vertex as it was appended.
            else if (map.GetSlotIndex(v) != MeshConstant::INVALID)
            {
              EXPECT_TRUE(SameValue(map, v, p, offsetVertex, offsetPolygon)) << "map " << m << " vertex " << v;
            }
          }
        }
      }
    }
}

TEST(ZoraderoDataCarry, SplitVertexTakesTheValuesOfTheOffsetVertexItReplaces)
{
  // The split corner of the parallel-border tests, with maps.
  MeshBuilder builder;
  SplitCornerQuads(builder).JoinedMapOf<VertexWeight>(MESHMAPCLASS_WEIGHT,
                                                      [](MeshValue v) { return VertexWeight{0.5 + v}; });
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

TEST(ZoraderoDataCarry, VertexCopiesTakeTheSourceValues)
{
  // Vertex 1 of the 2 x 1 grid with seams sits on the seam x = 1: its UV and normal values differ per
  // polygon. A vertex appended to the mesh (6) takes them whole, per-polygon blocks included; the
  // position follows only where the copy includes map 0, and the vertex-index map keeps -1.
  struct Case
  {
    const char* name;
    std::function<Result<void>(ZoraderoMesh&, Int32 source, Int32 target)> copy;
    bool copiesPosition;
  };
  const Case cases[] = {
    {"DuplicateVertex", [](ZoraderoMesh& engine, Int32 s, Int32 t) { return engine.DuplicateVertex(s, t); }, true},
    {"DuplicateVertexAttributes",
     [](ZoraderoMesh& engine, Int32 s, Int32 t) { return engine.DuplicateVertexAttributes(s, t); }, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const MeshObjectRef mesh = GridWithMaps("seams and corner values");
    ZoraderoMesh engine;
    InitializeWhole(engine, mesh, Settings(0.2));
    ASSERT_TRUE(engine.AppendOffsetVertex(1).IsOk());
    const Int32 copy = engine.GetVertexCopy(1, 0);
    ASSERT_EQ(copy, 6);
    ASSERT_FALSE(SameValue(*mesh->GetMeshMap(1), 1, 0, 1, 1)); // the seam: values differ per polygon
    const Result<void> copied = c.copy(engine, 1, copy);
    ASSERT_TRUE(copied.IsOk()) << ErrorText(copied);
    EXPECT_EQ(mesh->GetVertexPosition(copy), c.copiesPosition ? Vector(1, 0, 0) : Vector());
    for (Int m = 1; m <= 2; ++m)
      for (MeshValue polygon : {0u, 1u})
        EXPECT_TRUE(SameValue(*mesh->GetMeshMap(m), 1, polygon, copy, polygon))
          << "map " << m << " polygon " << polygon;
    ASSERT_TRUE(IsVertexIndexMap(*mesh->GetMeshMap(3)));
    EXPECT_EQ(*mesh->GetMeshMap(3)->GetJoinedValueAs<Int32>(copy), -1);
  }
}
