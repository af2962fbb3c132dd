// The entry protocol: sequences of actions with their answers and the start and end calls they
// cause, and the rules for the module's resource folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "veriri/moduleloader.h"
#include "veriri/pluginentry.h"

namespace
{
// One call of the entry: the action, its argument (host API version for init, message id for
// messages), whether init passes a module path, and the expected answer.
struct Step
{
  Int32 action = 0;
  Int32 argument = 0;
  Int32 expected = 0;
  // When false, init passes a null module path, which the entry refuses with MODULERESULT_VERSION.
  Bool withPath = true;
};

// A host API version the entry refuses as too old.
constexpr Int32 OLD_HOST = 20999;

Step Init(Int32 expected, Int32 version = HOST_API_VERSION, Bool withPath = true)
{
  return Step{MODULEACTION_INIT, version, expected, withPath};
}
Step Start(Int32 expected) { return Step{MODULEACTION_START, 0, expected}; }
// End always expects 1, even when nothing is initialised.
Step End() { return Step{MODULEACTION_END, 0, 1}; }
Step Message(Int32 id, Int32 expected) { return Step{MODULEACTION_MESSAGE, id, expected}; }
Step Action(Int32 action, Int32 expected) { return Step{action, 0, expected}; }

struct EntryRow
{
  const char* name;
  std::vector<Step> steps;
  Int32 starts;        // calls of the module's start
  Int32 ends;          // calls of the module's end
  Bool resourcesAfter; // resources loaded after the last step
  // What FakeStart answers; false checks that a failing start is still counted yet answers 0.
  Bool startAnswer = true;
};

// What the fake module functions see.
struct FakeModule
{
  PluginEntry* entry = nullptr;
  Int32 starts = 0;
  Int32 ends = 0;
  Bool startAnswer = true;
};
// Global because the module functions are plain function pointers with no context; each row resets
// it before its steps.
FakeModule g_fake;

Bool FakeStart()
{
  ++g_fake.starts;
  return g_fake.startAnswer;
}
void FakeEnd() { ++g_fake.ends; }
// Answers like the module: 0 true, 1 loads the resources, others false.
Bool FakeMessage(Int32 id, void*)
{
  if (id == MODULEMESSAGE_STARTED)
    return true;
  // Resource loading goes back through the entry under test, so it depends on the module path the
  // entry got at init.
  if (id == MODULEMESSAGE_INITRESOURCES)
    return g_fake.entry->InitResources();
  return false;
}

// A module path whose resource folder is the repository's res folder.
const String MODULE_PATH = String(ZORADERO_RESOURCE_FOLDER) + "/../zoradero.so";

Int32 RunStep(PluginEntry& entry, const Step& step)
{
  // The step's argument doubles as the host API version in the function table handed to init.
  HostFunctionTable table{step.argument};
  switch (step.action)
  {
    case MODULEACTION_INIT:
      return entry.Handle(step.action, &table, step.withPath ? const_cast<char*>(MODULE_PATH.c_str()) : nullptr,
                          nullptr);
    case MODULEACTION_MESSAGE:
      // Message ids travel in the data pointer itself, cast through intptr_t.
      return entry.Handle(step.action, reinterpret_cast<void*>(static_cast<std::intptr_t>(step.argument)), nullptr,
                          nullptr);
    // Query and every other action pass no data.
    default: return entry.Handle(step.action, nullptr, nullptr, nullptr);
  }
}

TEST(EntryProtocol, ActionSequences)
{
  // Accepted inits are counted: the module's start runs only while the count is above zero, its
  // end runs only when the count falls back to zero, and an end at zero or a refused init leaves
  // the count alone; query answers 5 and unknown actions -1, and loaded resources stay until the
  // last end.
  const EntryRow rows[] = {
    {"init then start", {Init(1), Start(1)}, 1, 0, false},
    {"host too old", {Init(MODULERESULT_VERSION, OLD_HOST), Start(0)}, 0, 0, false},
    {"lowest accepted host", {Init(1, HOST_API_VERSION), Start(1)}, 1, 0, false},
    {"missing module path", {Init(MODULERESULT_VERSION, HOST_API_VERSION, false), Start(0)}, 0, 0, false},
    {"refused init is not counted", {Init(MODULERESULT_VERSION, OLD_HOST), Init(1), End()}, 0, 1, false},
    {"later inits only count", {Init(1), Init(1, OLD_HOST), End(), End()}, 0, 1, false},
    {"end runs on the last of two", {Init(1), Init(1), Start(1), End(), End()}, 1, 1, false},
    {"end at zero does nothing", {End(), Init(1), End()}, 0, 1, false},
    {"end twice after one init", {Init(1), End(), End()}, 0, 1, false},
    {"start after the last end", {Init(1), End(), Start(0)}, 0, 1, false},
    {"init again after the last end", {Init(1), End(), Init(1), Start(1)}, 1, 1, false},
    {"failing start answers 0", {Init(1), Start(0)}, 1, 0, false, false},
    {"query and unknown actions",
     {Action(MODULEACTION_QUERY, 5), Action(5, -1), Action(0, -1), Action(7, -1)},
     0,
     0,
     false},
    {"messages", {Init(1), Message(0, 1), Message(1, 1), Message(2, -1), Message(-1, -1)}, 0, 0, true},
    {"resources kept until the last end", {Init(1), Message(1, 1), Init(1), End(), Message(1, 1)}, 0, 0, true},
    {"resources freed at the last end", {Init(1), Message(1, 1), End()}, 0, 1, false},
    {"resource message before init is not remembered", {Message(1, -1), Init(1), Message(1, 1)}, 0, 0, true},
  };
  for (const EntryRow& row : rows)
  {
    SCOPED_TRACE(row.name);
    ModuleResource resource;
    PluginEntry entry(ModuleFunctions{&FakeStart, &FakeEnd, &FakeMessage}, HOST_API_VERSION, &resource);
    // Resets the shared fake for this row and points it at this row's entry.
    g_fake = FakeModule{&entry, 0, 0, row.startAnswer};
    for (size_t index = 0; index < row.steps.size(); ++index)
    {
      SCOPED_TRACE(testing::Message() << "step " << index);
      EXPECT_EQ(RunStep(entry, row.steps[index]), row.steps[index].expected);
    }
    EXPECT_EQ(g_fake.starts, row.starts);
    EXPECT_EQ(g_fake.ends, row.ends);
    EXPECT_EQ(resource.IsLoaded(), row.resourcesAfter);
  }
}

TEST(EntryProtocol, InitKeepsThePathUntilTheLastEnd)
{
  ModuleResource resource;
  PluginEntry entry(ModuleFunctions{&FakeStart, &FakeEnd, &FakeMessage}, HOST_API_VERSION, &resource);
  g_fake = FakeModule{&entry};
  // The path is empty before init, kept through the first of two ends, and cleared together with
  // the init count at the last.
  EXPECT_EQ(entry.GetModulePath(), "");
  EXPECT_EQ(RunStep(entry, Init(1)), 1);
  EXPECT_EQ(RunStep(entry, Init(1)), 1);
  EXPECT_EQ(entry.GetInitCount(), 2);
  EXPECT_EQ(entry.GetModulePath(), MODULE_PATH);
  EXPECT_EQ(RunStep(entry, End()), 1);
  EXPECT_EQ(entry.GetModulePath(), MODULE_PATH);
  EXPECT_EQ(RunStep(entry, End()), 1);
  EXPECT_EQ(entry.GetModulePath(), "");
  EXPECT_EQ(entry.GetInitCount(), 0);
}

TEST(EntryProtocol, UnloadableResourceFolderAnswersFalseAndKeepsTheAnswer)
{
  ModuleResource resource;
  PluginEntry entry(ModuleFunctions{&FakeStart, &FakeEnd, &FakeMessage}, HOST_API_VERSION, &resource);
  g_fake = FakeModule{&entry};
  HostFunctionTable table;
  // Init succeeds with a folder that does not exist; the failure shows only when the resource
  // message asks to load, and asking again gives the same -1.
  char path[] = "/nonexistent/folder/zoradero.so";
  ASSERT_EQ(entry.Handle(MODULEACTION_INIT, &table, path, nullptr), 1);
  EXPECT_EQ(RunStep(entry, Message(1, -1)), -1);
  EXPECT_FALSE(resource.IsLoaded());
  EXPECT_EQ(RunStep(entry, Message(1, -1)), -1);
}

TEST(ResourceFolder, BesideTheModuleOrInTheStartupResources)
{
  struct Row
  {
    const char* modulePath;
    const char* startupFolder;
    const char* expected;
  };
  // In these rows only a module one folder below the startup folder maps to resource/modules under
  // it, named by the file name without its last extension (thick.module.so gives thick.module); a
  // module in the startup folder itself, deeper, elsewhere or with no startup folder gets a res
  // folder beside it, and a trailing slash on the startup folder changes nothing.
  const Row rows[] = {
    {"/opt/app/plugins/zoradero/zoradero.so", "/opt/app", "/opt/app/plugins/zoradero/res"},
    {"/opt/app/zoradero/zoradero.so", "/opt/app", "/opt/app/resource/modules/zoradero"},
    {"/opt/app/zoradero/zoradero.so", "/opt/app/", "/opt/app/resource/modules/zoradero"},
    {"/opt/app/zoradero/thick.module.so", "/opt/app", "/opt/app/resource/modules/thick.module"},
    {"/opt/app/zoradero.so", "/opt/app", "/opt/app/res"},
    {"/opt/app/zoradero/zoradero.so", "", "/opt/app/zoradero/res"},
    {"/opt/other/zoradero/zoradero.so", "/opt/app", "/opt/other/zoradero/res"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.modulePath);
    SCOPED_TRACE(row.startupFolder);
    EXPECT_EQ(ResolveModuleResourceFolder(row.modulePath, row.startupFolder), row.expected);
  }
}

TEST(ResourceFolder, StartupFolderDefaultsToTheProgramsFolderAndCanBeSet)
{
  EXPECT_FALSE(GetStartupFolder().empty());
  const String before = GetStartupFolder();
  SetStartupFolder("/opt/app");
  EXPECT_EQ(GetStartupFolder(), "/opt/app");
  // Restores the previous folder so later tests see the program's folder again.
  SetStartupFolder(before);
}
} // namespace
