// The module loader (being built: answers not implemented for now).
#include "veriri/moduleloader.h"

redov::Result<LoadedModule*> LoadModule(const String& path)
{
  return redov::FunctionNotImplementedError(redov::FormatString("@: module loading is not available yet", path));
}

void UnloadModule(LoadedModule*& module) { module = nullptr; }

Int32 GetLoadedModuleCount() { return 0; }
