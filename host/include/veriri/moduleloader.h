// The host's module loader: loads a module file, connects it to the platform and starts it in the
// host's order of actions; unloads it in the reverse order.
#pragma once

#include "redov/core/id.h"
#include "redov/core/result.h"
#include "veriri/types.h"

// A module loaded by LoadModule; owned by the loader until UnloadModule.
class LoadedModule;

// Loads the module file at path and starts it: opens the library, reads its module record (under any
// generation's name: magic, version, declaration), checks that every framework it depends on is
// present, runs the init lists of those frameworks (once per process) and of the module, connects
// the record, then calls the entry with init (the host table with the offered API version, and the
// path), the resource message and start, and sends the started message. Each failure undoes the steps before it and
// answers an error whose message names the file and the problem ("<path>: not a module (no module record)"); a
// library the system could not open for lack of memory gives an out-of-memory error.
redov::Result<LoadedModule*> LoadModule(const String& path);

// Stops and unloads a module (null is fine) and clears the caller's pointer: frees the host's open
// documents and every remaining instance of the module's plugins, calls the entry with end, removes
// the module's plugin registrations and resources, runs the module's free list and then the free
// lists of the frameworks no other module needs, and closes the library.
void UnloadModule(LoadedModule*& module);

// The module's id from its declaration.
const redov::Id& GetLoadedModuleId(const LoadedModule& module);
// The path the module was loaded from.
const String& GetLoadedModulePath(const LoadedModule& module);
// Number of modules loaded now.
Int32 GetLoadedModuleCount();

// Setting of GetHostApiVersion: offer each module the host API generation it was built for.
inline constexpr Int32 HOST_API_FOLLOWS_MODULE = 0;

// Sets the host API version that LoadModule offers modules in their init (a module refuses a host
// older than it accepts); HOST_API_FOLLOWS_MODULE (the default) offers each module the generation
// its record names, or HOST_API_VERSION when it names none.
void SetHostApiVersion(Int32 version);
// The host API version setting (HOST_API_FOLLOWS_MODULE unless set).
Int32 GetHostApiVersion();

// The host application's start-up folder (the folder of the running program unless set).
String GetStartupFolder();
// Sets the start-up folder (tests, programs that live elsewhere).
void SetStartupFolder(const String& folder);
