// Diagnostic lines caught while the module runs, so that the host program can report the first of
// them as the reason its run failed instead of letting them reach standard error.
#pragma once

#include <string>
#include <vector>

#include "redov/core/assert.h"

namespace zhost
{

// Collects every diagnostic line written while it lives, then restores the previous sink.
class DiagnosticCapture
{
public:
  DiagnosticCapture();
  ~DiagnosticCapture();
  DiagnosticCapture(const DiagnosticCapture&) = delete;
  DiagnosticCapture& operator=(const DiagnosticCapture&) = delete;

  // The lines caught so far, oldest first.
  const std::vector<std::string>& GetLines() const { return _lines; }

private:
  std::vector<std::string> _lines;
  redov::DiagnosticSink _previous;
};

} // namespace zhost
