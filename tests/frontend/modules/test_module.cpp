// A module for the loader's error paths: its id, dependency, required host version and start are
// chosen by compile definitions.
#include "redov/core/moduledeclaration.h"
#include "veriri/pluginentry.h"

#ifndef TEST_MODULE_DEPENDENCY
#define TEST_MODULE_DEPENDENCY "net.redov.core.framework"
#endif
#ifndef TEST_MODULE_REQUIRED_API
#define TEST_MODULE_REQUIRED_API HOST_API_VERSION
#endif

namespace
{
const char* const DEPENDENCIES[] = {TEST_MODULE_DEPENDENCY};
const redov::ModuleDeclaration g_declaration(TEST_MODULE_ID, DEPENDENCIES, 1);
ModuleResource g_resource;

// Starts (or fails to, when the definition asks for it).
Bool Start()
{
#ifdef TEST_MODULE_START_FAILS
  return false;
#else
  return true;
#endif
}

// Answers the messages without loading anything.
Bool Message(Int32 id, void*) { return id == MODULEMESSAGE_STARTED || id == MODULEMESSAGE_INITRESOURCES; }

PluginEntry g_entry(ModuleFunctions{&Start, nullptr, &Message}, TEST_MODULE_REQUIRED_API, &g_resource);
} // namespace

extern "C"
{
#ifndef TEST_MODULE_NO_RECORD
  __attribute__((visibility("default")))
  redov::ModuleRecord g_redov{redov::MODULE_RECORD_MAGIC, redov::MODULE_RECORD_VERSION, &g_declaration, nullptr};
#endif

  __attribute__((visibility("default"))) Int32 re3_main(Int32 action, void* argument1, void* argument2, void* argument3)
  {
    return g_entry.Handle(action, argument1, argument2, argument3);
  }
}
