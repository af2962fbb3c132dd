// The frameworks the host library offers to modules, under the ids of every host generation the
// modules are built for.
#include "redov/core/moduledeclaration.h"

namespace
{
redov::FrameworkDeclaration g_hostFramework("net.redov.re3.veriri.framework");
redov::FrameworkDeclaration g_hostPlatformFramework("net.redov.re3.veriri_redov.framework");
// The same two under the ids of host API 19064.
redov::FrameworkDeclaration g_olderHostFramework("net.redov.veriri.framework");
redov::FrameworkDeclaration g_olderHostPlatformFramework("net.redov.veriri_redov.framework");
// The host's emulation and hybrid layers of host API 23000; this host has nothing behind them.
redov::FrameworkDeclaration g_hostEmulationFramework("net.redov.re3.veriri_emulation.framework");
redov::FrameworkDeclaration g_hostHybridFramework("net.redov.re3.veriri_hybrid.framework");
} // namespace
