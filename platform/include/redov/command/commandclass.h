// Command classes and command conversion classes, and the registries they are entered in.
#pragma once

#include "redov/command/datadictionary.h"
#include "redov/core/registry.h"

namespace redov
{

// Registry of command classes (CommandClassInterface objects), keyed by command id.
inline const char* const COMMAND_CLASS_REGISTRY_ID = "net.redov.command.registry.commandclasses";
// Registry of command conversion classes (CommandConversionClassInterface objects), keyed by class id.
inline const char* const COMMAND_CONVERSION_CLASS_REGISTRY_ID = "net.redov.command.registry.commandconversionclasses";

// Whether a command can run now.
enum class COMMANDSTATE : Int32
{
  DISABLED = 0,
  ENABLED = 1,
};

// How a command run ended when it did not fail. (The scoped enumerator OK does not clash with the
// result tag redov::OK, but -Wshadow says it does.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class COMMANDRESULT : Int32
{
  OK = 0,
  SKIP = 1,
  BREAK = 2,
};
#pragma GCC diagnostic pop

// A command: runs on the command data it is given. Operations in the order of the class's method table.
// Entered in the registry as an object of the command's class (which carries the class's Id).
class CommandClassInterface : public ClassObject
{
public:
  // Whether the command can run on data (data may be null).
  virtual COMMANDSTATE GetState(CommandDataInterface* data) const = 0;
  // Runs the command on data; the command's error when it fails (data may be null).
  virtual Result<COMMANDRESULT> Execute(CommandDataInterface* data) const = 0;
};

// Translates a command of the host's older numeric-id form into a command of this framework.
// Operations in the order of the class's method table. Entered in the registry as an object of the
// conversion's class.
class CommandConversionClassInterface : public ClassObject
{
public:
  // Turns the legacy input held by data into the settings the command reads (data may be null).
  virtual Result<void> ConvertInput(CommandDataInterface* data) const = 0;
  // Runs whatever the conversion needs besides the command (data may be null).
  virtual Result<void> ExecuteCustomActions(CommandDataInterface* data) const = 0;
  // Turns the command's output back into the legacy form (data may be null); a
  // function-not-implemented error from a class that converts no output.
  virtual Result<void> ConvertOutput(CommandDataInterface* data) const = 0;
  // The legacy numeric command id the class serves.
  virtual Int32 GetLegacyCommandId() const = 0;
  // The id of the command the class converts for.
  virtual Id GetCommandId() const = 0;
};

// The command class registered under commandId, or null.
CommandClassInterface* FindCommandClass(const Id& commandId);

// The conversion class registered under classId, or null.
CommandConversionClassInterface* FindCommandConversionClass(const Id& classId);

} // namespace redov
