/*
 * Sends diagnostic lines to a replaceable sink, or to stderr when no sink is set. Failed
 * assertions and critical stops go through it with their file and line, and they raise SIGTRAP
 * only while debug breaks are enabled.
 */
#include "redov/core/assert.h"

#include <csignal>
#include <cstdio>
#include <mutex>

namespace redov
{

std::atomic<Bool> g_enableDebugBreak{false};

namespace
{
std::mutex g_sinkMutex;
DiagnosticSink g_sink;
} // namespace

DiagnosticSink SetDiagnosticSink(DiagnosticSink sink)
{
  // The sink runs while this mutex is held, so a sink must not call WriteDiagnostic or
  // SetDiagnosticSink.
  std::lock_guard lock(g_sinkMutex);
  std::swap(g_sink, sink);
  return sink;
}

void WriteDiagnostic(const std::string& line)
{
  std::lock_guard lock(g_sinkMutex);
  if (g_sink)
    g_sink(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

void AssertionFailed(const char* condition, const char* file, Int32 line)
{
  CriticalStop(std::string("Assertion failed: ") + condition, file, line);
}

void CriticalStop(const std::string& message, const char* file, Int32 line)
{
  WriteDiagnostic(message + " (" + file + ":" + std::to_string(line) + ")");
  if (g_enableDebugBreak.load())
    std::raise(SIGTRAP);
}

} // namespace redov
