#include "zhost_run.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace e2etest
{

ZhostRun RunZhost(const testsupport::TempFolder& folder, const std::vector<std::string>& args)
{
  std::string command = std::string("'") + ZHOST_PROGRAM + "'";
  for (const std::string& arg : args)
    command += " '" + arg + "'";
  command += " > '" + folder.Path("stdout.txt") + "' 2> '" + folder.Path("stderr.txt") + "' < /dev/null";
  const int status = std::system(command.c_str());
  ZhostRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = testsupport::ReadText(folder.Path("stdout.txt"));
  run.err = testsupport::ReadText(folder.Path("stderr.txt"));
  std::remove(folder.Path("stdout.txt").c_str());
  std::remove(folder.Path("stderr.txt").c_str());
  return run;
}

} // namespace e2etest
