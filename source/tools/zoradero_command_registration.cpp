// The module's init record for the command and conversion classes.
#include "tools/zoradero_command_registration.h"

#include "redov/core/moduleinit.h"
#include "tools/zoradero_command.h"
#include "tools/zoradero_command_conversion.h"
#include "tools/zoradero_command_ids.h"
#include "zoradero_build.h"

using namespace redov;

namespace
{
// Enters a new T under key in the registry registryId.
template <typename T>
Result<void> EnterClass(const char* registryId, const char* key)
{
  ASSIGN_OR_RETURN(Registry & registry, GetRegistry(Id(registryId)));
  ASSIGN_OR_RETURN(StrongRef<T> object, NewObject<T>());
  return registry.InsertEntry(Id(key), StrongRef<RefCounted>(std::move(object)));
}

// Erases key from the registry registryId, when both exist.
void EraseClass(const char* registryId, const char* key)
{
  if (Registry* registry = FindRegistry(Id(registryId)))
    registry->EraseEntry(Id(key));
}

ModuleInitRecord g_commandClassesRecord(zoradero_build::MODULE_ID, "source/tools/zoradero_command_registration",
                                        &RegisterZoraderoCommandClasses, &UnregisterZoraderoCommandClasses);
} // namespace

Result<void> RegisterZoraderoCommandClasses()
{
  RETURN_IF_ERROR(EnterClass<ZoraderoCommand>(COMMAND_CLASS_REGISTRY_ID, ZORADERO_COMMAND_ID));
  const Result<void> conversion =
    EnterClass<ZoraderoCommandConversion>(COMMAND_CONVERSION_CLASS_REGISTRY_ID, ZORADERO_COMMAND_CONVERSION_ID);
  if (conversion.IsError())
    EraseClass(COMMAND_CLASS_REGISTRY_ID, ZORADERO_COMMAND_ID);
  return conversion;
}

void UnregisterZoraderoCommandClasses()
{
  EraseClass(COMMAND_CONVERSION_CLASS_REGISTRY_ID, ZORADERO_COMMAND_CONVERSION_ID);
  EraseClass(COMMAND_CLASS_REGISTRY_ID, ZORADERO_COMMAND_ID);
}
