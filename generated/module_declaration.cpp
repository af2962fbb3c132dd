// The module's identity and the frameworks it needs, and the record the module loader reads.
#include "redov/core/moduledeclaration.h"

namespace
{
// Frameworks in the order the loader initialises them.
const char* const FRAMEWORK_DEPENDENCIES[] = {
  "net.redov.re3.veriri.framework", "net.redov.re3.veriri_redov.framework",
  "net.redov.core.framework",       "net.redov.geom.framework",
  "net.redov.mesh.framework",
};

const redov::ModuleDeclaration g_moduleDeclaration("net.zidavirav.zoradero", FRAMEWORK_DEPENDENCIES,
                                                   std::size(FRAMEWORK_DEPENDENCIES));
} // namespace

// The exported module record; the loader finds it by name and connects the module through it.
extern "C"
{
  __attribute__((visibility("default")))
  redov::ModuleRecord g_redov{redov::MODULE_RECORD_MAGIC, redov::MODULE_RECORD_VERSION, &g_moduleDeclaration, nullptr};
}
