// Finding the conversion class that serves a legacy command.
#include "redov/command/migratedcommandhelper.h"

#include "redov/command/commandclass.h"

namespace redov
{

Result<Id> MigratedCommandHelper::GetCommandConversionId(Int32 legacyCommandId)
{
  // Without a conversion registry, the lookup falls through to the error.
  if (const Registry* conversions = FindRegistry(Id(COMMAND_CONVERSION_CLASS_REGISTRY_ID)))
  {
    for (const auto& entry : *conversions)
    {
      // Entries that are not conversion classes are skipped; the first match in the registry's
      // iteration order answers with its key.
      const auto* conversion = dynamic_cast<const CommandConversionClassInterface*>(entry.GetValue().Get());
      if (conversion && conversion->GetLegacyCommandId() == legacyCommandId)
        return entry.GetKey();
    }
  }
  // Also reached when the registry exists but no entry serves the legacy id.
  return IllegalArgumentError(
    FormatString("@: no conversion class serves legacy command @", "GetCommandConversionId", legacyCommandId));
}

} // namespace redov
