// The frameworks the host library offers to modules.
#include "redov/core/moduledeclaration.h"

namespace
{
redov::FrameworkDeclaration g_hostFramework("net.redov.re3.veriri.framework");
redov::FrameworkDeclaration g_hostPlatformFramework("net.redov.re3.veriri_redov.framework");
} // namespace
