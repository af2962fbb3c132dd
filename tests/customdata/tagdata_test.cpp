// The tag's data object: instance test, preparation for its object, count changes, mode
// switches, parameters, icons, description, drawing and copying.
#include <cmath>

#include "customdata_fixture.h"
#include "redov/core/alloc.h"
#include "support/diagnostics.h"

namespace customdatatest
{
namespace
{
using TagDataTest = CustomDataTest;

// The Float64 at entry of tag (NaN when there is none).
Float64 FloatAt(BaseTag* tag, Int32 entry)
{
  // GetPointValue yields a null pointer for a missing entry. NaN then compares unequal to every
  // expected value, so EXPECT_EQ fails instead of dereferencing null.
  const Float64* value = static_cast<const Float64*>(CustomDataTagLib::GetPointValue(tag, entry));
  return value ? *value : std::nan("");
}

// Sets entry of a Float64 tag.
void SetFloat(BaseTag* tag, Int32 entry, Float64 value) { CustomDataTagLib::SetPointValue(tag, &value, entry); }

TEST_F(TagDataTest, NewTagIsACustomDataTagWithoutClass)
{
  // A freshly allocated tag already answers to the custom data base type and to its own type. It
  // starts in mode 1 and has no class until it is initialised.
  HostPtr<BaseTag> tag(BaseTag::Alloc(testsupport::FLOAT_TAG_ID));
  ASSERT_NE(tag, nullptr);
  EXPECT_TRUE(tag->IsInstanceOf(Tcustomdatabase));
  EXPECT_TRUE(tag->IsInstanceOf(testsupport::FLOAT_TAG_ID));
  // Neither object types, the point and polygon selection tags, nor the other custom data tag type
  // match.
  for (Int32 other : {Opolygon, Tpoint, Tpolygon, testsupport::INT_TAG_ID})
    EXPECT_FALSE(tag->IsInstanceOf(other)) << other;
  EXPECT_EQ(DataOf(tag.get())->GetMode(), 1);
  EXPECT_EQ(DataOf(tag.get())->GetDataClass(), nullptr);
}

TEST_F(TagDataTest, PreparationFollowsTheObjectKindAndMode)
{
  // Not attached, on a point object, or on an object that forbids it: refused.
  HostPtr<BaseTag> loose(BaseTag::Alloc(testsupport::INT_TAG_ID));
  // A tag that belongs to no object refuses preparation.
  EXPECT_FALSE(loose->Message(MSG_MENUPREPARE));
  HostPtr<BaseObject> points(BaseObject::Alloc(Opoint));
  BaseTag* onPoints = BaseTag::Alloc(testsupport::INT_TAG_ID);
  points->InsertTagLast(onPoints);
  EXPECT_FALSE(onPoints->Message(MSG_MENUPREPARE));
  // Explicit initialisation on the point object fails as an error, matching the refused
  // preparation.
  EXPECT_TRUE(CustomDataTagLib::InitTag(onPoints).IsError());
  HostPtr<PolygonObject> forbidding = MakeCube();
  // Info value 1 set on the cube is what makes this object refuse the tag here.
  forbidding->SetInfo(1);
  BaseTag* onForbidding = BaseTag::Alloc(testsupport::INT_TAG_ID);
  forbidding->InsertTagLast(onForbidding);
  EXPECT_FALSE(onForbidding->Message(MSG_MENUPREPARE));

  // On a polygon object: per corner first, per point after a switch.
  HostPtr<PolygonObject> cube = MakeCube();
  BaseTag* tag = BaseTag::Alloc(testsupport::INT_TAG_ID);
  cube->InsertTagLast(tag);
  // InitTag picks per corner first: 24 entries for the cube's 6 quads.
  ASSERT_TRUE(CustomDataTagLib::InitTag(tag).IsOk());
  EXPECT_EQ(EntryCount(tag), 24);
  ASSERT_TRUE(CustomDataTagLib::SwitchDataMode(tag, 0).IsOk());
  // Preparation after the switch keeps the chosen per-point mode and its 8 entries instead of
  // returning to per corner.
  ASSERT_TRUE(tag->Message(MSG_MENUPREPARE));
  EXPECT_EQ(DataOf(tag)->GetMode(), 0);
  EXPECT_EQ(EntryCount(tag), 8);
}

TEST_F(TagDataTest, CountChanges)
{
  // One count change. For each old element, map gives its new index, and -1 drops it; an empty map
  // means no remapping, only a new count. expected lists, for each new element, the old element
  // whose values it holds.
  struct Row
  {
    const char* name;
    Int32 mode;
    Int32 oldCount;
    Int32 newCount;
    std::vector<Int32> map;
    // Expected elements: the seed of the old element each holds, -1 for the default.
    std::vector<Int32> expected;
    Bool succeeds;
  };
  // In "moved down", old 1 and 2 go to 0 and 1 and old 4 goes to 2, while old 0 and 3 are dropped,
  // so the new elements hold old 1, 2 and 4. In "targets beyond", old 0 targets 7 and old 4
  // targets 2, both at or past the new count of 2, so only old 1 and 3 remain.
  const Row rows[] = {
    {"moved down", 0, 5, 3, {-1, 0, 1, -1, 2}, {1, 2, 4}, true},
    {"emptied", 0, 5, 0, {}, {}, true},
    {"same count", 0, 5, 5, {}, {0, 1, 2, 3, 4}, true},
    {"grown", 0, 5, 7, {}, {0, 1, 2, 3, 4, -1, -1}, true},
    {"targets beyond the new count skipped", 0, 5, 2, {7, 0, -1, 1, 2}, {1, 3}, true},
    {"old count beyond the storage", 0, 9, 5, {4, 3, 2, 1, 0, 0, 0, 0, 0}, {4, 3, 2, 1, 0}, true},
    {"negative new count", 0, 5, -1, {}, {0, 1, 2, 3, 4}, false},
    {"polygons swapped", 1, 2, 2, {1, 0}, {1, 0}, true},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    HostPtr<PolygonObject> object = MakeTriangleAndQuad();
    BaseTag* tag = AttachTag(object.get(), VALUEKIND::FLOAT, row.mode);
    // A per-corner element is a polygon of 4 entries; per point, each element is one entry.
    const Int32 perElement = row.mode == 0 ? 1 : 4;
    // Seed 0 gives entry i the value 1.25 + i, which the expected formula below rebuilds from the
    // old element and the corner.
    FillValues(tag, VALUEKIND::FLOAT, 0);
    std::vector<Int32> map = row.map;
    // An empty map goes in as null, which the count change treats as no remapping.
    const VariableChanged change{row.oldCount, row.newCount, map.empty() ? nullptr : map.data()};
    testsupport::CaptureDiagnostics diagnostics;
    // The flag tells ApplyCountChange whether elements are polygons (mode 1) or points.
    EXPECT_EQ(DataOf(tag)->ApplyCountChange(change, row.mode != 0).IsOk(), row.succeeds);
    // The corruption notice is expected only when a map is given and its old count disagrees with
    // the storage, 2 polygons or 5 points. "old count beyond the storage" is the only such row,
    // and it still succeeds, skipping the 4 map entries with no stored element.
    EXPECT_EQ(diagnostics.Contains("Data is corrupted"), !map.empty() && row.oldCount != (row.mode ? 2 : 5));
    // A failed change must leave the original 5 entries, which the negative-count row checks
    // through its expected list.
    ASSERT_EQ(EntryCount(tag), Int64(row.expected.size()) * perElement);
    for (Int32 element = 0; element < Int32(row.expected.size()); ++element)
    {
      for (Int32 k = 0; k < perElement; ++k)
      {
        const Int32 entry = element * perElement + k;
        const Float64 expected =
          row.expected[element] < 0 ? testsupport::FLOAT_DEFAULT : 1.25 + row.expected[element] * perElement + k;
        EXPECT_EQ(FloatAt(tag, entry), expected) << "entry " << entry;
      }
    }
  }
}

TEST_F(TagDataTest, CountChangeMessagesReachTheTagAndAnUninitialisedTagIgnoresThem)
{
  HostPtr<PolygonObject> object = MakeTriangleAndQuad();
  BaseTag* tag = AttachTag(object.get(), VALUEKIND::FLOAT, 0);
  FillValues(tag, VALUEKIND::FLOAT, 0);
  BaseTag* perCorner = AttachTag(object.get(), VALUEKIND::FLOAT, 1);
  // 7 points and 3 polygons. The per-point tag grows to 7 and keeps its old values, so entry 4 is
  // still 1.25 + 4 = 5.25, with defaults at the new end. The per-corner tag grows to 3 × 4 = 12.
  ASSERT_TRUE(object->ResizeObject(7, 3));
  EXPECT_EQ(EntryCount(tag), 7);
  EXPECT_EQ(FloatAt(tag, 4), 5.25);
  EXPECT_EQ(FloatAt(tag, 6), testsupport::FLOAT_DEFAULT);
  EXPECT_EQ(EntryCount(perCorner), 12);

  HostPtr<BaseTag> fresh(BaseTag::Alloc(testsupport::FLOAT_TAG_ID));
  // Reset leaves the tag without class or storage. A count change is then accepted but creates
  // nothing, and EntryCount reports -1 for no storage.
  DataOf(fresh.get())->Reset();
  EXPECT_TRUE(DataOf(fresh.get())->ApplyCountChange(VariableChanged{0, 3, nullptr}, false).IsOk());
  EXPECT_EQ(EntryCount(fresh.get()), -1);
}

TEST_F(TagDataTest, PointToCornerGivesEachCornerItsPointsValue)
{
  for (VALUEKIND kind : {VALUEKIND::FLOAT, VALUEKIND::INT, VALUEKIND::VECTOR})
  {
    SCOPED_TRACE(NameOf(kind));
    HostPtr<PolygonObject> cube = MakeCube();
    BaseTag* tag = AttachTag(cube.get(), kind, 0);
    // Seed 10 gives point i the value for 10 + i, so corner k of polygon p must hold the value of
    // the point that corner names.
    FillValues(tag, kind, 10);
    ASSERT_TRUE(CustomDataTagLib::SwitchDataMode(tag, 1).IsOk());
    EXPECT_EQ(DataOf(tag)->GetMode(), 1);
    ASSERT_EQ(EntryCount(tag), 24);
    const CPolygon* polygons = cube->GetPolygonR();
    for (Int32 p = 0; p < 6; ++p)
    {
      // Corner order a, b, c, d matches the per-corner entry order k = 0 to 3.
      const Int32 points[4] = {polygons[p].a, polygons[p].b, polygons[p].c, polygons[p].d};
      for (Int32 k = 0; k < 4; ++k)
        EXPECT_TRUE(ValueEquals(kind, CustomDataTagLib::GetValue(tag, p, k), MakeValue(kind, 10 + points[k])));
    }
  }
}

TEST_F(TagDataTest, CornerToPointGivesEachPointTheMeanOfItsCorners)
{
  // A triangle and a quad plus a point no polygon uses.
  HostPtr<PolygonObject> object = testsupport::MakePolygonObject(
    {Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(1, 1, 0), Vector(2, 1, 0), Vector(5, 5, 5)},
    {CPolygon{0, 1, 2, 2}, CPolygon{1, 3, 4, 2}});
  BaseTag* tag = AttachTag(object.get(), VALUEKIND::FLOAT, 1);
  // Entries 0 to 3 are the triangle's corners (points 0, 1, 2, 2) and entries 4 to 7 the quad's
  // (points 1, 3, 4, 2).
  const Float64 corners[8] = {1.0, 2.0, 4.0, 100.0, 6.0, 8.0, 10.0, 12.0};
  for (Int32 entry = 0; entry < 8; ++entry)
    SetFloat(tag, entry, corners[entry]);
  ASSERT_TRUE(CustomDataTagLib::SwitchDataMode(tag, 0).IsOk());
  EXPECT_EQ(DataOf(tag)->GetMode(), 0);
  ASSERT_EQ(EntryCount(tag), 6);
  // The triangle's repeated corner (100) counts for nothing; point 5 keeps the default.
  const Float64 expected[6] = {1.0, (2.0 + 6.0) / 2, (4.0 + 12.0) / 2, 8.0, 10.0, testsupport::FLOAT_DEFAULT};
  for (Int32 point = 0; point < 6; ++point)
    EXPECT_EQ(FloatAt(tag, point), expected[point]) << "point " << point;
}

TEST_F(TagDataTest, ConversionsStayInsideTheStorageAndThePoints)
{
  // The storage covers one polygon of two: only its corners contribute.
  HostPtr<PolygonObject> object = MakeTriangleAndQuad();
  BaseTag* perCorner = AttachTag(object.get(), VALUEKIND::FLOAT, 1);
  FillValues(perCorner, VALUEKIND::FLOAT, 0);
  // Cutting the element count to 1 keeps only the triangle's 4 corner entries, 1.25 to 4.25.
  ASSERT_TRUE(CustomDataTagLib::SetElementCount(perCorner, 1).IsOk());
  ASSERT_TRUE(CustomDataTagLib::SwitchDataMode(perCorner, 0).IsOk());
  // The triangle names points 0, 1, 2 and 2, which get 1.25, 2.25 and 3.25, with the repeated
  // corner's 4.25 unused. Points 3 and 4 belong only to the quad, which the storage no longer
  // covers.
  const Float64 expected[5] = {1.25, 2.25, 3.25, testsupport::FLOAT_DEFAULT, testsupport::FLOAT_DEFAULT};
  for (Int32 point = 0; point < 5; ++point)
    EXPECT_EQ(FloatAt(perCorner, point), expected[point]) << "point " << point;

  // The per-point storage covers three points of five: corners of the others keep the default;
  // a polygon naming a point that does not exist is skipped.
  HostPtr<PolygonObject> damaged = testsupport::MakePolygonObject(
    {Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(1, 1, 0), Vector(2, 1, 0)},
    {CPolygon{0, 1, 2, 2}, CPolygon{1, 3, 4, 9}});
  BaseTag* perPoint = AttachTag(damaged.get(), VALUEKIND::FLOAT, 0);
  FillValues(perPoint, VALUEKIND::FLOAT, 0);
  // Only points 0 to 2 keep stored values: 1.25, 2.25 and 3.25.
  ASSERT_TRUE(CustomDataTagLib::SetElementCount(perPoint, 3).IsOk());
  ASSERT_TRUE(CustomDataTagLib::SwitchDataMode(perPoint, 1).IsOk());
  // The triangle's corners read points 0, 1, 2 and 2. Of the quad's corners, only the one naming
  // point 1 finds a stored value, 2.25; points 3 and 4 lie past the storage and point 9 does not
  // exist, so those corners get the default.
  const Float64 corners[8] = {
    1.25, 2.25, 3.25, 3.25, 2.25, testsupport::FLOAT_DEFAULT, testsupport::FLOAT_DEFAULT, testsupport::FLOAT_DEFAULT};
  for (Int32 entry = 0; entry < 8; ++entry)
    EXPECT_EQ(FloatAt(perPoint, entry), corners[entry]) << "entry " << entry;
  ASSERT_TRUE(CustomDataTagLib::SwitchDataMode(perPoint, 0).IsOk());
  // Switching back gives one entry per point of the mesh, 5, not the 3 that were stored.
  EXPECT_EQ(EntryCount(perPoint), 5);
}

TEST_F(TagDataTest, ModeSwitchEdgeCases)
{
  // Any non-zero mode is per corner.
  HostPtr<PolygonObject> cube = MakeCube();
  BaseTag* tag = AttachTag(cube.get(), VALUEKIND::INT, 0);
  // Mode 2 is accepted and stored as 1, rebuilding the cube's storage to 24 entries.
  ASSERT_TRUE(DataOf(tag)->SetMode(2).IsOk());
  EXPECT_EQ(DataOf(tag)->GetMode(), 1);
  EXPECT_EQ(EntryCount(tag), 24);

  // Per corner on a point object: the values are dropped, per point, success.
  HostPtr<BaseObject> points(BaseObject::Alloc(Opoint));
  BaseTag* onPoints = BaseTag::Alloc(testsupport::INT_TAG_ID);
  points->InsertTagLast(onPoints);
  // InitData takes the tag, the class id, an element count and a mode; here that is 3 elements per
  // point.
  ASSERT_TRUE(DataOf(onPoints)->InitData(onPoints, redov::Id(testsupport::INT_CLASS_ID), 3, 0).IsOk());
  ASSERT_TRUE(DataOf(onPoints)->SetMode(1).IsOk());
  // Asking for per corner on a point object ends in mode 0 with the class and storage gone, yet
  // SetMode still reports success.
  EXPECT_EQ(DataOf(onPoints)->GetMode(), 0);
  EXPECT_EQ(EntryCount(onPoints), -1);
  EXPECT_EQ(DataOf(onPoints)->GetDataClass(), nullptr);

  // A tag without object cannot switch.
  HostPtr<BaseTag> loose(BaseTag::Alloc(testsupport::INT_TAG_ID));
  EXPECT_TRUE(DataOf(loose.get())->SetMode(0).IsError());
}

TEST_F(TagDataTest, FailedModeSwitchLeavesModeClassAndValues)
{
  for (Int32 targetMode : {0, 1})
  {
    Bool succeeded = false;
    // Each step fails a later allocation on a fresh cube, until the switch gets through or the
    // step limit is reached.
    for (Int step = 1; !succeeded && step < 100; ++step)
    {
      SCOPED_TRACE(testing::Message() << "to mode " << targetMode << ", failure at " << step);
      HostPtr<PolygonObject> cube = MakeCube();
      // The tag starts in the other mode, so the switch has real work to do.
      BaseTag* tag = AttachTag(cube.get(), VALUEKIND::VECTOR, 1 - targetMode);
      FillValues(tag, VALUEKIND::VECTOR, 5);
      // The count is taken before the failing switch: 24 when starting per corner, 8 when starting
      // per point.
      const Int64 entries = EntryCount(tag);
      {
        redov::AllocFailureScope failure(step);
        succeeded = DataOf(tag)->SetMode(targetMode).IsOk();
      }
      // A successful pass ends the loop through its condition; only failed passes are checked.
      if (succeeded)
        continue;
      EXPECT_EQ(DataOf(tag)->GetMode(), 1 - targetMode);
      EXPECT_EQ(EntryCount(tag), entries);
      // A failed switch keeps the class, unlike the point-object case, where a successful switch
      // drops it.
      EXPECT_NE(DataOf(tag)->GetDataClass(), nullptr);
      ExpectValues(tag, VALUEKIND::VECTOR, 5);
    }
    EXPECT_TRUE(succeeded);
  }
}

TEST_F(TagDataTest, ModeParameterReadsAndSwitches)
{
  HostPtr<PolygonObject> cube = MakeCube();
  BaseTag* tag = AttachTag(cube.get(), VALUEKIND::FLOAT, 1);
  ParameterValue value;
  // The parameter reads as a Bool, true for per corner.
  ASSERT_TRUE(tag->ReadParameterValue(ParamId{CUSTOMDATATAG_PARAM_POLYVERTEX, 0}, value));
  EXPECT_TRUE(value.GetBool());
  ParameterValue off;
  // Written as Int32 0, which switches the tag to per point and rebuilds storage for the cube's 8
  // points.
  off.SetInt32(0);
  ASSERT_TRUE(tag->WriteParameterValue(ParamId{CUSTOMDATATAG_PARAM_POLYVERTEX, 0}, off));
  EXPECT_EQ(DataOf(tag)->GetMode(), 0);
  EXPECT_EQ(EntryCount(tag), 8);
  ASSERT_TRUE(tag->ReadParameterValue(ParamId{CUSTOMDATATAG_PARAM_POLYVERTEX, 0}, value));
  EXPECT_FALSE(value.GetBool());
}

TEST_F(TagDataTest, CustomIconOnlyPerCorner)
{
  HostPtr<PolygonObject> cube = MakeCube();
  BaseTag* tag = AttachTag(cube.get(), VALUEKIND::FLOAT, 1);
  IconData icon;
  // filled starts false and is set by the tag only when it supplies an icon.
  GetCustomIconData request{&icon, false};
  EXPECT_TRUE(tag->Message(MSG_GETCUSTOMICON, &request));
  EXPECT_TRUE(request.filled);
  ASSERT_NE(icon.bmp, nullptr);
  // Per corner, the icon is the bitmap registered under the float class's corner icon id.
  EXPECT_EQ(icon.bmp, GetIconBitmap(testsupport::FLOAT_CORNER_ICON_ID));

  ASSERT_TRUE(CustomDataTagLib::SwitchDataMode(tag, 0).IsOk());
  GetCustomIconData perPoint{&icon, false};
  // The reply is ignored; what matters is that per point the request stays unfilled.
  tag->Message(MSG_GETCUSTOMICON, &perPoint);
  EXPECT_FALSE(perPoint.filled);
}

TEST_F(TagDataTest, DescriptionIsTheClassesOwnOrTheBase)
{
  HostPtr<PolygonObject> cube = MakeCube();
  struct Row
  {
    const char* name;
    BaseTag* tag;
    Int32 expected;
  };
  HostPtr<BaseTag> fresh(BaseTag::Alloc(testsupport::INT_TAG_ID));
  // The Float class carries its own description resource, loaded under the float tag id. The Int
  // class and the class-less tag fall back to the base description.
  const Row rows[] = {
    {"class with a resource", AttachTag(cube.get(), VALUEKIND::FLOAT, 1), testsupport::FLOAT_TAG_ID},
    {"class without a resource", AttachTag(cube.get(), VALUEKIND::INT, 1), ID_CUSTOMDATATAG_BASEDESCRIPTION},
    {"no class yet", fresh.get(), ID_CUSTOMDATATAG_BASEDESCRIPTION},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    Description description;
    Int32 flags = 0;
    // flags comes back with DESCFLAGS_DONE in every row, whichever description was loaded.
    ASSERT_TRUE(GetNodeDescription(row.tag, &description, flags));
    EXPECT_EQ(description.GetLoadedId(), row.expected);
    EXPECT_EQ(flags & DESCFLAGS_DONE, DESCFLAGS_DONE);
  }
  // The base description is registered under the resource name shown.
  EXPECT_EQ(*FindDescription(ID_CUSTOMDATATAG_BASEDESCRIPTION), String("tcustomdatabase"));
}

TEST_F(TagDataTest, DrawingReachesTheDisplayObject)
{
  HostPtr<PolygonObject> cube = MakeCube();
  BaseTag* tag = AttachTag(cube.get(), VALUEKIND::FLOAT, 1);
  AttachTag(cube.get(), VALUEKIND::INT, 1);
  // The display log is shared test state: it counts display-object inits and draws, and with fail
  // set it makes display work fail. Of the two tags attached, one init is logged.
  testsupport::DisplayLog& log = testsupport::GetDisplayLog();
  EXPECT_EQ(log.inits, 1);
  BaseDraw view;
  BaseDrawHelp help;
  // The view sees two draw calls for the cube's tags, while the log records one display-object
  // draw.
  EXPECT_TRUE(DrawObjectTags(cube.get(), &view, &help));
  EXPECT_EQ(view.GetDrawCount(), 2);
  EXPECT_EQ(log.draws, 1);
  // Failing display makes DrawObjectTags report false; the flag is cleared at once so the steps
  // below are unaffected.
  log.fail = true;
  EXPECT_FALSE(DrawObjectTags(cube.get(), &view, &help));
  log.fail = false;

  // A class without display class releases the old display object.
  ASSERT_TRUE(DataOf(tag)->InitData(tag, redov::Id(testsupport::INT_CLASS_ID), 6, 1).IsOk());
  EXPECT_EQ(DataOf(tag)->GetDisplayClass(), nullptr);
}

TEST_F(TagDataTest, FailedInitialisationLeavesTheTag)
{
  HostPtr<PolygonObject> cube = MakeCube();
  BaseTag* tag = AttachTag(cube.get(), VALUEKIND::INT, 0);
  FillValues(tag, VALUEKIND::INT, 20);
  // Every failed InitData below must leave the per-point Int32 tag with its 8 seed-20 values.
  auto expectUnchanged = [&] {
    EXPECT_EQ(DataOf(tag)->GetMode(), 0);
    EXPECT_EQ(EntryCount(tag), 8);
    ExpectValues(tag, VALUEKIND::INT, 20);
  };
  // A null tag, an unknown class id and a negative count each fail before anything changes.
  EXPECT_TRUE(DataOf(tag)->InitData(nullptr, redov::Id(testsupport::FLOAT_CLASS_ID), 6, 1).IsError());
  EXPECT_TRUE(DataOf(tag)->InitData(tag, redov::Id("net.zoradero.test.none"), 6, 1).IsError());
  EXPECT_TRUE(DataOf(tag)->InitData(tag, redov::Id(testsupport::FLOAT_CLASS_ID), -1, 1).IsError());
  expectUnchanged();
  // A display object that fails to initialise also fails InitData, and the old content is kept.
  testsupport::GetDisplayLog().fail = true;
  EXPECT_TRUE(DataOf(tag)->InitData(tag, redov::Id(testsupport::FLOAT_CLASS_ID), 6, 1).IsError());
  testsupport::GetDisplayLog().fail = false;
  expectUnchanged();
  {
    // With allocation failing from the first step, InitData must fail without touching the tag.
    redov::AllocFailureScope failure(1, true);
    EXPECT_TRUE(DataOf(tag)->InitData(tag, redov::Id(testsupport::FLOAT_CLASS_ID), 6, 1).IsError());
  }
  expectUnchanged();
}

TEST_F(TagDataTest, CopyOfAnUninitialisedTagIsUninitialisedAndAFailedCopyChangesNothing)
{
  HostPtr<PolygonObject> cube = MakeCube();
  // Per corner with seed 2: the content that the failed copy must not disturb.
  BaseTag* target = AttachTag(cube.get(), VALUEKIND::FLOAT, 1);
  FillValues(target, VALUEKIND::FLOAT, 2);

  // The display object of the copy cannot be made: the target stays as it was.
  BaseTag* source = AttachTag(cube.get(), VALUEKIND::FLOAT, 0);
  testsupport::GetDisplayLog().fail = true;
  EXPECT_FALSE(source->CopyTo(target, COPYFLAGS::NONE));
  testsupport::GetDisplayLog().fail = false;
  EXPECT_EQ(DataOf(target)->GetMode(), 1);
  ExpectValues(target, VALUEKIND::FLOAT, 2);

  HostPtr<BaseTag> fresh(BaseTag::Alloc(testsupport::FLOAT_TAG_ID));
  // Reset strips class and storage, making this the uninitialised source.
  DataOf(fresh.get())->Reset();
  // Copying an uninitialised tag succeeds and makes the target uninitialised too: no storage and
  // no class.
  EXPECT_TRUE(fresh->CopyTo(target, COPYFLAGS::NONE));
  EXPECT_EQ(EntryCount(target), -1);
  EXPECT_EQ(DataOf(target)->GetDataClass(), nullptr);
  FileStream stream;
  // Without a class, the target then writes nothing.
  EXPECT_FALSE(target->WriteTagData(stream));
}

} // namespace
} // namespace customdatatest
