// The vertex polygon lists: the rebuilds in parallel blocks and through buckets give the serial
// rebuild's arrays and errors, on meshes in index order and shuffled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "mesh/meshvertexlists.h"
#include "redov/core/alloc.h"
#include "redov/core/parallelfor.h"
#include "support/mesh_builder.h"
#include "support/mesh_invariants.h"

using namespace redov;
using testsupport::MeshBuilder;

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LISTS_UNDER_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define LISTS_UNDER_THREAD_SANITIZER 1
#endif

namespace
{
// ThreadSanitizer cannot see the job system hand the sorted corners of a large mesh from one thread
// to the next, and would report (and suppress) a race for nearly every corner, taking minutes; the
// small fixtures run every parallel pass under it.
#ifdef LISTS_UNDER_THREAD_SANITIZER
constexpr Bool kLargeParallelBuckets = false;
#else
constexpr Bool kLargeParallelBuckets = true;
#endif

// The arrays and the error text of one rebuild.
struct Lists
{
  std::vector<UInt32> starts;
  std::vector<MeshValue> entries;
  std::string error;
  // The error's type when the rebuild failed.
  std::optional<ERROR_TYPE> failure;
};

// One way of rebuilding the lists, with the arguments of RebuildSerial.
using RebuildPath = std::function<Result<void>(const MeshPolygon*, Int, Int, UInt32*, BaseArray<MeshValue>&, UInt32*)>;

// Rebuilds mesh's lists into fresh arrays along path.
Lists Rebuild(const MeshObjectInterface& mesh, const RebuildPath& path)
{
  const Int vertexCount = mesh.GetVertexCount();
  Lists lists;
  lists.starts.assign(static_cast<size_t>(vertexCount + 1), 7u);
  std::vector<UInt32> cursor(lists.starts.size(), 9u);
  BaseArray<MeshValue> entries;
  const Result<void> result = path(mesh._polygonStructure.GetFirst(), mesh.GetPolygonCount(), vertexCount,
                                   lists.starts.data(), entries, cursor.data());
  lists.entries.assign(entries.begin(), entries.end());
  if (result.IsError())
  {
    lists.error = result.GetError().GetMessage();
    lists.failure = result.GetError().GetType();
  }
  return lists;
}

// Rebuilds mesh's lists serially, or in blocks of the given sizes.
Lists Rebuild(const MeshObjectInterface& mesh, const meshvertexlists::BlockSizes* sizes)
{
  if (!sizes)
    return Rebuild(mesh, meshvertexlists::RebuildSerial);
  return Rebuild(mesh, [&](const MeshPolygon* polygons, Int polygonCount, Int vertexCount, UInt32* starts,
                           BaseArray<MeshValue>& entries, UInt32* cursor) {
    return meshvertexlists::RebuildInBlocks(polygons, polygonCount, vertexCount, starts, entries, cursor, *sizes);
  });
}

// Rebuilds mesh's lists through buckets of the given sizes.
Lists RebuildInBuckets(const MeshObjectInterface& mesh, const meshvertexlists::BucketSizes& sizes)
{
  return Rebuild(mesh, [&](const MeshPolygon* polygons, Int polygonCount, Int vertexCount, UInt32* starts,
                           BaseArray<MeshValue>& entries, UInt32* cursor) {
    return meshvertexlists::RebuildInBuckets(polygons, polygonCount, vertexCount, starts, entries, cursor, sizes);
  });
}

// mesh with its vertices renamed and its polygons reordered at random (seeded), as exported meshes
// often come, and its lists rebuilt serially.
MeshObjectRef Shuffled(MeshObjectRef mesh)
{
  std::mt19937 random(11);
  std::vector<MeshValue> name(static_cast<size_t>(mesh->GetVertexCount()));
  std::iota(name.begin(), name.end(), 0u);
  std::shuffle(name.begin(), name.end(), random);
  for (MeshPolygon& polygon : mesh->_polygonStructure)
  {
    MeshValue* vertices = polygon.GetAllVertexPtr();
    for (Int32 i = 0; i < polygon.GetAllVertexCount(); ++i)
      vertices[i] = name[vertices[i]];
    MeshValue* tessellation = polygon.GetTessellationPtr();
    for (Int32 i = 0; polygon.IsNgon() && i < 4 * polygon.GetTessellationPolygonCount(false); ++i)
      tessellation[i] = name[tessellation[i]];
  }
  std::shuffle(mesh->_polygonStructure.begin(), mesh->_polygonStructure.end(), random);
  g_enableParallelFor = false;
  EXPECT_TRUE(mesh->Initialize().IsOk());
  g_enableParallelFor = true;
  return mesh;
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
  {"shuffled grid", [] { return Shuffled(*MeshBuilder().Grid(9, 7).Build()); }, ""},
  {"shuffled n-gons with holes, repeated vertices and a large n-gon",
   [] {
     std::vector<MeshValue> corners = Corners(60);
     corners.insert(corners.begin() + 30, {0, 59, 5});
     MeshBuilder builder;
     Ring(builder, 60).Grid(6, 6).Ngon(corners).Ngon({0, 1, 0, 4, 2}).NgonWithHoles({{0, 10, 20}, {3, 5, 4}});
     builder.Triangle(7, 8, 9).Ngon({70, 71, 72, 73, 74, 75}).EmptyPolygon().Ngon({40, 41, 40, 41, 42});
     return Shuffled(*builder.Build());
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

// Buckets of one vertex to all of them, over polygon blocks of one polygon to all of them.
const meshvertexlists::BucketSizes kBucketSizes[] = {{0, 1}, {1, 1}, {2, 3}, {3, 1000}, {30, 2}, {64, 5}, {-1, 16384}};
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
                     std::to_string(sizes.vertexRanges) + " vertex ranges, " + std::to_string(sizes.readsPerPolygon) +
                     " reads" + (parallel ? ", parallel" : ", serial"));
        g_enableParallelFor = parallel;
        const Lists blocks = Rebuild(*mesh, &sizes);
        g_enableParallelFor = true;
        EXPECT_EQ(blocks.starts, serial.starts);
        EXPECT_EQ(blocks.entries, serial.entries);
        EXPECT_EQ(blocks.error, serial.error);
      }
    for (Bool parallel : {true, false})
      for (const meshvertexlists::BucketSizes& sizes : kBucketSizes)
      {
        SCOPED_TRACE(std::to_string(sizes.vertexBitsPerBucket) + " vertex bits per bucket, " +
                     std::to_string(sizes.polygonsPerBlock) + " polygons per block" +
                     (parallel ? ", parallel" : ", serial"));
        g_enableParallelFor = parallel;
        const Lists buckets = RebuildInBuckets(*mesh, sizes);
        g_enableParallelFor = true;
        EXPECT_EQ(buckets.starts, serial.starts);
        EXPECT_EQ(buckets.entries, serial.entries);
        EXPECT_EQ(buckets.error, serial.error);
      }
  }
}

// An allocation failing at any point of the rebuild through buckets either falls back to the serial
// rebuild or fails as out of memory with the lists empty.
TEST(MeshVertexLists, BucketsSurviveEveryAllocationFailure)
{
  MeshBuilder builder;
  Ring(builder, 40).Grid(5, 5).Ngon(Corners(40)).Ngon({0, 1, 0, 4, 2});
  const MeshObjectRef mesh = Shuffled(*builder.Build());
  const Lists serial = Rebuild(*mesh, nullptr);
  const meshvertexlists::BucketSizes sizes{2, 4};
  for (Int nth = 1;; ++nth)
  {
    SCOPED_TRACE("allocation " + std::to_string(nth) + " fails");
    const Int before = GetAllocCount();
    Lists lists;
    {
      AllocFailureScope failure(nth);
      lists = RebuildInBuckets(*mesh, sizes);
    }
    if (!lists.failure)
    {
      EXPECT_EQ(lists.starts, serial.starts);
      EXPECT_EQ(lists.entries, serial.entries);
    }
    else
    {
      EXPECT_EQ(lists.failure, ERROR_TYPE::OUT_OF_MEMORY);
      EXPECT_EQ(lists.starts, std::vector<UInt32>(lists.starts.size(), 0u));
      EXPECT_TRUE(lists.entries.empty());
    }
    if (GetAllocCount() - before < nth)
      break;
  }
}

// Initialize on meshes large enough for the parallel rebuilds, in index order and shuffled, gives the
// lists of a serial rebuild with parallel loops on and off; only the shuffled one counts as scattered.
TEST(MeshVertexLists, InitializeOnLargeMeshesMatchesSerial)
{
  struct LargeCase
  {
    const char* name;
    std::function<MeshObjectRef()> make;
    Bool scattered;
  };
  const LargeCase cases[] = {
    {"grid of 40K quads", [] { return *MeshBuilder().Grid(200, 200).Build(); }, false},
    {"shuffled grid of 68K quads", [] { return Shuffled(*MeshBuilder().Grid(260, 260).Build()); }, true},
  };
  for (const LargeCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Built on one thread: ThreadSanitizer would report every later read of polygons that the job
    // system's threads constructed.
    g_enableParallelFor = false;
    MeshObjectRef mesh = c.make();
    g_enableParallelFor = true;
    ASSERT_GE(mesh->GetPolygonCount(), meshvertexlists::PARALLEL_POLYGON_COUNT);
    EXPECT_EQ(meshvertexlists::CornersAreScattered(mesh->_polygonStructure.GetFirst(), mesh->GetPolygonCount()),
              c.scattered);
    const Lists serial = Rebuild(*mesh, nullptr);
    for (Bool parallel : {true, false})
    {
      if (parallel && c.scattered && !kLargeParallelBuckets)
        continue;
      SCOPED_TRACE(parallel ? "parallel" : "serial");
      g_enableParallelFor = parallel;
      ASSERT_TRUE(mesh->Initialize().IsOk());
      g_enableParallelFor = true;
      EXPECT_EQ(std::vector<UInt32>(mesh->_vertexPolygonList.Starts().begin(), mesh->_vertexPolygonList.Starts().end()),
                serial.starts);
      EXPECT_EQ(
        std::vector<MeshValue>(mesh->_vertexPolygonList.Entries().begin(), mesh->_vertexPolygonList.Entries().end()),
        serial.entries);
    }
    EXPECT_EQ(testsupport::CheckMeshInvariants(*mesh), "");
  }
}
