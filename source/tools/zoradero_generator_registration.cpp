/*
 * Registers the generator object with the host. It loads the icon and display name from the
 * module's resources first, and frees the icon once the host has answered.
 */
#include "tools/zoradero_generator_registration.h"

#include "tools/zoradero_generator.h"
#include "utils/modulestrings.h"
#include "veriri/objectplugin.h"

namespace
{
// String number of the generator's display name.
constexpr redov::Int32 STRING_GENERATOR_NAME = 1;
} // namespace

redov::Bool RegisterZoraderoGenerator()
{
  BaseBitmap* icon = LoadModuleIcon("ozoraderogen.tif");
  const String description("ozoraderogen");
  const String name = LoadModuleString(STRING_GENERATOR_NAME);
  const Bool registered = RegisterObjectPlugin(ID_ZORADERO_GENERATOR, name, OBJECT_GENERATOR, &ZoraderoGenerator::Alloc,
                                               description, icon, 0);
  // The icon is freed whether registration succeeded or failed.
  BaseBitmap::Free(icon);
  return registered;
}
