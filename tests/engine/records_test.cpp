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
  // copy already holds 1, so a count of 4 after the move shows that CopyFrom replaces the contents
  // instead of appending to them.
  ASSERT_TRUE(copy.CopyFrom(list).IsOk());
  ZoraderoCopyList moved(std::move(copy));
  ASSERT_EQ(moved.GetCount(), 4);
  for (Int i = 0; i < 4; ++i)
    EXPECT_EQ(moved[i], 5 + i);
  // Copying from a shorter list shrinks the target: the 4 entries become 1.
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
  // Right after initialisation, vertex 2's record already holds one copy entry and polygon 0's
  // record two.
  EXPECT_EQ(engine.GetVertexData()[2]._copies.GetCount(), 1);
  EXPECT_EQ(engine.GetPolygonData()[0]._copies.GetCount(), 2);
  // A second copy of a vertex goes behind the offset vertex; a second offset polygon replaces the first.
  ASSERT_TRUE(engine.AppendOffsetVertex(2).IsOk());
  ASSERT_TRUE(engine.AppendOffsetVertex(2).IsOk());
  // After the two appends only slots 0 and 1 hold vertices, 4 and 5, numbered after the quad's
  // points 0 to 3; slot 2 gives -1.
  EXPECT_EQ(engine.GetVertexCopy(2, 0), 4);
  EXPECT_EQ(engine.GetVertexCopy(2, 1), 5);
  EXPECT_EQ(engine.GetVertexCopy(2, 2), -1);
  ASSERT_TRUE(engine.AppendOffsetPolygon(0).IsOk());
  ASSERT_TRUE(engine.AppendOffsetPolygon(0).IsOk());
  // Both appends write slot 0, so it holds the later polygon, 2, and slot 1 stays -1.
  EXPECT_EQ(engine.GetOffsetPolygon(0), 2);
  EXPECT_EQ(engine.GetOffsetPolygon(1), -1);

  ZoraderoVertexData vertexCopy;
  // CopyFrom duplicates the index, the selection flag and both copies appended above.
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
  // MakeCopy keeps the polygon, cap polygon, vertex list and insertions, but resets the outline to
  // -1 and the normal to zero.
  Result<ZoraderoBorderData> copy = ZoraderoBorderData::MakeCopy(record);
  ASSERT_TRUE(copy.IsOk());
  EXPECT_EQ(copy->_polygon, 7);
  EXPECT_EQ(copy->_outline, -1);
  EXPECT_EQ(copy->_normal, Vector());
  EXPECT_EQ(copy->_capPolygon, 30);
  // Append put vertex 40 fifth and recorded its insertion at position 4; the base vertices keep
  // only the four given to Init.
  ASSERT_EQ(copy->_vertices.GetCount(), 5);
  EXPECT_EQ(copy->_vertices[4], 40u);
  EXPECT_EQ(copy->_insertions[0]._position, 4);
  EXPECT_EQ(copy->_baseVertices.GetCount(), 4);
  // ReplaceVertex changes the working vertex list but leaves the base vertices as they were.
  copy->ReplaceVertex(12, 50);
  EXPECT_EQ(copy->GetVertices()[2], 50u);
  EXPECT_EQ(copy->_baseVertices[2], 12);
}

TEST(ZoraderoRecords, PolygonVertexEditsReplaceInHolesAndInsertAfterTheEdge)
{
  // The square n-gon with a hole: its outer points are 0 to 3, the hole's 4 to 7.
  const MeshObjectRef holed = SquareWithHole();
  ZoraderoMesh engine;
  InitializeWhole(engine, holed, Settings(0.2));
  const MeshPolygon& ngon = *holed->GetPolygon(0);
  ASSERT_TRUE(ngon.IsNgon());
  // The hole's entries follow the four outer ones, so vertex 5's entry lies at index 4 or later.
  const Int32 holeEntry = ngon.FindVertex(5);
  ASSERT_GE(holeEntry, 4);
  // The replacement works in place: the count stays 8, and vertex 5 no longer appears anywhere in
  // the polygon.
  ASSERT_TRUE(engine.ReplacePolygonVertex(0, 5, 2).IsOk());
  EXPECT_EQ(Int32(ngon.GetAllVertexPtr()[holeEntry]), 2);
  EXPECT_LT(ngon.FindVertex(5), 0);
  EXPECT_EQ(ngon.GetAllVertexCount(), 8);
  // A vertex the polygon does not hold changes nothing.
  ASSERT_TRUE(engine.ReplacePolygonVertex(0, 99, 3).IsOk());
  EXPECT_EQ(Int32(ngon.GetAllVertexPtr()[holeEntry]), 2);

  // A quad (0, 1, 3, 2) takes a vertex after the segment joining the edge's ends, whichever way the
  // edge is given, and becomes a five-sided n-gon.
  const MeshObjectRef quadMesh = SingleQuad();
  ZoraderoMesh quadEngine;
  InitializeWhole(quadEngine, quadMesh, Settings(0.2));
  ASSERT_TRUE(quadEngine.AppendOffsetVertex(0).IsOk());
  // The offset vertex just appended is the mesh's last vertex.
  const Int32 added = Int32(quadMesh->GetVertexCount() - 1);
  // The edge is given as (3, 1), against the quad's order 1 then 3; the new vertex still lands
  // between them, at entry 2.
  const Result<void> inserted = quadEngine.AppendPolygonVertex(0, added, ZoraderoEdgePair(3, 1));
  ASSERT_TRUE(inserted.IsOk()) << ErrorText(inserted);
  const MeshPolygon& five = *quadMesh->GetPolygon(0);
  EXPECT_TRUE(five.IsNgon());
  ASSERT_EQ(five.GetAllVertexCount(), 5);
  EXPECT_EQ(five.FindVertex(1), 1);
  EXPECT_EQ(five.FindVertex(added), 2);
  EXPECT_EQ(five.FindVertex(3), 3);
}
