// Choosing, loading and unloading the module file.
#include "modulefile.h"

#include <climits>
#include <unistd.h>

#include "veriri/moduleloader.h"

namespace zhost
{

int DefaultHostApi() { return ZHOST_DEFAULT_HOST_API; }

std::string BuiltModulePath(int hostApi)
{
  char program[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
  std::string folder = length > 0 ? std::string(program, static_cast<std::size_t>(length)) : std::string(".");
  folder = folder.substr(0, folder.rfind('/'));
  const std::string file = hostApi == 21000 ? "zoradero.so" : "zoradero_" + std::to_string(hostApi) + ".so";
  return folder + "/../source/" + file;
}

ModuleHandle::~ModuleHandle() { UnloadModule(_module); }

redov::Result<ModuleHandle> LoadModuleFile(const std::string& modulePath, int hostApi)
{
  SetHostApiVersion(hostApi > 0 ? hostApi : HOST_API_FOLLOWS_MODULE);
  const std::string path = !modulePath.empty() ? modulePath : BuiltModulePath(hostApi > 0 ? hostApi : DefaultHostApi());
  ASSIGN_OR_RETURN(LoadedModule * module, LoadModule(path));
  return ModuleHandle(module);
}

} // namespace zhost
