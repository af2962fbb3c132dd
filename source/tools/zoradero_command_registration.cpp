// The load-time declarations of the command front end (the two Ids, the two implementation
// components, the two classes made of them) and the module's init record that enters an object of
// each declared class in the command framework's registries.
#include "tools/zoradero_command_registration.h"

#include "redov/core/declaration.h"
#include "redov/core/moduleinit.h"
#include "tools/zoradero_command.h"
#include "tools/zoradero_command_conversion.h"
#include "tools/zoradero_command_ids.h"
#include "zoradero_build.h"

using namespace redov;

static_assert(zoradero_build::THIS_BUILD.hasCommand, "the command front end belongs only to builds with the command");

namespace
{
constexpr const char* UNIT = "source/tools/zoradero_command_registration";

// Factory of an implementation component: a new T (the components have no instance data).
template <typename T>
Result<StrongRef<ClassObject>> MakeComponentObject()
{
  ASSIGN_OR_RETURN(StrongRef<T> object, NewObject<T>());
  return StrongRef<ClassObject>(std::move(object));
}

IdDeclaration g_commandId(zoradero_build::MODULE_ID, UNIT, ZORADERO_COMMAND_ID);
IdDeclaration g_conversionId(zoradero_build::MODULE_ID, UNIT, ZORADERO_COMMAND_CONVERSION_ID);
ComponentDeclaration g_conversionComponent(zoradero_build::MODULE_ID, UNIT, ZORADERO_COMMAND_CONVERSION_ID,
                                           &MakeComponentObject<ZoraderoCommandConversion>);
ComponentDeclaration g_commandComponent(zoradero_build::MODULE_ID, UNIT, ZORADERO_COMMAND_ID,
                                        &MakeComponentObject<ZoraderoCommand>);
ClassDeclaration g_conversionClass(zoradero_build::MODULE_ID, UNIT, ZORADERO_COMMAND_CONVERSION_ID,
                                   &MakeClassOfComponent);
ClassDeclaration g_commandClass(zoradero_build::MODULE_ID, UNIT, ZORADERO_COMMAND_ID, &MakeClassOfComponent);

// Enters an object of the declared class under key in the registry registryId.
Result<void> EnterClass(const char* registryId, ClassDeclaration& declared, IdDeclaration& key)
{
  ASSIGN_OR_RETURN(Registry & registry, GetRegistry(Id(registryId)));
  const ObjectClass* objectClass = declared.Get();
  if (!objectClass)
    return IllegalStateError(FormatString("RegisterZoraderoCommandClasses: class @ is not declared",
                                          declared.GetIdText()));
  ASSIGN_OR_RETURN(StrongRef<ClassObject> object, objectClass->CreateInstance());
  return registry.InsertEntry(key.Get(), StrongRef<RefCounted>(std::move(object)));
}

// Erases key from the registry registryId, when both exist.
void EraseClass(const char* registryId, const char* key)
{
  if (Registry* registry = FindRegistry(Id(registryId)))
    registry->EraseEntry(Id(key));
}

ModuleInitRecord g_commandClassesRecord(zoradero_build::MODULE_ID, UNIT, &RegisterZoraderoCommandClasses,
                                        &UnregisterZoraderoCommandClasses);
} // namespace

Result<void> RegisterZoraderoCommandClasses()
{
  RETURN_IF_ERROR(EnterClass(COMMAND_CLASS_REGISTRY_ID, g_commandClass, g_commandId));
  const Result<void> conversion = EnterClass(COMMAND_CONVERSION_CLASS_REGISTRY_ID, g_conversionClass, g_conversionId);
  if (conversion.IsError())
    EraseClass(COMMAND_CLASS_REGISTRY_ID, ZORADERO_COMMAND_ID);
  return conversion;
}

void UnregisterZoraderoCommandClasses()
{
  EraseClass(COMMAND_CONVERSION_CLASS_REGISTRY_ID, ZORADERO_COMMAND_CONVERSION_ID);
  EraseClass(COMMAND_CLASS_REGISTRY_ID, ZORADERO_COMMAND_ID);
}
