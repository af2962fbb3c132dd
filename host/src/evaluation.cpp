// Document evaluation (being built: answers not implemented for now).
#include "veriri/evaluation.h"

redov::Result<void> EvaluateDocument(BaseDocument* doc, BaseThread* thread)
{
  (void)doc;
  (void)thread;
  return redov::FunctionNotImplementedError("EvaluateDocument: not available yet");
}
