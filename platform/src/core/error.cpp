#include "redov/core/error.h"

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
  return "UnknownError";
}

Error::Error(ERROR_TYPE type, String message, const char* file, Int32 line)
  : _data(std::make_shared<const Data>(Data{type, std::move(message), file, line}))
{
}

ERROR_TYPE Error::GetType() const { return _data ? _data->type : ERROR_TYPE::UNKNOWN; }

const String& Error::GetMessage() const
{
  static const String empty;
  return _data ? _data->message : empty;
}

const char* Error::GetFile() const { return _data ? _data->file : ""; }

Int32 Error::GetLine() const { return _data ? _data->line : 0; }

String Error::ToString() const
{
  if (!_data)
    return "no error";
  String text = String(_data->file) + ":" + std::to_string(_data->line) + ": " + ErrorTypeName(_data->type);
  if (!_data->message.empty())
    text += ": " + _data->message;
  return text;
}

namespace
{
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
