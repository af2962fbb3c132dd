// The entry protocol of a loadable module: the host calls the module's one exported entry function
// with action codes; a PluginEntry inside the module answers them and calls the module's start, end
// and message functions at the right moments.
#pragma once

#include "veriri/resource.h"

// Action codes of the entry function.
inline constexpr Int32 MODULEACTION_INIT = 1;
inline constexpr Int32 MODULEACTION_START = 2;
inline constexpr Int32 MODULEACTION_END = 3;
inline constexpr Int32 MODULEACTION_QUERY = 4;
inline constexpr Int32 MODULEACTION_MESSAGE = 6;

// Answer of action 1 when the host is too old or the module path is missing.
inline constexpr Int32 MODULERESULT_VERSION = -3;
// Answer of action 4.
inline constexpr Int32 MODULERESULT_QUERY = 5;

// Host messages sent through action 6.
inline constexpr Int32 MODULEMESSAGE_STARTED = 0;
inline constexpr Int32 MODULEMESSAGE_INITRESOURCES = 1;

// The host API generation this host offers.
inline constexpr Int32 HOST_API_VERSION = 21000;

// The host's function table handed over with action 1.
struct HostFunctionTable
{
  Int32 apiVersion = HOST_API_VERSION;
};

// Signature of the exported entry function: action, then up to three arguments (action 1: the host
// table and the module path as a NUL-terminated text; action 6: the message id as an integer and
// its data).
using ModuleEntryFunction = Int32 (*)(Int32 action, void* argument1, void* argument2, void* argument3);

// The module's own functions that the entry calls.
struct ModuleFunctions
{
  Bool (*start)() = nullptr;
  void (*end)() = nullptr;
  Bool (*message)(Int32 id, void* data) = nullptr;
};

// State of one module's entry: the count of accepted inits, the module path and the module's
// resources. Define one at namespace scope in the module and forward the entry function to Handle.
class PluginEntry
{
public:
  // requiredVersion is the lowest host API version the module accepts; resource is the module's
  // resource store (kept by pointer, outlives the entry).
  PluginEntry(ModuleFunctions functions, Int32 requiredVersion, ModuleResource* resource);
  ~PluginEntry();
  PluginEntry(const PluginEntry&) = delete;
  PluginEntry& operator=(const PluginEntry&) = delete;

  // Answers one action. Init (1): the first accepted call checks the table's API version and the
  // path (-3 when the version is too low or either is missing) and keeps the path; later calls
  // only count; refused calls are not counted; answers 1. Start (2): 0 without an accepted init,
  // else 1 when start answers true, else 0. End (3): counts one accepted init down; the call that
  // reaches zero runs end and frees the resources and the path; at zero already it does nothing;
  // answers 1. Query (4): 5. Message (6): 1 when message answers true, else -1. Others: -1.
  Int32 Handle(Int32 action, void* argument1, void* argument2, void* argument3);

  // Number of accepted inits not yet ended.
  Int32 GetInitCount() const { return _initCount; }
  // The module path kept by the first accepted init ("" before it and after the last end).
  const String& GetModulePath() const { return _modulePath; }

  // Loads the module's resources on first use: without an accepted init answers false and
  // remembers nothing; else resolves the resource folder, loads it, and keeps and answers the
  // result (later calls answer the kept result).
  Bool InitResources();

private:
  // Action 1: counts an accepted init; the first checks the table and keeps the path.
  Int32 Init(const HostFunctionTable* table, const char* modulePath);
  // Action 2: the module's start, only after an accepted init.
  Bool Start();
  // Action 3: counts down; the last runs the module's end and frees resources and path.
  void End();
  // Drops the module's resources and forgets the kept answer.
  void FreeResources();

  ModuleFunctions _functions;
  Int32 _requiredVersion = 0;
  Int32 _initCount = 0;
  String _modulePath;
  ModuleResource* _resource = nullptr;
  Bool _resourcesTried = false;
  Bool _resourcesLoaded = false;
};

// The resource folder of a module file: "res" beside it, or, when the folder holding the module lies
// directly in startupFolder, startupFolder/resource/modules/<module file name without extension>.
String ResolveModuleResourceFolder(const String& modulePath, const String& startupFolder);
