// The entry protocol of a loadable module: counted inits, start, counted ends, query, messages,
// and the module's resources.
#include "veriri/pluginentry.h"

#include <cstdint>
#include <filesystem>

#include "redov/core/assert.h"
#include "veriri/moduleloader.h"

namespace
{
// A folder path without a trailing separator, for comparing folders.
std::filesystem::path NormalFolder(const std::filesystem::path& folder)
{
  // For "a/b/" lexically_normal keeps the trailing separator and an empty filename; taking the
  // parent gives "a/b", so both spellings compare equal.
  std::filesystem::path normal = folder.lexically_normal();
  if (!normal.has_filename())
    normal = normal.parent_path();
  return normal;
}
} // namespace

PluginEntry::PluginEntry(ModuleFunctions functions, Int32 requiredVersion, ModuleResource* resource)
  : _functions(functions), _requiredVersion(requiredVersion), _resource(resource)
{
}

PluginEntry::~PluginEntry() { FreeResources(); }

Int32 PluginEntry::Handle(Int32 action, void* argument1, void* argument2, void* argument3)
{
  (void)argument3;
  switch (action)
  {
    case MODULEACTION_INIT:
      return Init(static_cast<const HostFunctionTable*>(argument1), static_cast<const char*>(argument2));
    case MODULEACTION_START: return Start() ? 1 : 0;
    case MODULEACTION_END: End(); return 1;
    case MODULEACTION_QUERY: return MODULERESULT_QUERY;
    case MODULEACTION_MESSAGE:
    {
      // The message id travels inside the pointer argument1 and comes back out through intptr_t.
      const Int32 id = static_cast<Int32>(reinterpret_cast<std::intptr_t>(argument1));
      // A missing message callback and a false answer both give -1.
      return _functions.message && _functions.message(id, argument2) ? 1 : -1;
    }
    default: return -1;
  }
}

Int32 PluginEntry::Init(const HostFunctionTable* table, const char* modulePath)
{
  // Nested inits only count up; the path from the first successful init stays in use.
  if (_initCount > 0)
  {
    ++_initCount;
    return 1;
  }
  // The version and path are checked only on the first init; a failure leaves the count at 0, so
  // Start, End and InitResources then do nothing.
  if (!table || table->apiVersion < _requiredVersion || !modulePath || !*modulePath)
    return MODULERESULT_VERSION;
  _modulePath = modulePath;
  _initCount = 1;
  return 1;
}

Bool PluginEntry::Start()
{
  if (_initCount == 0)
    return false;
  return _functions.start && _functions.start();
}

void PluginEntry::End()
{
  if (_initCount == 0)
    return;
  // Only the End matching the first Init runs the module's end and frees resources; earlier Ends
  // just count down.
  if (--_initCount > 0)
    return;
  if (_functions.end)
    _functions.end();
  FreeResources();
  _modulePath.clear();
}

Bool PluginEntry::InitResources()
{
  if (_initCount == 0 || !_resource)
    return false;
  // A load is tried once per init cycle; later calls repeat its answer until FreeResources resets
  // both flags.
  if (_resourcesTried)
    return _resourcesLoaded;
  _resourcesTried = true;
  const String folder = ResolveModuleResourceFolder(_modulePath, GetStartupFolder());
  redov::Result<void> loaded = _resource->Load(folder);
  if (loaded.IsError())
    redov::WriteDiagnostic(loaded.GetError().GetMessage());
  _resourcesLoaded = loaded.IsOk();
  return _resourcesLoaded;
}

void PluginEntry::FreeResources()
{
  if (_resource)
    _resource->Free();
  _resourcesTried = false;
  _resourcesLoaded = false;
}

String ResolveModuleResourceFolder(const String& modulePath, const String& startupFolder)
{
  const std::filesystem::path module(modulePath);
  const std::filesystem::path moduleFolder = NormalFolder(module.parent_path());
  // A module in a direct subfolder of the startup folder, e.g. startup/plugins/foo.ext, uses
  // startup/resource/modules/foo; any other, e.g. /x/foo.ext, uses /x/res.
  if (!startupFolder.empty() && NormalFolder(moduleFolder.parent_path()) == NormalFolder(startupFolder))
    return (NormalFolder(startupFolder) / "resource" / "modules" / module.stem()).string();
  return (moduleFolder / "res").string();
}
