// Running a registered command by id.
#include "redov/command/commandexecution.h"

namespace redov
{

Result<COMMANDRESULT> CommandExecution::Invoke(const Id& commandId, const CommandDataRef& data, COMMANDINVOKEFLAGS)
{
  // The command may outlive its registry entry while it runs, and so may the data its caller holds.
  const StrongRef<CommandClassInterface> command(FindCommandClass(commandId));
  if (!command)
    return IllegalArgumentError(FormatString("@: no command @", "Invoke", commandId));
  const CommandDataRef heldData = data;
  if (command->GetState(heldData.Get()) != COMMANDSTATE::ENABLED)
    return IllegalStateError(FormatString("@: command @ is not enabled", "Invoke", commandId));
  return command->Execute(heldData.Get());
}

} // namespace redov
