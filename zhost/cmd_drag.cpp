// `zhost drag`: a scripted mouse drag of the modeling tool over the input object.
#include "commands.h"

namespace zhost
{

int RunDragCommand(const DragOptions& options)
{
  return ReportFailure(redov::IllegalStateError(options.thicken.input + ": this build has no modeling tool to drag"));
}

} // namespace zhost
