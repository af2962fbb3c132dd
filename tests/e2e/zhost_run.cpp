// Running zhost from tests.
#include "zhost_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

#include "objreader.h"

namespace testsupport
{

// Builds one shell command line from prefix, the quoted program and args, runs it through
// std::system, then reads and deletes the caught outputs.
ZhostRun RunZhostAfter(const std::string& prefix, const TempFolder& folder, const std::vector<std::string>& args,
                       const std::string& standardOutput)
{
  std::string command = prefix + "'" + ZHOST_PROGRAM + "'";
  for (const std::string& arg : args)
    command += " '" + arg + "'";
  const std::string out = standardOutput.empty() ? folder.Path("stdout.txt") : standardOutput;
  // Standard input comes from /dev/null, so a run never waits on the terminal; standard error
  // always goes to stderr.txt.
  command += " > '" + out + "' 2> '" + folder.Path("stderr.txt") + "' < /dev/null";
  const int status = std::system(command.c_str());
  ZhostRun run;
  // A run ended by a signal rather than an exit, such as one stopped by a file-size limit from the
  // prefix, reports -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadText(folder.Path("stdout.txt"));
  run.err = ReadText(folder.Path("stderr.txt"));
  // Removing both capture files leaves the folder holding only the files the test itself made.
  std::remove(folder.Path("stdout.txt").c_str());
  std::remove(folder.Path("stderr.txt").c_str());
  return run;
}

ZhostRun RunZhost(const TempFolder& folder, const std::vector<std::string>& args)
{
  return RunZhostAfter("", folder, args);
}

ZhostRun RunZhostWritingTo(const TempFolder& folder, const std::string& standardOutput,
                           const std::vector<std::string>& args)
{
  return RunZhostAfter("", folder, args, standardOutput);
}

ZhostRun RunZhostInFolder(const TempFolder& folder, const std::vector<std::string>& args)
{
  return RunZhostAfter("cd '" + folder.Path("") + "' && ", folder, args);
}

zhost::PolygonObjectPtr ReadBack(const std::string& path)
{
  redov::Result<zhost::PolygonObjectPtr> read = zhost::ReadObjFile(path);
  EXPECT_TRUE(read.IsOk()) << read.GetError().GetMessage();
  // The value is moved out of read, which is not used again.
  return read.IsOk() ? std::move(read).GetValue() : zhost::PolygonObjectPtr();
}

} // namespace testsupport
