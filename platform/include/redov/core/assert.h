// Assertions that report and continue: a failed check writes a diagnostic line and goes on.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "redov/core/types.h"

namespace redov
{

// When set, a failed assertion also breaks into an attached debugger. Never set under test.
extern std::atomic<Bool> g_enableDebugBreak;

// Receives every diagnostic line (assertions, profiling text, debug dumps).
using DiagnosticSink = std::function<void(const std::string& line)>;

// Installs a sink and returns the previous one; an empty sink restores standard error.
DiagnosticSink SetDiagnosticSink(DiagnosticSink sink);

// Writes one line to the diagnostic sink.
void WriteDiagnostic(const std::string& line);

// Reports a failed assertion: "Assertion failed: <condition>" with file and line.
void AssertionFailed(const char* condition, const char* file, Int32 line);

// Reports a critical condition the caller goes on from: "<message> (<file>:<line>)" to the
// diagnostic sink, then a debugger break when g_enableDebugBreak is set.
void CriticalStop(const std::string& message, const char* file, Int32 line);

} // namespace redov

// Checks cond; on failure reports it and continues (the code after it must stay safe).
#define DebugAssert(cond)                                  \
  do                                                       \
  {                                                        \
    if (!(cond))                                           \
      ::redov::AssertionFailed(#cond, __FILE__, __LINE__); \
  } while (false)
