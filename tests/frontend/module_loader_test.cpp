// The built module through the host's loader: its record and declaration, its start-up and
// registrations, its generator, and unloading; the loader's error paths with small test modules.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>

#include "redov/core/registry.h"
#include "redov/geom/geometryutils.h"
#include "support/diagnostics.h"
#include "support/host/hostfixtures.h"
#include "support/host/tagfixtures.h"
#include "veriri.h"

using namespace testsupport;

namespace
{
// Id under which the loaded module registers its generator.
constexpr Int32 GENERATOR = 1000004;

// Loads the module for a test and unloads it afterwards.
class LoadedZoradero
{
public:
  // EXPECT rather than ASSERT, so a failed load leaves module null. Each test checks for null
  // before using it.
  LoadedZoradero()
  {
    redov::Result<LoadedModule*> loaded = LoadModule(ZORADERO_MODULE_FILE);
    EXPECT_TRUE(loaded.IsOk()) << (loaded.IsError() ? loaded.GetError().ToString() : "");
    module = loaded.IsOk() ? loaded.GetValue() : nullptr;
  }
  // Unloading in the destructor means the module is gone when each test's scope ends.
  ~LoadedZoradero() { UnloadModule(module); }
  LoadedModule* module = nullptr;
};

TEST(ModuleLoader, LoadsTheModuleAndFindsItsDeclaration)
{
  LoadedZoradero zoradero;
  ASSERT_NE(zoradero.module, nullptr);
  EXPECT_EQ(GetLoadedModuleId(*zoradero.module), redov::Id("net.zidavirav.zoradero"));
  EXPECT_EQ(GetLoadedModuleId(*zoradero.module).GetHashCode(), 0x16628db24ff99u);
  EXPECT_EQ(GetLoadedModulePath(*zoradero.module), ZORADERO_MODULE_FILE);
  // At this point this module is the only one loaded.
  EXPECT_EQ(GetLoadedModuleCount(), 1);
}

TEST(ModuleLoader, StartRunsTheInitListsAndRegistersTheGenerator)
{
  {
    LoadedZoradero zoradero;
    ASSERT_NE(zoradero.module, nullptr);
    EXPECT_NE(
      redov::FindRegistryEntry<redov::RefCounted>(redov::Id(redov::DATATYPE_REGISTRY_ID), redov::Id("SYNCFLAGS")),
      nullptr);
    EXPECT_TRUE(redov::GetGeometryUtils().IsOk());
    const ObjectPluginInfo* plugin = FindObjectPlugin(GENERATOR);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->name, "Zoradero");
    EXPECT_EQ(plugin->info, OBJECT_GENERATOR);
    ASSERT_NE(plugin->icon, nullptr);
    EXPECT_EQ(plugin->icon->GetProperty(BaseBitmap::BITMAPPROPERTY_SCALE), 1.0);
    EXPECT_NE(FindDescriptionResource("ozoraderogen"), nullptr);
  }
  // Once the scope has ended and the module is unloaded, its plugin, description resource,
  // registry entry and geometry utilities are gone, and no module is counted.
  EXPECT_EQ(FindObjectPlugin(GENERATOR), nullptr);
  EXPECT_EQ(FindDescriptionResource("ozoraderogen"), nullptr);
  EXPECT_EQ(redov::FindRegistryEntry<redov::RefCounted>(redov::Id(redov::DATATYPE_REGISTRY_ID), redov::Id("SYNCFLAGS")),
            nullptr);
  EXPECT_TRUE(redov::GetGeometryUtils().IsError());
  EXPECT_EQ(GetLoadedModuleCount(), 0);
}

TEST(ModuleLoader, GeneratorsOfTheModuleWorkUntilItUnloads)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  LoadedZoradero zoradero;
  ASSERT_NE(zoradero.module, nullptr);
  BaseObject* generator = BaseObject::Alloc(GENERATOR);
  ASSERT_NE(generator, nullptr);
  doc->InsertObject(generator, nullptr, nullptr);
  ASSERT_NE(generator->GetNodeData(), nullptr);
  // The module's Init wrote the defaults into the new object.
  EXPECT_EQ(generator->GetDataInstance()->GetFloat(2100), 25.0);
  EXPECT_EQ(generator->GetDataInstance()->GetInt32(3113), 1);
  BaseObject::Alloc(Onull)->InsertUnderLast(generator);
  ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
  ASSERT_NE(generator->GetCache(), nullptr);
  EXPECT_EQ(generator->GetCache()->GetDown()->GetType(), Onull);
  // Unloaded while doc still holds the generator.
  UnloadModule(zoradero.module);
  // The object stays in the document, without the module's code behind it, and copies as a plain
  // object.
  EXPECT_EQ(generator->GetNodeData(), nullptr);
  // Evaluation still succeeds when the object has no node data behind it.
  EXPECT_TRUE(EvaluateDocument(doc.get()).IsOk());
  BaseObject* copy = static_cast<BaseObject*>(generator->GetClone(COPYFLAGS::NONE));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetType(), GENERATOR);
  EXPECT_EQ(copy->GetNodeData(), nullptr);
  BaseObject::Free(copy);
}

TEST(ModuleLoader, TheLoadedGeneratorThickensAndTheModuleUnloadsCleanly)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  LoadedZoradero zoradero;
  ASSERT_NE(zoradero.module, nullptr);
  BaseObject* generator = BaseObject::Alloc(GENERATOR);
  doc->InsertObject(generator, nullptr, nullptr);
  PolygonObject* strip = InsertUnder(generator, MakeQuadStrip(3));
  CaptureDiagnostics diagnostics;
  ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
  // Each diagnostic line is reported as its own failure, so a bad build shows its reason.
  for (const std::string& line : diagnostics.Lines())
    ADD_FAILURE() << line;
  ASSERT_NE(generator->GetCache(), nullptr);
  const auto* shell = static_cast<const PolygonObject*>(generator->GetCache()->GetDown());
  ASSERT_NE(shell, nullptr);
  // A kept source, its offset copy and one cap quad per border edge (8 for a strip of 3).
  EXPECT_EQ(shell->GetPolygonCount(), 2 * strip->GetPolygonCount() + 8);
  // Each source point gets exactly one offset point.
  EXPECT_EQ(shell->GetPointCount(), 2 * strip->GetPointCount());
  UnloadModule(zoradero.module);
  EXPECT_EQ(GetLoadedModuleCount(), 0);
}

TEST(ModuleLoader, StartInstallsTheCustomDataTagLibraryUnlessTheHostOffersOne)
{
  // A description id that is present only while the module's library is installed, as the checks
  // below show.
  constexpr Int32 BASE_DESCRIPTION = 431000200;
  {
    LoadedZoradero zoradero;
    ASSERT_NE(zoradero.module, nullptr);
    EXPECT_NE(CheckLibrary(LIBRARY_CUSTOMDATATAG, 1), nullptr);
    EXPECT_NE(FindDescription(BASE_DESCRIPTION), nullptr);
  }
  // Version 0 is asked for after unloading, so any installed version would count.
  EXPECT_EQ(CheckLibrary(LIBRARY_CUSTOMDATATAG, 0), nullptr);
  EXPECT_EQ(FindDescription(BASE_DESCRIPTION), nullptr);
  // A library the host offers stays the host's: the module neither replaces nor removes it.
  struct HostTable
  {
    LibraryHeader head{1, 16};
    void* function = nullptr;
  } hostTable;
  // Installed before the module loads, so the module finds the library already present.
  ASSERT_TRUE(InstallLibrary(LIBRARY_CUSTOMDATATAG, 1, &hostTable.head));
  {
    LoadedZoradero zoradero;
    ASSERT_NE(zoradero.module, nullptr);
    EXPECT_EQ(CheckLibrary(LIBRARY_CUSTOMDATATAG, 0), &hostTable.head);
  }
  EXPECT_EQ(CheckLibrary(LIBRARY_CUSTOMDATATAG, 0), &hostTable.head);
  // The test removes the library itself, since the module left it in place.
  EXPECT_TRUE(RemoveLibrary(LIBRARY_CUSTOMDATATAG));
}

TEST(ModuleLoader, UnloadClosesTheHostsOpenDocuments)
{
  LoadedZoradero zoradero;
  ASSERT_NE(zoradero.module, nullptr);
  // A host document rather than a HostPtr, because unloading closes it.
  BaseDocument* doc = BaseDocument::Alloc();
  ASSERT_TRUE(InsertBaseDocument(doc));
  doc->InsertObject(BaseObject::Alloc(GENERATOR), nullptr, nullptr);
  // UnloadModule takes the host's open documents down with it, so the count goes from 1 to 0.
  EXPECT_EQ(GetDocumentCount(), 1);
  UnloadModule(zoradero.module);
  EXPECT_EQ(GetDocumentCount(), 0);
}

TEST(ModuleLoader, BadModulesAreErrorsNamingTheFileAndLeaveNothingLoaded)
{
  struct Row
  {
    const char* name;
    String path;
    const char* message;
  };
  // Each failure names the file at the start of its message, and the expected text may appear
  // anywhere after that.
  const Row rows[] = {
    {"missing file", "/nonexistent/zoradero.so", "/nonexistent/zoradero.so: module file not found"},
    {"not a library", ZORADERO_RESOURCE_FILE, ": cannot be loaded ("},
    {"no module record", TEST_MODULE_NORECORD, ": not a module (no module record)"},
    {"missing framework", TEST_MODULE_MISSINGFRAMEWORK,
     ": needs framework net.test.absent.framework, which is not present"},
    {"newer host needed", TEST_MODULE_NEWERHOST, ": needs a newer host (this host offers API 21000)"},
    {"failing start", TEST_MODULE_FAILINGSTART, ": failed to start"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    redov::Result<LoadedModule*> loaded = LoadModule(row.path);
    ASSERT_TRUE(loaded.IsError());
    const String message = loaded.GetError().GetMessage();
    // rfind from position 0 can only match at the start, so this checks that the message begins
    // with the path.
    EXPECT_EQ(message.rfind(row.path, 0), 0u) << message;
    EXPECT_NE(message.find(row.message), String::npos) << message;
    EXPECT_EQ(GetLoadedModuleCount(), 0);
    // A failed load, even a start that fails partway, leaves no module and no plugin behind.
    EXPECT_EQ(GetObjectPluginCount(), 0);
  }
}

TEST(ModuleLoader, AModuleLoadsOnce)
{
  LoadedZoradero zoradero;
  ASSERT_NE(zoradero.module, nullptr);
  // Loading the file again while it is loaded is an error naming the module id, and the loaded
  // copy keeps its registration.
  redov::Result<LoadedModule*> again = LoadModule(ZORADERO_MODULE_FILE);
  ASSERT_TRUE(again.IsError());
  EXPECT_NE(again.GetError().GetMessage().find("module net.zidavirav.zoradero is already loaded"), String::npos);
  EXPECT_NE(FindObjectPlugin(GENERATOR), nullptr);
}

TEST(ModuleLoader, LoadsAgainAfterUnloading)
{
  // Two rounds: each scope loads and unloads the module, and the second load must register again.
  for (Int32 round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    LoadedZoradero zoradero;
    ASSERT_NE(zoradero.module, nullptr);
    EXPECT_NE(FindObjectPlugin(GENERATOR), nullptr);
  }
}
} // namespace

namespace
{
constexpr Int32 TOOL = 1000003;

TEST(ModuleLoader, StartRegistersTheToolAfterTheGeneratorAndUnloadDestroysIt)
{
  {
    LoadedZoradero zoradero;
    ASSERT_NE(zoradero.module, nullptr);
    const ToolPluginInfo* tool = FindToolPlugin(TOOL);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->name, "Zoradero Tool");
    EXPECT_EQ(tool->info, 4346);
    ASSERT_NE(tool->icon, nullptr);
    ASSERT_NE(tool->instance, nullptr);
    EXPECT_EQ(tool->instance->GetToolId(), TOOL);
    ASSERT_NE(FindDescription(TOOL), nullptr);
    EXPECT_EQ(*FindDescription(TOOL), "zoraderotool");
    EXPECT_NE(FindDescriptionResource("zoraderotool"), nullptr);
    // The host program reaches the tool through its registration: one apply on a quad strip.
    HostPtr<BaseDocument> doc = MakeDocument();
    PolygonObject* strip = InsertIntoDocument(doc.get(), MakeQuadStrip(2));
    // The array is allocated by the test and freed at the end of the scope.
    AtomArray* objects = AtomArray::Alloc();
    ASSERT_TRUE(objects->Append(strip));
    BaseContainer data;
    // The tool fills data with its defaults before the apply.
    tool->instance->InitDefaults(doc.get(), data);
    // MODELINGCOMMANDFLAGS_CREATEUNDO makes the apply record exactly one undo step, which is
    // checked below.
    ModelingCommandData command{doc.get(), &data, objects, MODELINGCOMMANDFLAGS_CREATEUNDO};
    EXPECT_TRUE(tool->instance->ApplyCommand(command));
    // The apply thickens the strip in place, so it ends up with more than its 2 polygons.
    EXPECT_GT(strip->GetPolygonCount(), 2);
    EXPECT_EQ(doc->GetUndoCount(), 1);
    AtomArray::Free(objects);
  }
  // After unloading, the tool's registration and description are gone and no tool remains.
  EXPECT_EQ(FindToolPlugin(TOOL), nullptr);
  EXPECT_EQ(FindDescription(TOOL), nullptr);
  EXPECT_EQ(GetToolPluginCount(), 0);
}
// Allocates nothing: stands for a plugin of the host's own that takes one of the module's ids.
NodeData* NoInstance() { return nullptr; }

TEST(ModuleLoader, ARefusedGeneratorFailsTheStartBeforeTheToolIsTried)
{
  // Both of the module's ids are taken, so that a registration of either is refused with a line
  // naming its id: only the generator's refusal shows, the tool is never tried.
  ASSERT_TRUE(RegisterObjectPlugin(GENERATOR, "taken", 0, &NoInstance, "", nullptr, 0));
  ASSERT_TRUE(RegisterObjectPlugin(TOOL, "taken", 0, &NoInstance, "", nullptr, 0));
  CaptureDiagnostics diagnostics;
  redov::Result<LoadedModule*> loaded = LoadModule(ZORADERO_MODULE_FILE);
  ASSERT_TRUE(loaded.IsError());
  EXPECT_NE(loaded.GetError().GetMessage().find("failed to start (a plugin registration failed)"), String::npos)
    << loaded.GetError().GetMessage();
  // There is exactly one line, the generator's refusal, which shows that the tool registration was
  // never attempted.
  EXPECT_EQ(diagnostics.Lines(),
            std::vector<std::string>{"RegisterObjectPlugin: plugin 1000004 refused (id already registered)"});
  EXPECT_EQ(GetLoadedModuleCount(), 0);
  EXPECT_EQ(GetToolPluginCount(), 0);
  // The host's own registration survives the failed start.
  EXPECT_EQ(FindObjectPlugin(GENERATOR)->name, "taken");
  // Both taken ids are freed so that later tests start clean.
  EXPECT_TRUE(UnregisterObjectPlugin(GENERATOR));
  EXPECT_TRUE(UnregisterObjectPlugin(TOOL));
}

TEST(ModuleLoader, TheModulesEntryAnswersTheStartedAndResourceMessagesOnly)
{
  LoadedZoradero zoradero;
  ASSERT_NE(zoradero.module, nullptr);
  // The loader's own handle of the module file, and through it the entry the host calls.
  void* library = dlopen(ZORADERO_MODULE_FILE, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  using Entry = Int32 (*)(Int32, void*, void*, void*);
  const auto entry = reinterpret_cast<Entry>(dlsym(library, "re3_main"));
  ASSERT_NE(entry, nullptr);
  // Only the started and resources messages answer 1. The next id, a negative id and the
  // generator's id all answer -1.
  const struct
  {
    const char* name;
    Int32 id;
    Int32 answer;
  } rows[] = {
    {"started", MODULEMESSAGE_STARTED, 1},
    {"resources, loaded once at start", MODULEMESSAGE_INITRESOURCES, 1},
    {"the next id", 2, -1},
    {"a negative id", -1, -1},
    {"the generator's id", GENERATOR, -1},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    // The message id travels as an integer inside the first pointer argument.
    EXPECT_EQ(entry(MODULEACTION_MESSAGE, reinterpret_cast<void*>(static_cast<std::intptr_t>(row.id)), nullptr, nullptr),
              row.answer);
  }
  // Balances the dlopen above. The loader keeps its own handle until the module unloads.
  dlclose(library);
  // Unanswered messages change nothing: the module still works and unloads cleanly.
  EXPECT_NE(FindObjectPlugin(GENERATOR), nullptr);
  EXPECT_NE(FindToolPlugin(TOOL), nullptr);
}
} // namespace
