#include "utils/modulestrings.h"

ModuleResource& GetModuleResource()
{
  static ModuleResource resource;
  return resource;
}

redov::String LoadModuleString(redov::Int32 id) { return GetModuleResource().LoadString(id); }
