/*
 * Defines errors that carry a type, a source file and line, and an optional message held through a
 * shared pointer, plus one helper per type that builds such an error from a location. The
 * constructor never throws. If storing the message runs out of memory, the error becomes an
 * out-of-memory error with no message.
 */
#include "redov/core/error.h"

#include <new>

namespace redov
{

const char* ErrorTypeName(ERROR_TYPE type)
{
  switch (type)
  {
    case ERROR_TYPE::ILLEGAL_ARGUMENT: return "IllegalArgumentError";
    case ERROR_TYPE::ILLEGAL_STATE: return "IllegalStateError";
    case ERROR_TYPE::NULLPTR: return "NullptrError";
    case ERROR_TYPE::OUT_OF_MEMORY: return "OutOfMemoryError";
    case ERROR_TYPE::THREAD_CANCELLED: return "ThreadCancelledError";
    case ERROR_TYPE::FUNCTION_NOT_IMPLEMENTED: return "FunctionNotImplementedError";
    case ERROR_TYPE::UNKNOWN: return "UnknownError";
  }
  // Reached only for a value outside the listed enumerators.
  return "UnknownError";
}

Error::Error(ERROR_TYPE type, String message, const char* file, Int32 line) noexcept
  : _type(type), _line(line), _file(file ? file : "")
{
  // An empty message is stored as no message, and GetMessage then returns a static empty string.
  if (message.empty())
    return;
  try
  {
    _message = std::make_shared<const String>(std::move(message));
  }
  catch (const std::bad_alloc&)
  {
    // The original type is replaced, so callers see the allocation failure rather than the
    // intended error.
    _type = ERROR_TYPE::OUT_OF_MEMORY;
  }
}

ERROR_TYPE Error::GetType() const { return _type; }

const String& Error::GetMessage() const
{
  static const String empty;
  return _message ? *_message : empty;
}

const char* Error::GetFile() const { return _file ? _file : ""; }

Int32 Error::GetLine() const { return _line; }

String Error::ToString() const
{
  // A null file reads as no error; the constructor above always stores a non-null file.
  if (!_file)
    return "no error";
  // Example: "a.cpp:12: IllegalStateError: bad", where the last part appears only when a message
  // is stored.
  String text = String(_file) + ":" + std::to_string(_line) + ": " + ErrorTypeName(_type);
  if (_message)
    text += ": " + *_message;
  return text;
}

namespace
{
// Copies the file and line out of the location, so every helper below differs only in the type it
// passes.
Error Make(ERROR_TYPE type, String message, const Loc& loc)
{
  return Error(type, std::move(message), loc.file, loc.line);
}
} // namespace

Error IllegalArgumentError(String message, Loc loc)
{
  return Make(ERROR_TYPE::ILLEGAL_ARGUMENT, std::move(message), loc);
}
Error IllegalStateError(String message, Loc loc) { return Make(ERROR_TYPE::ILLEGAL_STATE, std::move(message), loc); }
Error NullptrError(String message, Loc loc) { return Make(ERROR_TYPE::NULLPTR, std::move(message), loc); }
Error ThreadCancelledError(String message, Loc loc)
{
  return Make(ERROR_TYPE::THREAD_CANCELLED, std::move(message), loc);
}
Error FunctionNotImplementedError(String message, Loc loc)
{
  return Make(ERROR_TYPE::FUNCTION_NOT_IMPLEMENTED, std::move(message), loc);
}
Error UnknownError(String message, Loc loc) { return Make(ERROR_TYPE::UNKNOWN, std::move(message), loc); }
Error OutOfMemoryError(Loc loc) { return Make(ERROR_TYPE::OUT_OF_MEMORY, String(), loc); }
Error OutOfMemoryError(String message, Loc loc) { return Make(ERROR_TYPE::OUT_OF_MEMORY, std::move(message), loc); }

} // namespace redov
