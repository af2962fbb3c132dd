// The thickening module as the host program loads it: from the build tree beside the program or
// from a path given on the command line, stopped and unloaded when its handle goes.
#pragma once

#include <string>

#include "redov/core/result.h"
#include "veriri/moduleloader.h"

namespace zhost
{

// A loaded module, stopped and unloaded when the handle goes.
class ModuleHandle
{
public:
  explicit ModuleHandle(LoadedModule* module) : _module(module) {}
  ModuleHandle(ModuleHandle&& other) noexcept : _module(other._module) { other._module = nullptr; }
  ModuleHandle& operator=(ModuleHandle&&) = delete;
  ~ModuleHandle() { UnloadModule(_module); }

private:
  LoadedModule* _module = nullptr;
};

// The module built with the program: "zoradero.so" in the folder "source" beside the program's
// folder, as the build tree lays them out.
std::string DefaultModulePath();

// Loads and starts the module at path ("" takes DefaultModulePath); fails with the loader's
// "path: problem".
redov::Result<ModuleHandle> LoadModuleFile(const std::string& path);

} // namespace zhost
