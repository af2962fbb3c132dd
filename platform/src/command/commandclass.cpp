// Lookups in the command and conversion class registries.
#include "redov/command/commandclass.h"

namespace redov
{

CommandClassInterface* FindCommandClass(const Id& commandId)
{
  return FindRegistryEntry<CommandClassInterface>(Id(COMMAND_CLASS_REGISTRY_ID), commandId);
}

CommandConversionClassInterface* FindCommandConversionClass(const Id& classId)
{
  return FindRegistryEntry<CommandConversionClassInterface>(Id(COMMAND_CONVERSION_CLASS_REGISTRY_ID), classId);
}

} // namespace redov
