// zhost when memory runs out: the program's thickening run, in this process with the built module,
// fails at each allocation in turn (the platform's allocation-failure switch). Every failure ends
// with one line that names a file and says what could not be done, never an empty problem or a
// source location; the output file is never left behind.
#include <gtest/gtest.h>

#include "commands.h"
#include "redov/core/alloc.h"
#include "support/tempfolder.h"

namespace
{
using testsupport::TempFolder;

// One quad: the smallest mesh whose run reaches every stage.
constexpr const char* kQuad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n";

// What a run of `zhost thicken` printed and answered.
struct CommandRun
{
  int exitCode = -1;
  std::string err;
};

// Runs `zhost thicken input output` with options in this process, standard error caught.
CommandRun RunThicken(const std::string& input, const std::string& output, zhost::FRONT front)
{
  zhost::ThickenOptions options;
  options.input = input;
  options.output = output;
  options.offset = 0.5;
  options.front = front;
  options.quiet = true;
  options.modulePath = ZORADERO_MODULE;
  testing::internal::CaptureStderr();
  CommandRun run;
  run.exitCode = zhost::RunThickenCommand(options);
  run.err = testing::internal::GetCapturedStderr();
  return run;
}

// True when text holds a source file location ("name.cpp:12") or an error class name.
bool ShowsSourceDetail(const std::string& text)
{
  for (const char* detail : {".cpp:", ".h:", "Error"})
  {
    if (text.find(detail) != std::string::npos)
      return true;
  }
  return false;
}
} // namespace

TEST(ZhostMemory, EveryAllocationFailureEndsWithOneLineInWords)
{
  // The generator's run: the modeling tool answers only that it failed, so its failures read
  // "the modeling tool failed" whatever the cause (toolrun_test covers that line).
  for (const zhost::FRONT front : {zhost::FRONT::GENERATOR})
  {
    TempFolder folder;
    const std::string input = folder.Write("quad.obj", kQuad);
    const std::string output = folder.Path("shell.obj");
    const redov::Int before = redov::GetAllocCount();
    const CommandRun clean = RunThicken(input, output, front);
    ASSERT_EQ(clean.exitCode, 0) << clean.err;
    const redov::Int allocations = redov::GetAllocCount() - before;
    ASSERT_GT(allocations, 10);
    ASSERT_EQ(std::remove(output.c_str()), 0);

    redov::Int failures = 0;
    redov::Int inWords = 0;
    for (redov::Int nth = 1; nth <= allocations; ++nth)
    {
      CommandRun run;
      {
        redov::AllocFailureScope failure(nth);
        run = RunThicken(input, output, front);
      }
      if (run.exitCode == 0)
      {
        ASSERT_EQ(std::remove(output.c_str()), 0) << "step " << nth;
        continue;
      }
      SCOPED_TRACE("allocation " + std::to_string(nth) + ": " + run.err);
      ++failures;
      EXPECT_EQ(run.exitCode, 1);
      ASSERT_EQ(run.err.rfind("zhost: ", 0), 0u);
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line";
      EXPECT_GT(run.err.size(), std::string("zhost: x\n").size()) << "a problem is said";
      EXPECT_FALSE(ShowsSourceDetail(run.err));
      const bool namesFile = run.err.rfind("zhost: " + input + ": ", 0) == 0 ||
                             run.err.rfind("zhost: " + output + ": ", 0) == 0 ||
                             run.err.rfind(std::string("zhost: ") + ZORADERO_MODULE + ": ", 0) == 0;
      EXPECT_TRUE(namesFile);
      inWords += run.err.find(": not enough memory to ") != std::string::npos ? 1 : 0;
      EXPECT_EQ(folder.List(), "quad.obj") << "no output is left";
    }
    EXPECT_GT(failures, allocations / 2) << "the failures were injected";
    EXPECT_GT(inWords, 0);
  }
}

TEST(ZhostMemory, VerboseAddsWhereTheErrorWasMade)
{
  TempFolder folder;
  const std::string input = folder.Write("quad.obj", kQuad);
  zhost::ThickenOptions options;
  options.input = input;
  options.output = folder.Path("shell.obj");
  options.quiet = true;
  options.verbose = true;
  options.modulePath = ZORADERO_MODULE;
  testing::internal::CaptureStderr();
  int code = 0;
  {
    // Every allocation from the module's load on fails: memory has run out.
    redov::AllocFailureScope failure(1, true);
    code = zhost::RunThickenCommand(options);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  const std::size_t end = err.find('\n');
  ASSERT_NE(end, std::string::npos) << err;
  EXPECT_EQ(err.substr(0, end), std::string("zhost: ") + ZORADERO_MODULE + ": not enough memory to load the module");
  EXPECT_EQ(err.find("zhost: (OutOfMemoryError made at ", end), end + 1) << err;
  EXPECT_EQ(err.back(), '\n');
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
}
