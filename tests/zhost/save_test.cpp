// Saves of both kinds of mesh file (OBJ through the program's writer, documents through the host's):
// a unique temporary created exclusively beside the target (also for the longest names), the
// replaced file's mode, owner and group kept as far as the process may set them, the folder
// flushed after the rename, concurrent saves to one path each leaving a whole file, a target that
// is not a regular file refused, a write beyond the file-size limit failing, and the temporary
// removed by a signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <grp.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "examples.h"
#include "fileio.h"
#include "meshfile.h"
#include "objreader.h"
#include "redov/core/parallelfor.h"
#include "support/specialentries.h"
#include "support/tempfolder.h"

using namespace zhost;
using testsupport::ENTRY_KIND;
using testsupport::ModeOf;
using testsupport::OwnerOf;

namespace
{
// The kinds of save, by the extension of the target.
const char* const kExtensions[] = {".obj", ".vdoc"};

// The prism example with its first point moved along x by shift, so each shift saves other bytes.
PolygonObjectPtr ShiftedPrism(double shift)
{
  redov::Result<PolygonObjectPtr> prism = ReadObjText(MakeExampleText("prism", 0).GetValue(), "prism.obj");
  EXPECT_TRUE(prism.IsOk());
  if (prism.IsError())
    return PolygonObjectPtr();
  prism.GetValue()->GetPointW()[0].x += shift;
  return std::move(prism).GetValue();
}

// A user and group of no one's (nobody's on most systems), for files of another owner.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

// A file name of exactly 255 bytes (the longest most systems take) ending in extension: ASCII
// letters, or two-byte UTF-8 characters placed so that a cut at any odd byte splits one.
std::string LongestName(const std::string& extension, bool twoByteCharacters)
{
  const std::size_t room = 255 - extension.size();
  if (!twoByteCharacters)
    return std::string(room, 'n') + extension;
  std::string name;
  while (name.size() + 2 <= room)
    name += "\xC3\xA9";
  return name + std::string(room - name.size(), 'a') + extension;
}

// True when text is whole UTF-8 characters (no sequence cut short).
bool WholeUtf8(const std::string& text)
{
  for (std::size_t i = 0; i < text.size();)
  {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (i + length > text.size())
      return false;
    for (std::size_t k = 1; k < length; ++k)
    {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
        return false;
    }
    i += length;
  }
  return true;
}

// Saves object to target in a child process on its thread alone, once prepare has made the child
// what the row asks (false: it could not); what the child said: "saved" or why not. The test's own
// process stays as it was.
std::string SaveInChild(PolygonObject& object, const std::string& target, const std::function<bool()>& prepare)
{
  int said[2];
  if (pipe(said) != 0)
    return "no pipe";
  const pid_t child = fork();
  if (child == 0)
  {
    close(said[0]);
    redov::g_enableParallelFor = false;
    const redov::Result<void> saved = prepare() ? WriteMeshFile(object, target) : redov::UnknownError("not prepared");
    const std::string words = saved.IsOk() ? "saved" : saved.GetError().GetMessage();
    static_cast<void>(write(said[1], words.data(), words.size()));
    _exit(0);
  }
  close(said[1]);
  std::string words;
  char buffer[256];
  for (ssize_t got = 0; child > 0 && (got = read(said[0], buffer, sizeof(buffer))) > 0;)
    words.append(buffer, static_cast<std::size_t>(got));
  close(said[0]);
  int status = 0;
  if (child > 0)
    waitpid(child, &status, 0);
  return child > 0 && WIFEXITED(status) ? words : "the child did not end normally";
}

// Makes the process the other user, in the other group alone (the caller is root); false when it
// cannot.
bool BecomeOtherUser() { return setgroups(0, nullptr) == 0 && setgid(kOtherGroup) == 0 && setuid(kOtherUser) == 0; }

// Lets the process end by a signal without leaving a core file.
void NoCoreFiles()
{
  const struct rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

// The process's umask.
int CurrentUmask()
{
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<int>(mask);
}

// The bytes a save of object to a file named name (in a folder of its own) gives.
std::string SavedBytes(PolygonObject& object, const std::string& name)
{
  testsupport::TempFolder own;
  EXPECT_TRUE(WriteMeshFile(object, own.Path(name)).IsOk());
  return testsupport::ReadText(own.Path(name));
}

// The saves held before their rename until all of them are there (concurrent saves).
std::unique_ptr<std::barrier<>> g_allHeld;
thread_local bool t_held = false;

void HoldUntilAllHeld(const char*)
{
  t_held = true;
  g_allHeld->arrive_and_wait();
}

// The signal the save's hook sends its own process (signal rows).
int g_signalInSave = 0;

void SignalInSave(const char*) { raise(g_signalInSave); }

// The target a save's hook makes a FIFO of, in the place of the file there (rows of a target that
// changes before the rename).
std::string g_targetMadeFifo;

void MakeTargetFifo(const char*)
{
  std::remove(g_targetMadeFifo.c_str());
  testsupport::MakeEntry(testsupport::ENTRY_KIND::FIFO, g_targetMadeFifo);
}

// The start of the environment settings that name the targets of the saves a signal ends.
constexpr const char* kSignalledTarget = "ZORADERO_SIGNALLED_SAVE";

// Clears the test switches of the saves when the test ends.
struct SaveSwitchesReset
{
  ~SaveSwitchesReset() { redov::SetBeforeReplaceHook(nullptr); }
};
} // namespace

TEST(Save, NewFileHasTheModeOfAnOrdinaryCreateAndAReplacedFileKeepsItsMode)
{
  PolygonObjectPtr prism = ShiftedPrism(0.0);
  ASSERT_TRUE(prism);
  const std::string ours = std::to_string(geteuid()) + ":" + std::to_string(getegid());
  const std::string others = std::to_string(kOtherUser) + ":" + std::to_string(kOtherGroup);
  // The replaced file's mode, owner and group, and the owner and group it keeps: all of them where
  // the saving process may set them. Files of another owner or group, and saves as another user,
  // can be made only by root.
  struct Row
  {
    const char* name;
    int mode;
    uid_t owner;
    gid_t group;
    // Saved by the other user, who may write in and search the folder but not read it (so it is not
    // flushed), and may set neither owner nor group: the file becomes theirs.
    bool savedByOther;
    std::string kept;
  };
  std::vector<Row> rows = {
    {"owner only", 0600, geteuid(), getegid(), false, ours},
    {"group reads", 0640, geteuid(), getegid(), false, ours},
    {"others read", 0604, geteuid(), getegid(), false, ours},
    {"set-user-id", 04755, geteuid(), getegid(), false, ours},
    {"set-group-id", 02750, geteuid(), getegid(), false, ours},
    {"sticky", 01644, geteuid(), getegid(), false, ours},
    {"every bit", 07777, geteuid(), getegid(), false, ours},
  };
  if (geteuid() == 0)
  {
    rows.push_back({"another user's", 0640, kOtherUser, kOtherGroup, false, others});
    rows.push_back({"another user's, set-group-id", 02750, kOtherUser, kOtherGroup, false, others});
    rows.push_back({"root's in another group", 0664, 0, kOtherGroup, false, "0:" + std::to_string(kOtherGroup)});
    rows.push_back({"root's, saved by another user", 0646, 0, 0, true, others});
  }
  // Set-id bits saved over by their owner, in the file's group, without the privilege to keep them
  // through a write: the test's own process, or under root the other user.
  if (geteuid() == 0)
    rows.push_back({"set-id bits, saved by their unprivileged owner", 06755, kOtherUser, kOtherGroup, true, others});
  else
    rows.push_back({"set-id bits, saved by their unprivileged owner", 06755, geteuid(), getegid(), false, ours});
  for (const char* extension : kExtensions)
  {
    SCOPED_TRACE(extension);
    testsupport::TempFolder folder;
    const std::string name = std::string("out") + extension;
    const std::string target = folder.Path(name);
    redov::Int syncs = redov::GetFolderSyncCount();
    ASSERT_TRUE(WriteMeshFile(*prism, target).IsOk());
    EXPECT_EQ(ModeOf(target), 0666 & ~CurrentUmask());
    EXPECT_EQ(OwnerOf(target), ours);
    EXPECT_EQ(redov::GetFolderSyncCount(), syncs + 1) << "the folder is flushed after the rename";
    for (const Row& row : rows)
    {
      SCOPED_TRACE(row.name);
      folder.Write(name, "old");
      ASSERT_EQ(::chown(target.c_str(), row.owner, row.group), 0);
      ASSERT_EQ(::chmod(target.c_str(), row.mode), 0);
      ASSERT_EQ(ModeOf(target), row.mode);
      syncs = redov::GetFolderSyncCount();
      if (row.savedByOther)
      {
        ASSERT_EQ(::chmod(folder.Path("").c_str(), 0733), 0);
        EXPECT_EQ(SaveInChild(*prism, target, BecomeOtherUser), "saved");
        ASSERT_EQ(::chmod(folder.Path("").c_str(), 0700), 0);
      }
      else
      {
        ASSERT_TRUE(WriteMeshFile(*prism, target).IsOk());
        EXPECT_EQ(redov::GetFolderSyncCount(), syncs + 1);
      }
      EXPECT_EQ(ModeOf(target), row.mode);
      EXPECT_EQ(OwnerOf(target), row.kept);
      EXPECT_EQ(testsupport::ReadText(target), SavedBytes(*prism, name));
    }
    EXPECT_EQ(folder.List(), name);
  }
}

TEST(Save, FilesAndLinksUnderTheTemporaryNamesAreNeitherUsedNorTouched)
{
  PolygonObjectPtr prism = ShiftedPrism(0.0);
  ASSERT_TRUE(prism);
  for (const char* extension : kExtensions)
  {
    // A short name, and the longest names, whose temporaries' names hold only their first bytes.
    for (const std::string& name :
         {std::string("out") + extension, LongestName(extension, false), LongestName(extension, true)})
    {
      SCOPED_TRACE(name.size() > 8 ? std::to_string(name.size()) + " bytes, " + name.substr(0, 2) : name);
      testsupport::TempFolder folder;
      const std::string target = folder.Path(name);
      // The first two names a seed draws for this target.
      constexpr redov::UInt64 kSeed = 27;
      redov::SetTemporaryNameSeed(kSeed);
      std::string drawn[2];
      {
        OutputFile first;
        OutputFile second;
        ASSERT_TRUE(first.Open(target).IsOk()) << first.Open(target).GetError().GetMessage();
        ASSERT_TRUE(second.Open(target).IsOk());
        drawn[0] = first.GetTemporaryPath();
        drawn[1] = second.GetTemporaryPath();
      }
      ASSERT_NE(drawn[0], drawn[1]);
      ASSERT_EQ(folder.List(), "") << "dropped without Commit, the temporaries are gone";
      for (const std::string& temporary : drawn)
      {
        // ".", as much of the name as fits in whole characters, ".tmp-" and six drawn letters.
        const std::string own = temporary.substr(temporary.rfind('/') + 1);
        EXPECT_LE(own.size(), 255u);
        ASSERT_GT(own.size(), 12u);
        const std::string stem = own.substr(1, own.size() - 12);
        EXPECT_EQ(own.front(), '.');
        EXPECT_EQ(own.substr(own.size() - 11, 5), ".tmp-");
        EXPECT_EQ(name.rfind(stem, 0), 0u) << "a first part of the name";
        EXPECT_GE(stem.size(), std::min<std::size_t>(name.size(), 242)) << "as much of it as fits";
        EXPECT_TRUE(WholeUtf8(stem));
      }
      // A link to a file of the user's under the first name, a file of the user's under the second
      // and, where the name leaves room for it, under the name earlier document saves used.
      const bool besideFits = name.size() + 4 <= 255;
      const std::string linked = folder.Write("linked.txt", "the user's linked file");
      ASSERT_EQ(::symlink(linked.c_str(), drawn[0].c_str()), 0);
      folder.Write(drawn[1].substr(drawn[1].rfind('/') + 1), "the user's file");
      if (besideFits)
        folder.Write(name + ".tmp", "the user's other file");

      redov::SetTemporaryNameSeed(kSeed);
      const redov::Result<void> saved = WriteMeshFile(*prism, target);
      ASSERT_TRUE(saved.IsOk()) << saved.GetError().GetMessage();
      EXPECT_EQ(testsupport::ReadText(target), SavedBytes(*prism, name));
      EXPECT_EQ(testsupport::ReadText(linked), "the user's linked file");
      struct stat link = {};
      ASSERT_EQ(::lstat(drawn[0].c_str(), &link), 0);
      EXPECT_TRUE(S_ISLNK(link.st_mode));
      EXPECT_EQ(testsupport::ReadText(drawn[1]), "the user's file");
      std::vector<std::string> names = {drawn[0].substr(drawn[0].rfind('/') + 1),
                                        drawn[1].substr(drawn[1].rfind('/') + 1), "linked.txt", name};
      if (besideFits)
      {
        EXPECT_EQ(testsupport::ReadText(target + ".tmp"), "the user's other file");
        names.push_back(name + ".tmp");
      }
      std::sort(names.begin(), names.end());
      std::string expected;
      for (const std::string& entry : names)
        expected += (expected.empty() ? "" : " ") + entry;
      EXPECT_EQ(folder.List(), expected);
    }
  }
}

TEST(Save, TargetsThatAreNotRegularFilesAreRefusedAndLeftAsTheyWere)
{
  SaveSwitchesReset reset;
  PolygonObjectPtr prism = ShiftedPrism(0.0);
  ASSERT_TRUE(prism);
  // What is under the target's name, once symbolic links are followed; a link to nothing is
  // replaced by the saved file, as any link is. The last row's target is a file when the save
  // starts and a FIFO when it is about to rename.
  const struct
  {
    const char* name;
    ENTRY_KIND kind;
    bool refused;
    bool madeFifoBeforeRename = false;
  } rows[] = {
    {"FIFO", ENTRY_KIND::FIFO, true},
    {"device node", ENTRY_KIND::DEVICE, true},
    {"socket", ENTRY_KIND::SOCKET, true},
    {"folder", ENTRY_KIND::FOLDER, true},
    {"link to a FIFO", ENTRY_KIND::LINK_TO_FIFO, true},
    {"link to the null device", ENTRY_KIND::LINK_TO_NULL_DEVICE, true},
    {"link to nothing", ENTRY_KIND::LINK_TO_NOTHING, false},
    {"file that becomes a FIFO before the rename", ENTRY_KIND::FIFO, true, true},
  };
  std::string skipped;
  for (const auto& row : rows)
  {
    for (const char* extension : kExtensions)
    {
      SCOPED_TRACE(std::string(row.name) + ", " + extension);
      testsupport::TempFolder folder;
      const std::string name = std::string("out") + extension;
      const std::string target = folder.Path(name);
      if (row.madeFifoBeforeRename)
      {
        folder.Write(name, "old");
        g_targetMadeFifo = target;
        redov::SetBeforeReplaceHook(MakeTargetFifo);
      }
      else if (const std::string why = testsupport::MakeEntry(row.kind, target); !why.empty())
      {
        skipped += std::string(skipped.empty() ? "" : "; ") + row.name + ": " + why;
        break;
      }
      const std::string entries = folder.List();
      const std::string before = row.madeFifoBeforeRename ? "fifo" : testsupport::DescribeEntry(target);
      const redov::Result<void> saved = WriteMeshFile(*prism, target);
      redov::SetBeforeReplaceHook(nullptr);
      if (row.refused)
      {
        ASSERT_TRUE(saved.IsError());
        EXPECT_EQ(saved.GetError().GetMessage(), target + ": not a regular file");
        EXPECT_EQ(testsupport::DescribeEntry(target), before);
      }
      else
      {
        ASSERT_TRUE(saved.IsOk()) << saved.GetError().GetMessage();
        EXPECT_EQ(testsupport::ReadText(target), SavedBytes(*prism, name));
        EXPECT_EQ(ModeOf(target), 0666 & ~CurrentUmask());
      }
      EXPECT_EQ(folder.List(), entries) << "no temporary is left, what the target named stays";
    }
  }
  if (!skipped.empty())
    GTEST_SKIP() << "the other rows ran; skipped " << skipped;
}

TEST(Save, AWriteBeyondTheFileSizeLimitFailsAndRemovesTheTemporary)
{
  PolygonObjectPtr prism = ShiftedPrism(0.0);
  ASSERT_TRUE(prism);
  // The limits, in bytes, under which the save runs in a child process. The prism's OBJ text reaches
  // the file at the commit's flush, its document (over 4 KiB) first in a write on the way.
  const struct
  {
    const char* name;
    rlim_t limit;
  } rows[] = {
    {"no byte may be written", 0},
    {"the first kilobyte may be written", 1024},
  };
  for (const char* extension : kExtensions)
  {
    for (const auto& row : rows)
    {
      SCOPED_TRACE(std::string(row.name) + ", " + extension);
      testsupport::TempFolder folder;
      const std::string name = std::string("out") + extension;
      const std::string target = folder.Write(name, "old");
      ASSERT_GT(SavedBytes(*prism, name).size(), 1024u) << "the save goes beyond the limit";
      const std::string said = SaveInChild(*prism, target, [&row] {
        const struct rlimit limit = {row.limit, row.limit};
        redov::FailWritesBeyondFileSizeLimit();
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
      });
      EXPECT_EQ(said, target + ": cannot write (File too large)");
      EXPECT_EQ(testsupport::ReadText(target), "old");
      EXPECT_EQ(folder.List(), name) << "no temporary is left";
    }
  }
}

TEST(Save, ConcurrentSavesToOnePathEachLeaveAWholeFile)
{
  SaveSwitchesReset reset;
  constexpr int kSaves = 8;
  std::vector<PolygonObjectPtr> objects;
  for (int i = 0; i < kSaves; ++i)
  {
    objects.push_back(ShiftedPrism(i));
    ASSERT_TRUE(objects.back());
  }
  for (const char* extension : kExtensions)
  {
    SCOPED_TRACE(extension);
    const std::string name = std::string("out") + extension;
    std::vector<std::string> whole;
    for (int i = 0; i < kSaves; ++i)
      whole.push_back(SavedBytes(*objects[i], name));
    testsupport::TempFolder folder;
    const std::string target = folder.Path(name);
    // Every save writes its whole temporary before any of them renames.
    g_allHeld = std::make_unique<std::barrier<>>(kSaves);
    redov::SetBeforeReplaceHook(HoldUntilAllHeld);
    std::vector<redov::Result<void>> results(kSaves, redov::OK);
    std::vector<std::thread> threads;
    for (int i = 0; i < kSaves; ++i)
    {
      threads.emplace_back([&, i] {
        t_held = false;
        results[i] = WriteMeshFile(*objects[i], target);
        if (!t_held)
          g_allHeld->arrive_and_drop();
      });
    }
    for (std::thread& thread : threads)
      thread.join();
    redov::SetBeforeReplaceHook(nullptr);
    for (int i = 0; i < kSaves; ++i)
      EXPECT_TRUE(results[i].IsOk()) << i << ": " << results[i].GetError().GetMessage();
    const std::string saved = testsupport::ReadText(target);
    int matches = 0;
    for (const std::string& bytes : whole)
      matches += bytes == saved;
    EXPECT_EQ(matches, 1) << "the file is one save's whole output";
    EXPECT_EQ(folder.List(), name);
  }
}

TEST(Save, SignalInTheMiddleOfASaveRemovesTheTemporaryAndEndsTheProcessByIt)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  PolygonObjectPtr prism = ShiftedPrism(0.0);
  ASSERT_TRUE(prism);
  // The signals of a user, a closed terminal, a closed pipe and an abort.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT})
  {
    for (const char* extension : kExtensions)
    {
      SCOPED_TRACE(std::string(strsignal(signal)) + ", " + extension);
      testsupport::TempFolder folder;
      const std::string name = std::string("out") + extension;
      const std::string target = folder.Write(name, "old");
      g_signalInSave = signal;
      // The child runs the test again from its start, each row in a folder of its own: the row's
      // setting in the environment, which it inherits and never replaces, makes it save to this one.
      const std::string setting = std::string(kSignalledTarget) + "_" + std::to_string(signal) + "_" + (extension + 1);
      ASSERT_EQ(setenv(setting.c_str(), target.c_str(), 0), 0);
      EXPECT_EXIT(
        {
          NoCoreFiles();
          redov::RemoveTemporaryFilesOnSignals();
          redov::SetBeforeReplaceHook(SignalInSave);
          const redov::Result<void> saved = WriteMeshFile(*prism, std::getenv(setting.c_str()));
          std::fprintf(stderr, "the save went on: %s\n", saved.IsOk() ? "saved" : saved.GetError().GetMessage().c_str());
          std::exit(0);
        },
        ::testing::KilledBySignal(signal), "");
      ASSERT_EQ(unsetenv(setting.c_str()), 0);
      EXPECT_EQ(folder.List(), name);
      EXPECT_EQ(testsupport::ReadText(target), "old");
    }
  }
}
