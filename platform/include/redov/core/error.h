// Error objects: a class, a source location and a message.
#pragma once

#include <memory>
#include <string>

#include "redov/core/types.h"

namespace redov
{

using String = std::string;

enum class ERROR_TYPE : Int32
{
  ILLEGAL_ARGUMENT,
  ILLEGAL_STATE,
  NULLPTR,
  OUT_OF_MEMORY,
  THREAD_CANCELLED,
  FUNCTION_NOT_IMPLEMENTED,
  UNKNOWN,
};

// Name of an error class, for messages and test output.
const char* ErrorTypeName(ERROR_TYPE type);

// An error's class, file and line are held in the object itself and its message, when it has one,
// in a block shared by the copies: so an error without a message (the plain out-of-memory error
// above all) is made without asking for memory, and an error whose message finds no memory becomes
// an out-of-memory error without one, made at the same place.
class Error
{
public:
  // A null error: only results use it, to mean "no error".
  Error() = default;

  // Error of a class with a message, made at a source location. Never fails: when the message finds
  // no memory, the error is the out-of-memory error without a message.
  Error(ERROR_TYPE type, String message, const char* file, Int32 line) noexcept;

  ERROR_TYPE GetType() const;
  const String& GetMessage() const;
  const char* GetFile() const;
  Int32 GetLine() const;

  // True for an actual error (not the null error).
  explicit operator bool() const { return _file != nullptr; }
  Bool Is(ERROR_TYPE type) const { return _file != nullptr && _type == type; }

  // "file:line: class: message", for diagnostics.
  String ToString() const;

private:
  // The class and line (UNKNOWN and 0 for the null error).
  ERROR_TYPE _type = ERROR_TYPE::UNKNOWN;
  Int32 _line = 0;
  // The source file, null for the null error.
  const char* _file = nullptr;
  // The message; null when there is none.
  std::shared_ptr<const String> _message;
};

// Where an error was made. The default arguments of Current() are evaluated at the call site,
// so a maker with `Loc loc = Loc::Current()` records its caller's file and line. (Built on the
// compiler builtins rather than std::source_location, which not every compiler and standard
// library pair offers yet.)
struct Loc
{
  const char* file = "";
  Int32 line = 0;

  static constexpr Loc Current(const char* callerFile = __builtin_FILE(), Int32 callerLine = __builtin_LINE())
  {
    return Loc{callerFile, callerLine};
  }
};

Error IllegalArgumentError(String message, Loc loc = Loc::Current());
Error IllegalStateError(String message, Loc loc = Loc::Current());
Error NullptrError(String message, Loc loc = Loc::Current());
Error ThreadCancelledError(String message, Loc loc = Loc::Current());
Error FunctionNotImplementedError(String message, Loc loc = Loc::Current());
Error UnknownError(String message, Loc loc = Loc::Current());
// The plain out-of-memory error: no message.
Error OutOfMemoryError(Loc loc = Loc::Current());
// Out-of-memory error with a message.
Error OutOfMemoryError(String message, Loc loc = Loc::Current());

} // namespace redov
