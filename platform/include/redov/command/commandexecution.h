// Running registered commands by id.
#pragma once

#include "redov/command/commandclass.h"

namespace redov
{

// Id of the command execution interface.
inline const char* const COMMANDEXECUTION_INTERFACE_ID = "net.redov.command.interface.execution";

// Flags of an invocation.
enum class COMMANDINVOKEFLAGS : Int32
{
  NONE = 0,
};

class CommandExecution
{
public:
  // Runs the command registered under commandId on data, synchronously, holding a reference to
  // data for the call. An illegal-argument error when no command is registered under commandId,
  // an illegal-state error when the command is not enabled for data; otherwise what the command's
  // Execute gives.
  static Result<COMMANDRESULT> Invoke(const Id& commandId, const CommandDataRef& data,
                                      COMMANDINVOKEFLAGS flags = COMMANDINVOKEFLAGS::NONE);
};

} // namespace redov
