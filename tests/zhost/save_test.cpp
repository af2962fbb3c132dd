// Saves of both kinds of mesh file (OBJ through the program's writer, documents through the host's):
// a unique temporary created exclusively beside the target, the replaced file's mode kept,
// concurrent saves to one path each leaving a whole file, and the temporary removed by a signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "examples.h"
#include "fileio.h"
#include "meshfile.h"
#include "objreader.h"
#include "support/tempfolder.h"

using namespace zhost;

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

// The permission bits of the file at path (-1 when there is none).
int ModeOf(const std::string& path)
{
  struct stat info = {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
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
  for (const char* extension : kExtensions)
  {
    SCOPED_TRACE(extension);
    testsupport::TempFolder folder;
    const std::string target = folder.Path(std::string("out") + extension);
    ASSERT_TRUE(WriteMeshFile(*prism, target).IsOk());
    EXPECT_EQ(ModeOf(target), 0666 & ~CurrentUmask());
    for (const int mode : {0600, 0640, 0604})
    {
      SCOPED_TRACE(mode);
      folder.Write(std::string("out") + extension, "old");
      ASSERT_EQ(::chmod(target.c_str(), mode), 0);
      ASSERT_TRUE(WriteMeshFile(*prism, target).IsOk());
      EXPECT_EQ(ModeOf(target), mode);
      EXPECT_EQ(testsupport::ReadText(target), SavedBytes(*prism, std::string("out") + extension));
    }
    EXPECT_EQ(folder.List(), std::string("out") + extension);
  }
}

TEST(Save, FilesAndLinksUnderTheTemporaryNamesAreNeitherUsedNorTouched)
{
  PolygonObjectPtr prism = ShiftedPrism(0.0);
  ASSERT_TRUE(prism);
  for (const char* extension : kExtensions)
  {
    SCOPED_TRACE(extension);
    testsupport::TempFolder folder;
    const std::string name = std::string("out") + extension;
    const std::string target = folder.Path(name);
    // The first two names a seed draws for this target.
    constexpr redov::UInt64 kSeed = 27;
    redov::SetTemporaryNameSeed(kSeed);
    std::string drawn[2];
    {
      OutputFile first;
      OutputFile second;
      ASSERT_TRUE(first.Open(target).IsOk());
      ASSERT_TRUE(second.Open(target).IsOk());
      drawn[0] = first.GetTemporaryPath();
      drawn[1] = second.GetTemporaryPath();
    }
    ASSERT_NE(drawn[0], drawn[1]);
    ASSERT_EQ(folder.List(), "") << "dropped without Commit, the temporaries are gone";
    // A link to a file of the user's under the first name, a file of the user's under the second and
    // under the name earlier document saves used.
    const std::string linked = folder.Write("linked.txt", "the user's linked file");
    ASSERT_EQ(::symlink(linked.c_str(), drawn[0].c_str()), 0);
    folder.Write(drawn[1].substr(drawn[1].rfind('/') + 1), "the user's file");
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
    EXPECT_EQ(testsupport::ReadText(target + ".tmp"), "the user's other file");
    std::vector<std::string> names = {drawn[0].substr(drawn[0].rfind('/') + 1), drawn[1].substr(drawn[1].rfind('/') + 1),
                                      "linked.txt", name, name + ".tmp"};
    std::sort(names.begin(), names.end());
    std::string expected;
    for (const std::string& entry : names)
      expected += (expected.empty() ? "" : " ") + entry;
    EXPECT_EQ(folder.List(), expected);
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
  for (const int signal : {SIGINT, SIGTERM})
  {
    for (const char* extension : kExtensions)
    {
      SCOPED_TRACE(std::string(strsignal(signal)) + ", " + extension);
      testsupport::TempFolder folder;
      const std::string name = std::string("out") + extension;
      const std::string target = folder.Write(name, "old");
      g_signalInSave = signal;
      EXPECT_EXIT(
        {
          redov::RemoveTemporaryFilesOnSignals();
          redov::SetBeforeReplaceHook(SignalInSave);
          const redov::Result<void> saved = WriteMeshFile(*prism, target);
          std::fprintf(stderr, "the save went on: %s\n", saved.IsOk() ? "saved" : saved.GetError().GetMessage().c_str());
          std::exit(0);
        },
        ::testing::KilledBySignal(signal), "");
      EXPECT_EQ(folder.List(), name);
      EXPECT_EQ(testsupport::ReadText(target), "old");
    }
  }
}
