/*
 * Registers two module init records under the module's id: one sets up and frees the conversion
 * enumeration types, the other frees the conversion state cache through a hook the cache unit
 * sets.
 */
#include "utils/conversion_moduleinit.h"

#include "redov/core/moduleinit.h"
#include "utils/syncflags.h"
#include "zoradero_build.h"

using namespace redov;

namespace
{
// The module whose init list carries the registrations below.
const char* const MODULE_ID = zoradero_build::MODULE_ID;

ModuleInitRecord g_dataTypesRecord(MODULE_ID, "source/utils/syncflags", &RegisterConversionDataTypes,
                                   &FreeConversionDataTypes);
// No init callback: this record only acts when the module is freed.
ModuleInitRecord g_cacheRecord(MODULE_ID, "source/utils/meshobject_sync", nullptr, &RunPolyMeshStateCacheFreeHook);
} // namespace

void RunPolyMeshStateCacheFreeHook()
{
  // An unset hook means there is no cache to free.
  if (g_freePolyMeshStateCacheHook)
    g_freePolyMeshStateCacheHook();
}
