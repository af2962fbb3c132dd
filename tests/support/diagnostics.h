// Captures the platform's diagnostic lines for the lifetime of a test scope.
#pragma once

#include <string>
#include <vector>

#include "redov/core/assert.h"

namespace testsupport
{

class CaptureDiagnostics
{
public:
  CaptureDiagnostics()
  {
    _previous = redov::SetDiagnosticSink([this](const std::string& line) { _lines.push_back(line); });
  }
  ~CaptureDiagnostics() { redov::SetDiagnosticSink(std::move(_previous)); }
  CaptureDiagnostics(const CaptureDiagnostics&) = delete;
  CaptureDiagnostics& operator=(const CaptureDiagnostics&) = delete;

  const std::vector<std::string>& Lines() const { return _lines; }
  // True when some captured line contains text.
  bool Contains(const std::string& text) const
  {
    for (const auto& line : _lines)
      if (line.find(text) != std::string::npos)
        return true;
    return false;
  }

private:
  std::vector<std::string> _lines;
  redov::DiagnosticSink _previous;
};

} // namespace testsupport
