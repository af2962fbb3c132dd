// `zhost thicken`.
#include "commands.h"

namespace zhost
{

int RunThickenCommand(const ThickenOptions& options)
{
  (void)options;
  return ReportFailure(redov::FunctionNotImplementedError("thicken: the module cannot be loaded yet"));
}

} // namespace zhost
