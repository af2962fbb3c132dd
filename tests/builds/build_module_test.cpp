// This build's module through the host's loader: it exports its entry and its record under this
// build's name only, declares this build's id, registers the generator, and refuses a host older
// than its lowest accepted host API (each as written out in expected_builds.h).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "expected_builds.h"
#include "redov/core/moduledeclaration.h"
#include "veriri.h"
#include "zoradero_build.h"

namespace
{
constexpr Int32 GENERATOR = 1000004;

// A host API version setting for one test; the host follows its modules again afterwards.
class HostApiSetting
{
public:
  explicit HostApiSetting(Int32 version) { SetHostApiVersion(version); }
  ~HostApiSetting() { SetHostApiVersion(HOST_API_FOLLOWS_MODULE); }
};

// Loads this build's module; the error's message, or "" when it loaded (then unloaded again).
std::string LoadAndUnload()
{
  redov::Result<LoadedModule*> loaded = LoadModule(ZORADERO_MODULE_FILE);
  if (loaded.IsError())
    return loaded.GetError().GetMessage();
  LoadedModule* module = loaded.GetValue();
  UnloadModule(module);
  return "";
}

// The first framework this build depends on that no loaded library declares, or "".
std::string MissingFramework()
{
  for (const char* framework : zoradero_build::DEPENDENCIES)
  {
    if (!redov::IsFrameworkPresent(redov::Id(framework)))
      return framework;
  }
  return "";
}
} // namespace

TEST(BuildModule, LoadsWithItsIdRecordAndGenerator)
{
  const buildstest::ExpectedBuild expected = buildstest::ExpectedRowOfThisBuild();
  ASSERT_EQ(expected.hostApi, zoradero_build::HOST_API);
  ASSERT_EQ(MissingFramework(), "") << "a framework this build depends on is not declared";
  redov::Result<LoadedModule*> loaded = LoadModule(ZORADERO_MODULE_FILE);
  ASSERT_TRUE(loaded.IsOk()) << loaded.GetError().ToString();
  LoadedModule* module = loaded.GetValue();
  EXPECT_EQ(GetLoadedModuleId(*module), redov::Id(expected.moduleId));
  EXPECT_NE(FindObjectPlugin(GENERATOR), nullptr);

  void* library = dlopen(ZORADERO_MODULE_FILE, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  EXPECT_NE(dlsym(library, "re3_main"), nullptr);
  for (const char* record : redov::MODULE_RECORD_SYMBOLS)
  {
    SCOPED_TRACE(record);
    const bool ours = std::string(record) == expected.exportRecord;
    auto* exported = static_cast<const redov::ModuleRecord*>(dlsym(library, record));
    EXPECT_EQ(exported != nullptr, ours);
    if (exported)
    {
      EXPECT_EQ(exported->hostApi, expected.hostApi);
    }
  }
  dlclose(library);

  UnloadModule(module);
  EXPECT_EQ(FindObjectPlugin(GENERATOR), nullptr);
  EXPECT_EQ(GetLoadedModuleCount(), 0);
}

TEST(BuildModule, RefusesHostsOlderThanItsLowestHostApi)
{
  const buildstest::ExpectedBuild expected = buildstest::ExpectedRowOfThisBuild();
  ASSERT_EQ(expected.hostApi, zoradero_build::HOST_API);
  ASSERT_EQ(MissingFramework(), "") << "a framework this build depends on is not declared";
  const Int32 lowest = expected.lowestHostApi;
  const std::string refused = std::string(ZORADERO_MODULE_FILE) + ": needs a newer host (this host offers API " +
                              std::to_string(lowest - 1) + ")";
  const struct
  {
    const char* name;
    Int32 hostApi;
    std::string error;
  } rows[] = {
    {"the module's own generation", HOST_API_FOLLOWS_MODULE, ""},
    {"its lowest accepted host", lowest, ""},
    {"a newer host", lowest + 1000, ""},
    {"one below its lowest", lowest - 1, refused},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    HostApiSetting setting(row.hostApi);
    EXPECT_EQ(LoadAndUnload(), row.error);
    EXPECT_EQ(GetLoadedModuleCount(), 0);
    EXPECT_EQ(FindObjectPlugin(GENERATOR), nullptr);
  }
}
