/*
 * Keeps a process-wide list of framework declarations. Each FrameworkDeclaration links itself in
 * when constructed and unlinks when destroyed, so IsFrameworkPresent answers by a locked walk over
 * the declarations alive at that moment. ModuleDeclaration copies a module's dependency ids into a
 * fixed array, and GetPlatformServices hands out a single constant object.
 */
#include "redov/core/moduledeclaration.h"

#include "redov/core/assert.h"

namespace redov
{

namespace
{
constinit StaticList<FrameworkDeclaration> g_frameworks;

const PlatformServices g_platformServices{1};

// The platform core is present wherever this library is loaded.
FrameworkDeclaration g_coreFramework("net.redov.core.framework");
} // namespace

FrameworkDeclaration::FrameworkDeclaration(const char* id) : _id(id) { g_frameworks.Link(this); }

FrameworkDeclaration::~FrameworkDeclaration() { g_frameworks.Unlink(this); }

Bool IsFrameworkPresent(const Id& id)
{
  std::lock_guard lock(g_frameworks.GetMutex());
  for (const FrameworkDeclaration* framework = g_frameworks.GetFirst(); framework; framework = framework->GetNext())
  {
    if (framework->GetId() == id)
      return true;
  }
  return false;
}

ModuleDeclaration::ModuleDeclaration(const char* module, const char* const* dependencies, Int count) : _id(module)
{
  DebugAssert(count >= 0 && count <= MAX_DEPENDENCIES);
  // The loop's own bound caps the copy at MAX_DEPENDENCIES even when the assertion lets a larger
  // count through, so any ids beyond it are dropped.
  for (Int index = 0; index < count && index < MAX_DEPENDENCIES; ++index)
    _dependencies[_dependencyCount++] = Id(dependencies[index]);
}

const PlatformServices* GetPlatformServices() { return &g_platformServices; }

} // namespace redov
