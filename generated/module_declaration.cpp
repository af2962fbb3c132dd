// The module's identity and the frameworks it needs, and the record the module loader reads; the
// id, the dependencies and the record's name are those of the build (zoradero_build.h).
#include "redov/core/moduledeclaration.h"
#include "zoradero_build.h"

namespace
{
const redov::ModuleDeclaration g_moduleDeclaration(zoradero_build::MODULE_ID, zoradero_build::DEPENDENCIES.data(),
                                                   static_cast<redov::Int>(zoradero_build::DEPENDENCIES.size()));
} // namespace

// The exported module record; the loader finds it by name and connects the module through it.
extern "C"
{
  __attribute__((visibility("default"))) redov::ModuleRecord ZORADERO_EXPORT_RECORD{
    redov::MODULE_RECORD_MAGIC, redov::MODULE_RECORD_VERSION, &g_moduleDeclaration, nullptr, zoradero_build::HOST_API};
}
