// Errors in words for the user, their source locations for --verbose.
#include "failure.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <set>

#include "printable.h"

namespace zhost
{
namespace
{
using redov::ERROR_TYPE;
using redov::Int32;
using redov::Int64;

// Every error class, for reading a class name back.
constexpr ERROR_TYPE kErrorTypes[] = {ERROR_TYPE::ILLEGAL_ARGUMENT, ERROR_TYPE::ILLEGAL_STATE,
                                      ERROR_TYPE::NULLPTR,          ERROR_TYPE::OUT_OF_MEMORY,
                                      ERROR_TYPE::THREAD_CANCELLED, ERROR_TYPE::FUNCTION_NOT_IMPLEMENTED,
                                      ERROR_TYPE::UNKNOWN};

// What an error of a class without a message means, for people.
const char* ErrorTypeWords(ERROR_TYPE type)
{
  switch (type)
  {
    case ERROR_TYPE::ILLEGAL_ARGUMENT: return "invalid data";
    case ERROR_TYPE::ILLEGAL_STATE: return "failed in an unexpected state";
    case ERROR_TYPE::NULLPTR: return "a needed object is missing";
    case ERROR_TYPE::OUT_OF_MEMORY: return "not enough memory";
    case ERROR_TYPE::THREAD_CANCELLED: return "stopped before it ended";
    case ERROR_TYPE::FUNCTION_NOT_IMPLEMENTED: return "asks for something not implemented";
    case ERROR_TYPE::UNKNOWN: break;
  }
  return "failed for an unknown reason";
}

// noun as it follows count: with an "s" unless count is 1.
std::string NounAfter(Int64 count, const std::string& noun) { return count == 1 ? noun : noun + "s"; }

// Between a kept source file name and the module's names for where an error was made (a line end
// never stands in a source path).
constexpr char kWhereMark = '\n';

// A lasting copy of a source file name, with where, the module's names for the place the error was
// made ("ZoraderoMesh ComputeOffsetVertices") when there are any: errors keep their file as a plain
// pointer, which must outlive them (and the module, whose own strings go when it is unloaded).
const char* KeepFileName(const std::string& file, const std::string& where = "")
{
  static std::mutex mutex;
  static std::set<std::string> names;
  std::lock_guard lock(mutex);
  return names.insert(where.empty() ? file : file + kWhereMark + where).first->c_str();
}

// True when word can be one of the module's names for a place in its code: a class or function
// name ("ZoraderoMesh", "CustomDataTagLib::InitTag") or a direction mark ("(PO>MO)").
bool IsCodeName(const std::string& word)
{
  if (word.empty() || !(std::isupper(static_cast<unsigned char>(word[0])) || word[0] == '('))
    return false;
  for (const char c : word)
  {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != ':' && c != '(' && c != ')' && c != '>')
      return false;
  }
  return true;
}

// Splits the module's message "ZoraderoMesh ComputeOffsetVertices: an offset vertex ..." into where,
// the names before the first ": " when they are all names of its code, and words, the rest; a
// message without such names is all words.
void SplitModuleMessage(const std::string& message, std::string& where, std::string& words)
{
  where.clear();
  words = message;
  const std::size_t colon = message.find(": ");
  if (colon == std::string::npos || colon == 0)
    return;
  for (std::size_t start = 0; start < colon;)
  {
    const std::size_t space = std::min(message.find(' ', start), colon);
    if (!IsCodeName(message.substr(start, space - start)))
      return;
    start = space + 1;
  }
  where = message.substr(0, colon);
  words = message.substr(colon + 2);
}

// True when text[begin, end) is a non-empty run of digits.
bool AllDigits(const std::string& text, std::size_t begin, std::size_t end)
{
  if (begin >= end)
    return false;
  for (std::size_t i = begin; i < end; ++i)
  {
    if (!std::isdigit(static_cast<unsigned char>(text[i])))
      return false;
  }
  return true;
}

// Splits "file:line" at its last colon; false unless a file and a line number are there.
bool SplitLocation(const std::string& location, std::string& file, Int32& line)
{
  const std::size_t colon = location.rfind(':');
  if (colon == std::string::npos || colon == 0 || !AllDigits(location, colon + 1, location.size()) ||
      location.size() - colon > 10)
    return false;
  file = location.substr(0, colon);
  line = static_cast<Int32>(std::stol(location.substr(colon + 1)));
  return true;
}

// Reads "file:line: Class[: message]", the form of Error::ToString; false for another form.
bool ReadErrorLine(const std::string& text, const std::string& subject, redov::Error& error)
{
  for (const ERROR_TYPE type : kErrorTypes)
  {
    const std::string name = std::string(": ") + redov::ErrorTypeName(type);
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
    {
      const std::size_t after = at + name.size();
      const bool ends = after == text.size();
      if (!ends && text.compare(after, 2, ": ") != 0)
        continue;
      std::string file;
      Int32 line = 0;
      if (!SplitLocation(text.substr(0, at), file, line))
        continue;
      const std::string message = ends ? std::string() : text.substr(after + 2);
      // A message-less error stays so: the stage that reports it puts it into words.
      error = ModuleError(redov::Error(type, message, KeepFileName(file), line), subject);
      return true;
    }
  }
  return false;
}

// Reads "message (file:line)", the form of a failed check; false for another form.
bool ReadCheckLine(const std::string& text, const std::string& subject, redov::Error& error)
{
  const std::size_t open = text.rfind(" (");
  if (open == std::string::npos || text.back() != ')')
    return false;
  std::string file;
  Int32 line = 0;
  if (!SplitLocation(text.substr(open + 2, text.size() - open - 3), file, line))
    return false;
  error = ModuleError(redov::Error(ERROR_TYPE::ILLEGAL_STATE, text.substr(0, open), KeepFileName(file), line), subject);
  return true;
}
} // namespace

std::string FormatCount(Int64 count)
{
  const std::string digits = std::to_string(count < 0 ? -count : count);
  std::string text = count < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i)
  {
    if (i > 0 && (digits.size() - i) % 3 == 0)
      text += ',';
    text += digits[i];
  }
  return text;
}

std::string FormatCountOf(Int64 count, const std::string& noun)
{
  return FormatCount(count) + " " + NounAfter(count, noun);
}

std::string FormatPlainCountOf(Int64 count, const std::string& noun)
{
  return std::to_string(count) + " " + NounAfter(count, noun);
}

redov::Error InWords(const redov::Error& error, const std::string& subject, const std::string& doing)
{
  const std::string& message = error.GetMessage();
  std::string words;
  if (error.Is(ERROR_TYPE::OUT_OF_MEMORY))
  {
    // Already put into words by a stage inside this one.
    if (message.rfind(subject + ": not enough memory", 0) == 0)
      return error;
    words = subject + ": not enough memory to " + doing;
  }
  else if (message.empty())
    words = subject + ": " + ErrorTypeWords(error.GetType());
  else
    return error;
  return redov::Error(error.GetType(), words, error.GetFile(), error.GetLine());
}

redov::Error ModuleError(const redov::Error& error, const std::string& subject)
{
  if (error.GetMessage().empty())
    return error;
  std::string where;
  std::string words;
  SplitModuleMessage(error.GetMessage(), where, words);
  const std::string file = error.GetFile() ? error.GetFile() : "";
  return redov::Error(error.GetType(), subject + ": " + words, KeepFileName(file, where), error.GetLine());
}

redov::Error ErrorFromDiagnostic(const std::string& line, const std::string& subject)
{
  redov::Error error;
  if (ReadErrorLine(line, subject, error) || ReadCheckLine(line, subject, error))
    return error;
  return ModuleError(redov::IllegalStateError(line), subject);
}

int ReportFailure(const redov::Error& error, bool verbose)
{
  const std::string& message = error.GetMessage();
  std::fprintf(stderr, "zhost: %s\n", Printable(message.empty() ? ErrorTypeWords(error.GetType()) : message).c_str());
  if (verbose)
  {
    const std::string kept = error.GetFile() ? error.GetFile() : "";
    const std::size_t mark = kept.find(kWhereMark);
    const std::string in = mark == std::string::npos ? "" : " in " + kept.substr(mark + 1);
    std::fprintf(stderr, "zhost: (%s%s made at %s:%d)\n", redov::ErrorTypeName(error.GetType()), Printable(in).c_str(),
                 Printable(kept.substr(0, mark)).c_str(), static_cast<int>(error.GetLine()));
  }
  return 1;
}

} // namespace zhost
