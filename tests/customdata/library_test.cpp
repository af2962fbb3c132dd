// The custom data tag library: counts, indices, wrong tags, attributes, display control and
// the installed table.
#include <limits>

#include "customdata_fixture.h"

namespace customdatatest
{
namespace
{
using LibraryTest = CustomDataTest;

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
  EXPECT_EQ(CustomDataTagLib::GetValue(perCorner, 2, 3), CustomDataTagLib::GetPointValue(perCorner, 11));
  const CustomDataTagLib::PolygonValues polygon = CustomDataTagLib::GetPolygonValues(perCorner, 2);
  for (Int32 k = 0; k < 4; ++k)
    EXPECT_TRUE(ValueEquals(VALUEKIND::INT, polygon.corner[k], MakeValue(VALUEKIND::INT, 8 + k)));

  ASSERT_TRUE(CustomDataTagLib::SetElementCount(perCorner, 5).IsOk());
  EXPECT_EQ(EntryCount(perCorner), 20);
  EXPECT_EQ(CustomDataTagLib::GetElementCount(perCorner), 5);

  redov::Result<const redov::DataType*> dataType = CustomDataTagLib::GetDataType(perCorner);
  ASSERT_TRUE(dataType.IsOk());
  EXPECT_EQ(dataType.GetValue()->size, sizeof(Int32));
}

TEST_F(LibraryTest, SettersCopyTheValueAndLeaveTheSourceAlone)
{
  HostPtr<PolygonObject> cube = MakeCube();
  BaseTag* tag = AttachTag(cube.get(), VALUEKIND::INT, 1);
  // Odd values and an odd-valued source: both stay as they are.
  const Int32 source = 7;
  CustomDataTagLib::SetValue(tag, &source, 1, 1);
  EXPECT_EQ(source, 7);
  EXPECT_EQ(*static_cast<const Int32*>(CustomDataTagLib::GetValue(tag, 1, 1)), 7);

  const Int32 a = 1, c = 3, d = 5;
  CustomDataTagLib::SetPolygonValues(tag, &a, nullptr, &c, &d, 1);
  EXPECT_EQ(*static_cast<const Int32*>(CustomDataTagLib::GetValue(tag, 1, 0)), 1);
  EXPECT_EQ(*static_cast<const Int32*>(CustomDataTagLib::GetValue(tag, 1, 1)), 7);
  EXPECT_EQ(*static_cast<const Int32*>(CustomDataTagLib::GetValue(tag, 1, 3)), 5);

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
    EXPECT_EQ(CustomDataTagLib::GetPolygonValues(tag, row.polygon).corner[0] == nullptr,
              row.polygon < 0 || row.polygon >= 6);
  }
  for (Int32 index : {-1, 24, std::numeric_limits<Int32>::max()})
  {
    SCOPED_TRACE(index);
    EXPECT_EQ(CustomDataTagLib::GetPointValue(tag, index), nullptr);
    EXPECT_EQ(CustomDataTagLib::GetPointValueWritable(tag, index), nullptr);
    CustomDataTagLib::SetPointValue(tag, &value, index);
    EXPECT_EQ(CustomDataTagLib::GetPointAttribute(tag, index)._class, nullptr);
  }
  ExpectValues(tag, VALUEKIND::FLOAT, 0);
}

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
    SCOPED_TRACE(tag ? tag->GetType() : 0);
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

  redov::MeshAttribute attribute = CustomDataTagLib::GetCornerAttribute(floats, 1, 2);
  ASSERT_NE(attribute._class, nullptr);
  EXPECT_EQ(attribute._class.Get(), DataOf(floats)->GetDataClass().Get());
  EXPECT_EQ(*static_cast<Float64*>(attribute._value), 1.25 + 6);

  CustomDataTagLib::SetCornerAttribute(floats, attribute, 0, 0);
  EXPECT_EQ(*static_cast<const Float64*>(CustomDataTagLib::GetValue(floats, 0, 0)), 1.25 + 6);
  // An Int32 attribute does not fit a Float64 tag.
  CustomDataTagLib::SetPointAttribute(floats, CustomDataTagLib::GetPointAttribute(ints, 3), 1);
  EXPECT_EQ(*static_cast<const Float64*>(CustomDataTagLib::GetPointValue(floats, 1)), 1.25 + 1);

  const Int references = attribute._class->GetReferenceCount();
  CustomDataTagLib::PolygonAttributes corners = CustomDataTagLib::GetPolygonAttributes(floats, 5);
  EXPECT_EQ(attribute._class->GetReferenceCount(), references + 4);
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
  EXPECT_TRUE(CustomDataTagLib::DisplayControl(tag, nullptr, other.get(), nullptr, nullptr, cds).IsOk());
  EXPECT_EQ(log.displayControls, 0);
  EXPECT_TRUE(CustomDataTagLib::DisplayControl(tag, nullptr, cube.get(), nullptr, nullptr, cds).IsOk());
  EXPECT_TRUE(CustomDataTagLib::InitDisplayControl(tag, nullptr, cube.get(), nullptr).IsOk());
  CustomDataTagLib::FreeDisplayControl(tag);
  EXPECT_EQ(log.displayControls, 1);
  EXPECT_EQ(log.initDisplayControls, 1);
  EXPECT_EQ(log.freeDisplayControls, 1);
  log.fail = true;
  EXPECT_TRUE(CustomDataTagLib::DisplayControl(tag, nullptr, cube.get(), nullptr, nullptr, cds).IsError());
  log.fail = false;

  // A class without display object: nothing to call, success.
  BaseTag* ints = AttachTag(cube.get(), VALUEKIND::INT, 1);
  EXPECT_TRUE(CustomDataTagLib::DisplayControl(ints, nullptr, cube.get(), nullptr, nullptr, cds).IsOk());
}

TEST_F(LibraryTest, AllocAndFreeTags)
{
  EXPECT_EQ(CustomDataTagLib::AllocTag(Tphong), nullptr);
  EXPECT_EQ(CustomDataTagLib::AllocTag(1000999), nullptr);
  BaseTag* tag = CustomDataTagLib::AllocTag(testsupport::VECTOR_TAG_ID);
  ASSERT_NE(tag, nullptr);
  EXPECT_TRUE(tag->IsInstanceOf(Tcustomdatabase));
  CustomDataTagLib::FreeTag(tag);
  EXPECT_EQ(tag, nullptr);
  CustomDataTagLib::FreeTag(tag);
}

TEST_F(LibraryTest, InstalledTableOffersTheFunctionsInOrder)
{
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
  GetElementCountFn getElementCount = GetLibraryFunction<GetElementCountFn>(LIBRARY_CUSTOMDATATAG, 9);
  GetDataModeFn getDataMode = GetLibraryFunction<GetDataModeFn>(LIBRARY_CUSTOMDATATAG, 6);
  ASSERT_NE(getElementCount, nullptr);
  EXPECT_EQ(getElementCount(tag), 6);
  EXPECT_EQ(getDataMode(tag), 1);
}

} // namespace
} // namespace customdatatest
