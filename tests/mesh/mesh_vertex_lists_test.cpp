// The vertex polygon lists: the rebuild in parallel blocks gives the serial rebuild's arrays and errors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "mesh/meshvertexlists.h"
#include "redov/core/parallelfor.h"
#include "support/mesh_builder.h"
#include "support/mesh_invariants.h"

using namespace redov;
using testsupport::MeshBuilder;

namespace
{
// The arrays and the error text of one rebuild.
struct Lists
{
  std::vector<UInt32> starts;
  std::vector<MeshValue> entries;
  std::string error;
};

// Rebuilds mesh's lists into fresh arrays, serially or in blocks of the given sizes.
Lists Rebuild(const MeshObjectInterface& mesh, const meshvertexlists::BlockSizes* sizes)
{
  const Int vertexCount = mesh.GetVertexCount();
  Lists lists;
  lists.starts.assign(static_cast<size_t>(vertexCount + 1), 7u);
  std::vector<UInt32> cursor(lists.starts.size(), 9u);
  BaseArray<MeshValue> entries;
  const MeshPolygon* polygons = mesh._polygonStructure.GetFirst();
  const Int polygonCount = mesh.GetPolygonCount();
  const Result<void> result = sizes
                                ? meshvertexlists::RebuildInBlocks(polygons, polygonCount, vertexCount,
                                                                   lists.starts.data(), entries, cursor.data(), *sizes)
                                : meshvertexlists::RebuildSerial(polygons, polygonCount, vertexCount,
                                                                 lists.starts.data(), entries, cursor.data());
  lists.entries.assign(entries.begin(), entries.end());
  if (result.IsError())
    lists.error = result.GetError().GetMessage();
  return lists;
}

// A ring of count points on the unit circle, after the points already there.
MeshBuilder& Ring(MeshBuilder& builder, int count)
{
  for (int i = 0; i < count; ++i)
    builder.Point(Vector(std::cos(i * 0.1), std::sin(i * 0.1), 0.0));
  return builder;
}

// The corners 0 .. count - 1 in order.
std::vector<MeshValue> Corners(int count)
{
  std::vector<MeshValue> corners;
  for (int i = 0; i < count; ++i)
    corners.push_back(static_cast<MeshValue>(i));
  return corners;
}

struct ListCase
{
  const char* name;
  std::function<MeshObjectRef()> make;
  // What is wrong with the mesh (empty when nothing).
  std::string error;
};

// Points polygon p of mesh at vertex 99 (out of range) in its corner `corner`.
MeshObjectRef WithBadCorner(MeshObjectRef mesh, Int p, Int32 corner)
{
  mesh->GetPolygon(p)->GetAllVertexPtr()[corner] = 99;
  return mesh;
}

const ListCase kCases[] = {
  {"empty mesh", [] { return *MeshBuilder().Build(); }, ""},
  {"quad and triangle",
   [] {
     return *MeshBuilder()
               .Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}})
               .Quad(0, 1, 2, 3)
               .Triangle(1, 4, 2)
               .Build();
   },
   ""},
  {"grid", [] { return *MeshBuilder().Grid(7, 5).Build(); }, ""},
  {"vertex repeated in one polygon",
   [] {
     return *MeshBuilder()
               .Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}})
               .Ngon({0, 1, 0, 4, 2})
               .Quad(0, 1, 2, 3)
               .Ngon({3, 2, 3, 2, 4})
               .Build();
   },
   ""},
  {"n-gon with a hole and isolated points",
   [] {
     return *MeshBuilder()
               .Points({{3, 0, 0}, {6, 0, 0}, {6, 3, 0}, {4, 1, 0}, {5, 1, 0}, {5, 2, 0}, {9, 9, 9}, {8, 8, 8}})
               .EmptyPolygon()
               .NgonWithHoles({{0, 1, 2}, {3, 5, 4}})
               .Triangle(0, 1, 5)
               .Build();
   },
   ""},
  {"polygon of many corners among small ones",
   [] {
     MeshBuilder builder;
     Ring(builder, 90).Triangle(0, 1, 2).Ngon(Corners(90)).Quad(2, 3, 4, 5).Ngon(Corners(80)).Triangle(89, 0, 1);
     return *builder.Build();
   },
   ""},
  {"polygon of many corners repeating vertices",
   [] {
     std::vector<MeshValue> corners = Corners(80);
     corners.insert(corners.begin() + 40, {0, 79, 5});
     MeshBuilder builder;
     Ring(builder, 80).Quad(0, 1, 2, 3).Ngon(corners).Triangle(0, 5, 79);
     return *builder.Build();
   },
   ""},
  {"bad vertex in a quad", [] { return WithBadCorner(*MeshBuilder().Grid(4, 4).Build(), 9, 2); },
   "MeshObjectInterface::Initialize: polygon 9 uses vertex 99 of 25"},
  {"bad vertices in several polygons",
   [] { return WithBadCorner(WithBadCorner(*MeshBuilder().Grid(4, 4).Build(), 13, 0), 3, 3); },
   "MeshObjectInterface::Initialize: polygon 3 uses vertex 99 of 25"},
  {"bad vertex in a large polygon before a bad quad",
   [] {
     MeshBuilder builder;
     Ring(builder, 70).Quad(0, 1, 2, 3).Ngon(Corners(70)).Quad(4, 5, 6, 7);
     return WithBadCorner(WithBadCorner(*builder.Build(), 2, 1), 1, 65);
   },
   "MeshObjectInterface::Initialize: polygon 1 uses vertex 99 of 70"},
  {"bad vertex in a quad before a bad large polygon",
   [] {
     MeshBuilder builder;
     Ring(builder, 70).Quad(0, 1, 2, 3).Quad(4, 5, 6, 7).Ngon(Corners(70));
     return WithBadCorner(WithBadCorner(*builder.Build(), 2, 3), 1, 0);
   },
   "MeshObjectInterface::Initialize: polygon 1 uses vertex 99 of 70"},
};

// Splits that cut the small fixtures into many polygon blocks and vertex ranges, or leave them whole,
// all of them reading polygons as often as they need; and the default limit of reads.
const meshvertexlists::BlockSizes kSizes[] = {{1, 1, 1000},   {1, 7, 1000},    {2, 3, 1000},
                                              {3, 256, 1000}, {1000, 2, 1000}, {1, 4, 2}};
} // namespace

TEST(MeshVertexLists, BlocksGiveTheSerialArraysAndErrors)
{
  for (const ListCase& c : kCases)
  {
    SCOPED_TRACE(c.name);
    const MeshObjectRef mesh = c.make();
    const Lists serial = Rebuild(*mesh, nullptr);
    EXPECT_EQ(serial.error, c.error);
    if (!c.error.empty())
    {
      EXPECT_EQ(serial.starts, std::vector<UInt32>(serial.starts.size(), 0u));
      EXPECT_TRUE(serial.entries.empty());
    }
    else
      EXPECT_EQ(testsupport::CheckMeshInvariants(*mesh), "");
    for (Bool parallel : {true, false})
      for (const meshvertexlists::BlockSizes& sizes : kSizes)
      {
        SCOPED_TRACE(std::to_string(sizes.polygonsPerBlock) + " polygons per block, " +
                     std::to_string(sizes.vertexRanges) + " vertex ranges" + (parallel ? ", parallel" : ", serial"));
        g_enableParallelFor = parallel;
        const Lists blocks = Rebuild(*mesh, &sizes);
        g_enableParallelFor = true;
        EXPECT_EQ(blocks.starts, serial.starts);
        EXPECT_EQ(blocks.entries, serial.entries);
        EXPECT_EQ(blocks.error, serial.error);
      }
  }
}

// Initialize on a mesh large enough for the parallel rebuild gives the lists of a serial one.
TEST(MeshVertexLists, InitializeOnALargeMeshMatchesSerial)
{
  MeshBuilder builder;
  builder.Grid(200, 200);
  MeshObjectRef mesh = *builder.Build();
  ASSERT_GE(mesh->GetPolygonCount(), meshvertexlists::PARALLEL_POLYGON_COUNT);
  g_enableParallelFor = false;
  ASSERT_TRUE(mesh->Initialize().IsOk());
  g_enableParallelFor = true;
  const std::vector<UInt32> serialStarts(mesh->_vertexPolygonList.Starts().begin(),
                                         mesh->_vertexPolygonList.Starts().end());
  const std::vector<MeshValue> serialEntries(mesh->_vertexPolygonList.Entries().begin(),
                                             mesh->_vertexPolygonList.Entries().end());
  ASSERT_TRUE(mesh->Initialize().IsOk());
  EXPECT_EQ(std::vector<UInt32>(mesh->_vertexPolygonList.Starts().begin(), mesh->_vertexPolygonList.Starts().end()),
            serialStarts);
  EXPECT_EQ(
    std::vector<MeshValue>(mesh->_vertexPolygonList.Entries().begin(), mesh->_vertexPolygonList.Entries().end()),
    serialEntries);
  EXPECT_EQ(testsupport::CheckMeshInvariants(*mesh), "");
}
