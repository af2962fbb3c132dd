/*
 * Serves the module's strings and icons from one static resource store made on first use; icons
 * are loaded from that store's folder.
 */
#include "utils/modulestrings.h"

#include <filesystem>

ModuleResource& GetModuleResource()
{
  static ModuleResource resource;
  return resource;
}

redov::String LoadModuleString(redov::Int32 id) { return GetModuleResource().LoadString(id); }

BaseBitmap* LoadModuleIcon(const char* file)
{
  const std::filesystem::path path = std::filesystem::path(GetModuleResource().GetFolder()) / file;
  BaseBitmap* icon = BaseBitmap::LoadFile(path.string());
  if (icon)
    icon->SetProperty(BaseBitmap::BITMAPPROPERTY_SCALE, 1.0);
  return icon;
}
