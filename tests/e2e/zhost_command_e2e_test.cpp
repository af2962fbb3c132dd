// zhost end to end with the modeling-command module: `--host-api 23000` loads the module built for
// that host, whose generator and tool hand their work to the host's migrated command; every example
// thickened through the generator, the tool and a scripted drag must come out as with the
// reference module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tempfolder.h"
#include "zhost_run.h"

namespace
{
using testsupport::ReadText;
using testsupport::RunZhost;
using testsupport::TempFolder;
using testsupport::ZhostRun;

// The examples and the runs of each: its arguments after the input and the output paths.
struct FrontRow
{
  const char* name;
  const char* command;
  std::vector<std::string> options;
};

const FrontRow kFronts[] = {
  {"generator", "thicken", {"--offset", "4"}},
  {"generator, inward without caps, source removed", "thicken", {"--offset", "-3", "--no-caps", "--remove-source"}},
  {"tool", "thicken", {"--front", "tool", "--offset", "4"}},
  {"tool, parallel borders", "thicken", {"--front", "tool", "--offset", "-2", "--parallel-borders"}},
  {"drag", "drag", {"--steps", "1,2,-1,4", "--scale", "0.5"}},
};

const char* const kExamples[] = {"sheet", "prism", "tube"};
} // namespace

TEST(ZhostCommandEndToEnd, TheCommandBuildThickensTheExamplesLikeTheReferenceBuild)
{
  for (const char* example : kExamples)
    for (const FrontRow& front : kFronts)
    {
      SCOPED_TRACE(std::string(example) + ", " + front.name);
      TempFolder folder;
      const std::string input = std::string(ZORADERO_SOURCE_DIR) + "/examples/" + example + ".obj";
      std::vector<std::string> reference = {front.command, input, folder.Path("reference.obj")};
      std::vector<std::string> command = {front.command, input, folder.Path("command.obj"), "--host-api", "23000"};
      reference.insert(reference.end(), front.options.begin(), front.options.end());
      command.insert(command.end(), front.options.begin(), front.options.end());
      const ZhostRun referenceRun = RunZhost(folder, reference);
      const ZhostRun commandRun = RunZhost(folder, command);
      ASSERT_EQ(referenceRun.exitCode, 0) << referenceRun.err;
      ASSERT_EQ(commandRun.exitCode, 0) << commandRun.err;
      const std::string expected = ReadText(folder.Path("reference.obj"));
      EXPECT_FALSE(expected.empty());
      EXPECT_TRUE(ReadText(folder.Path("command.obj")) == expected) << "the two builds write different shells";
    }
}
