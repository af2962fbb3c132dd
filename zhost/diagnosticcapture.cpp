// Catching diagnostic lines.
#include "diagnosticcapture.h"

namespace zhost
{

DiagnosticCapture::DiagnosticCapture()
{
  // The sink captures this, so lines reach this object until the destructor reinstates the
  // returned previous sink.
  _previous = redov::SetDiagnosticSink([this](const std::string& line) { _lines.push_back(line); });
}

// Nested captures must end in reverse order, or a destroyed capture's sink is put back.
DiagnosticCapture::~DiagnosticCapture() { redov::SetDiagnosticSink(std::move(_previous)); }

} // namespace zhost
