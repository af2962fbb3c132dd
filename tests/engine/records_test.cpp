// Engine records: copy lists, vertex and polygon records, border records.
#include <gtest/gtest.h>

#include "engine_fixtures.h"

using namespace redov;
using namespace enginetest;

TEST(ZoraderoRecords, CopyListKeepsEveryEntry)
{
  ZoraderoCopyList list;
  for (Int32 value : {5, 6, 7, 8})
    ASSERT_TRUE(list.Append(value).IsOk());
  ZoraderoCopyList copy;
  ASSERT_TRUE(copy.Append(1).IsOk());
  ASSERT_TRUE(copy.CopyFrom(list).IsOk());
  ZoraderoCopyList moved(std::move(copy));
  ASSERT_EQ(moved.GetCount(), 4);
  for (Int i = 0; i < 4; ++i)
    EXPECT_EQ(moved[i], 5 + i);
  ZoraderoCopyList shorter;
  ASSERT_TRUE(shorter.Append(9).IsOk());
  ASSERT_TRUE(moved.CopyFrom(shorter).IsOk());
  EXPECT_EQ(moved.GetCount(), 1);
  EXPECT_EQ(moved[0], 9);
}

TEST(ZoraderoRecords, AppendedCopiesAndOffsetPolygons)
{
  const MeshObjectRef mesh = SingleQuad();
  ZoraderoMesh engine;
  InitializeWhole(engine, mesh, Settings(0.2));
  EXPECT_EQ(engine.GetVertexData()[2]._copies.GetCount(), 1);
  EXPECT_EQ(engine.GetPolygonData()[0]._copies.GetCount(), 2);
  // A second copy of a vertex goes behind the offset vertex; a second offset polygon replaces the first.
  ASSERT_TRUE(engine.AppendOffsetVertex(2).IsOk());
  ASSERT_TRUE(engine.AppendOffsetVertex(2).IsOk());
  EXPECT_EQ(engine.GetVertexCopy(2, 0), 4);
  EXPECT_EQ(engine.GetVertexCopy(2, 1), 5);
  EXPECT_EQ(engine.GetVertexCopy(2, 2), -1);
  ASSERT_TRUE(engine.AppendOffsetPolygon(0).IsOk());
  ASSERT_TRUE(engine.AppendOffsetPolygon(0).IsOk());
  EXPECT_EQ(engine.GetOffsetPolygon(0), 2);
  EXPECT_EQ(engine.GetOffsetPolygon(1), -1);

  ZoraderoVertexData vertexCopy;
  ASSERT_TRUE(vertexCopy.CopyFrom(engine.GetVertexData()[2]).IsOk());
  EXPECT_EQ(vertexCopy._vertex, 2);
  EXPECT_TRUE(vertexCopy._selected);
  EXPECT_EQ(vertexCopy._copies.GetCount(), 2);
}

TEST(ZoraderoRecords, BorderRecordCopiesLeaveOutlineAndNormal)
{
  ZoraderoBorderData record;
  ASSERT_TRUE(record.Init(1, 2, 11, 12, 7, 1).IsOk());
  record._normal = Vector(0, 0, 1);
  record.SetCapPolygon(30);
  ASSERT_TRUE(record.Append(40, ZoraderoEdgePair(2, 12)).IsOk());
  Result<ZoraderoBorderData> copy = ZoraderoBorderData::MakeCopy(record);
  ASSERT_TRUE(copy.IsOk());
  EXPECT_EQ(copy->_polygon, 7);
  EXPECT_EQ(copy->_outline, -1);
  EXPECT_EQ(copy->_normal, Vector());
  EXPECT_EQ(copy->_capPolygon, 30);
  ASSERT_EQ(copy->_vertices.GetCount(), 5);
  EXPECT_EQ(copy->_vertices[4], 40u);
  EXPECT_EQ(copy->_insertions[0]._position, 4);
  EXPECT_EQ(copy->_baseVertices.GetCount(), 4);
  copy->ReplaceVertex(12, 50);
  EXPECT_EQ(copy->GetVertices()[2], 50u);
  EXPECT_EQ(copy->_baseVertices[2], 12);
}
