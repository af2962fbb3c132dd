// The custom data tag library: counts, indices, wrong tags, attributes, display control and
// the installed table.
#include <functional>
#include <iterator>
#include <limits>

#include "customdata_fixture.h"

namespace customdatatest
{
namespace
{
using LibraryTest = CustomDataTest;

// The cube has 6 polygons and 8 points, so the two tags report different element counts and modes.
TEST_F(LibraryTest, ElementCountsAndEntries)
{
  HostPtr<PolygonObject> cube = MakeCube();
  BaseTag* perCorner = AttachTag(cube.get(), VALUEKIND::INT, 1);
  BaseTag* perPoint = AttachTag(cube.get(), VALUEKIND::INT, 0);
  EXPECT_EQ(CustomDataTagLib::GetElementCount(perCorner), 6);
  EXPECT_EQ(CustomDataTagLib::GetElementCount(perPoint), 8);
  EXPECT_EQ(CustomDataTagLib::GetDataMode(perCorner), 1);
  EXPECT_EQ(CustomDataTagLib::GetDataMode(perPoint), 0);
  FillValues(perCorner, VALUEKIND::INT, 0);
  // Polygon 2 corner 3 is flat entry 2 * 4 + 3 = 11, so both calls must give the same pointer.
  EXPECT_EQ(CustomDataTagLib::GetValue(perCorner, 2, 3), CustomDataTagLib::GetPointValue(perCorner, 11));
  const CustomDataTagLib::PolygonValues polygon = CustomDataTagLib::GetPolygonValues(perCorner, 2);
  // The corners of polygon 2 are entries 8 to 11, which were filled with seeds 8 + k.
  for (Int32 k = 0; k < 4; ++k)
    EXPECT_TRUE(ValueEquals(VALUEKIND::INT, polygon.corner[k], MakeValue(VALUEKIND::INT, 8 + k)));

  // Shrinking to 5 polygons leaves 5 * 4 = 20 entries.
  ASSERT_TRUE(CustomDataTagLib::SetElementCount(perCorner, 5).IsOk());
  EXPECT_EQ(EntryCount(perCorner), 20);
  EXPECT_EQ(CustomDataTagLib::GetElementCount(perCorner), 5);

  redov::Result<const redov::DataType*> dataType = CustomDataTagLib::GetDataType(perCorner);
  ASSERT_TRUE(dataType.IsOk());
  // The Int32 class stores 4 bytes per entry.
  EXPECT_EQ(dataType.GetValue()->size, sizeof(Int32));
}

TEST_F(LibraryTest, SettersCopyTheValueAndLeaveTheSourceAlone)
{
  HostPtr<PolygonObject> cube = MakeCube();
  BaseTag* tag = AttachTag(cube.get(), VALUEKIND::INT, 1);
  // Odd values and an odd-valued source: both stay as they are.
  const Int32 source = 7;
  // Writes polygon 1 corner 1, which is flat entry 5.
  CustomDataTagLib::SetValue(tag, &source, 1, 1);
  EXPECT_EQ(source, 7);
  EXPECT_EQ(*static_cast<const Int32*>(CustomDataTagLib::GetValue(tag, 1, 1)), 7);

  const Int32 a = 1, c = 3, d = 5;
  // The null second corner leaves that corner at 7, while the other three take 1, 3 and 5.
  CustomDataTagLib::SetPolygonValues(tag, &a, nullptr, &c, &d, 1);
  EXPECT_EQ(*static_cast<const Int32*>(CustomDataTagLib::GetValue(tag, 1, 0)), 1);
  EXPECT_EQ(*static_cast<const Int32*>(CustomDataTagLib::GetValue(tag, 1, 1)), 7);
  EXPECT_EQ(*static_cast<const Int32*>(CustomDataTagLib::GetValue(tag, 1, 3)), 5);

  // The writable pointer points into the tag's storage, so writing through it changes the entry
  // read back below.
  Int32* writable = static_cast<Int32*>(CustomDataTagLib::GetValueWritable(tag, 1, 2));
  ASSERT_NE(writable, nullptr);
  *writable = 9;
  EXPECT_EQ(*static_cast<const Int32*>(CustomDataTagLib::GetValue(tag, 1, 2)), 9);
}

TEST_F(LibraryTest, BadIndicesAnswerNullAndChangeNothing)
{
  HostPtr<PolygonObject> cube = MakeCube();
  BaseTag* tag = AttachTag(cube.get(), VALUEKIND::FLOAT, 1);
  FillValues(tag, VALUEKIND::FLOAT, 0);
  const Float64 value = -3.0;
  struct Row
  {
    const char* name;
    Int32 polygon;
    Int32 corner;
  };
  // Corners outside 0 to 3, polygons outside 0 to 5, and the largest Int32 polygon, whose flat
  // index polygon * 4 + corner does not fit in Int32.
  const Row rows[] = {
    {"corner 4", 2, 4},
    {"negative corner", 2, -1},
    {"negative polygon", -1, 0},
    {"polygon past the end", 6, 0},
    {"largest polygon", std::numeric_limits<Int32>::max(), 3},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CustomDataTagLib::GetValue(tag, row.polygon, row.corner), nullptr);
    EXPECT_EQ(CustomDataTagLib::GetValueWritable(tag, row.polygon, row.corner), nullptr);
    CustomDataTagLib::SetValue(tag, &value, row.polygon, row.corner);
    EXPECT_EQ(CustomDataTagLib::GetCornerAttribute(tag, row.polygon, row.corner)._value, nullptr);
    // The polygon getter looks only at the polygon, so for polygon 2 corner 0 is still found even
    // though the row's corner is bad.
    EXPECT_EQ(CustomDataTagLib::GetPolygonValues(tag, row.polygon).corner[0] == nullptr,
              row.polygon < 0 || row.polygon >= 6);
  }
  // With 24 entries, index 24 is one past the end.
  for (Int32 index : {-1, 24, std::numeric_limits<Int32>::max()})
  {
    SCOPED_TRACE(index);
    EXPECT_EQ(CustomDataTagLib::GetPointValue(tag, index), nullptr);
    EXPECT_EQ(CustomDataTagLib::GetPointValueWritable(tag, index), nullptr);
    CustomDataTagLib::SetPointValue(tag, &value, index);
    EXPECT_EQ(CustomDataTagLib::GetPointAttribute(tag, index)._class, nullptr);
  }
  // None of the refused writes may have touched the stored values.
  ExpectValues(tag, VALUEKIND::FLOAT, 0);
}

// A null tag, a phong tag and the cube's point tag all lack custom data.
TEST_F(LibraryTest, TagsWithoutCustomDataCountAsHavingNoTagData)
{
  HostPtr<PolygonObject> cube = MakeCube();
  BaseTag* phong = BaseTag::Alloc(Tphong);
  cube->InsertTagLast(phong);
  BaseTag* points = cube->GetTag(Tpoint);
  const Float64 value = 1.0;
  ControlDisplayStruct cds;
  for (BaseTag* tag : {static_cast<BaseTag*>(nullptr), phong, points})
  {
    // Null tags are traced as type 0.
    SCOPED_TRACE(tag ? tag->GetType() : 0);
    // Mode 0 and count -1 are the answers given for a tag without custom data.
    EXPECT_EQ(CustomDataTagLib::GetDataMode(tag), 0);
    EXPECT_EQ(CustomDataTagLib::GetElementCount(tag), -1);
    EXPECT_TRUE(CustomDataTagLib::GetDataClass(tag).IsError());
    EXPECT_TRUE(CustomDataTagLib::GetDataType(tag).IsError());
    EXPECT_TRUE(CustomDataTagLib::GetData(tag).IsError());
    EXPECT_TRUE(CustomDataTagLib::GetDataConst(tag).IsError());
    EXPECT_TRUE(CustomDataTagLib::SetElementCount(tag, 3).IsError());
    EXPECT_TRUE(CustomDataTagLib::SwitchDataMode(tag, 1).IsError());
    EXPECT_TRUE(CustomDataTagLib::InitTag(tag).IsError());
    EXPECT_EQ(CustomDataTagLib::GetPointValue(tag, 0), nullptr);
    EXPECT_EQ(CustomDataTagLib::GetValueWritable(tag, 0, 0), nullptr);
    // Setters on such tags do nothing and report nothing.
    CustomDataTagLib::SetPointValue(tag, &value, 0);
    CustomDataTagLib::SetDataMode(tag, 1);
    EXPECT_EQ(CustomDataTagLib::GetPointAttribute(tag, 0)._class, nullptr);
    EXPECT_TRUE(CustomDataTagLib::DisplayControl(tag, nullptr, cube.get(), nullptr, nullptr, cds).IsError());
    EXPECT_TRUE(CustomDataTagLib::InitDisplayControl(tag, nullptr, cube.get(), nullptr).IsError());
    CustomDataTagLib::FreeDisplayControl(tag);
  }
  // The point tag kept its points.
  EXPECT_EQ(points->GetElementCount(), 8);
}

TEST_F(LibraryTest, AttributesCarryTheClassAndNeedTheSameDataType)
{
  HostPtr<PolygonObject> cube = MakeCube();
  BaseTag* floats = AttachTag(cube.get(), VALUEKIND::FLOAT, 1);
  BaseTag* ints = AttachTag(cube.get(), VALUEKIND::INT, 1);
  FillValues(floats, VALUEKIND::FLOAT, 0);
  FillValues(ints, VALUEKIND::INT, 0);

  // Polygon 1 corner 2 is entry 6, which holds 1.25 + 6.
  redov::MeshAttribute attribute = CustomDataTagLib::GetCornerAttribute(floats, 1, 2);
  ASSERT_NE(attribute._class, nullptr);
  EXPECT_EQ(attribute._class.Get(), DataOf(floats)->GetDataClass().Get());
  EXPECT_EQ(*static_cast<Float64*>(attribute._value), 1.25 + 6);

  // Copies the attribute's value into polygon 0 corner 0.
  CustomDataTagLib::SetCornerAttribute(floats, attribute, 0, 0);
  EXPECT_EQ(*static_cast<const Float64*>(CustomDataTagLib::GetValue(floats, 0, 0)), 1.25 + 6);
  // An Int32 attribute does not fit a Float64 tag.
  CustomDataTagLib::SetPointAttribute(floats, CustomDataTagLib::GetPointAttribute(ints, 3), 1);
  // The Int32 attribute was refused, so entry 1 keeps its seed-1 value.
  EXPECT_EQ(*static_cast<const Float64*>(CustomDataTagLib::GetPointValue(floats, 1)), 1.25 + 1);

  const Int references = attribute._class->GetReferenceCount();
  CustomDataTagLib::PolygonAttributes corners = CustomDataTagLib::GetPolygonAttributes(floats, 5);
  // Each of the four corner attributes holds its own reference to the class.
  EXPECT_EQ(attribute._class->GetReferenceCount(), references + 4);
  // Polygon 5's corners (entries 20 to 23) go into polygon 4 reversed, so corner k gets entry 23 -
  // k; corner 0 gets 1.25 + 23.
  CustomDataTagLib::SetPolygonAttributes(floats, corners.corner[3], corners.corner[2], corners.corner[1],
                                         corners.corner[0], 4);
  for (Int32 k = 0; k < 4; ++k)
    EXPECT_EQ(*static_cast<const Float64*>(CustomDataTagLib::GetValue(floats, 4, k)), 1.25 + 20 + 3 - k);
}

TEST_F(LibraryTest, DisplayControlReachesTheDisplayObjectOfTheTagsObjectOnly)
{
  HostPtr<PolygonObject> cube = MakeCube();
  HostPtr<PolygonObject> other = MakeCube();
  BaseTag* tag = AttachTag(cube.get(), VALUEKIND::FLOAT, 1);
  ControlDisplayStruct cds;
  testsupport::DisplayLog& log = testsupport::GetDisplayLog();
  // The tag is on the cube, not on other, so the display object is not reached and the count stays
  // 0.
  EXPECT_TRUE(CustomDataTagLib::DisplayControl(tag, nullptr, other.get(), nullptr, nullptr, cds).IsOk());
  EXPECT_EQ(log.displayControls, 0);
  EXPECT_TRUE(CustomDataTagLib::DisplayControl(tag, nullptr, cube.get(), nullptr, nullptr, cds).IsOk());
  EXPECT_TRUE(CustomDataTagLib::InitDisplayControl(tag, nullptr, cube.get(), nullptr).IsOk());
  CustomDataTagLib::FreeDisplayControl(tag);
  // Only the calls made with the cube were counted, one each.
  EXPECT_EQ(log.displayControls, 1);
  EXPECT_EQ(log.initDisplayControls, 1);
  EXPECT_EQ(log.freeDisplayControls, 1);
  // With fail set, the display object's error comes back to the caller.
  log.fail = true;
  EXPECT_TRUE(CustomDataTagLib::DisplayControl(tag, nullptr, cube.get(), nullptr, nullptr, cds).IsError());
  log.fail = false;

  // A class without display object: nothing to call, success.
  BaseTag* ints = AttachTag(cube.get(), VALUEKIND::INT, 1);
  EXPECT_TRUE(CustomDataTagLib::DisplayControl(ints, nullptr, cube.get(), nullptr, nullptr, cds).IsOk());
}

TEST_F(LibraryTest, AllocAndFreeTags)
{
  // Only custom data tag ids are allocated; phong and 1000999 give null.
  EXPECT_EQ(CustomDataTagLib::AllocTag(Tphong), nullptr);
  EXPECT_EQ(CustomDataTagLib::AllocTag(1000999), nullptr);
  BaseTag* tag = CustomDataTagLib::AllocTag(testsupport::VECTOR_TAG_ID);
  ASSERT_NE(tag, nullptr);
  // Every custom data tag is an instance of the custom data base type.
  EXPECT_TRUE(tag->IsInstanceOf(Tcustomdatabase));
  CustomDataTagLib::FreeTag(tag);
  // FreeTag takes the pointer by reference and sets it to null.
  EXPECT_EQ(tag, nullptr);
  // Freeing the now null pointer again must do nothing.
  CustomDataTagLib::FreeTag(tag);
}

// Function slot n of the installed table, typed as function; expects it to be that function (the
// table's order).
template <typename FN>
FN Slot(Int32 n, FN function)
{
  // Reads entry n of the table as FN and compares its address with the library function itself, so
  // a slot out of order fails here.
  FN slot = GetLibraryFunction<FN>(LIBRARY_CUSTOMDATATAG, n);
  EXPECT_EQ(reinterpret_cast<void*>(slot), reinterpret_cast<void*>(function)) << "slot " << n;
  return slot;
}

// True when entry of tag holds the Float64 test value of seed.
Bool EntryHolds(BaseTag* tag, Int32 entry, Int32 seed)
{
  // Entry is a flat index; seed 7 means 8.25.
  return ValueEquals(VALUEKIND::FLOAT, CustomDataTagLib::GetPointValue(tag, entry), MakeValue(VALUEKIND::FLOAT, seed));
}

TEST_F(LibraryTest, InstalledTableOffersTheFunctionsInOrder)
{
  // The table is accepted when 27 functions are asked for and refused when 28 are, so it holds
  // exactly 27 slots.
  LibraryHeader* table = CheckLibrary(LIBRARY_CUSTOMDATATAG, 27);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->header, 1000);
  EXPECT_EQ(table->size, 224);
  EXPECT_EQ(CheckLibrary(LIBRARY_CUSTOMDATATAG, 28), nullptr);
  EXPECT_EQ(GetLibraryRegistration(LIBRARY_CUSTOMDATATAG), 17);

  HostPtr<PolygonObject> cube = MakeCube();
  BaseTag* tag = AttachTag(cube.get(), VALUEKIND::FLOAT, 1);
  using GetElementCountFn = Int (*)(const BaseTag*);
  using GetDataModeFn = Int32 (*)(const BaseTag*);
  // The functions are called through the table, not directly, to check the slots themselves.
  GetElementCountFn getElementCount = GetLibraryFunction<GetElementCountFn>(LIBRARY_CUSTOMDATATAG, 9);
  GetDataModeFn getDataMode = GetLibraryFunction<GetDataModeFn>(LIBRARY_CUSTOMDATATAG, 6);
  ASSERT_NE(getElementCount, nullptr);
  EXPECT_EQ(getElementCount(tag), 6);
  EXPECT_EQ(getDataMode(tag), 1);
}

TEST_F(LibraryTest, EveryFunctionOfTheTableAnswersThroughIt)
{
  // Each row calls its slot of the installed table once on a per-corner Float64 tag of the cube
  // whose entry i holds value i (polygon 2's corners are entries 8 to 11), and checks the answer.
  namespace lib = CustomDataTagLib;
  using testsupport::FLOAT_TAG_ID;
  // 1.25 + 7 = 8.25, a value no entry holds before a row writes it.
  const TestValue seven = MakeValue(VALUEKIND::FLOAT, 7);
  struct Row
  {
    Int32 slot;
    const char* name;
    // Each row gets a fresh cube and tag, so no row sees another's writes.
    std::function<void(PolygonObject& cube, BaseTag* tag)> run;
  };
  const Row rows[] = {
    {1, "AllocTag",
     [](PolygonObject&, BaseTag*) {
       BaseTag* made = Slot(1, &lib::AllocTag)(FLOAT_TAG_ID);
       ASSERT_NE(made, nullptr);
       EXPECT_EQ(made->GetType(), FLOAT_TAG_ID);
       // A tag made by AllocTag and not yet initialised has zero elements.
       EXPECT_EQ(lib::GetElementCount(made), 0);
       lib::FreeTag(made);
     }},
    {2, "FreeTag",
     [](PolygonObject&, BaseTag*) {
       BaseTag* made = lib::AllocTag(FLOAT_TAG_ID);
       ASSERT_NE(made, nullptr);
       Slot(2, &lib::FreeTag)(made);
       // The slot function nulls the caller's pointer just as FreeTag does.
       EXPECT_EQ(made, nullptr);
     }},
    {3, "InitTag",
     [](PolygonObject& cube, BaseTag*) {
       BaseTag* fresh = BaseTag::Alloc(FLOAT_TAG_ID);
       ASSERT_NE(fresh, nullptr);
       cube.InsertTagLast(fresh);
       // InitTag sizes the tag from the object it sits on: the cube's 6 polygons.
       EXPECT_TRUE(Slot(3, &lib::InitTag)(fresh).IsOk());
       EXPECT_EQ(lib::GetElementCount(fresh), 6);
     }},
    {4, "GetDataClass",
     [](PolygonObject&, BaseTag* tag) {
       redov::Result<redov::StrongRef<redov::CustomDataTagClassInterface>> dataClass = Slot(4, &lib::GetDataClass)(tag);
       ASSERT_TRUE(dataClass.IsOk());
       EXPECT_EQ(dataClass.GetValue().Get(), DataOf(tag)->GetDataClass().Get());
     }},
    {5, "GetDataType",
     [](PolygonObject&, BaseTag* tag) {
       redov::Result<const redov::DataType*> dataType = Slot(5, &lib::GetDataType)(tag);
       ASSERT_TRUE(dataType.IsOk());
       EXPECT_EQ(dataType.GetValue()->size, sizeof(Float64));
     }},
    {6, "GetDataMode", [](PolygonObject&, BaseTag* tag) { EXPECT_EQ(Slot(6, &lib::GetDataMode)(tag), 1); }},
    {7, "SetDataMode",
     [](PolygonObject& cube, BaseTag*) {
       BaseTag* perPoint = AttachTag(&cube, VALUEKIND::FLOAT, 0);
       FillValues(perPoint, VALUEKIND::FLOAT, 0);
       // Going from per point to per corner, each corner copies its point's value.
       Slot(7, &lib::SetDataMode)(perPoint, 1);
       EXPECT_EQ(lib::GetDataMode(perPoint), 1);
       // Polygon 1 of the cube is (4, 5, 6, 7): each corner takes its point's value.
       EXPECT_TRUE(ValueEquals(VALUEKIND::FLOAT, lib::GetValue(perPoint, 1, 2), MakeValue(VALUEKIND::FLOAT, 6)));
     }},
    {8, "SetElementCount",
     [](PolygonObject&, BaseTag* tag) {
       EXPECT_TRUE(Slot(8, &lib::SetElementCount)(tag, 5).IsOk());
       // 5 polygons * 4 corners = 20 entries.
       EXPECT_EQ(EntryCount(tag), 20);
     }},
    {9, "GetElementCount", [](PolygonObject&, BaseTag* tag) { EXPECT_EQ(Slot(9, &lib::GetElementCount)(tag), 6); }},
    {10, "GetPointValue",
     [](PolygonObject&, BaseTag* tag) {
       // Entry 11 holds seed 11, that is 12.25.
       EXPECT_TRUE(
         ValueEquals(VALUEKIND::FLOAT, Slot(10, &lib::GetPointValue)(tag, 11), MakeValue(VALUEKIND::FLOAT, 11)));
     }},
    {11, "GetPointValueWritable",
     [](PolygonObject&, BaseTag* tag) {
       Float64* value = static_cast<Float64*>(Slot(11, &lib::GetPointValueWritable)(tag, 11));
       ASSERT_NE(value, nullptr);
       *value = 1.25 + 7;
       // Entry 11 now holds 8.25, the seed-7 value.
       EXPECT_TRUE(EntryHolds(tag, 11, 7));
     }},
    {12, "SetPointValue",
     [&](PolygonObject&, BaseTag* tag) {
       Slot(12, &lib::SetPointValue)(tag, seven.bytes, 11);
       EXPECT_TRUE(EntryHolds(tag, 11, 7));
       // The neighbouring entry must keep its own value.
       EXPECT_TRUE(EntryHolds(tag, 10, 10));
     }},
    {13, "GetValue",
     [](PolygonObject&, BaseTag* tag) {
       // Polygon 2 corner 3 is entry 11.
       EXPECT_TRUE(ValueEquals(VALUEKIND::FLOAT, Slot(13, &lib::GetValue)(tag, 2, 3), MakeValue(VALUEKIND::FLOAT, 11)));
     }},
    {14, "GetValueWritable",
     [](PolygonObject&, BaseTag* tag) {
       Float64* value = static_cast<Float64*>(Slot(14, &lib::GetValueWritable)(tag, 2, 3));
       ASSERT_NE(value, nullptr);
       *value = 1.25 + 7;
       EXPECT_TRUE(EntryHolds(tag, 11, 7));
     }},
    {15, "SetValue",
     [&](PolygonObject&, BaseTag* tag) {
       Slot(15, &lib::SetValue)(tag, seven.bytes, 2, 3);
       EXPECT_TRUE(EntryHolds(tag, 11, 7));
       // Entry 12 is the first corner of polygon 3 and must stay unchanged.
       EXPECT_TRUE(EntryHolds(tag, 12, 12));
     }},
    {16, "GetPolygonValues",
     [](PolygonObject&, BaseTag* tag) {
       const lib::PolygonValues values = Slot(16, &lib::GetPolygonValues)(tag, 2);
       for (Int32 k = 0; k < 4; ++k)
         EXPECT_TRUE(ValueEquals(VALUEKIND::FLOAT, values.corner[k], MakeValue(VALUEKIND::FLOAT, 8 + k))) << k;
     }},
    {17, "GetPolygonValuesWritable",
     [](PolygonObject&, BaseTag* tag) {
       const lib::PolygonValuesWritable values = Slot(17, &lib::GetPolygonValuesWritable)(tag, 2);
       // Both ways must point at the same storage.
       for (Int32 k = 0; k < 4; ++k)
         EXPECT_EQ(values.corner[k], lib::GetValueWritable(tag, 2, k)) << k;
     }},
    {18, "SetPolygonValues",
     [&](PolygonObject&, BaseTag* tag) {
       // The null second corner leaves entry 9 unchanged.
       Slot(18, &lib::SetPolygonValues)(tag, seven.bytes, nullptr, seven.bytes, seven.bytes, 2);
       EXPECT_TRUE(EntryHolds(tag, 8, 7));
       EXPECT_TRUE(EntryHolds(tag, 9, 9));
       EXPECT_TRUE(EntryHolds(tag, 10, 7));
       EXPECT_TRUE(EntryHolds(tag, 11, 7));
     }},
    {19, "GetPointAttribute",
     [](PolygonObject&, BaseTag* tag) {
       const redov::MeshAttribute attribute = Slot(19, &lib::GetPointAttribute)(tag, 11);
       EXPECT_EQ(attribute._class.Get(), DataOf(tag)->GetDataClass().Get());
       EXPECT_TRUE(ValueEquals(VALUEKIND::FLOAT, attribute._value, MakeValue(VALUEKIND::FLOAT, 11)));
     }},
    {20, "SetPointAttribute",
     [](PolygonObject&, BaseTag* tag) {
       // Copies entry 7's value, 8.25, into entry 11.
       Slot(20, &lib::SetPointAttribute)(tag, lib::GetPointAttribute(tag, 7), 11);
       EXPECT_TRUE(EntryHolds(tag, 11, 7));
     }},
    {21, "GetCornerAttribute",
     [](PolygonObject&, BaseTag* tag) {
       const redov::MeshAttribute attribute = Slot(21, &lib::GetCornerAttribute)(tag, 2, 3);
       EXPECT_EQ(attribute._class.Get(), DataOf(tag)->GetDataClass().Get());
       EXPECT_TRUE(ValueEquals(VALUEKIND::FLOAT, attribute._value, MakeValue(VALUEKIND::FLOAT, 11)));
     }},
    {22, "SetCornerAttribute",
     [](PolygonObject&, BaseTag* tag) {
       Slot(22, &lib::SetCornerAttribute)(tag, lib::GetPointAttribute(tag, 7), 2, 3);
       EXPECT_TRUE(EntryHolds(tag, 11, 7));
     }},
    {23, "GetPolygonAttributes",
     [](PolygonObject&, BaseTag* tag) {
       const lib::PolygonAttributes attributes = Slot(23, &lib::GetPolygonAttributes)(tag, 2);
       for (Int32 k = 0; k < 4; ++k)
       {
         EXPECT_EQ(attributes.corner[k]._class.Get(), DataOf(tag)->GetDataClass().Get()) << k;
         EXPECT_TRUE(ValueEquals(VALUEKIND::FLOAT, attributes.corner[k]._value, MakeValue(VALUEKIND::FLOAT, 8 + k)))
           << k;
       }
     }},
    {24, "SetPolygonAttributes",
     [](PolygonObject&, BaseTag* tag) {
       // Polygon 1's corners (entries 4 to 7) into polygon 2 in reverse order.
       lib::PolygonAttributes source = lib::GetPolygonAttributes(tag, 1);
       // Entries 7, 6, 5, 4 go to entries 8 to 11, so entry 8 + k holds seed 7 - k.
       Slot(24, &lib::SetPolygonAttributes)(tag, source.corner[3], source.corner[2], source.corner[1], source.corner[0],
                                            2);
       for (Int32 k = 0; k < 4; ++k)
         EXPECT_TRUE(EntryHolds(tag, 8 + k, 7 - k)) << k;
     }},
    {25, "DisplayControl",
     [](PolygonObject& cube, BaseTag* tag) {
       ControlDisplayStruct cds;
       const Int32 before = testsupport::GetDisplayLog().displayControls;
       EXPECT_TRUE(Slot(25, &lib::DisplayControl)(tag, nullptr, &cube, nullptr, nullptr, cds).IsOk());
       // The per-corner Float64 class has a display object, so each call is counted.
       EXPECT_EQ(testsupport::GetDisplayLog().displayControls, before + 1);
     }},
    {26, "InitDisplayControl",
     [](PolygonObject& cube, BaseTag* tag) {
       const Int32 before = testsupport::GetDisplayLog().initDisplayControls;
       EXPECT_TRUE(Slot(26, &lib::InitDisplayControl)(tag, nullptr, &cube, nullptr).IsOk());
       EXPECT_EQ(testsupport::GetDisplayLog().initDisplayControls, before + 1);
     }},
    {27, "FreeDisplayControl",
     [](PolygonObject&, BaseTag* tag) {
       const Int32 before = testsupport::GetDisplayLog().freeDisplayControls;
       Slot(27, &lib::FreeDisplayControl)(tag);
       EXPECT_EQ(testsupport::GetDisplayLog().freeDisplayControls, before + 1);
     }},
  };
  // The rows must cover every slot of the table once, in slot order.
  ASSERT_EQ(std::size(rows), 27u);
  for (Int32 n = 0; n < 27; ++n)
  {
    const Row& row = rows[n];
    SCOPED_TRACE(row.name);
    // Row n must be slot n + 1, so the rows never drift out of step with the table.
    ASSERT_EQ(row.slot, n + 1);
    ASSERT_NE(CheckLibrary(LIBRARY_CUSTOMDATATAG, row.slot), nullptr);
    // A fresh cube and a fresh tag with entry i at seed i for each row.
    HostPtr<PolygonObject> cube = MakeCube();
    BaseTag* tag = AttachTag(cube.get(), VALUEKIND::FLOAT, 1);
    FillValues(tag, VALUEKIND::FLOAT, 0);
    row.run(*cube, tag);
  }
}

} // namespace
} // namespace customdatatest
