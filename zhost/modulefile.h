// The module file the host program loads and the host API generation it offers: `--host-api`
// picks both (the module built for that generation beside the program), `--module` a file.
#pragma once

#include <string>

#include "redov/core/result.h"

class LoadedModule;

namespace zhost
{

// The host API generation of the module loaded when neither `--host-api` nor `--module` is given.
int DefaultHostApi();

// The module built for hostApi in the build tree of the program: "zoradero.so" (21000) or
// "zoradero_<hostApi>.so" in the folder "source" beside the program's folder.
std::string BuiltModulePath(int hostApi);

// A loaded module, stopped and unloaded when the handle goes.
class ModuleHandle
{
public:
  explicit ModuleHandle(LoadedModule* module) : _module(module) {}
  ModuleHandle(ModuleHandle&& other) noexcept : _module(other._module) { other._module = nullptr; }
  ModuleHandle& operator=(ModuleHandle&&) = delete;
  ~ModuleHandle();

private:
  LoadedModule* _module = nullptr;
};

// Sets the host API generation the host offers (hostApi, or when 0 the generation the module was
// built for) and loads and starts the module: modulePath, or when "" the module built for hostApi
// (DefaultHostApi when 0). Fails with the loader's "path: problem".
redov::Result<ModuleHandle> LoadModuleFile(const std::string& modulePath, int hostApi);

} // namespace zhost
