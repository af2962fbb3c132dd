// zhost under an address-space limit (RLIMIT_AS, what `ulimit -v` sets): each subcommand, on an OBJ
// file and on a document, runs in a child process under a series of limits, from the least under
// which the program starts at all to one under which it does all its work. Every run either
// succeeds, leaving its output and nothing else, or ends with exit code 1 and one line "zhost: FILE:
// not enough memory to ...", leaving no output and no temporary; never an abort, a signal, the C++
// library's own words or a document read as damaged. A sanitizer reserves far more address space
// than any of these limits, so this binary is built only in trees without one (`make test` runs it in
// the release tree).
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/tempfolder.h"

namespace
{
using testsupport::TempFolder;

constexpr std::size_t kMiB = std::size_t(1) << 20;

// What a limited run answered and printed.
struct LimitedRun
{
  // The exit code, or 128 + the signal that ended the run.
  int status = -1;
  std::string out;
  std::string err;
};

// Runs zhost with args in a child whose address space is limited to limitBytes (0: no limit) and
// which leaves no core file, its outputs caught in folder.
LimitedRun RunLimited(const TempFolder& folder, std::size_t limitBytes, const std::vector<std::string>& args)
{
  std::vector<std::string> words = {ZHOST_PROGRAM};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string outPath = folder.Path("stdout.txt");
  const std::string errPath = folder.Path("stderr.txt");
  const pid_t child = fork();
  if (child == 0)
  {
    // Only calls that are safe between fork and exec.
    const struct rlimit limit = {limitBytes, limitBytes};
    const struct rlimit noCore = {0, 0};
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int none = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || none < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
        dup2(none, STDIN_FILENO) < 0 || setrlimit(RLIMIT_CORE, &noCore) != 0 ||
        (limitBytes > 0 && setrlimit(RLIMIT_AS, &limit) != 0))
      _exit(120);
    execv(argv[0], argv.data());
    _exit(121);
  }
  LimitedRun run;
  int status = 0;
  EXPECT_GT(child, 0) << std::strerror(errno);
  if (child > 0 && waitpid(child, &status, 0) == child)
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  run.out = testsupport::ReadText(outPath);
  run.err = testsupport::ReadText(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return run;
}

// True when text holds a source file location, an error class name or the C++ library's words.
bool ShowsProgramDetail(const std::string& text)
{
  for (const char* detail : {".cpp:", ".h:", "Error", "std::", "terminate", "what()"})
  {
    if (text.find(detail) != std::string::npos)
      return true;
  }
  return false;
}

// The least limit, in steps of 4 MiB, under which zhost describes a one-quad mesh (the program,
// its libraries and its threads start); 0 when none up to 256 MiB does.
std::size_t StartingLimit(const TempFolder& folder, const std::string& quad)
{
  for (std::size_t limit = 4 * kMiB; limit <= 256 * kMiB; limit += 4 * kMiB)
  {
    if (RunLimited(folder, limit, {"info", quad}).status == 0)
      return limit;
  }
  return 0;
}
} // namespace

TEST(ZhostMemoryLimit, EverySubcommandSucceedsOrSaysInOneLineThatMemoryRanOut)
{
  TempFolder folder;
  const std::string quad = folder.Write("quad.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n");
  const std::string grid = folder.Path("grid.obj");
  const LimitedRun made = RunLimited(folder, 0, {"example", "grid", grid, "--quads", "100000"});
  ASSERT_EQ(made.status, 0) << made.err;
  // The grid thickened into a document: the input of the rows that read one.
  const std::string shell = folder.Path("shell.vdoc");
  const LimitedRun saved = RunLimited(folder, 0, {"thicken", grid, shell, "--quiet"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  const std::size_t start = StartingLimit(folder, quad);
  ASSERT_GT(start, 0u) << "zhost starts under no limit up to 256 MiB";
  // What the folder holds before a run.
  const std::string inputs = "grid.obj quad.obj shell.vdoc";

  const std::string output = folder.Path("out.obj");
  const std::string document = folder.Path("out.vdoc");
  const struct
  {
    const char* name;
    std::vector<std::string> args;
    // The files a message may name.
    std::vector<std::string> files;
    // What the folder holds after the run succeeded.
    std::string written;
  } rows[] = {
    {"thicken",
     {"thicken", grid, output, "--quiet"},
     {grid, output, ZORADERO_MODULE},
     "grid.obj out.obj quad.obj shell.vdoc"},
    {"thicken on one thread",
     {"thicken", grid, output, "--quiet", "--threads", "1"},
     {grid, output, ZORADERO_MODULE},
     "grid.obj out.obj quad.obj shell.vdoc"},
    {"thicken to a document",
     {"thicken", grid, document, "--quiet"},
     {grid, document, ZORADERO_MODULE},
     "grid.obj out.vdoc quad.obj shell.vdoc"},
    {"drag",
     {"drag", grid, output, "--steps", "2,-1,3", "--quiet"},
     {grid, output, ZORADERO_MODULE},
     "grid.obj out.obj quad.obj shell.vdoc"},
    {"info", {"info", grid}, {grid}, inputs},
    {"example", {"example", "grid", output, "--quads", "200000"}, {output}, "grid.obj out.obj quad.obj shell.vdoc"},
    {"thicken a document",
     {"thicken", shell, output, "--quiet"},
     {shell, output, ZORADERO_MODULE},
     "grid.obj out.obj quad.obj shell.vdoc"},
    {"thicken a document to a document",
     {"thicken", shell, document, "--quiet"},
     {shell, document, ZORADERO_MODULE},
     "grid.obj out.vdoc quad.obj shell.vdoc"},
    {"drag over a document",
     {"drag", shell, document, "--steps", "2,-1,3", "--quiet"},
     {shell, document, ZORADERO_MODULE},
     "grid.obj out.vdoc quad.obj shell.vdoc"},
    {"info on a document", {"info", shell}, {shell}, inputs},
    {"example as a document",
     {"example", "grid", document, "--quads", "200000"},
     {document},
     "grid.obj out.vdoc quad.obj shell.vdoc"},
  };
  // From the starting limit on, in ever larger steps, to one that leaves room for every run.
  std::vector<std::size_t> limits;
  for (std::size_t extra : {0, 2, 4, 8, 16, 24, 32, 48, 64, 96, 128, 192, 256, 512})
    limits.push_back(start + extra * kMiB);
  std::printf("zhost starts under a limit of %zu MiB\n", start / kMiB);
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    int succeeded = 0;
    int failed = 0;
    for (const std::size_t limit : limits)
    {
      SCOPED_TRACE(std::to_string(limit / kMiB) + " MiB");
      const LimitedRun run = RunLimited(folder, limit, row.args);
      std::printf("%-22s %5zu MiB: %s", row.name, limit / kMiB, run.status == 0 ? "done\n" : run.err.c_str());
      if (run.status == 0)
      {
        ++succeeded;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(folder.List(), row.written) << "the output and nothing else";
        std::remove(output.c_str());
        std::remove(document.c_str());
        continue;
      }
      ++failed;
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_EQ(run.out, "");
      ASSERT_FALSE(run.err.empty());
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
      EXPECT_FALSE(ShowsProgramDetail(run.err)) << run.err;
      bool named = false;
      for (const std::string& file : row.files)
        named = named || run.err.rfind("zhost: " + file + ": not enough memory to ", 0) == 0;
      EXPECT_TRUE(named) << run.err;
      EXPECT_EQ(folder.List(), inputs) << "no output and no temporary is left";
    }
    EXPECT_GT(failed, 0) << "memory ran out under the lower limits";
    EXPECT_GT(succeeded, 0) << "the highest limit leaves room for the run";
  }
}
