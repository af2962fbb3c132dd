// zhost with the modules of the older host generations: each thickens the examples into closed,
// outward shells, and where the generations differ only in their tolerances (no corner of three
// faces, no border correction) the shell is the reference module's, to the byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "support/shell_checker.h"
#include "support/tempfolder.h"

namespace
{
using testsupport::TempFolder;

// An older generation's module built in this tree.
struct OlderModule
{
  std::string api;
  std::string path;
};

std::vector<OlderModule> OlderModules()
{
  std::vector<OlderModule> modules;
#ifdef ZORADERO_MODULE_19064
  modules.push_back({"19064", ZORADERO_MODULE_19064});
#endif
#ifdef ZORADERO_MODULE_20017
  modules.push_back({"20017", ZORADERO_MODULE_20017});
#endif
  return modules;
}

// Runs zhost with args; the exit code, with standard error caught in error.
int RunProgram(const TempFolder& folder, const std::vector<std::string>& args, std::string& error)
{
  std::string command = std::string("'") + ZHOST_PROGRAM + "'";
  for (const std::string& arg : args)
    command += " '" + arg + "'";
  command += " > /dev/null 2> '" + folder.Path("stderr.txt") + "' < /dev/null";
  const int status = std::system(command.c_str());
  error = testsupport::ReadText(folder.Path("stderr.txt"));
  std::remove(folder.Path("stderr.txt").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(ZhostGenerations, OlderModulesThickenTheExamples)
{
  const std::vector<OlderModule> modules = OlderModules();
  if (modules.empty())
    GTEST_SKIP() << "no older generation's module in this tree";
  struct Row
  {
    const char* example;
    std::vector<std::string> options;
    bool sameAsReference; // only tolerances differ on this input
  };
  const Row rows[] = {
    {"sheet", {}, true},
    {"tube", {"--offset", "-3"}, true},
    {"prism", {"--offset", "10"}, false},
    {"sheet", {"--offset", "-10", "--parallel-borders"}, false},
  };
  for (const OlderModule& module : modules)
    for (const Row& row : rows)
    {
      SCOPED_TRACE(module.api + " " + row.example + (row.options.empty() ? "" : " " + row.options.back()));
      TempFolder folder;
      const std::string input = std::string(ZORADERO_SOURCE_DIR) + "/examples/" + row.example + ".obj";
      std::vector<std::string> older = {"thicken", input, folder.Path("older.obj"), "--module", module.path};
      older.insert(older.end(), row.options.begin(), row.options.end());
      std::string error;
      ASSERT_EQ(RunProgram(folder, older, error), 0) << error;
      const testsupport::ShellReport shell = testsupport::CheckObjShell(folder.Path("older.obj"));
      EXPECT_TRUE(shell.IsWatertight()) << shell.firstProblem;
      EXPECT_GT(shell.signedVolume, 0.0) << "faces point outward";
      if (!row.sameAsReference)
        continue;
      std::vector<std::string> reference = {"thicken", input, folder.Path("reference.obj")};
      reference.insert(reference.end(), row.options.begin(), row.options.end());
      ASSERT_EQ(RunProgram(folder, reference, error), 0) << error;
      EXPECT_EQ(testsupport::ReadText(folder.Path("older.obj")), testsupport::ReadText(folder.Path("reference.obj")));
    }
}
