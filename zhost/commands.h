// The subcommands of the host program. Each answers the process exit code: 0 on success, 1 for a
// failed run (after printing one line "zhost: problem" to standard error).
#pragma once

#include "failure.h"
#include "options.h"

namespace zhost
{

// `zhost thicken`: loads the module, thickens INPUT through the generator or the modeling tool and
// writes OUTPUT.
int RunThickenCommand(const ThickenOptions& options);

// `zhost drag`: loads the module, drags the modeling tool over INPUT in a scripted viewport and
// writes OUTPUT; with --escape writes nothing and answers 3 once the object is shown unchanged.
int RunDragCommand(const DragOptions& options);

// The exit code of a drag cancelled by escape that left the object as it was.
inline constexpr int kCancelledExit = 3;

// `zhost info`: describes a mesh file.
int RunInfoCommand(const InfoOptions& options);

// `zhost example`: writes a generated example mesh.
int RunExampleCommand(const ExampleOptions& options);

} // namespace zhost
