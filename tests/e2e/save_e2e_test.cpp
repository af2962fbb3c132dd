// zhost's saves as a user meets them: a run ended by a signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGPIPE) in the middle of its save leaves no temporary and the old output as it was, and ends by
// the signal; eight runs saving to one path at once each leave a whole file; files and links of the
// user's beside the output stay as they were; a replaced output keeps its mode, owner and group,
// also under the longest name a folder takes; an output that is not a regular file is refused
// before any work; a file-size limit fails the save with one line. The runs are caught in the
// middle of their save with ZHOST_HOLD_SAVES: each stops before its rename and says so, and goes on
// when its input ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/specialentries.h"
#include "support/tempfolder.h"
#include "zhost_run.h"

extern char** environ;

namespace
{
using testsupport::ENTRY_KIND;
using testsupport::ModeOf;
using testsupport::OwnerOf;
using testsupport::RunZhost;
using testsupport::TempFolder;

// The kinds of output, by extension.
const char* const kExtensions[] = {".obj", ".vdoc"};

// The example every run thickens.
std::string Prism() { return std::string(ZORADERO_SOURCE_DIR) + "/examples/prism.obj"; }

// A command that writes a file: its words before the output, the output's extension and its words
// after the output.
struct WritingCommand
{
  const char* name;
  std::vector<std::string> before;
  const char* extension;
  std::vector<std::string> after;

  // The command's words with output in its place.
  std::vector<std::string> With(const std::string& output) const
  {
    std::vector<std::string> args = before;
    args.push_back(output);
    args.insert(args.end(), after.begin(), after.end());
    return args;
  }
};

// Every command that writes a file, each on the prism example.
std::vector<WritingCommand> WritingCommands()
{
  return {
    {"thicken", {"thicken", Prism()}, ".obj", {}},
    {"thicken to a document", {"thicken", Prism()}, ".vdoc", {}},
    {"drag", {"drag", Prism()}, ".obj", {"--steps", "1"}},
    {"example", {"example", "prism"}, ".obj", {}},
  };
}

// A zhost run held in the middle of its save: the process, the pipe to its standard input and the
// temporary it holds.
struct HeldRun
{
  pid_t pid = -1;
  int input = -1;
  int errors = -1;
  std::string temporary;
};

// Starts zhost with args and ZHOST_HOLD_SAVES set.
HeldRun StartHeld(const std::vector<std::string>& args)
{
  int input[2];
  int errors[2];
  HeldRun run;
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(errors, O_CLOEXEC) != 0)
  {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  std::vector<std::string> words = {ZHOST_PROGRAM};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> settings = {"ZHOST_HOLD_SAVES=1"};
  for (char** entry = environ; *entry; ++entry)
    settings.push_back(*entry);
  std::vector<char*> envp;
  for (std::string& setting : settings)
    envp.push_back(setting.data());
  envp.push_back(nullptr);
  const int spawned = posix_spawn(&run.pid, ZHOST_PROGRAM, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(input[0]);
  close(errors[1]);
  run.input = input[1];
  run.errors = errors[0];
  EXPECT_EQ(spawned, 0) << std::strerror(spawned);
  return run;
}

// Reads the run's standard error until it says which temporary it holds (the test fails and the
// run keeps no temporary when it ends first).
void AwaitHold(HeldRun& run)
{
  const std::string holding = "zhost: holding ";
  std::string said;
  std::string line;
  char byte = 0;
  while (run.temporary.empty() && read(run.errors, &byte, 1) == 1)
  {
    said += byte;
    line += byte;
    if (byte != '\n')
      continue;
    if (line.rfind(holding, 0) == 0)
      run.temporary = line.substr(holding.size(), line.size() - holding.size() - 1);
    line.clear();
  }
  EXPECT_FALSE(run.temporary.empty()) << "the run ended without holding a save: " << said;
}

// Ends the run's input (its save goes on) and waits for it, reading what else it says; its wait
// status.
int Release(HeldRun& run)
{
  if (run.input >= 0)
    close(run.input);
  run.input = -1;
  std::string said;
  char buffer[256];
  for (ssize_t got = 0; run.errors >= 0 && (got = read(run.errors, buffer, sizeof(buffer))) > 0;)
    said.append(buffer, static_cast<std::size_t>(got));
  if (run.errors >= 0)
    close(run.errors);
  run.errors = -1;
  EXPECT_EQ(said, "") << "the run's standard error after its save";
  int status = 0;
  if (run.pid > 0)
    waitpid(run.pid, &status, 0);
  run.pid = -1;
  return status;
}

} // namespace

TEST(ZhostSave, SignalInTheMiddleOfTheSaveLeavesNoTemporaryAndTheOldOutput)
{
  // The runs inherit this: a signal that dumps a core leaves no core file.
  const struct rlimit noCore = {0, 0};
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
  // A user's, a closed terminal's and a closed pipe's.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
  {
    for (const char* extension : kExtensions)
    {
      SCOPED_TRACE(std::string(strsignal(signal)) + ", " + extension);
      TempFolder folder;
      const std::string name = std::string("out") + extension;
      const std::string output = folder.Write(name, "old");
      HeldRun run = StartHeld({"thicken", Prism(), output, "--offset", "0.5"});
      AwaitHold(run);
      ASSERT_FALSE(run.temporary.empty());
      ASSERT_EQ(folder.List(), run.temporary.substr(run.temporary.rfind('/') + 1) + " " + name)
        << "the whole temporary is there before the signal";
      ASSERT_EQ(kill(run.pid, signal), 0);
      const int status = Release(run);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
      EXPECT_EQ(folder.List(), name);
      EXPECT_EQ(testsupport::ReadText(output), "old");
    }
  }
}

TEST(ZhostSave, ConcurrentRunsSavingToOnePathEachLeaveAWholeFile)
{
  constexpr int kRuns = 8;
  for (const char* extension : kExtensions)
  {
    SCOPED_TRACE(extension);
    TempFolder folder;
    const std::string name = std::string("out") + extension;
    // All eight hold their whole temporaries at once (what each saves), then rename.
    std::vector<HeldRun> runs;
    for (int i = 0; i < kRuns; ++i)
      runs.push_back(StartHeld({"thicken", Prism(), folder.Path(name), "--offset", std::to_string(i + 1), "--quiet"}));
    std::vector<std::string> whole;
    std::vector<std::string> temporaries;
    for (HeldRun& run : runs)
    {
      AwaitHold(run);
      whole.push_back(testsupport::ReadText(run.temporary));
      temporaries.push_back(run.temporary);
    }
    std::sort(temporaries.begin(), temporaries.end());
    EXPECT_EQ(std::unique(temporaries.begin(), temporaries.end()), temporaries.end()) << "each run its own temporary";
    std::vector<std::string> distinct = whole;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end()) << "each run saves other bytes";
    for (HeldRun& run : runs)
    {
      const int status = Release(run);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    }
    const std::string saved = testsupport::ReadText(folder.Path(name));
    EXPECT_EQ(std::count(whole.begin(), whole.end(), saved), 1) << "the output is one run's whole file";
    EXPECT_EQ(folder.List(), name);
  }
}

TEST(ZhostSave, UsersFilesAndLinksBesideTheOutputStayAsTheyWere)
{
  for (const char* extension : kExtensions)
  {
    for (const bool link : {false, true})
    {
      SCOPED_TRACE(std::string(extension) + (link ? ", a link" : ", a file"));
      TempFolder folder;
      const std::string name = std::string("out") + extension;
      // The name earlier document saves wrote through.
      const std::string beside = folder.Path(name + ".tmp");
      const std::string linked = folder.Write("linked.txt", "the user's linked file");
      if (link)
        ASSERT_EQ(::symlink(linked.c_str(), beside.c_str()), 0);
      else
        folder.Write(name + ".tmp", "the user's file");
      const testsupport::ZhostRun run = RunZhost(folder, {"thicken", Prism(), folder.Path(name), "--quiet"});
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(testsupport::ReadText(linked), "the user's linked file");
      struct stat info = {};
      ASSERT_EQ(::lstat(beside.c_str(), &info), 0);
      EXPECT_EQ(S_ISLNK(info.st_mode), link);
      if (!link)
      {
        EXPECT_EQ(testsupport::ReadText(beside), "the user's file");
      }
      EXPECT_EQ(folder.List(), "linked.txt " + name + " " + name + ".tmp");
    }
  }
}

TEST(ZhostSave, ReplacedOutputKeepsItsMode)
{
  // The mode, owner and group of the replaced output, under a short name and the longest one (255
  // bytes). Root's runs keep another user's owner and group.
  const bool root = geteuid() == 0;
  const std::string owner = root ? "65534:65534" : std::to_string(geteuid()) + ":" + std::to_string(getegid());
  const struct
  {
    const char* name;
    int mode;
    bool longest;
  } rows[] = {
    {"owner only", 0600, false},
    {"set-group-id, group reads", 02740, false},
    {"owner only, the longest name", 0600, true},
  };
  for (const char* extension : kExtensions)
  {
    for (const auto& row : rows)
    {
      SCOPED_TRACE(std::string(extension) + ", " + row.name);
      TempFolder folder;
      const std::string name =
        row.longest ? std::string(255 - std::strlen(extension), 'n') + extension : std::string("out") + extension;
      const std::string output = folder.Write(name, "old");
      if (root)
      {
        ASSERT_EQ(::chown(output.c_str(), 65534, 65534), 0);
      }
      ASSERT_EQ(::chmod(output.c_str(), row.mode), 0);
      const testsupport::ZhostRun run = RunZhost(folder, {"thicken", Prism(), output, "--quiet"});
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_NE(testsupport::ReadText(output), "old");
      EXPECT_EQ(ModeOf(output), row.mode);
      EXPECT_EQ(OwnerOf(output), owner);
      EXPECT_EQ(folder.List(), name);
    }
  }
}

TEST(ZhostSave, AnOutputThatIsNotARegularFileIsRefusedBeforeAnyWork)
{
  // What is under the output's name, once symbolic links are followed.
  const struct
  {
    const char* name;
    ENTRY_KIND kind;
  } rows[] = {
    {"FIFO", ENTRY_KIND::FIFO},
    {"device node", ENTRY_KIND::DEVICE},
    {"socket", ENTRY_KIND::SOCKET},
    {"folder", ENTRY_KIND::FOLDER},
    {"link to a FIFO", ENTRY_KIND::LINK_TO_FIFO},
    {"link to the null device", ENTRY_KIND::LINK_TO_NULL_DEVICE},
  };
  // Every command that names an output; a drag that ends with escape would have written it had it
  // finished.
  std::vector<WritingCommand> commands = WritingCommands();
  commands.push_back({"cancelled drag", {"drag", Prism()}, ".obj", {"--steps", "1", "--escape"}});
  std::string skipped;
  for (const auto& row : rows)
  {
    for (const auto& command : commands)
    {
      SCOPED_TRACE(std::string(row.name) + ", " + command.name);
      TempFolder folder;
      const std::string output = folder.Path(std::string("out") + command.extension);
      if (const std::string why = testsupport::MakeEntry(row.kind, output); !why.empty())
      {
        skipped += std::string(skipped.empty() ? "" : "; ") + row.name + ": " + why;
        break;
      }
      const std::string entries = folder.List();
      const std::string before = testsupport::DescribeEntry(output);
      const testsupport::ZhostRun run = RunZhost(folder, command.With(output));
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "zhost: " + output + ": not a regular file\n");
      EXPECT_EQ(testsupport::DescribeEntry(output), before);
      EXPECT_EQ(folder.List(), entries) << "no temporary is left";
    }
  }
  if (!skipped.empty())
    GTEST_SKIP() << "the other rows ran; skipped " << skipped;
}

TEST(ZhostSave, AFileSizeLimitFailsTheSaveWithOneLineAndLeavesTheOldOutput)
{
  // Every command that writes a file, under a limit of one block (512 bytes in the shell's
  // ulimit -f) that each output is larger than.
  for (const WritingCommand& command : WritingCommands())
  {
    SCOPED_TRACE(command.name);
    TempFolder folder;
    const std::string name = std::string("out") + command.extension;
    const std::string output = folder.Write(name, "old");
    const testsupport::ZhostRun run = testsupport::RunZhostAfter("ulimit -f 1; ", folder, command.With(output));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zhost: " + output + ": cannot write (File too large)\n");
    EXPECT_EQ(testsupport::ReadText(output), "old");
    EXPECT_EQ(folder.List(), name) << "no temporary is left";
  }
  // Standard output meets the limit too: the description of a triangle in forty groups is larger.
  TempFolder folder;
  std::string groups = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  for (int group = 0; group < 40; ++group)
    groups += "g group" + std::to_string(group) + "\nf 1 2 3\n";
  const testsupport::ZhostRun info =
    testsupport::RunZhostAfter("ulimit -f 1; ", folder, {"info", folder.Write("groups.obj", groups)});
  EXPECT_EQ(info.exitCode, 1);
  EXPECT_EQ(info.err, "zhost: standard output: cannot write (File too large)\n");
}
