// Custom data tag classes for tests: a Float64 class with a non-zero default, a resource id,
// icons and a display class; an Int32 class and a Vector class without either; and a display
// class that records its calls and can be told to fail.
#pragma once

#include "redov/mesh_misc/customdatatagclass.h"
#include "veriri.h"

namespace testsupport
{

// Class ids, tag plugin ids and icons of the test classes.
inline constexpr const char* FLOAT_CLASS_ID = "net.zoradero.test.customdata.float";
inline constexpr const char* INT_CLASS_ID = "net.zoradero.test.customdata.int";
inline constexpr const char* VECTOR_CLASS_ID = "net.zoradero.test.customdata.vector";
inline constexpr const char* DISPLAY_CLASS_ID = "net.zoradero.test.customdata.display";
inline constexpr Int32 FLOAT_TAG_ID = 1000901;
inline constexpr Int32 INT_TAG_ID = 1000902;
inline constexpr Int32 VECTOR_TAG_ID = 1000903;
inline constexpr Int32 FLOAT_ICON_ID = 1000911;
inline constexpr Int32 FLOAT_CORNER_ICON_ID = 1000912;
// Default value of the Float64 class.
inline constexpr Float64 FLOAT_DEFAULT = 0.5;

// What the recording display objects saw, and whether their calls fail.
struct DisplayLog
{
  Int32 inits = 0;
  Int32 draws = 0;
  Int32 displayControls = 0;
  Int32 initDisplayControls = 0;
  Int32 freeDisplayControls = 0;
  Bool fail = false;
};
// The log of every recording display object.
DisplayLog& GetDisplayLog();

// Enters the three classes in the custom data tag class registry, the display class in the
// display class registry, and the Float64 class's icons and description.
redov::Result<void> RegisterTestCustomDataClasses();
// Removes everything RegisterTestCustomDataClasses entered and clears the display log.
void UnregisterTestCustomDataClasses();
// Enters an object that is not a custom data tag class in the class registry under id.
redov::Result<void> RegisterForeignCustomDataEntry(const char* id);
// Enters one more Float64 class under classId with plugin id pluginId.
redov::Result<void> RegisterExtraFloatClass(const char* classId, Int32 pluginId);
// Removes an entry added by the two functions above.
void UnregisterCustomDataEntry(const char* id);

} // namespace testsupport
