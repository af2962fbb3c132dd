// Choosing, loading and unloading the module file.
#include "modulefile.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <unistd.h>

#include "diagnosticcapture.h"
#include "failure.h"
#include "veriri/moduleloader.h"

namespace zhost
{
namespace
{
// The module file name built for hostApi.
std::string BuiltModuleName(int hostApi)
{
  return hostApi == 21000 ? "zoradero.so" : "zoradero_" + std::to_string(hostApi) + ".so";
}

// The host API generations whose modules are built in folder, in ascending order.
std::vector<int> BuiltGenerations(const std::string& folder)
{
  std::vector<int> generations;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
  {
    const std::string name = entry.path().filename().string();
    if (name == BuiltModuleName(21000))
    {
      generations.push_back(21000);
      continue;
    }
    const std::string prefix = "zoradero_";
    if (name.rfind(prefix, 0) != 0 || name.size() <= prefix.size() + 3 || name.compare(name.size() - 3, 3, ".so") != 0)
      continue;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 3);
    if (digits.size() <= 6 && digits.find_first_not_of("0123456789") == std::string::npos &&
        name == BuiltModuleName(std::stoi(digits)))
      generations.push_back(std::stoi(digits));
  }
  std::sort(generations.begin(), generations.end());
  return generations;
}

// "19064, 20017 and 21000".
std::string JoinGenerations(const std::vector<int>& generations)
{
  std::string text;
  for (std::size_t i = 0; i < generations.size(); ++i)
  {
    if (i > 0)
      text += i + 1 == generations.size() ? " and " : ", ";
    text += std::to_string(generations[i]);
  }
  return text;
}

// Fails, naming the generations that are built, when no module is built for hostApi.
redov::Result<void> CheckBuiltModule(const std::string& path, int hostApi)
{
  std::error_code error;
  if (std::filesystem::exists(path, error))
    return redov::OK;
  const std::vector<int> generations = BuiltGenerations(path.substr(0, path.rfind('/')));
  const std::string built =
    generations.empty() ? "no module is built beside zhost"
                        : "modules are built for host API " + JoinGenerations(generations) + " (--host-api)";
  return redov::IllegalArgumentError(redov::FormatString("@: no module is built for host API @; @", path, hostApi, built));
}

// Loads and starts the module at path. The loader reports some problems only as a diagnostic line
// before it fails (a resource that cannot be read): the first such line becomes part of the error,
// an empty one (an error made without a message: memory ran out) says so. Lines of a load that
// succeeds are passed on.
redov::Result<LoadedModule*> LoadReportingWhy(const std::string& path)
{
  std::vector<std::string> lines;
  redov::Result<LoadedModule*> module = redov::UnknownError(path + ": not loaded");
  {
    DiagnosticCapture diagnostics;
    module = redov::CatchAllocFailure([&] { return LoadModule(path); });
    lines = diagnostics.GetLines();
  }
  if (module.IsOk() || lines.empty())
  {
    for (const std::string& line : lines)
      redov::WriteDiagnostic(line);
    return InWords(std::move(module), path, "load the module");
  }
  const redov::Error& error = module.GetError();
  if (lines.front().empty())
    return InWords(redov::Error(redov::ERROR_TYPE::OUT_OF_MEMORY, "", error.GetFile(), error.GetLine()), path,
                   "load the module");
  return redov::Error(error.GetType(), error.GetMessage() + " (" + lines.front() + ")", error.GetFile(),
                      error.GetLine());
}

// The file a --module path names: a name without a folder is a file in the current folder (the
// system's library search would otherwise look elsewhere).
std::string ModuleFilePath(const std::string& modulePath)
{
  return modulePath.find('/') == std::string::npos ? "./" + modulePath : modulePath;
}
} // namespace

int DefaultHostApi() { return ZHOST_DEFAULT_HOST_API; }

std::string BuiltModulePath(int hostApi)
{
  char program[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
  std::string folder = length > 0 ? std::string(program, static_cast<std::size_t>(length)) : std::string(".");
  folder = folder.substr(0, folder.rfind('/'));
  return folder + "/../source/" + BuiltModuleName(hostApi);
}

ModuleHandle::~ModuleHandle() { UnloadModule(_module); }

redov::Result<ModuleHandle> LoadModuleFile(const std::string& modulePath, int hostApi)
{
  SetHostApiVersion(hostApi > 0 ? hostApi : HOST_API_FOLLOWS_MODULE);
  std::string path;
  if (modulePath.empty())
  {
    const int generation = hostApi > 0 ? hostApi : DefaultHostApi();
    path = BuiltModulePath(generation);
    RETURN_IF_ERROR(CheckBuiltModule(path, generation));
  }
  else
    path = ModuleFilePath(modulePath);
  ASSIGN_OR_RETURN(LoadedModule * module, LoadReportingWhy(path));
  return ModuleHandle(module);
}

} // namespace zhost
