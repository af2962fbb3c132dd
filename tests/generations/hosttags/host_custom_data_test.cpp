// The 20017 build carries custom data without a tag class of its own: the seven library functions
// the conversion calls work on the data objects of the custom data tags the host offers (made by the
// host's tag class, whose type this build does not know), and the conversion carries the host's tags.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>

#include "support/host/customdataclasses.h"
#include "support/host/hostfixtures.h"
#include "support/hosttags/hostcustomdatatags.h"
#include "support/state_cache_fixture.h"
#include "utils/customdatatag.h"
#include "utils/customdatataglib.h"
#include "utils/meshobject_sync.h"
#include "veriri/library.h"
#include "zoradero_build.h"

using namespace redov;
using namespace testsupport;

namespace
{
static_assert(zoradero_build::THIS_BUILD.customData == zoradero_build::CustomDataPart::LIBRARY_SUBSET,
              "the host's tags serve the builds that carry custom data without a tag class");

constexpr Int32 kPerPoint = static_cast<Int32>(CUSTOMDATATAG_MODE::VERTEX);
constexpr Int32 kPerCorner = static_cast<Int32>(CUSTOMDATATAG_MODE::POLYVERTEX);

// Function n of the host's library 431000187, typed FN (the type of the library's function of that
// place; this build has only the declaration of most of them).
template <typename FN>
FN HostFunction(Int32 n)
{
  FN function = GetLibraryFunction<FN>(LIBRARY_CUSTOMDATATAG, n);
  EXPECT_NE(function, nullptr) << "the host offers no function " << n;
  return function;
}

// The host's answers, through its library.
Int32 HostDataMode(const BaseTag* tag) { return HostFunction<decltype(&CustomDataTagLib::GetDataMode)>(6)(tag); }
Int HostElementCount(const BaseTag* tag) { return HostFunction<decltype(&CustomDataTagLib::GetElementCount)>(9)(tag); }
const void* HostEntry(const BaseTag* tag, Int32 entry)
{
  return HostFunction<decltype(&CustomDataTagLib::GetPointValue)>(10)(tag, entry);
}
// The Float64 value of entry as the host reads it, or -1.
Float64 HostValue(const BaseTag* tag, Int32 entry)
{
  const void* value = HostEntry(tag, entry);
  return value ? *static_cast<const Float64*>(value) : -1.0;
}

// A Float64 custom data tag the host makes on object, prepared by the host for the object in mode
// (per corner, as a new tag is, or per point) with entry i holding 0.25 * i.
BaseTag* AttachHostTag(PolygonObject* object, Int32 mode)
{
  BaseTag* tag = BaseTag::Alloc(FLOAT_TAG_ID);
  EXPECT_NE(tag, nullptr);
  if (!tag)
    return nullptr;
  object->InsertTagLast(tag);
  EXPECT_TRUE(HostFunction<decltype(&CustomDataTagLib::InitTag)>(3)(tag).IsOk());
  if (mode == kPerPoint)
    HostFunction<decltype(&CustomDataTagLib::SetDataMode)>(7)(tag, kPerPoint);
  EXPECT_EQ(HostDataMode(tag), mode);
  const Int entries = HostElementCount(tag) * (mode == kPerPoint ? 1 : 4);
  for (Int32 i = 0; i < entries; ++i)
  {
    const Float64 value = 0.25 * i;
    HostFunction<decltype(&CustomDataTagLib::SetPointValue)>(12)(tag, &value, i);
  }
  return tag;
}

// Gives vertex v of map one value at polygon 0 and another at polygon 1.
Result<void> SplitVertex(MeshMap& map, Int v, Float64 first, Float64 second)
{
  ASSIGN_OR_RETURN(GenericVertex slot, map.GetWritableVertex(v));
  RETURN_IF_ERROR(slot.AllocDisjoint(2));
  RETURN_IF_ERROR(slot.SetPolygonIndexAtIndex(0, 0));
  RETURN_IF_ERROR(slot.SetPolyDataValueAtIndex(0, &first));
  RETURN_IF_ERROR(slot.SetPolygonIndexAtIndex(1, 1));
  return slot.SetPolyDataValueAtIndex(1, &second);
}

// The custom data tag classes registered and the host's custom data tags started for each test.
class HostCustomDataTags : public EmptyStateCacheTest
{
protected:
  void SetUp() override
  {
    EmptyStateCacheTest::SetUp();
    ASSERT_TRUE(RegisterTestCustomDataClasses().IsOk());
    ASSERT_TRUE(StartHostCustomDataTags());
    ASSERT_NE(CheckLibrary(LIBRARY_CUSTOMDATATAG, 27), nullptr);
  }
  void TearDown() override
  {
    FreeHostCustomDataTags();
    UnregisterTestCustomDataClasses();
    EmptyStateCacheTest::TearDown();
  }
};
} // namespace

TEST_F(HostCustomDataTags, TheLibraryFunctionsWorkOnTheHostsDataObjects)
{
  // Each row calls one of the build's seven functions on a per-corner tag the host made on a strip of
  // two quads (entries 0 to 7, entry i holding 0.25 * i) and checks the answer against the host's.
  struct Row
  {
    const char* name;
    std::function<void(BaseTag* tag)> run;
  };
  const Row rows[] = {
    {"GetDataMode", [](BaseTag* tag) { EXPECT_EQ(CustomDataTagLib::GetDataMode(tag), kPerCorner); }},
    {"GetDataClass",
     [](BaseTag* tag) {
       Result<StrongRef<CustomDataTagClassInterface>> dataClass = CustomDataTagLib::GetDataClass(tag);
       ASSERT_TRUE(dataClass.IsOk()) << dataClass.GetError().ToString();
       Result<StrongRef<CustomDataTagClassInterface>> hosts =
         HostFunction<decltype(&CustomDataTagLib::GetDataClass)>(4)(tag);
       ASSERT_TRUE(hosts.IsOk());
       EXPECT_NE(dataClass.GetValue().Get(), nullptr);
       EXPECT_EQ(dataClass.GetValue().Get(), hosts.GetValue().Get());
     }},
    {"GetValue",
     [](BaseTag* tag) {
       const void* value = CustomDataTagLib::GetValue(tag, 1, 2);
       ASSERT_NE(value, nullptr);
       EXPECT_EQ(value, HostEntry(tag, 6));
       EXPECT_EQ(*static_cast<const Float64*>(value), 1.5);
     }},
    {"SetValue",
     [](BaseTag* tag) {
       const Float64 value = -3.0;
       CustomDataTagLib::SetValue(tag, &value, 1, 2);
       EXPECT_EQ(HostValue(tag, 6), -3.0);
       EXPECT_EQ(HostValue(tag, 5), 1.25);
       EXPECT_EQ(HostValue(tag, 7), 1.75);
     }},
    {"GetData",
     [](BaseTag* tag) {
       Result<MeshMapContainer*> data = CustomDataTagLib::GetData(tag);
       ASSERT_TRUE(data.IsOk()) << data.GetError().ToString();
       EXPECT_EQ(data.GetValue()->GetCount(), 8);
       Result<MeshMap*> map = data.GetValue()->GetWritableMeshMap();
       ASSERT_TRUE(map.IsOk());
       EXPECT_TRUE(map.GetValue()->SetJoinedValueAs<Float64>(6, -3.0).IsOk());
       EXPECT_EQ(HostValue(tag, 6), -3.0);
     }},
    {"GetDataConst",
     [](BaseTag* tag) {
       Result<const MeshMapContainer*> data = CustomDataTagLib::GetDataConst(tag);
       ASSERT_TRUE(data.IsOk()) << data.GetError().ToString();
       EXPECT_EQ(data.GetValue()->GetCount(), 8);
       Result<const MeshMap*> map = data.GetValue()->GetMeshMap();
       ASSERT_TRUE(map.IsOk());
       const Float64* value = map.GetValue()->GetJoinedValueAs<Float64>(6);
       ASSERT_NE(value, nullptr);
       EXPECT_EQ(value, HostEntry(tag, 6));
       EXPECT_EQ(*value, 1.5);
     }},
    {"SetDataMode",
     [](BaseTag* tag) {
       // The same mode changes nothing; a switch needs the tag's class from the build's own class
       // tables, which hold only tags the build registered (none here): the tag stays as it was.
       CustomDataTagLib::SetDataMode(tag, kPerCorner);
       EXPECT_EQ(HostDataMode(tag), kPerCorner);
       CustomDataTagLib::SetDataMode(tag, kPerPoint);
       EXPECT_EQ(HostDataMode(tag), kPerCorner);
       EXPECT_EQ(HostElementCount(tag), 2);
       EXPECT_EQ(HostValue(tag, 6), 1.5);
     }},
  };
  ASSERT_EQ(std::size(rows), 7u);
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    HostPtr<PolygonObject> object = MakeQuadStrip(2);
    BaseTag* tag = AttachHostTag(object.get(), kPerCorner);
    ASSERT_NE(tag, nullptr);
    ASSERT_EQ(HostElementCount(tag), 2);
    row.run(tag);
  }
}

TEST_F(HostCustomDataTags, TheConversionCarriesTheHostsTags)
{
  // A host tag through the conversion and back unchanged: per corner its corners, per point its
  // points come back; a per-point tag whose map comes back with per-corner values would have to
  // switch, which the build cannot do for a host's tag (SetDataMode above): the write-back fails and
  // leaves the tag's values as they were.
  struct Row
  {
    const char* name;
    Int32 mode;
    Bool perCornerMap; // the map is given per-corner values before the write-back
    std::string expected;
  };
  const Row rows[] = {
    {"per corner", kPerCorner, false, "ok"},
    {"per point", kPerPoint, false, "ok"},
    {"per point, map with per-corner values", kPerPoint, true,
     "ConvertMeshMapToTag: conversion of custom data tag to per polygon vertex storage failed"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    HostPtr<BaseDocument> doc = MakeDocument();
    HostPtr<PolygonObject> object = MakeQuadStrip(2);
    BaseTag* tag = AttachHostTag(object.get(), row.mode);
    ASSERT_NE(tag, nullptr);
    const Int entries = row.mode == kPerPoint ? 6 : 8;
    Result<PolyMeshState*> state = GetPolyMeshState(doc.get(), object.get(), true, true, SYNCFLAGS::SYNCFLAGS_ALL);
    ASSERT_TRUE(state.IsOk()) << state.GetError().ToString();
    PolyMeshState* made = *state;
    ASSERT_EQ(made->_mapSyncInfo.GetCount(), 1);
    MeshMap* map = made->_object->GetMeshMap(made->_mapSyncInfo[0]->meshMapIndex);
    ASSERT_NE(map, nullptr);
    // Per corner: the value of point 2 (entry 2 of polygon 0, entry 4 of polygon 1) at each polygon.
    const Float64* atFirst = static_cast<const Float64*>(map->GetValueAtPolygon(2, 0));
    const Float64* atSecond = static_cast<const Float64*>(map->GetValueAtPolygon(2, 1));
    ASSERT_NE(atFirst, nullptr);
    ASSERT_NE(atSecond, nullptr);
    EXPECT_EQ(*atFirst, row.mode == kPerPoint ? 0.5 : 0.25 * 3);
    EXPECT_EQ(*atSecond, row.mode == kPerPoint ? 0.5 : 0.25 * 4);
    if (row.perCornerMap)
    {
      ASSERT_TRUE(SplitVertex(*map, 2, 0.5, -3.0).IsOk());
      ASSERT_TRUE(map->HasDisjointVertices());
    }
    made->_object->SetChangeFlags(MESHCHANGEFLAGS::GEOMETRY);
    const Result<void> written = SyncPolyMeshState(doc.get(), nullptr, made, false);
    EXPECT_EQ(written.IsError() ? written.GetError().GetMessage() : "ok", row.expected);
    EXPECT_EQ(HostDataMode(tag), row.mode);
    ASSERT_EQ(HostElementCount(tag) * (row.mode == kPerPoint ? 1 : 4), entries);
    for (Int32 i = 0; i < entries; ++i)
      EXPECT_EQ(HostValue(tag, i), 0.25 * i) << "entry " << i;
    ASSERT_TRUE(ReleasePolyMeshState(made, true).IsOk());
  }
}
