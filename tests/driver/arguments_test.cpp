// The driver's argument checks: every refused call leaves the object, the cache and the message
// log as they were; an offset of zero is nothing to do.
#include <cmath>
#include <limits>

#include "driver_fixture.h"
#include "tools/zoradero.h"
#include "utils/meshobject_sync.h"

using namespace redov;
using namespace drivertest;
using testsupport::HostPtr;

namespace
{

// The object given to the call: the strip, no object at all, or an object allocated as Onull.
enum class ObjectKind
{
  POLYGON,
  NONE,
  NULL_OBJECT,
};

struct ArgumentRow
{
  const char* name;
  ObjectKind object;
  bool document;
  bool parameters;
  Float64 offset;
  const char* message; // null: success without any change
};

constexpr Float64 kNaN = std::numeric_limits<Float64>::quiet_NaN();
constexpr Float64 kInf = std::numeric_limits<Float64>::infinity();

// The no-document rows show the argument checks run before the zero-offset case. NaN and infinity
// of either sign are refused, while both 0 and -0 succeed without change.
const ArgumentRow kRows[] = {
  {"no document", ObjectKind::POLYGON, false, true, 10.0, "Zoradero: invalid BaseDocument argument"},
  {"no document, offset 0", ObjectKind::POLYGON, false, true, 0.0, "Zoradero: invalid BaseDocument argument"},
  {"no parameters", ObjectKind::POLYGON, true, false, 10.0, "Zoradero: invalid BaseContainer argument"},
  {"no object", ObjectKind::NONE, true, true, 10.0, "Zoradero: invalid BaseObject argument"},
  {"null object", ObjectKind::NULL_OBJECT, true, true, 10.0, "Zoradero: invalid BaseObject argument"},
  {"NaN offset", ObjectKind::POLYGON, true, true, kNaN, "Zoradero: invalid offset argument"},
  {"negative NaN offset", ObjectKind::POLYGON, true, true, -kNaN, "Zoradero: invalid offset argument"},
  {"infinite offset", ObjectKind::POLYGON, true, true, kInf, "Zoradero: invalid offset argument"},
  {"negative infinite offset", ObjectKind::POLYGON, true, true, -kInf, "Zoradero: invalid offset argument"},
  {"offset 0", ObjectKind::POLYGON, true, true, 0.0, nullptr},
  {"offset -0", ObjectKind::POLYGON, true, true, -0.0, nullptr},
};

using ArgumentTest = DriverTest;

} // namespace

TEST_F(ArgumentTest, RefusedOrEmptyCallsChangeNothing)
{
  for (const ArgumentRow& row : kRows)
  {
    SCOPED_TRACE(row.name);
    HostPtr<BaseDocument> doc = testsupport::MakeDocument();
    HostPtr<PolygonObject> polygon = testsupport::MakeQuadStrip(3);
    // Allocated in every row, so its message log can be checked even when it is not passed.
    HostPtr<BaseObject> nullObject(BaseObject::Alloc(Onull));
    BaseContainer parameters;
    BaseObject* object = nullptr;
    if (row.object == ObjectKind::POLYGON)
      object = polygon.get();
    else if (row.object == ObjectKind::NULL_OBJECT)
      object = nullObject.get();
    // The strip is copied before the call and compared after it, whether or not it was the object
    // passed.
    const ObjectCopy before = CopyObject(*polygon);
    const SelectionIndexList wholeMesh;

    const Result<void> result =
      Zoradero(object, row.document ? doc.get() : nullptr, row.parameters ? &parameters : nullptr,
               SettingsWithOffset(row.offset), wholeMesh);

    if (row.message)
    {
      ASSERT_TRUE(result.IsError());
      EXPECT_TRUE(result.GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
      EXPECT_EQ(result.GetError().GetMessage(), row.message);
    }
    else
    {
      EXPECT_TRUE(result.IsOk()) << result.GetError().ToString();
    }
    // Every row, refused or not, must leave the strip unchanged, post no messages on either object
    // and leave the state cache count at 0.
    EXPECT_EQ(CopyObject(*polygon), before);
    EXPECT_EQ(polygon->GetMessageLog().GetCount(), 0);
    EXPECT_EQ(nullObject->GetMessageLog().GetCount(), 0);
    EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);
  }
}
