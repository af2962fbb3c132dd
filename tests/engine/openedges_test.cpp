// Open edges of the processed polygons, against their definition: no other processed polygon has an
// edge joining the same two vertices.
#include <gtest/gtest.h>

#include <functional>

#include "engine_fixtures.h"
#include "tools/zoradero_openedges.h"

using namespace redov;
using namespace enginetest;

namespace
{
// Records of every polygon of mesh, processed where processed(polygon) says.
BaseArray<ZoraderoPolygonData> Records(const MeshObjectInterface& mesh, const std::function<bool(Int)>& processed)
{
  BaseArray<ZoraderoPolygonData> records;
  EXPECT_TRUE(records.Resize(mesh.GetPolygonCount()).IsOk());
  for (Int p = 0; p < mesh.GetPolygonCount(); ++p)
  {
    EXPECT_TRUE(records[p].Init(Int32(p)).IsOk());
    records[p]._selected = processed(p);
  }
  return records;
}

// The open marks of every processed edge in record and edge order, straight from the definition
// (records one per polygon, in polygon order).
std::vector<bool> ExpectedOpen(const MeshObjectInterface& mesh, const BaseArray<ZoraderoPolygonData>& records,
                               Int vertexCount)
{
  std::vector<bool> open;
  for (const ZoraderoPolygonData& record : records)
  {
    if (!record._selected)
      continue;
    const MeshPolygon& polygon = *mesh.GetPolygon(record._polygon);
    for (const MeshEdge edge : polygon.GetEdges(MeshValue(record._polygon)))
    {
      const MeshVertexPair ends = *edge.GetVertices(polygon);
      // Any polygon with such an edge is around its first end.
      bool shared = false;
      for (const MeshValue other : mesh.GetVertexPolygons(Int(ends._first)))
      {
        Int32 outline = -1;
        shared = shared || (records[Int(other)]._selected && Int32(other) != record._polygon &&
                            mesh.GetPolygon(Int(other))->FindEdge(ends._first, ends._second, outline) >= 0);
      }
      open.push_back(!shared || Int(ends._first) >= vertexCount || Int(ends._second) >= vertexCount);
    }
  }
  return open;
}

// The open marks Find gives, in record and edge order; the edge numbers must run in that order.
std::vector<bool> FoundOpen(const MeshObjectInterface& mesh, const BaseArray<ZoraderoPolygonData>& records,
                            Int vertexCount)
{
  BaseArray<Int> firstEdge;
  BaseArray<Bool> open;
  const Result<void> found = ZoraderoOpenEdges::Find(mesh, records, vertexCount, firstEdge, open);
  EXPECT_TRUE(found.IsOk()) << ErrorText(found);
  if (found.IsError())
    return {};
  EXPECT_EQ(firstEdge.GetCount(), records.GetCount() + 1);
  EXPECT_EQ(firstEdge[records.GetCount()], open.GetCount());
  return std::vector<bool>(open.begin(), open.end());
}

MeshObjectRef Made(const std::function<void(MeshBuilder&)>& make)
{
  MeshBuilder b;
  make(b);
  return Build(b);
}

const std::function<bool(Int)> kAll = [](Int) { return true; };
} // namespace

TEST(ZoraderoOpenEdges, MatchTheirDefinition)
{
  struct Row
  {
    const char* name;
    std::function<MeshObjectRef()> make;
    std::function<bool(Int)> processed;
    Int vertexLimit; // edges reaching this vertex or beyond count as out of range (-1: none)
  };
  const Row rows[] = {
    {"grid", [] { return FlatGrid(4); }, kAll, -1},
    {"scattered processed polygons", [] { return FlatGrid(6); }, [](Int p) { return p % 3 != 1; }, -1},
    {"nothing processed", [] { return FlatGrid(2); }, [](Int) { return false; }, -1},
    {"closed cube", ClosedCube, kAll, -1},
    {"n-gon with a hole", SquareWithHole, kAll, -1},
    {"back to back", BackToBack, kAll, -1},
    {"one of back to back", BackToBack, [](Int p) { return p == 0; }, -1},
    {"pyramid", [] { return Pyramid(7); }, kAll, -1},
    {"three wings on one edge",
     [] {
       return Made([](MeshBuilder& b) {
         b.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, -1, 0}, {1, -1, 0}});
         b.Quad(0, 1, 3, 2).Quad(1, 0, 4, 5).Quad(0, 1, 7, 6);
       });
     },
     kAll, -1},
    {"a polygon naming one edge twice",
     [] {
       return Made([](MeshBuilder& b) {
         b.Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}});
         b.Ngon({0, 1, 2, 1, 0, 3}).Triangle(1, 4, 2);
       });
     },
     kAll, -1},
    {"edges from a point to itself",
     [] {
       return Made([](MeshBuilder& b) {
         b.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
         b.Quad(0, 0, 1, 2).Quad(0, 0, 2, 3).Quad(1, 1, 3, 2);
       });
     },
     kAll, -1},
    {"edges beyond the source vertices", [] { return FlatGrid(3); }, kAll, 9},
    // More records than one chunk of the spreading passes and many buckets.
    {"large grid", [] { return FlatGrid(150); }, [](Int p) { return (p * 7919) % 11 != 0; }, -1},
  };
  for (const bool parallel : {false, true})
  {
    g_enableParallelFor = parallel;
    for (const Row& row : rows)
    {
      SCOPED_TRACE(std::string(row.name) + (parallel ? ", parallel" : ", serial"));
      const MeshObjectRef mesh = row.make();
      const BaseArray<ZoraderoPolygonData> records = Records(*mesh, row.processed);
      const Int vertexCount = row.vertexLimit >= 0 ? row.vertexLimit : mesh->GetVertexCount();
      EXPECT_EQ(FoundOpen(*mesh, records, vertexCount), ExpectedOpen(*mesh, records, vertexCount));
    }
  }
  g_enableParallelFor = true;
}
