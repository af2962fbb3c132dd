// The host's migrated modeling command.
#include "hostcommand/migratedcommand.h"

#include "redov/command/migratedcommandhelper.h"

using namespace redov;

COMMANDSTATE MigratedModelingCommand::GetState(CommandDataInterface*) const { return COMMANDSTATE::ENABLED; }

Result<COMMANDRESULT> MigratedModelingCommand::Execute(CommandDataInterface* data) const
{
  if (!data)
    return NullptrError(FormatString("@: no command data", "MigratedModelingCommand"));
  return FunctionNotImplementedError("MigratedModelingCommand: not built yet");
}

Result<void> RegisterMigratedModelingCommand()
{
  ASSIGN_OR_RETURN(Registry & commands, GetRegistry(Id(COMMAND_CLASS_REGISTRY_ID)));
  ASSIGN_OR_RETURN(StrongRef<MigratedModelingCommand> command, NewObject<MigratedModelingCommand>());
  return commands.InsertEntry(Id(MIGRATED_MODELING_COMMAND_ID), std::move(command));
}

void UnregisterMigratedModelingCommand()
{
  if (Registry* commands = FindRegistry(Id(COMMAND_CLASS_REGISTRY_ID)))
    commands->EraseEntry(Id(MIGRATED_MODELING_COMMAND_ID));
}
