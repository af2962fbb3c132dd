#include "tools/zoradero_generator_registration.h"

#include <filesystem>

#include "tools/zoradero_generator.h"
#include "utils/modulestrings.h"
#include "veriri/objectplugin.h"

namespace
{
// String number of the generator's display name.
constexpr redov::Int32 STRING_GENERATOR_NAME = 1;

// The icon file name of the module's resource folder as a bitmap with scale 1.0, or null when it
// cannot be loaded (registration goes on without an icon).
BaseBitmap* LoadModuleIcon(const char* file)
{
  const std::filesystem::path path = std::filesystem::path(GetModuleResource().GetFolder()) / file;
  BaseBitmap* icon = BaseBitmap::LoadFile(path.string());
  if (icon)
    icon->SetProperty(BaseBitmap::BITMAPPROPERTY_SCALE, 1.0);
  return icon;
}
} // namespace

redov::Bool RegisterZoraderoGenerator()
{
  BaseBitmap* icon = LoadModuleIcon("ozoraderogen.tif");
  const String description("ozoraderogen");
  const String name = LoadModuleString(STRING_GENERATOR_NAME);
  const Bool registered = RegisterObjectPlugin(ID_ZORADERO_GENERATOR, name, OBJECT_GENERATOR, &ZoraderoGenerator::Alloc,
                                               description, icon, 0);
  BaseBitmap::Free(icon);
  return registered;
}
