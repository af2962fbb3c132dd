// Finding and loading the module file.
#include "modulefile.h"

#include <climits>
#include <unistd.h>

namespace zhost
{

std::string DefaultModulePath()
{
  char program[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
  std::string folder = length > 0 ? std::string(program, static_cast<std::size_t>(length)) : std::string(".");
  folder = folder.substr(0, folder.rfind('/'));
  return folder + "/../source/zoradero.so";
}

redov::Result<ModuleHandle> LoadModuleFile(const std::string& path)
{
  ASSIGN_OR_RETURN(LoadedModule * module, LoadModule(path.empty() ? DefaultModulePath() : path));
  return ModuleHandle(module);
}

} // namespace zhost
