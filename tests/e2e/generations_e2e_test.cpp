// zhost with the modules of the older host generations: each thickens the examples into closed,
// outward shells, and where the generations differ only in their tolerances (no corner of three
// faces, no border correction) the shell is the reference module's, to the byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/shell_checker.h"
#include "support/tempfolder.h"
#include "zhost_run.h"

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
      const testsupport::ZhostRun olderRun = testsupport::RunZhost(folder, older);
      ASSERT_EQ(olderRun.exitCode, 0) << olderRun.err;
      const testsupport::ShellReport shell = testsupport::CheckObjShell(folder.Path("older.obj"));
      EXPECT_TRUE(shell.IsWatertight()) << shell.firstProblem;
      EXPECT_GT(shell.signedVolume, 0.0) << "faces point outward";
      if (!row.sameAsReference)
        continue;
      std::vector<std::string> reference = {"thicken", input, folder.Path("reference.obj")};
      reference.insert(reference.end(), row.options.begin(), row.options.end());
      const testsupport::ZhostRun referenceRun = testsupport::RunZhost(folder, reference);
      ASSERT_EQ(referenceRun.exitCode, 0) << referenceRun.err;
      EXPECT_EQ(testsupport::ReadText(folder.Path("older.obj")), testsupport::ReadText(folder.Path("reference.obj")));
    }
}
