// `zhost thicken` on a host without plugin objects and generator evaluation: it says so and fails.
#include "commands.h"

namespace zhost
{

int RunThickenCommand(const ThickenOptions& options)
{
  (void)options;
  return ReportFailure(redov::FunctionNotImplementedError("thicken: this host cannot evaluate generator objects"));
}

} // namespace zhost
