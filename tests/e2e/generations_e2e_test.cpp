// zhost with the modules of the older host generations: each thickens the examples into closed,
// outward shells, and where the generations differ only in their tolerances (no corner of three
// faces, no border correction) the shell is the reference module's, to the byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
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

// The lines of an OBJ file that start with prefix ("v " points, "f " faces), in order.
std::vector<std::string> ObjLines(const std::string& path, const std::string& prefix)
{
  std::vector<std::string> lines;
  std::istringstream text(testsupport::ReadText(path));
  for (std::string line; std::getline(text, line);)
  {
    if (line.rfind(prefix, 0) == 0)
      lines.push_back(line);
  }
  return lines;
}

TEST(ZhostGenerations, OlderModulesThickenTheExamples)
{
  const std::vector<OlderModule> modules = OlderModules();
  if (modules.empty())
    GTEST_SKIP() << "no older generation's module in this tree";
  // How an older module's shell compares with the reference module's on the same input.
  enum class Agreement
  {
    SAME_FILE,  // only tolerances differ: the same file, to the byte
    SAME_FACES, // corners of three faces move differently: the same faces, other points
    SHELL_ONLY, // the shorter border correction: a closed, outward shell, nothing more
  };
  struct Row
  {
    const char* example;
    std::vector<std::string> options;
    Agreement agreement;
  };
  const Row rows[] = {
    {"tube", {}, Agreement::SAME_FILE},
    {"tube", {"--offset", "-3"}, Agreement::SAME_FILE},
    {"sheet", {}, Agreement::SAME_FACES},
    {"prism", {"--offset", "10"}, Agreement::SAME_FACES},
    {"sheet", {"--offset", "-10", "--parallel-borders"}, Agreement::SHELL_ONLY},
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
      if (row.agreement == Agreement::SHELL_ONLY)
        continue;
      std::vector<std::string> reference = {"thicken", input, folder.Path("reference.obj")};
      reference.insert(reference.end(), row.options.begin(), row.options.end());
      ASSERT_EQ(RunProgram(folder, reference, error), 0) << error;
      const std::string kind = row.agreement == Agreement::SAME_FILE ? "" : "f ";
      EXPECT_TRUE(ObjLines(folder.Path("older.obj"), kind) == ObjLines(folder.Path("reference.obj"), kind));
    }
}

TEST(ZhostGenerations, OlderModulesCloseParallelBordersOfWavyGrids)
{
  // On the wavy example grids of 3 x 6 and 31 x 33 quads a border edge's offset line runs along the
  // offset plane of its neighbour without meeting its offset line: the shorter correction moves that
  // corner onto the edge's own offset line, and the shell stays closed.
  const std::vector<OlderModule> modules = OlderModules();
  if (modules.empty())
    GTEST_SKIP() << "no older generation's module in this tree";
  for (const OlderModule& module : modules)
    for (const char* quads : {"18", "1023"})
      for (const char* offset : {"25", "-25"})
      {
        SCOPED_TRACE(module.api + " grid of " + quads + " quads, offset " + offset);
        TempFolder folder;
        std::string error;
        ASSERT_EQ(RunProgram(folder, {"example", "grid", folder.Path("grid.obj"), "--quads", quads}, error), 0)
          << error;
        ASSERT_EQ(RunProgram(folder,
                             {"thicken", folder.Path("grid.obj"), folder.Path("shell.obj"), "--module", module.path,
                              "--offset", offset, "--parallel-borders"},
                             error),
                  0)
          << error;
        const testsupport::ShellReport shell = testsupport::CheckObjShell(folder.Path("shell.obj"));
        EXPECT_TRUE(shell.IsWatertight()) << shell.firstProblem;
        EXPECT_GT(shell.signedVolume, 0.0) << "faces point outward";
      }
}
