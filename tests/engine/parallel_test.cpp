// Parallel-border correction: straight offset borders, unchanged flat grids, split corners.
#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "tools/zoradero_geometry.h"

using namespace redov;
using namespace enginetest;

namespace
{
// True when the record's offset edge (entries 1 and 2) runs parallel to its source edge (0 and 3).
bool OffsetEdgeParallel(const MeshObjectInterface& mesh, const ZoraderoBorderData& record)
{
  const Vector source = mesh.GetVertexPosition(record._vertices[3]) - mesh.GetVertexPosition(record._vertices[0]);
  const Vector offset = mesh.GetVertexPosition(record._vertices[2]) - mesh.GetVertexPosition(record._vertices[1]);
  return ZoraderoUtils::AreParallel(source, offset);
}

// Angle between the record's offset edge and its source edge.
double OffsetEdgeSlant(const MeshObjectInterface& mesh, const ZoraderoBorderData& record)
{
  const Vector source = mesh.GetVertexPosition(record._vertices[3]) - mesh.GetVertexPosition(record._vertices[0]);
  const Vector offset = mesh.GetVertexPosition(record._vertices[2]) - mesh.GetVertexPosition(record._vertices[1]);
  return GetAngle(source, offset);
}
} // namespace

TEST(ZoraderoParallelBorders, CurvedStripGetsStraighterOffsetBorders)
{
  // Records are corrected one after another, each keeping the offset edge of the record corrected
  // just before it: the border that runs in record order (the lower one, vertices 0 to 4) ends up
  // parallel throughout.
  for (double d : {0.2, -0.2})
  {
    SCOPED_TRACE(d);
    const MeshObjectRef plain = CurvedStrip();
    const MeshObjectRef corrected = CurvedStrip();
    ZoraderoMesh plainEngine;
    ZoraderoMesh correctedEngine;
    InitializeWhole(plainEngine, plain, Settings(d));
    InitializeWhole(correctedEngine, corrected, Settings(d, true));
    ASSERT_TRUE(plainEngine.GenerateOffset(true, false, false).IsOk());
    ASSERT_TRUE(correctedEngine.GenerateOffset(true, true, false).IsOk());
    ASSERT_EQ(correctedEngine.GetBorderData().GetCount(), 10);
    int slantedBefore = 0;
    for (Int r = 0; r < 10; ++r)
    {
      const ZoraderoBorderData& before = plainEngine.GetBorderData()[r];
      const ZoraderoBorderData& after = correctedEngine.GetBorderData()[r];
      slantedBefore += OffsetEdgeParallel(*plain, before) ? 0 : 1;
      EXPECT_TRUE(after._insertions.IsEmpty());
      // The upper border runs against record order; its edges stay within a fraction of a degree.
      EXPECT_LT(OffsetEdgeSlant(*corrected, after), 0.01);
      if (after._vertices[0] < 5 && after._vertices[3] < 5)
      {
        EXPECT_TRUE(OffsetEdgeParallel(*corrected, after)) << after._vertices[0] << "-" << after._vertices[3];
      }
    }
    EXPECT_GE(slantedBefore, 6);
  }
}

TEST(ZoraderoParallelBorders, FlatGridIsUnchanged)
{
  const MeshObjectRef plain = FlatGrid(3);
  const MeshObjectRef corrected = FlatGrid(3);
  ZoraderoMesh plainEngine;
  ZoraderoMesh correctedEngine;
  InitializeWhole(plainEngine, plain, Settings(0.2));
  InitializeWhole(correctedEngine, corrected, Settings(0.2, true));
  ASSERT_TRUE(plainEngine.GenerateOffset(true, false, false).IsOk());
  ASSERT_TRUE(correctedEngine.GenerateOffset(true, true, false).IsOk());
  ASSERT_EQ(plain->GetVertexCount(), corrected->GetVertexCount());
  for (Int v = 0; v < plain->GetVertexCount(); ++v)
    EXPECT_EQ(plain->GetVertexPosition(v), corrected->GetVertexPosition(v));
}

TEST(ZoraderoParallelBorders, SplitCornerGivesAFiveSidedCap)
{
  MeshBuilder b;
  const MeshObjectRef mesh = Build(SplitCornerQuads(b));
  const double d = 0.2;
  ZoraderoMesh engine;
  PrepareSplitCorner(engine, mesh, d);
  const Int32 offsetOne = engine.GetVertexCopy(1, 0);
  ASSERT_EQ(mesh->GetVertexCount(), 14);

  ASSERT_TRUE(engine.CorrectParallelBorders().IsOk());
  ASSERT_EQ(mesh->GetVertexCount(), 15); // split once
  const BaseArray<ZoraderoBorderData>& records = engine.GetBorderData();
  EXPECT_EQ(records[0]._vertices[2], 14u);
  EXPECT_TRUE(Near(mesh->GetVertexPosition(14), Vector(1, 0, d)));
  // The tilted quad's edge from 6 to 1 (record 7) takes the new vertex on its side edge {1, 1'}.
  ASSERT_EQ(records[7]._insertions.GetCount(), 1);
  EXPECT_EQ(records[7]._insertions[0]._edgeVertex1, 1);
  EXPECT_EQ(records[7]._insertions[0]._edgeVertex2, offsetOne);

  ASSERT_TRUE(engine.GenerateCaps().IsOk());
  const MeshPolygon& splitCap = *mesh->GetPolygon(records[0]._capPolygon);
  const MeshPolygon& fiveSided = *mesh->GetPolygon(records[7]._capPolygon);
  EXPECT_EQ(splitCap.GetAllVertexCount(), 4);
  EXPECT_EQ(splitCap.FindVertex(14), 2);
  EXPECT_EQ(fiveSided.GetAllVertexCount(), 5);
  EXPECT_GE(fiveSided.FindVertex(14), 0);
}
