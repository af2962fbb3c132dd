// The module loader: opens a module file, connects it to the platform and starts it in the host's
// order of actions; unloading runs the same steps backwards.
#include "veriri/moduleloader.h"

#include <atomic>
#include <cstdint>
#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "documentlist.h"
#include "pluginregistry.h"
#include "redov/core/moduledeclaration.h"
#include "redov/core/moduleinit.h"
#include "redov/core/newobj.h"
#include "veriri/pluginentry.h"

using redov::Result;

class LoadedModule
{
public:
  String path;
  void* library = nullptr;
  redov::ModuleRecord* record = nullptr;
  ModuleEntryFunction entry = nullptr;
  Int32 initializedFrameworks = 0; // dependencies whose init lists this module holds, from the first
  Bool moduleInitialized = false;
  Bool entryInitialized = false;
};

namespace
{
// Loader state: the loaded modules and how many of them hold each framework's init list.
struct LoaderState
{
  std::mutex mutex;
  redov::BaseArray<LoadedModule*> modules;
  redov::BaseArray<redov::Id> frameworks;
  redov::BaseArray<Int32> frameworkUsers;
};

// The start-up folder when set (a lock of its own: resource loading asks for it during a load).
struct StartupFolder
{
  std::mutex mutex;
  String folder;
  Bool set = false;
};

// The host API version this host offers; HOST_API_FOLLOWS_MODULE until set.
std::atomic<Int32> g_hostApiVersion{HOST_API_FOLLOWS_MODULE};

StartupFolder& GetStartupFolderState()
{
  static StartupFolder state;
  return state;
}

LoaderState& GetLoaderState()
{
  static LoaderState state;
  return state;
}

// An error naming the module file and the problem.
redov::Error ModuleError(const String& path, const String& problem)
{
  return redov::IllegalArgumentError(redov::FormatString("@: @", path, problem));
}

// The error of a module whose step failed with inner: "<path>: <problem>: <inner message>". A step
// that ran out of memory answers an out-of-memory error, so that callers can tell it from a broken
// module (its inner error carries no message to quote).
redov::Error ModuleStepError(const String& path, const String& problem, const redov::Error& inner)
{
  if (inner.Is(redov::ERROR_TYPE::OUT_OF_MEMORY))
    return redov::OutOfMemoryError(redov::FormatString("@: @: out of memory", path, problem));
  return ModuleError(path, redov::FormatString("@: @", problem, inner.GetMessage()));
}

// True when the system loader's reason for a library it could not open says that memory ran out:
// its words for ENOMEM, or a segment it could not map with no cause added (as memory runs out, the
// loader has no room left to add one).
bool LoaderRanOutOfMemory(std::string_view reason)
{
  constexpr std::string_view kUnmapped = "failed to map segment from shared object";
  return reason.find("Cannot allocate memory") != std::string_view::npos ||
         reason.find("out of memory") != std::string_view::npos ||
         (reason.size() >= kUnmapped.size() && reason.substr(reason.size() - kUnmapped.size()) == kUnmapped);
}

// Index of framework in the loader's list, or -1.
redov::Int FindFramework(const LoaderState& state, const redov::Id& framework)
{
  for (redov::Int index = 0; index < state.frameworks.GetCount(); ++index)
  {
    if (state.frameworks[index] == framework)
      return index;
  }
  return -1;
}

// Runs framework's init list unless a loaded module already holds it; counts one more user.
Result<void> AcquireFramework(LoaderState& state, const redov::Id& framework)
{
  const redov::Int index = FindFramework(state, framework);
  if (index >= 0)
  {
    ++state.frameworkUsers[index];
    return redov::OK;
  }
  RETURN_IF_ERROR(state.frameworks.Append(framework));
  if (Result<Int32&> users = state.frameworkUsers.Append(1); users.IsError())
  {
    state.frameworks.Pop();
    return users.GetError();
  }
  Result<void> init = redov::InitModule(framework.ToString());
  if (init.IsError())
  {
    state.frameworks.Pop();
    state.frameworkUsers.Pop();
  }
  return init;
}

// Counts one user of framework less; the last one runs its free list.
void ReleaseFramework(LoaderState& state, const redov::Id& framework)
{
  const redov::Int index = FindFramework(state, framework);
  if (index < 0 || --state.frameworkUsers[index] > 0)
    return;
  redov::FreeModule(framework.ToString());
  (void)state.frameworks.Erase(index);
  (void)state.frameworkUsers.Erase(index);
}

// Calls the module's entry with a message id and data.
Int32 SendModuleMessage(const LoadedModule& module, Int32 id, void* data)
{
  return module.entry(MODULEACTION_MESSAGE, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)), data, nullptr);
}

// The module record the library exports under any generation's name, or null.
redov::ModuleRecord* FindModuleRecord(void* library)
{
  for (const char* symbol : redov::MODULE_RECORD_SYMBOLS)
  {
    if (void* record = dlsym(library, symbol))
      return static_cast<redov::ModuleRecord*>(record);
  }
  return nullptr;
}

// The host API version offered to module: the host's setting, or when the host follows its
// modules, the generation the module was built for (this host's own when the record names none).
Int32 OfferedHostApiVersion(const LoadedModule& module)
{
  const Int32 setting = GetHostApiVersion();
  if (setting != HOST_API_FOLLOWS_MODULE)
    return setting;
  return module.record->hostApi > 0 ? module.record->hostApi : HOST_API_VERSION;
}

// Opens the library and finds its module record and entry function.
Result<void> OpenModuleLibrary(LoadedModule& module)
{
  std::error_code error;
  if (!std::filesystem::is_regular_file(module.path, error))
    return ModuleError(module.path, "module file not found");
  module.library = dlopen(module.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module.library)
  {
    const char* reason = dlerror();
    const String problem = redov::FormatString("cannot be loaded (@)", reason ? reason : "unknown reason");
    if (reason && LoaderRanOutOfMemory(reason))
      return redov::OutOfMemoryError(redov::FormatString("@: @", module.path, problem));
    return ModuleError(module.path, problem);
  }
  module.record = FindModuleRecord(module.library);
  if (!module.record)
    return ModuleError(module.path, "not a module (no module record)");
  if (module.record->magic != redov::MODULE_RECORD_MAGIC || module.record->version != redov::MODULE_RECORD_VERSION ||
      !module.record->declaration)
    return ModuleError(module.path, "not a module of this platform (unknown module record)");
  module.entry = reinterpret_cast<ModuleEntryFunction>(dlsym(module.library, redov::MODULE_ENTRY_SYMBOL));
  if (!module.entry)
    return ModuleError(module.path, "not a module (no entry function)");
  return redov::OK;
}

// Checks that every framework the module depends on is present and that no module of the same id
// is loaded.
Result<void> CheckDependencies(const LoaderState& state, const LoadedModule& module)
{
  const redov::ModuleDeclaration& declaration = *module.record->declaration;
  for (const LoadedModule* other : state.modules)
  {
    if (other->record->declaration->GetId() == declaration.GetId())
      return ModuleError(module.path, redov::FormatString("module @ is already loaded", declaration.GetId()));
  }
  for (redov::Int index = 0; index < declaration.GetDependencyCount(); ++index)
  {
    if (!redov::IsFrameworkPresent(declaration.GetDependency(index)))
      return ModuleError(
        module.path, redov::FormatString("needs framework @, which is not present", declaration.GetDependency(index)));
  }
  return redov::OK;
}

// Runs the init lists of the module's frameworks, in dependency order, then of the module.
Result<void> InitializeModule(LoaderState& state, LoadedModule& module)
{
  const redov::ModuleDeclaration& declaration = *module.record->declaration;
  for (redov::Int index = 0; index < declaration.GetDependencyCount(); ++index)
  {
    Result<void> framework = AcquireFramework(state, declaration.GetDependency(index));
    if (framework.IsError())
      return ModuleStepError(module.path,
                             redov::FormatString("framework @ failed to start", declaration.GetDependency(index)),
                             framework.GetError());
    ++module.initializedFrameworks;
  }
  Result<void> init = redov::InitModule(declaration.GetId().ToString());
  if (init.IsError())
    return ModuleStepError(module.path, "module init failed", init.GetError());
  module.moduleInitialized = true;
  module.record->services = redov::GetPlatformServices();
  return redov::OK;
}

// Calls init with the host table and the path, the resource message and start, then the started
// message; the plugins registered meanwhile belong to the module.
Result<void> StartModule(LoadedModule& module)
{
  HostFunctionTable table;
  table.apiVersion = OfferedHostApiVersion(module);
  const Int32 init = module.entry(MODULEACTION_INIT, &table, const_cast<char*>(module.path.c_str()), nullptr);
  if (init == MODULERESULT_VERSION)
    return ModuleError(module.path,
                       redov::FormatString("needs a newer host (this host offers API @)", table.apiVersion));
  if (init != 1)
    return ModuleError(module.path, redov::FormatString("init answered @", init));
  module.entryInitialized = true;
  if (SendModuleMessage(module, MODULEMESSAGE_INITRESOURCES, nullptr) != 1)
    return ModuleError(module.path, "cannot load its resources");
  SetRegisteringModule(module.record->declaration->GetId().ToString());
  const Int32 started = module.entry(MODULEACTION_START, nullptr, nullptr, nullptr);
  SetRegisteringModule(String());
  if (started != 1)
    return ModuleError(module.path, "failed to start (a plugin registration failed)");
  (void)SendModuleMessage(module, MODULEMESSAGE_STARTED, nullptr);
  return redov::OK;
}

// Undoes whatever LoadModule did for module, latest step first, and frees it.
void StopAndClose(LoaderState& state, LoadedModule*& module)
{
  if (module->entryInitialized)
  {
    const String id = module->record->declaration->GetId().ToString();
    FreeOpenDocuments();
    FreePluginInstancesOfModule(id);
    (void)module->entry(MODULEACTION_END, nullptr, nullptr, nullptr);
    UnregisterPluginsOfModule(id);
    UnregisterToolPluginsOfModule(id);
  }
  if (module->moduleInitialized)
  {
    module->record->services = nullptr;
    redov::FreeModule(module->record->declaration->GetId().ToString());
  }
  for (Int32 index = module->initializedFrameworks - 1; index >= 0; --index)
    ReleaseFramework(state, module->record->declaration->GetDependency(index));
  if (module->library)
    dlclose(module->library);
  redov::DeleteObj(module);
}
} // namespace

void SetHostApiVersion(Int32 version) { g_hostApiVersion = version; }

Int32 GetHostApiVersion() { return g_hostApiVersion; }

Result<LoadedModule*> LoadModule(const String& path)
{
  LoaderState& state = GetLoaderState();
  std::lock_guard lock(state.mutex);
  ASSIGN_OR_RETURN(LoadedModule * module, redov::NewObj<LoadedModule>());
  module->path = path;
  Result<void> loaded = OpenModuleLibrary(*module);
  if (loaded.IsOk())
    loaded = CheckDependencies(state, *module);
  if (loaded.IsOk())
    loaded = InitializeModule(state, *module);
  if (loaded.IsOk())
    loaded = StartModule(*module);
  if (loaded.IsOk())
    loaded = state.modules.Append(module);
  if (loaded.IsError())
  {
    StopAndClose(state, module);
    return loaded.GetError();
  }
  return module;
}

void UnloadModule(LoadedModule*& module)
{
  if (!module)
    return;
  LoaderState& state = GetLoaderState();
  std::lock_guard lock(state.mutex);
  for (redov::Int index = 0; index < state.modules.GetCount(); ++index)
  {
    if (state.modules[index] == module)
    {
      (void)state.modules.Erase(index);
      break;
    }
  }
  StopAndClose(state, module);
  module = nullptr;
}

const redov::Id& GetLoadedModuleId(const LoadedModule& module) { return module.record->declaration->GetId(); }

const String& GetLoadedModulePath(const LoadedModule& module) { return module.path; }

Int32 GetLoadedModuleCount()
{
  LoaderState& state = GetLoaderState();
  std::lock_guard lock(state.mutex);
  return static_cast<Int32>(state.modules.GetCount());
}

String GetStartupFolder()
{
  StartupFolder& state = GetStartupFolderState();
  {
    std::lock_guard lock(state.mutex);
    if (state.set)
      return state.folder;
  }
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? String() : program.parent_path().string();
}

void SetStartupFolder(const String& folder)
{
  StartupFolder& state = GetStartupFolderState();
  std::lock_guard lock(state.mutex);
  state.folder = folder;
  state.set = true;
}
