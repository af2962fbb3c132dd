// The thickening command: reads the settings once, then thickens the input meshes one by one.
#include "tools/zoradero_command.h"

#include "redov/command/modelingcontextids.h"
#include "tools/zoradero_command_settings.h"

using namespace redov;

COMMANDSTATE ZoraderoCommand::GetState(CommandDataInterface* data) const
{
  (void)data;
  return COMMANDSTATE::ENABLED;
}

Result<COMMANDRESULT> ZoraderoCommand::Execute(CommandDataInterface* data) const
{
  if (!data)
    return NullptrError(FormatString("ZoraderoCommand @: command data is nullptr", "Execute"));
  ASSIGN_OR_RETURN(const Data stored, data->GetData(Id(MODELING_CONTEXT_INPUTOBJECTS_ID)));
  ASSIGN_OR_RETURN(const MeshObjectArrayRef meshes, stored.Get<MeshObjectArrayRef>());
  // The settings are read once for all meshes.
  const ZoraderoSettings settings = MakeCommandSettings(ReadCommandThickenValues(*data));
  for (const MeshObjectRef& mesh : *meshes)
  {
    // The meshes before a null element are already thickened when this fails.
    if (!mesh)
      return IllegalStateError("meshObject is nullptr");
    // The selection numbers are read again from the data for each mesh.
    const UInt32ArrayRef numbers = ReadSelectionNumbers(*data);
    RETURN_IF_ERROR(ThickenCommandMesh(mesh, settings, GetSelectionNumbers(numbers)));
  }
  return COMMANDRESULT::OK;
}
