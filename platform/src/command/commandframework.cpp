// The command framework: its declaration and the command data classes its init record declares.
#include "commanddataclasses.h"
#include "redov/command/datadictionary.h"
#include "redov/command/legacycommanddata.h"
#include "redov/core/moduledeclaration.h"
#include "redov/core/moduleinit.h"

namespace redov
{

Result<StrongRef<ClassObject>> MakeDataDictionary()
{
  ASSIGN_OR_RETURN(StrongRef<DataDictionary> data, NewObject<DataDictionary>());
  return StrongRef<ClassObject>(std::move(data));
}

namespace
{
// Declares the plain and the legacy command data classes; on failure neither stays declared.
Result<void> DeclareCommandDataClasses()
{
  RETURN_IF_ERROR(DeclareClass(Id(COMMANDDATA_CLASS_ID), &MakeDataDictionary));
  Result<StrongRef<ObjectClass>> legacy =
    DeclareClass(Id(LEGACYCOMMANDDATA_MODELING_CLASS_ID), &MakeModelingLegacyCommandData);
  if (legacy.IsError())
    UndeclareClass(Id(COMMANDDATA_CLASS_ID));
  return legacy;
}

// Removes the command data classes.
void UndeclareCommandDataClasses()
{
  UndeclareClass(Id(LEGACYCOMMANDDATA_MODELING_CLASS_ID));
  UndeclareClass(Id(COMMANDDATA_CLASS_ID));
}

FrameworkDeclaration g_commandFramework(COMMAND_FRAMEWORK_ID);

ModuleInitRecord g_commandDataClassesRecord(COMMAND_FRAMEWORK_ID, "platform/src/command/commandframework",
                                            &DeclareCommandDataClasses, &UndeclareCommandDataClasses);
} // namespace

} // namespace redov
