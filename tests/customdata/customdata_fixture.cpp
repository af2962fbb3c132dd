/*
 * Maps each value kind to its tag plugin id, class id and trace name, and builds seeded test
 * values as raw bytes. Builds the two test meshes and attaches, fills and checks custom data tags
 * through the installed library. SetUp registers the test classes, the tag description, the tags
 * and the library in that order, asserting on each step. TearDown frees the tag registrations
 * before unregistering the classes they were built from.
 */
#include "customdata_fixture.h"

#include <cstring>

namespace customdatatest
{

Int32 TagTypeOf(VALUEKIND kind)
{
  switch (kind)
  {
    case VALUEKIND::FLOAT: return testsupport::FLOAT_TAG_ID;
    case VALUEKIND::INT: return testsupport::INT_TAG_ID;
    case VALUEKIND::VECTOR: return testsupport::VECTOR_TAG_ID;
  }
  // Reached only for a value outside the three enumerators.
  return 0;
}

const char* ClassIdOf(VALUEKIND kind)
{
  switch (kind)
  {
    case VALUEKIND::FLOAT: return testsupport::FLOAT_CLASS_ID;
    case VALUEKIND::INT: return testsupport::INT_CLASS_ID;
    case VALUEKIND::VECTOR: return testsupport::VECTOR_CLASS_ID;
  }
  return "";
}

const char* NameOf(VALUEKIND kind)
{
  switch (kind)
  {
    case VALUEKIND::FLOAT: return "Float64";
    case VALUEKIND::INT: return "Int32";
    case VALUEKIND::VECTOR: return "Vector";
  }
  return "";
}

TestValue MakeValue(VALUEKIND kind, Int32 seed)
{
  TestValue value;
  switch (kind)
  {
    case VALUEKIND::FLOAT:
    {
      // Seed 3 gives 4.25, so each seed gives a different Float64.
      const Float64 f = 1.25 + seed;
      std::memcpy(value.bytes, &f, sizeof(f));
      break;
    }
    case VALUEKIND::INT:
    {
      // Seed 3 gives 7; every result is odd.
      const Int32 i = 2 * seed + 1;
      std::memcpy(value.bytes, &i, sizeof(i));
      break;
    }
    case VALUEKIND::VECTOR:
    {
      // Seed 2 gives (2, -2, 1).
      const Vector v(seed, -seed, 0.5 * seed);
      std::memcpy(value.bytes, &v, sizeof(v));
      break;
    }
  }
  return value;
}

Bool ValueEquals(VALUEKIND kind, const void* value, const TestValue& expected)
{
  if (!value)
    return false;
  // Only the kind's own leading bytes are compared, so the rest of the 24-byte buffer plays no
  // part.
  const std::size_t size = kind == VALUEKIND::FLOAT ? sizeof(Float64) : (kind == VALUEKIND::INT ? 4 : sizeof(Vector));
  return std::memcmp(value, expected.bytes, size) == 0;
}

HostPtr<PolygonObject> MakeCube()
{
  // Quads in order 0 to 5; polygon 2 is (0, 1, 5, 4).
  return testsupport::MakePolygonObject({Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0),
                                         Vector(0, 0, 1), Vector(1, 0, 1), Vector(1, 1, 1), Vector(0, 1, 1)},
                                        {CPolygon{0, 3, 2, 1}, CPolygon{4, 5, 6, 7}, CPolygon{0, 1, 5, 4},
                                         CPolygon{1, 2, 6, 5}, CPolygon{2, 3, 7, 6}, CPolygon{3, 0, 4, 7}});
}

HostPtr<PolygonObject> MakeTriangleAndQuad()
{
  // The first polygon repeats point 2 as its fourth corner, which makes it a triangle.
  return testsupport::MakePolygonObject(
    {Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(1, 1, 0), Vector(2, 1, 0)},
    {CPolygon{0, 1, 2, 2}, CPolygon{1, 3, 4, 2}});
}

// A null tag, or a tag whose node data is not CustomDataTagData, gives null.
CustomDataTagData* DataOf(BaseTag* tag) { return tag ? dynamic_cast<CustomDataTagData*>(tag->GetNodeData()) : nullptr; }

BaseTag* AttachTag(BaseObject* object, VALUEKIND kind, Int32 mode)
{
  BaseTag* tag = BaseTag::Alloc(TagTypeOf(kind));
  EXPECT_NE(tag, nullptr);
  if (!tag)
    return nullptr;
  object->InsertTagLast(tag);
  // The cast takes object to be a PolygonObject.
  const PolygonObject* polygonObject = static_cast<const PolygonObject*>(object);
  // Mode 0 sizes the tag by points (8 on the cube), any other mode by polygons (6 on the cube).
  const Int64 count = mode == 0 ? polygonObject->GetPointCount() : polygonObject->GetPolygonCount();
  // DataOf's result is used without a null check, so tag must be a custom data tag.
  EXPECT_TRUE(DataOf(tag)->InitData(tag, redov::Id(ClassIdOf(kind)), count, mode).IsOk());
  return tag;
}

Int64 EntryCount(BaseTag* tag) { return DataOf(tag)->GetData().GetCount(); }

void FillValues(BaseTag* tag, VALUEKIND kind, Int32 seed)
{
  // Per corner the entry count is four per polygon, so the cube gives 24 entries and entry i holds
  // seed + i.
  for (Int32 i = 0; i < EntryCount(tag); ++i)
  {
    const TestValue value = MakeValue(kind, seed + i);
    // The index is a flat entry index, not a point index.
    CustomDataTagLib::SetPointValue(tag, value.bytes, i);
  }
}

void ExpectValues(BaseTag* tag, VALUEKIND kind, Int32 seed)
{
  for (Int32 i = 0; i < EntryCount(tag); ++i)
    EXPECT_TRUE(ValueEquals(kind, CustomDataTagLib::GetPointValue(tag, i), MakeValue(kind, seed + i))) << "entry " << i;
}

void CustomDataTest::SetUp()
{
  // Classes must exist before tags are registered for them, and tags before the library is
  // installed.
  ASSERT_TRUE(testsupport::RegisterTestCustomDataClasses().IsOk());
  ASSERT_TRUE(RegisterCustomDataTagDescription());
  ASSERT_TRUE(RegisterCustomDataTags().IsOk());
  ASSERT_TRUE(InstallCustomDataTagLib());
}

void CustomDataTest::TearDown()
{
  // Undoes SetUp in reverse order.
  FreeCustomDataTagRegistrations();
  testsupport::UnregisterTestCustomDataClasses();
}

} // namespace customdatatest
