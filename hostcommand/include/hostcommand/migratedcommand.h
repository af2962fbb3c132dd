// The host's migrated modeling command: runs a legacy modeling command (a ModelingCommandArgs record
// in legacy command data) through the conversion class named in the command data and the command
// that class converts for, on mesh objects converted from the record's polygon objects.
#pragma once

#include "redov/command/commandclass.h"

// The migrated modeling command. Execute, on legacy command data:
//   1. resolves "net.redov.command.migration.conversionclassid" among the registered conversion
//      classes and runs its ConvertInput;
//   2. converts the record's polygon objects (immediate conversion states, with the convert flags
//      the conversion class wrote) into mesh objects and stores them as the input objects;
//   3. runs the command named by the conversion class (its GetCommandId) and its ConvertOutput,
//      where a class that converts no output answers function-not-implemented, which is not a failure;
//   4. on success writes every mesh back into its object (with undo when the context flags ask);
//      on any failure writes nothing back. Every conversion state is released either way.
// Fails with the null-pointer error for null data, an illegal-argument error when data is not
// legacy command data or names no registered conversion class (or that class's command is not
// registered), or the first error of a step.
class MigratedModelingCommand : public redov::CommandClassInterface
{
public:
  redov::COMMANDSTATE GetState(redov::CommandDataInterface* data) const override;
  redov::Result<redov::COMMANDRESULT> Execute(redov::CommandDataInterface* data) const override;
};

// The host layer whose init list registers the migrated modeling command: the module loader runs
// it when it loads the first module that depends on it (the modules of host API 23000).
inline const char* const MIGRATED_COMMAND_FRAMEWORK_ID = "net.redov.re3.veriri_hybrid.framework";

// Enters the migrated modeling command in the command class registry; an illegal-state error when
// the id is taken.
redov::Result<void> RegisterMigratedModelingCommand();

// Removes the migrated modeling command from the command class registry (nothing when absent).
void UnregisterMigratedModelingCommand();
