// Mesh maps: classes, joined values and disjoint blocks, sparse index, copies, containers.
#include <gtest/gtest.h>

#include "redov/mesh/meshmapcontainer.h"
#include "redov/mesh/meshvaluetypes.h"
#include "support/diagnostics.h"

using namespace redov;

namespace
{
const MeshMapClassInterface& Class(const char* id)
{
  const MeshMapClassInterface* meshMapClass = FindMeshMapClass(Id(id));
  EXPECT_NE(meshMapClass, nullptr) << id;
  return *meshMapClass;
}

// Builds a vertex map with count slots for the class with this id; a failed Init is recorded
// without stopping the test, and the map is returned by value.
MeshMap MakeMap(const char* id, Int count)
{
  MeshMap map;
  EXPECT_TRUE(map.Init(Class(id), MESHMAPTYPE::VERTEX, count).IsOk());
  return map;
}

// Makes vertex v of an uv map a block: entries for polygons with values, joined as given.
void SetBlock(MeshMap& map, Int v, std::vector<MeshValue> polygons, std::vector<VertexUV> values,
              std::vector<bool> joined)
{
  // The slot is a handle into the map, so the writes below change vertex v in place; later reads
  // through the map rely on that.
  GenericVertex slot = *map.GetWritableVertex(v);
  // The slot must become a block of polygons.size() entries before any entry can be set; a failed
  // ASSERT here returns only from this helper.
  ASSERT_TRUE(slot.AllocDisjoint(static_cast<Int>(polygons.size())).IsOk());
  for (size_t e = 0; e < polygons.size(); ++e)
  {
    ASSERT_TRUE(slot.SetPolygonIndexAtIndex(static_cast<Int>(e), polygons[e]).IsOk());
    ASSERT_TRUE(slot.SetPolyDataValueAtIndex(static_cast<Int>(e), &values[e]).IsOk());
    // A joined entry shares the value of the group before it, so its own stored value is not what
    // the map answers for its polygon.
    ASSERT_TRUE(slot.SetJoined(static_cast<Int>(e), joined[e]).IsOk());
  }
}

// Casts the untyped value the map returns to VertexUV; stays null when the vertex or polygon has
// no value.
const VertexUV* UVAt(const MeshMap& map, Int v, MeshValue polygon)
{
  return static_cast<const VertexUV*>(map.GetValueAtPolygon(v, polygon));
}
} // namespace

TEST(MeshMapClass, StandardClassesHaveTheirTypesDefaultsAndDisjointRules)
{
  struct Case
  {
    const char* classId;
    const char* typeId;
    std::size_t size;
    bool disjoint;
  };
  // Each row gives a class, the id and byte size of its value type, and whether blocks are
  // allowed; only the last two classes forbid blocks.
  const Case cases[] = {
    {MESHMAPCLASS_UV, "net.redov.mesh.vertexuv", 8, true},
    {MESHMAPCLASS_UVW, "net.redov.mesh.vertexuvw", 12, true},
    {MESHMAPCLASS_NORMAL, "net.redov.mesh.vertexnormal", 12, true},
    {MESHMAPCLASS_RGB, "net.redov.mesh.vertexrgb", 12, true},
    {MESHMAPCLASS_RGBA, "net.redov.mesh.vertexrgba", 16, true},
    {MESHMAPCLASS_WEIGHT, "net.redov.mesh.vertexweight", 8, true},
    {MESHMAPCLASS_DATA3D, "vector", 24, false},
    {MESHMAPCLASS_VERTEXINDEX, "int32", 4, false},
  };
  for (const Case& c : cases)
  {
    const MeshMapClassInterface& meshMapClass = Class(c.classId);
    EXPECT_EQ(meshMapClass.GetClassId(), Id(c.classId));
    ASSERT_NE(meshMapClass.GetMapDataType(), nullptr);
    EXPECT_EQ(meshMapClass.GetMapDataType()->id, Id(c.typeId)) << c.classId;
    EXPECT_EQ(meshMapClass.GetMapDataType()->size, c.size) << c.classId;
    EXPECT_EQ(meshMapClass.DisjointVerticesAllowed(), c.disjoint) << c.classId;
  }
  // Starts at 7 so the check below shows that GetDefaultValue overwrote it with the class default
  // of -1.
  Int32 index = 7;
  ASSERT_TRUE(Class(MESHMAPCLASS_VERTEXINDEX).GetDefaultValue(&index).IsOk());
  EXPECT_EQ(index, -1);
  // An id with no registered class gives null rather than an error.
  EXPECT_EQ(FindMeshMapClass(Id("net.redov.mesh.meshmapclass.none")), nullptr);
}

TEST(MeshMapClass, InterpolationBlendsComponents)
{
  const MeshMapClassInterface& uv = Class(MESHMAPCLASS_UV);
  VertexUV target{0.0f, 2.0f};
  const VertexUV other{1.0f, 4.0f};
  // At 0.25 the target moves a quarter of the way to other: u = 0 + 0.25 * 1 = 0.25, v = 2 + 0.25
  // * 2 = 2.5.
  ASSERT_TRUE(uv.InterpolateLinear(&target, &other, 0.25).IsOk());
  EXPECT_FLOAT_EQ(target.u, 0.25f);
  EXPECT_FLOAT_EQ(target.v, 2.5f);
  const VertexUV values[] = {{0.0f, 0.0f}, {2.0f, 4.0f}};
  const Float64 weights[] = {0.5, 0.5};
  // Weights 0.5 and 0.5 give 0.5 * (0, 0) + 0.5 * (2, 4) = (1, 2); averaging the two values gives
  // the same point.
  ASSERT_TRUE(uv.InterpolateInOutline(&target, values, weights, 2).IsOk());
  EXPECT_EQ(target, (VertexUV{1.0f, 2.0f}));
  ASSERT_TRUE(uv.Average(&target, values, 2).IsOk());
  EXPECT_EQ(target, (VertexUV{1.0f, 2.0f}));
}

TEST(MeshMapClass, RegistryAddsReplacesAndRemovesCustomClasses)
{
  // A class with Float32 values and a default of 0.5 whose interpolation calls do nothing.
  struct Custom final : MeshMapClassInterface
  {
    Id id{"net.test.meshmapclass.custom"};
    const Id& GetClassId() const override { return id; }
    const DataType* GetMapDataType() const override { return &GetDataType<Float32>(); }
    Bool DisjointVerticesAllowed() const override { return true; }
    Bool GetInterpolationAllowedDefault() const override { return true; }
    // The comma expression writes the default into value and then returns OK.
    Result<void> GetDefaultValue(void* value) const override { return *static_cast<Float32*>(value) = 0.5f, OK; }
    Result<void> InterpolateLinear(void*, const void*, Float64) const override { return OK; }
    Result<void> InterpolateInOutline(void*, const void*, const Float64*, Int) const override { return OK; }
    Result<void> Average(void*, const void*, Int) const override { return OK; }
  } custom;
  ASSERT_TRUE(RegisterMeshMapClass(custom).IsOk());
  // The registry hands back the address of the registered object itself.
  EXPECT_EQ(FindMeshMapClass(custom.id), &custom);
  // A 4-byte value in a map that allows blocks still leaves room in the slot for a block.
  MeshMap map;
  ASSERT_TRUE(map.Init(custom, MESHMAPTYPE::VERTEX, 3).IsOk());
  // New slots start with the class default 0.5.
  EXPECT_FLOAT_EQ(*map.GetJoinedValueAs<Float32>(2), 0.5f);
  GenericVertex slot = *map.GetWritableVertex(1);
  ASSERT_TRUE(slot.AllocDisjoint(2).IsOk());
  // The entries of a fresh block also start at the class default.
  EXPECT_FLOAT_EQ(*static_cast<const Float32*>(slot.GetPolyDataValueAtIndex(1)), 0.5f);
  EXPECT_FLOAT_EQ(*map.GetJoinedValueAs<Float32>(0), 0.5f);
  // The registry holds the address of this local object, so the class is unregistered before the
  // object goes out of scope.
  UnregisterMeshMapClass(custom.id);
  EXPECT_EQ(FindMeshMapClass(custom.id), nullptr);
}

TEST(GenericVertex, JoinedAndDisjointSlotsAnswerTheValueAtAPolygon)
{
  MeshMap map = MakeMap(MESHMAPCLASS_UV, 3);
  ASSERT_TRUE(map.SetJoinedValueAs<VertexUV>(0, {1.0f, 2.0f}).IsOk());
  // Entry 1 is joined to entry 0, so polygon 7 reads (0.1, 0.1) and its own stored (0, 0) is never
  // seen.
  SetBlock(map, 1, {4, 7, 9}, {{0.1f, 0.1f}, {0.0f, 0.0f}, {0.3f, 0.3f}}, {false, true, false});
  struct Case
  {
    Int vertex;
    MeshValue polygon;
    const VertexUV* expected; // null: no value
  };
  const VertexUV joined{1.0f, 2.0f}, first{0.1f, 0.1f}, third{0.3f, 0.3f};
  // A joined vertex answers any polygon, even 123; polygon 5 is not in vertex 1's block; vertices
  // 3 and -1 lie outside the three slots.
  const Case cases[] = {{0, 123, &joined}, {1, 4, &first},  {1, 7, &first},  {1, 9, &third},
                        {1, 5, nullptr},   {3, 4, nullptr}, {-1, 4, nullptr}};
  for (const Case& c : cases)
  {
    const VertexUV* value = UVAt(map, c.vertex, c.polygon);
    if (!c.expected)
      EXPECT_EQ(value, nullptr) << c.vertex << " at " << c.polygon;
    else
    {
      ASSERT_NE(value, nullptr) << c.vertex << " at " << c.polygon;
      EXPECT_EQ(*value, *c.expected) << c.vertex << " at " << c.polygon;
    }
  }
  ConstGenericVertex block = *map.GetVertex(1);
  EXPECT_TRUE(block.IsDisjoint());
  EXPECT_EQ(block.GetEntryCount(), 3);
  // A block has no single joined value.
  EXPECT_EQ(block.GetJoinedValue(), nullptr);
  EXPECT_FALSE(block.GetJoined(0));
  EXPECT_TRUE(block.GetJoined(1));
  // The group of joined entry 1 starts at entry 0.
  EXPECT_EQ(block.GetGroupStart(1), 0);
  // Index 3 is past the three entries.
  EXPECT_EQ(block.GetPolygonIndexAtIndex(3), MeshConstant::INVALID);
  // One block is enough for the map to report disjoint vertices.
  EXPECT_TRUE(map.HasDisjointVertices());
}

TEST(GenericVertex, MarkLivesOutsideTheValueBits)
{
  // A joined value whose first bit is set must stay a joined value.
  MeshMap map = MakeMap(MESHMAPCLASS_WEIGHT, 1);
  // Builds a double whose bit pattern has only its lowest bit set.
  Float64 odd = 0.0;
  UInt64 bits = 1;
  std::memcpy(&odd, &bits, sizeof(odd));
  ASSERT_TRUE(map.SetJoinedValueAs<VertexWeight>(0, {odd}).IsOk());
  ConstGenericVertex slot = *map.GetVertex(0);
  // The slot still reads as joined and its value bytes come back unchanged.
  EXPECT_FALSE(slot.IsDisjoint());
  EXPECT_EQ(std::memcmp(slot.GetJoinedValue(), &odd, sizeof(odd)), 0);
  EXPECT_FALSE(map.HasDisjointVertices());
}

TEST(GenericVertex, BlockOperationsRejectBadEntriesAndKeepMatchingBlocks)
{
  MeshMap map = MakeMap(MESHMAPCLASS_UV, 1);
  GenericVertex slot = *map.GetWritableVertex(0);
  const VertexUV value{1.0f, 1.0f};
  // The slot is still joined, so it has no entries to set.
  EXPECT_TRUE(slot.SetPolygonIndexAtIndex(0, 1).IsError());
  ASSERT_TRUE(slot.AllocDisjoint(2).IsOk());
  ASSERT_TRUE(slot.SetPolyDataValueAtIndex(1, &value).IsOk());
  // Allocating the same entry count again keeps the values already set.
  ASSERT_TRUE(slot.AllocDisjoint(2).IsOk());
  EXPECT_EQ(*static_cast<const VertexUV*>(slot.GetPolyDataValueAtIndex(1)), value);
  // Joining entry 0 is rejected, as is any index past the two entries.
  EXPECT_TRUE(slot.SetJoined(0, true).IsError());
  EXPECT_TRUE(slot.SetJoined(2, false).IsError());
  EXPECT_TRUE(slot.SetPolyDataValueAtIndex(-1, &value).IsError());
  EXPECT_EQ(slot.GetPolyDataValueAtIndex(2), nullptr);
  // A block of zero entries is still a block; only SetJoinedValue turns the slot back into a
  // joined value.
  ASSERT_TRUE(slot.AllocDisjoint(0).IsOk());
  EXPECT_TRUE(slot.IsDisjoint());
  EXPECT_EQ(slot.GetEntryCount(), 0);
  ASSERT_TRUE(slot.SetJoinedValue(&value).IsOk());
  EXPECT_FALSE(slot.IsDisjoint());

  MeshMap positions = MakeMap(MESHMAPCLASS_DATA3D, 1);
  // Captures assertion messages so the test can check them.
  testsupport::CaptureDiagnostics diagnostics;
  // DATA3D forbids blocks, so AllocDisjoint fails with ILLEGAL_STATE and logs the assertion.
  EXPECT_TRUE(positions.GetWritableVertex(0)->AllocDisjoint(1).GetError().Is(ERROR_TYPE::ILLEGAL_STATE));
  EXPECT_TRUE(diagnostics.Contains("Assertion failed: _allowDisjoint"));
  // VertexUV is 8 bytes against the map's 24-byte type, so typed access by the wrong type gives
  // null and setting fails with a size assertion.
  EXPECT_EQ(positions.GetJoinedValueAs<VertexUV>(0), nullptr);
  EXPECT_TRUE(positions.SetJoinedValueAs<VertexUV>(0, value).IsError());
  EXPECT_TRUE(diagnostics.Contains("Assertion failed: SIZEOF(TYPE) == _dataType->GetSize()"));
}

TEST(GenericVertex, CopyFromCopiesValueOrWholeBlock)
{
  MeshMap map = MakeMap(MESHMAPCLASS_UV, 3);
  SetBlock(map, 0, {1, 2}, {{0.5f, 0.5f}, {0.7f, 0.7f}}, {false, false});
  // Copies vertex 0's whole block into vertex 2; polygon 2 then reads (0.7, 0.7).
  ASSERT_TRUE(map.GetWritableVertex(2)->CopyFrom(*map.GetVertex(0)).IsOk());
  EXPECT_EQ(*UVAt(map, 2, 2), (VertexUV{0.7f, 0.7f}));
  // Rewriting vertex 0 leaves vertex 2 at its copied values, so the copy owns its own block.
  SetBlock(map, 0, {1, 2}, {{0.1f, 0.1f}, {0.2f, 0.2f}}, {false, false});
  EXPECT_EQ(*UVAt(map, 2, 2), (VertexUV{0.7f, 0.7f}));
  // Copying the joined vertex 1 turns vertex 2 back into a joined slot.
  ASSERT_TRUE(map.GetWritableVertex(2)->CopyFrom(*map.GetVertex(1)).IsOk());
  EXPECT_FALSE(map.GetVertex(2)->IsDisjoint());
  MeshMap weights = MakeMap(MESHMAPCLASS_WEIGHT, 1);
  // UV and weight values are both 8 bytes, yet a slot from a map of another class is rejected with
  // ILLEGAL_ARGUMENT.
  EXPECT_TRUE(weights.GetWritableVertex(0)->CopyFrom(*map.GetVertex(0)).GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
}

TEST(MeshMap, SlotAccessOutOfRangeIsAnError)
{
  MeshMap map = MakeMap(MESHMAPCLASS_UV, 2);
  // Valid vertices are 0 and 1; -1, 2 and 1000 are all rejected, and the value lookup gives null
  // instead of an error.
  for (Int v : {-1, 2, 1000})
  {
    EXPECT_TRUE(map.GetVertex(v).IsError());
    EXPECT_TRUE(map.GetWritableVertex(v).IsError());
    EXPECT_EQ(map.GetValueAtPolygon(v, 0), nullptr);
  }
  MeshMap never;
  // A map that was never initialised has no class and cannot be resized.
  EXPECT_TRUE(never.Resize(3).GetError().Is(ERROR_TYPE::ILLEGAL_STATE));
}

TEST(MeshMap, SparseIndexLeavesVerticesWithoutSlot)
{
  MeshMap map = MakeMap(MESHMAPCLASS_WEIGHT, 4);
  // MakeSparse adds an index from each vertex to its slot, so vertices can lose their slot.
  ASSERT_TRUE(map.MakeSparse().IsOk());
  ASSERT_TRUE(map.SetJoinedValueAs<VertexWeight>(3, {3.0}).IsOk());
  // Vertex 1 then has no slot: its index is INVALID, slot access errors and its value is null.
  ASSERT_TRUE(map.RemoveVertexSlot(1).IsOk());
  EXPECT_EQ(map.GetSlotIndex(1), MeshConstant::INVALID);
  EXPECT_TRUE(map.GetVertex(1).IsError());
  EXPECT_EQ(map.GetValueAtPolygon(1, 0), nullptr);
  // A sparse map exposes no direct value storage here.
  EXPECT_EQ(map.GetValueStorage(), nullptr);
  // The new slot is appended after slots 0 to 3 as slot 4 with the default 0.0; old slot 1 stays
  // behind as an orphan.
  ASSERT_TRUE(map.AddVertexSlot(1).IsOk());
  EXPECT_EQ(map.GetSlotIndex(1), 4u);
  EXPECT_EQ(map.GetJoinedValueAs<VertexWeight>(1)->value, 0.0);
  // Vertices 4 and 5 get slots 5 and 6, appended after slot 4.
  ASSERT_TRUE(map.Resize(6).IsOk());
  EXPECT_EQ(map.GetSlotIndex(5), 6u);

  MeshMap copy;
  // The copy keeps the sparse index and the values.
  ASSERT_TRUE(copy.CopyFrom(map).IsOk());
  EXPECT_TRUE(copy.HasSparseIndex());
  EXPECT_EQ(copy.GetJoinedValueAs<VertexWeight>(3)->value, 3.0);
  // Shrinking drops the slots of the vertices that go, and the orphan slot of vertex 1's first slot.
  ASSERT_TRUE(map.Resize(4).IsOk());
  // Slots 1, 5 and 6 go, leaving four slots; vertex 1's slot 4 moves down to 3.
  EXPECT_EQ(map.GetSlotCount(), 4);
  EXPECT_EQ(map.GetJoinedValueAs<VertexWeight>(3)->value, 3.0);
  EXPECT_EQ(map.GetSlotIndex(1), 3u);
  // Removing a slot needs a sparse map.
  EXPECT_TRUE(MakeMap(MESHMAPCLASS_UV, 1).RemoveVertexSlot(0).GetError().Is(ERROR_TYPE::ILLEGAL_STATE));
}

TEST(MeshMap, CopyFromIsDeepAndResizeAddsDefaults)
{
  MeshMap map = MakeMap(MESHMAPCLASS_UV, 2);
  SetBlock(map, 1, {3, 4}, {{1.0f, 1.0f}, {2.0f, 2.0f}}, {false, false});
  MeshMap copy = MakeMap(MESHMAPCLASS_WEIGHT, 9);
  // CopyFrom replaces the class and the count of the 9-vertex weight map.
  ASSERT_TRUE(copy.CopyFrom(map).IsOk());
  EXPECT_EQ(copy.GetClass(), map.GetClass());
  EXPECT_EQ(copy.GetVertexCount(), 2);
  SetBlock(map, 1, {3, 4}, {{5.0f, 5.0f}, {6.0f, 6.0f}}, {false, false});
  // Rewriting the source afterwards leaves the copy at (2, 2).
  EXPECT_EQ(*UVAt(copy, 1, 4), (VertexUV{2.0f, 2.0f}));
  ASSERT_TRUE(copy.Resize(5).IsOk());
  // Vertices added by Resize get the default VertexUV{}.
  EXPECT_EQ(*copy.GetJoinedValueAs<VertexUV>(4), (VertexUV{}));
  ASSERT_TRUE(copy.Resize(1).IsOk());
  EXPECT_EQ(copy.GetVertexCount(), 1);
  // Shrinking to one vertex drops vertex 1's block, so no block is left.
  EXPECT_FALSE(copy.HasDisjointVertices());
  const String dump = map.ToString();
  EXPECT_NE(dump.find("net.redov.mesh.meshmapclass.uv"), String::npos);
  // The dump names the class and lists block entries by polygon, here polygon 3 with (5, 5).
  EXPECT_NE(dump.find("P3: (5, 5)"), String::npos) << dump;
}

TEST(MeshMap, CopyAndResizeFailuresAreOutOfMemoryAndKeepTheMap)
{
  MeshMap map = MakeMap(MESHMAPCLASS_UV, 2);
  SetBlock(map, 1, {3, 4}, {{1.0f, 1.0f}, {2.0f, 2.0f}}, {false, false});
  MeshMap copy = MakeMap(MESHMAPCLASS_WEIGHT, 3);
  // Fails the nth allocation for n from 1 up until a copy succeeds; each failure must report
  // OUT_OF_MEMORY and leave the weight map with its 3 vertices.
  for (Int nth = 1; nth <= 8; ++nth)
  {
    Result<void> result = OK;
    {
      AllocFailureScope failure(nth);
      result = copy.CopyFrom(map);
    }
    if (result.IsOk())
      break;
    EXPECT_TRUE(result.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY)) << nth;
    EXPECT_EQ(copy.GetVertexCount(), 3) << nth;
    EXPECT_EQ(copy.GetDataType(), &GetDataType<VertexWeight>()) << nth;
  }
  AllocFailureScope failure(1, true);
  // The failing resize leaves the map at its two vertices.
  EXPECT_TRUE(map.Resize(100000).GetError().Is(ERROR_TYPE::OUT_OF_MEMORY));
  EXPECT_EQ(map.GetVertexCount(), 2);
}

TEST(MeshMap, CompactDropsEntriesOfRemovedPolygonsAndRepairsJoinedChains)
{
  // Polygons 0..3 become 0, -, 1, -: the group {P1, P2 joined} loses its first entry.
  MeshMap map = MakeMap(MESHMAPCLASS_UV, 2);
  SetBlock(map, 0, {1, 2, 3, 0}, {{1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {2.0f, 2.0f}}, {false, true, true, false});
  // Both vertices keep their index; polygons 0 and 2 become 0 and 1, and 1 and 3 go.
  const MeshValue newVertex[] = {0, 1};
  const MeshValue newPolygon[] = {0, MeshConstant::INVALID, 1, MeshConstant::INVALID};
  // P1 and P3 go, so P2 becomes the start of its group and carries the group's value (1, 1) as new
  // polygon 1; P0 keeps (2, 2).
  ASSERT_TRUE(map.Compact(newVertex, 2, 2, newPolygon, 4).IsOk());
  ConstGenericVertex slot = *map.GetVertex(0);
  ASSERT_EQ(slot.GetEntryCount(), 2);
  EXPECT_EQ(slot.GetPolygonIndexAtIndex(0), 1u);
  EXPECT_FALSE(slot.GetJoined(0));
  EXPECT_EQ(*UVAt(map, 0, 1), (VertexUV{1.0f, 1.0f}));
  EXPECT_EQ(slot.GetPolygonIndexAtIndex(1), 0u);
  EXPECT_EQ(*UVAt(map, 0, 0), (VertexUV{2.0f, 2.0f}));
}

TEST(MeshMapContainer, InitResizeCopyReset)
{
  MeshMapContainer container;
  // An empty container has count 0, no map and nothing to resize.
  EXPECT_EQ(container.GetCount(), 0);
  EXPECT_TRUE(container.GetWritableMeshMap().IsError());
  EXPECT_TRUE(container.GetMeshMap().IsError());
  EXPECT_TRUE(container.Resize(3).IsError());
  // An unknown class id fails Init.
  EXPECT_TRUE(container.Init(Id("net.redov.mesh.meshmapclass.none"), 3, MESHMAPTYPE::VERTEX).IsError());
  ASSERT_TRUE(container.Init(Id(MESHMAPCLASS_WEIGHT), 3, MESHMAPTYPE::VERTEX).IsOk());
  EXPECT_EQ(container.GetCount(), 3);
  ASSERT_TRUE((*container.GetWritableMeshMap())->SetJoinedValueAs<VertexWeight>(2, {2.0}).IsOk());
  {
    AllocFailureScope failure(1, true);
    // The failed resize keeps the count and the map at 3.
    EXPECT_TRUE(container.Resize(1000).GetError().Is(ERROR_TYPE::OUT_OF_MEMORY));
  }
  EXPECT_EQ(container.GetCount(), 3);
  EXPECT_EQ((*container.GetMeshMap())->GetVertexCount(), 3);
  MeshMapContainer copy;
  ASSERT_TRUE(copy.CopyFrom(container).IsOk());
  EXPECT_EQ(copy.GetCount(), 3);
  EXPECT_EQ((*copy.GetMeshMap())->GetJoinedValueAs<VertexWeight>(2)->value, 2.0);
  container.Reset();
  // After Reset the count reads -1, unlike the 0 of a new container, and there is no map.
  EXPECT_EQ(container.GetCount(), -1);
  EXPECT_TRUE(container.GetWritableMeshMap().IsError());
}
