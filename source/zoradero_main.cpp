// The module's entry: the exported entry function, and the module's start, end and messages.
#include "redov/core/moduleinit.h"
#include "tools/zoradero_generator_registration.h"
#include "tools/zoradero_tool_registration.h"
#include "utils/customdatatag_registration.h"
#include "utils/modulestrings.h"
#include "veriri/pluginentry.h"
#include "zoradero_build.h"

Bool ModuleStart();
void ModuleEnd();
Bool ModuleMessage(Int32 id, void* data);

namespace
{
// Init refuses hosts older than the lowest host API version this build accepts.
PluginEntry g_entry(ModuleFunctions{&ModuleStart, &ModuleEnd, &ModuleMessage}, zoradero_build::LOWEST_HOST_API,
                    &GetModuleResource());

// The free hook of the custom data tags, run when the module's free list runs: a record of the
// module's init list in the builds whose start registers them, nothing in the others (no part of
// the custom data subsystem is registered there).
template <bool REGISTERS_CUSTOM_DATA>
struct CustomDataFreeHook
{
  // Removes the library, tag plugins, mesh-map classes and description the start registered.
  static void Free() { FreeCustomDataTagRegistrations(); }

  redov::ModuleInitRecord record{zoradero_build::MODULE_ID, "source/zoradero_main", nullptr, &Free};
};
template <>
struct CustomDataFreeHook<false>
{
};
[[maybe_unused]] CustomDataFreeHook<zoradero_build::THIS_BUILD.customData == zoradero_build::CustomDataPart::FULL>
  g_customDataRecord;
} // namespace

// Registers the custom data tags in builds that contain them (unless the host offers their
// library; a failure there is reported and the module goes on without them), then the generator
// and the tool; false (and nothing further tried) when a plugin registration fails.
Bool ModuleStart()
{
  if constexpr (zoradero_build::THIS_BUILD.customData == zoradero_build::CustomDataPart::FULL)
    (void)StartCustomDataTags();
  if (!RegisterZoraderoGenerator())
    return false;
  return RegisterZoraderoTool();
}

// Nothing to do: the host removes the registrations, and the module's resources are freed after.
void ModuleEnd() {}

// Message 0 (the host started) answers true; message 1 loads the module's resources once and
// answers whether they loaded; others are not handled.
Bool ModuleMessage(Int32 id, void* data)
{
  (void)data;
  if (id == MODULEMESSAGE_STARTED)
    return true;
  if (id == MODULEMESSAGE_INITRESOURCES)
    return g_entry.InitResources();
  return false;
}

// The module's one entry point, called by the host with an action code.
extern "C" __attribute__((visibility("default"))) Int32 re3_main(Int32 action, void* argument1, void* argument2,
                                                                 void* argument3)
{
  return g_entry.Handle(action, argument1, argument2, argument3);
}
