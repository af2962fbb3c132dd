// Custom data tags on the way back: a per-point tag receives a copy of a joined map, switches to
// per-corner storage for a map with per-corner values, and a per-corner tag receives every corner.
#include <gtest/gtest.h>

#include "back_fixture.h"
#include "redov/core/alloc.h"
#include "redov/core/parallelfor.h"
#include "redov/core/profiling.h"
#include "support/host/customdataclasses.h"
#include "support/mesh_builder.h"
#include "utils/customdatatag.h"
#include "utils/customdatatag_registration.h"
#include "utils/customdatataglib.h"
#include "utils/mesh_to_poly.h"
#include "utils/mesh_to_poly_maps.h"
#include "utils/poly_to_mesh.h"

using namespace redov;
using namespace backtest;
using testsupport::HostPtr;
using testsupport::MeshBuilder;

namespace
{

constexpr Int32 kPerPoint = static_cast<Int32>(CUSTOMDATATAG_MODE::VERTEX);
constexpr Int32 kPerCorner = static_cast<Int32>(CUSTOMDATATAG_MODE::POLYVERTEX);
constexpr Float64 kOld = -7.0;

// The test classes registered and the custom data tags started for each test.
class MeshToPolyCustomData : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(testsupport::RegisterTestCustomDataClasses().IsOk());
    ASSERT_TRUE(RegisterCustomDataTagDescription());
    ASSERT_TRUE(RegisterCustomDataTags().IsOk());
    ASSERT_TRUE(InstallCustomDataTagLib());
  }
  void TearDown() override
  {
    FreeCustomDataTagRegistrations();
    testsupport::UnregisterTestCustomDataClasses();
  }
};

// Two quads (0 1 4 3), (1 2 5 4) and a triangle (2 6 5), as object and mesh.
HostPtr<PolygonObject> StripObject()
{
  return testsupport::MakePolygonObject({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}},
                                        {{0, 1, 4, 3}, {1, 2, 5, 4}, {2, 6, 5, 5}});
}

Float64 PointValue(MeshValue vertex) { return 0.5 + vertex; }
Float64 CornerValue(MeshValue vertex, MeshValue polygon) { return vertex + 10.0 * polygon; }

// A Float64 custom data tag in mode on object, every entry kOld.
BaseTag* AttachFloatTag(PolygonObject* object, Int32 mode)
{
  BaseTag* tag = BaseTag::Alloc(testsupport::FLOAT_TAG_ID);
  EXPECT_NE(tag, nullptr);
  object->InsertTagLast(tag);
  CustomDataTagData* data = dynamic_cast<CustomDataTagData*>(tag->GetNodeData());
  const Int64 count = mode == kPerPoint ? object->GetPointCount() : 4 * Int64(object->GetPolygonCount());
  EXPECT_TRUE(data->InitData(tag, Id(testsupport::FLOAT_CLASS_ID), mode == kPerPoint ? count : count / 4, mode).IsOk());
  for (Int32 i = 0; i < count; ++i)
    CustomDataTagLib::SetPointValue(tag, &kOld, i);
  return tag;
}

// The mesh of StripObject with map 1 of the tag's own class: per-corner values or one per point.
MeshObjectRef StripMesh(BaseTag* classSource, Bool perCorner)
{
  const MeshMap* stored = CustomDataTagLib::GetDataConst(classSource).GetValue()->GetMeshMap().GetValue();
  const String classId = stored->GetClass()->GetClassId().ToString();
  MeshBuilder builder;
  builder.Grid(2, 1).Point({3, 0, 0}).Triangle(2, 6, 5);
  if (perCorner)
    builder.CornerMapOf<Float64>(classId.c_str(), CornerValue);
  else
    builder.JoinedMapOf<Float64>(classId.c_str(), PointValue);
  Result<MeshObjectRef> mesh = builder.Build();
  EXPECT_TRUE(mesh.IsOk()) << ErrorText(mesh);
  return std::move(mesh).GetValue();
}

Float64 CornerOf(BaseTag* tag, Int32 polygon, Int32 corner)
{
  const void* value = CustomDataTagLib::GetValue(tag, polygon, corner);
  return value ? *static_cast<const Float64*>(value) : -1.0;
}

// Expects every used corner of the object's polygons to hold value(point, polygon).
void ExpectCorners(const PolygonObject& object, BaseTag* tag, Float64 (*value)(MeshValue, MeshValue))
{
  for (Int32 q = 0; q < object.GetPolygonCount(); ++q)
  {
    const CPolygon& p = object.GetPolygonR()[q];
    const Int32 points[4] = {p.a, p.b, p.c, p.d};
    for (Int32 j = 0; j < (p.IsTriangle() ? 3 : 4); ++j)
      EXPECT_EQ(CornerOf(tag, q, j), value(MeshValue(points[j]), MeshValue(q))) << "polygon " << q << " corner " << j;
  }
}

Float64 PointValueAtCorner(MeshValue vertex, MeshValue) { return PointValue(vertex); }

// Runs the conversion of mesh into object with one record for tag (map 1).
std::unique_ptr<BackRun> ConvertWithTag(const MeshObjectRef& mesh, HostPtr<PolygonObject> object, BaseTag* tag)
{
  return ConvertBack(mesh, SYNCFLAGS::SYNCFLAGS_ALL, std::move(object),
                     [&](BackRun& r) { AppendRecord(r, 1, tag, tag->GetType()); });
}

} // namespace

TEST_F(MeshToPolyCustomData, PerPointTagsReceiveACopyOfAJoinedMap)
{
  for (const Bool parallel : {true, false})
  {
    g_enableParallelFor = parallel;
    HostPtr<PolygonObject> object = StripObject();
    BaseTag* tag = AttachFloatTag(object.get(), kPerPoint);
    const auto run = ConvertWithTag(StripMesh(tag, false), std::move(object), tag);
    g_enableParallelFor = true;
    ASSERT_TRUE(run->result.IsOk()) << ErrorText(run->result);
    EXPECT_EQ(CustomDataTagLib::GetDataMode(tag), kPerPoint);
    ASSERT_EQ(CustomDataTagLib::GetElementCount(tag), 7);
    for (Int32 p = 0; p < 7; ++p)
      EXPECT_EQ(*static_cast<const Float64*>(CustomDataTagLib::GetPointValue(tag, p)), PointValue(MeshValue(p)));
  }
}

TEST_F(MeshToPolyCustomData, PerCornerValuesSwitchAPerPointTagToPerCornerStorage)
{
  for (const Bool parallel : {true, false})
  {
    g_enableParallelFor = parallel;
    HostPtr<PolygonObject> object = StripObject();
    BaseTag* tag = AttachFloatTag(object.get(), kPerPoint);
    const auto run = ConvertWithTag(StripMesh(tag, true), std::move(object), tag);
    g_enableParallelFor = true;
    ASSERT_TRUE(run->result.IsOk()) << ErrorText(run->result);
    EXPECT_EQ(CustomDataTagLib::GetDataMode(tag), kPerCorner);
    ExpectCorners(*run->object, tag, CornerValue);
  }
}

TEST_F(MeshToPolyCustomData, PerCornerTagsReceiveEveryCorner)
{
  HostPtr<PolygonObject> object = StripObject();
  BaseTag* tag = AttachFloatTag(object.get(), kPerCorner);
  const auto run = ConvertWithTag(StripMesh(tag, false), std::move(object), tag);
  ASSERT_TRUE(run->result.IsOk()) << ErrorText(run->result);
  ExpectCorners(*run->object, tag, PointValueAtCorner);
  EXPECT_EQ(CornerOf(tag, 2, 3), kOld) << "a triangle's fourth corner is never written";
}

TEST_F(MeshToPolyCustomData, AFailedSwitchIsReturnedAndNothingIsWrittenPerCorner)
{
  // Every allocation of the conversion fails in turn, serially so that they come in one order. Each
  // failure is injected and ends the conversion as running out of memory, and nothing is written per
  // corner: a tag left per point keeps its old values, one already switched holds the old values at
  // its corners. The failures after the record's checks, in the switch to per-corner storage, are
  // among them. A failure the host absorbs (its log of messages) leaves every corner written.
  Int allocations = 0;
  Int checked = -1; // allocations made when the record's checks were passed
  BaseTag* tag = nullptr;
  const auto convert = [&](Int failAt) {
    HostPtr<PolygonObject> object = StripObject();
    tag = AttachFloatTag(object.get(), kPerPoint);
    const MeshObjectRef mesh = StripMesh(tag, true);
    Int start = 0; // the conversion's first allocation is the one after start
    checked = -1;
    const ProfilingRecorder previous = SetProfilingRecorder([&](const ProfilingPoint& point, std::string_view) {
      if (point.GetKind() == PROFILING_POINT_KIND::INNER && std::string(point.GetLabel()) == "after get data types")
        checked = GetAllocCount() - start;
    });
    auto run = ConvertBackFailingAt(failAt, allocations, mesh, SYNCFLAGS::SYNCFLAGS_ALL, std::move(object),
                                    [&](BackRun& r) {
                                      AppendRecord(r, 1, tag, tag->GetType());
                                      start = GetAllocCount();
                                    });
    SetProfilingRecorder(previous);
    return run;
  };
  g_enableParallelFor = false;
  {
    const auto switched = convert(0);
    ASSERT_TRUE(switched->result.IsOk()) << ErrorText(switched->result);
    EXPECT_EQ(CustomDataTagLib::GetDataMode(tag), kPerCorner);
    ExpectCorners(*switched->object, tag, CornerValue);
  }
  const Int reference = allocations;
  const Int switchStart = checked;
  ASSERT_GT(switchStart, 0);
  ASSERT_GT(reference, switchStart);
  Int failedSwitches = 0;
  for (Int nth = 1; nth <= reference; ++nth)
  {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    const auto run = convert(nth);
    ASSERT_GE(allocations, nth) << "no allocation failed";
    if (run->result.IsOk())
    {
      EXPECT_EQ(CustomDataTagLib::GetDataMode(tag), kPerCorner);
      ExpectCorners(*run->object, tag, CornerValue);
      continue;
    }
    EXPECT_EQ(run->result.GetError().GetType(), ERROR_TYPE::OUT_OF_MEMORY) << ErrorText(run->result);
    if (CustomDataTagLib::GetDataMode(tag) == kPerPoint)
    {
      failedSwitches += nth > switchStart;
      for (Int32 p = 0; p < 7; ++p)
        EXPECT_EQ(*static_cast<const Float64*>(CustomDataTagLib::GetPointValue(tag, p)), kOld) << "point " << p;
      continue;
    }
    ExpectCorners(*run->object, tag, [](MeshValue, MeshValue) { return kOld; });
  }
  g_enableParallelFor = true;
  EXPECT_GT(failedSwitches, 0);
}

TEST_F(MeshToPolyCustomData, PerCornerWritesNeedThePolygons)
{
  // A per-point tag meeting per-corner values and a per-corner tag: without the object's polygons
  // neither is switched or written.
  for (const Int32 mode : {kPerPoint, kPerCorner})
  {
    SCOPED_TRACE(mode == kPerPoint ? "per point" : "per corner");
    HostPtr<PolygonObject> object = StripObject();
    BaseTag* tag = AttachFloatTag(object.get(), mode);
    const MeshObjectRef mesh = StripMesh(tag, mode == kPerPoint);
    const auto run = ConvertBack(mesh, SYNCFLAGS::SYNCFLAGS_ALL, std::move(object));
    ASSERT_TRUE(run->result.IsOk()) << ErrorText(run->result);
    AppendRecord(*run, 1, tag, tag->GetType());
    run->object->SetPolygonArrayMissing(true);
    const Result<void> written = ConvertMeshMapsToTags(nullptr, nullptr, *mesh, run->object.get(), run->state);
    run->object->SetPolygonArrayMissing(false);
    ASSERT_TRUE(written.IsError());
    EXPECT_EQ(written.GetError().GetType(), ERROR_TYPE::UNKNOWN);
    EXPECT_EQ(written.GetError().GetMessage(), "ConvertMeshMapToTag: call to GetPolygonR failed");
    EXPECT_EQ(CustomDataTagLib::GetDataMode(tag), mode);
    const Int32 entries = Int32(CustomDataTagLib::GetElementCount(tag)) * (mode == kPerPoint ? 1 : 4);
    ASSERT_GT(entries, 0);
    for (Int32 i = 0; i < entries; ++i)
      EXPECT_EQ(*static_cast<const Float64*>(CustomDataTagLib::GetPointValue(tag, i)), kOld) << "entry " << i;
  }
}

TEST_F(MeshToPolyCustomData, RoundTripsKeepEveryValue)
{
  for (const Int32 mode : {kPerPoint, kPerCorner})
  {
    SCOPED_TRACE(mode == kPerPoint ? "per point" : "per corner");
    HostPtr<PolygonObject> object = StripObject();
    BaseTag* tag = AttachFloatTag(object.get(), mode);
    const Int32 entries = Int32(CustomDataTagLib::GetElementCount(tag)) * (mode == kPerPoint ? 1 : 4);
    for (Int32 i = 0; i < entries; ++i)
    {
      const Float64 value = 0.25 * i;
      CustomDataTagLib::SetPointValue(tag, &value, i);
    }
    PolyMeshState state;
    ASSERT_TRUE(state.Init().IsOk());
    state._flags = SYNCFLAGS::SYNCFLAGS_ALL;
    ASSERT_TRUE(state.SetSource(object.get()).IsOk());
    MeshObjectRef mesh = MeshObjectRef::Create().GetValue();
    ASSERT_TRUE(ConvertPolyToMeshObject(nullptr, object.get(), mesh, state).IsOk());
    state._object = mesh;
    const Result<void> back =
      ConvertMeshToPolyObject(nullptr, nullptr, *mesh, object.get(), state, nullptr, nullptr, 0, true, true);
    ASSERT_TRUE(back.IsOk()) << ErrorText(back);
    EXPECT_EQ(CustomDataTagLib::GetDataMode(tag), mode);
    // Plain polygons keep their order; every entry used by a corner comes back.
    for (Int32 q = 0; q < object->GetPolygonCount(); ++q)
    {
      const CPolygon& p = object->GetPolygonR()[q];
      const Int32 points[4] = {p.a, p.b, p.c, p.d};
      for (Int32 j = 0; j < (p.IsTriangle() ? 3 : 4); ++j)
      {
        const Int32 entry = mode == kPerPoint ? points[j] : 4 * q + j;
        const void* value =
          mode == kPerPoint ? CustomDataTagLib::GetPointValue(tag, entry) : CustomDataTagLib::GetValue(tag, q, j);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*static_cast<const Float64*>(value), 0.25 * entry) << "polygon " << q << " corner " << j;
      }
    }
  }
}
