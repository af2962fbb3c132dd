// This build's module checked from outside against its row as written out in expected_builds.h:
// the functions its file contains (its symbol table), what loading it declares and registers, and
// that unloading leaves the platform's and the host's registries as they were. Neither the table
// nor the module can drift from the row unnoticed.
#include <gtest/gtest.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "redov/command/commandclass.h"
#include "redov/core/moduledeclaration.h"
#include "redov/core/moduleinit.h"
#include "redov/core/objectclass.h"
#include "redov/core/registry.h"
#include "support/host/customdataclasses.h"
#include "expected_builds.h"
#include "veriri.h"
#include "zoradero_build.h"

using buildstest::ExpectedBuild;
using zoradero_build::CustomDataPart;

namespace
{
constexpr Int32 GENERATOR = 1000004;
constexpr Int32 TOOL = 1000003;
constexpr Int32 CUSTOMDATATAG_DESCRIPTION = 431000200;
constexpr Int32 CUSTOMDATATAG_LIBRARY = 431000187;
constexpr const char* COMMAND_ID = "net.redov.command.modeling.zoradero";
constexpr const char* COMMAND_CONVERSION_ID = "net.redov.command.conversion.modeling.zoradero";
// Every id the generic mesh-map class has in any build.
constexpr const char* GENERIC_CLASS_IDS[] = {zoradero_build::GENERIC_MESHMAPCLASS_ID_21000,
                                             zoradero_build::GENERIC_MESHMAPCLASS_ID_20017_WINDOWS};

// The demangled names of the functions in the symbol table of an ELF file whose mangled names
// contain one of the words; empty when it has none.
std::set<std::string> FunctionsInFile(const char* path, const std::vector<std::string>& words)
{
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  std::vector<char> bytes(file ? static_cast<std::size_t>(file.tellg()) : 0);
  file.seekg(0);
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::set<std::string> names;
  if (bytes.size() < sizeof(Elf64_Ehdr))
    return names;
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof(header));
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_shoff + std::size_t(header.e_shnum) * sizeof(Elf64_Shdr) > bytes.size())
    return names;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  std::memcpy(sections.data(), bytes.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
  for (const Elf64_Shdr& section : sections)
  {
    if (section.sh_type != SHT_SYMTAB || section.sh_link >= sections.size())
      continue;
    const Elf64_Shdr& strings = sections[section.sh_link];
    if (section.sh_offset + section.sh_size > bytes.size() || strings.sh_offset + strings.sh_size > bytes.size())
      return names;
    for (std::size_t offset = 0; offset + sizeof(Elf64_Sym) <= section.sh_size; offset += sizeof(Elf64_Sym))
    {
      Elf64_Sym symbol;
      std::memcpy(&symbol, bytes.data() + section.sh_offset + offset, sizeof(symbol));
      if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF ||
          symbol.st_name >= strings.sh_size)
        continue;
      const char* mangled = bytes.data() + strings.sh_offset + symbol.st_name;
      const std::string_view name(mangled);
      bool wanted = false;
      for (const std::string& word : words)
        wanted = wanted || name.find(word) != std::string_view::npos;
      if (!wanted)
        continue;
      int status = 0;
      char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
      names.insert(status == 0 && demangled ? demangled : mangled);
      std::free(demangled);
    }
  }
  return names;
}

// True when a name in names starts with prefix.
bool HasFunction(const std::set<std::string>& names, const std::string& prefix)
{
  const auto found = names.lower_bound(prefix);
  return found != names.end() && found->compare(0, prefix.size(), prefix) == 0;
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

// Entries of the registry id (0 when it was never made).
redov::Int RegistryCount(const char* id)
{
  const redov::Registry* registry = redov::FindRegistry(redov::Id(id));
  return registry ? registry->GetCount() : 0;
}

// What a loaded module has registered, as the platform and the host answer it.
struct Registrations
{
  bool generator = false;
  bool tool = false;
  bool genericClass[std::size(GENERIC_CLASS_IDS)] = {};
  bool genericComponent[std::size(GENERIC_CLASS_IDS)] = {};
  bool tagPlugin = false;
  bool tagDescription = false;
  bool tagLibrary = false;
  bool commandClass = false;
  bool commandConversionClass = false;
  redov::Int classes = 0;
  redov::Int components = 0;
  Int32 tagPlugins = 0;
};

Registrations CurrentRegistrations()
{
  Registrations now;
  now.generator = FindObjectPlugin(GENERATOR) != nullptr;
  now.tool = FindToolPlugin(TOOL) != nullptr;
  for (std::size_t k = 0; k < std::size(GENERIC_CLASS_IDS); ++k)
  {
    const redov::ObjectClass* declared = redov::FindClass(redov::Id(GENERIC_CLASS_IDS[k]));
    now.genericClass[k] = declared != nullptr && declared->IsFinalized();
    now.genericComponent[k] = redov::FindComponent(redov::Id(GENERIC_CLASS_IDS[k])) != nullptr;
  }
  now.tagPlugin = FindTagPlugin(testsupport::FLOAT_TAG_ID) != nullptr;
  now.tagDescription = FindDescription(CUSTOMDATATAG_DESCRIPTION) != nullptr;
  now.tagLibrary = CheckLibrary(CUSTOMDATATAG_LIBRARY, 1) != nullptr;
  now.commandClass = redov::FindCommandClass(redov::Id(COMMAND_ID)) != nullptr;
  now.commandConversionClass = redov::FindCommandConversionClass(redov::Id(COMMAND_CONVERSION_ID)) != nullptr;
  now.classes = RegistryCount(redov::CLASS_REGISTRY_ID);
  now.components = RegistryCount(redov::COMPONENT_REGISTRY_ID);
  now.tagPlugins = GetTagPluginCount();
  return now;
}

// Custom data tag classes in the platform's registry while a test runs, so that a module that
// registers its own tags has something to register.
class BuildContents : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (const std::string missing = MissingFramework(); !missing.empty())
      GTEST_SKIP() << "this platform has no " << missing;
    ASSERT_TRUE(testsupport::RegisterTestCustomDataClasses().IsOk());
  }
  void TearDown() override { testsupport::UnregisterTestCustomDataClasses(); }
};
} // namespace

TEST_F(BuildContents, TheModuleFileHoldsTheUnitsItsRowNames)
{
  const ExpectedBuild expected = buildstest::ExpectedRowOfThisBuild();
  ASSERT_EQ(expected.hostApi, zoradero_build::HOST_API);
  const bool anyCustomData = expected.customData != CustomDataPart::NONE;
  const bool fullCustomData = expected.customData == CustomDataPart::FULL;
  const struct
  {
    const char* function;
    bool expected;
  } rows[] = {
    {"Zoradero(BaseObject*", expected.hasDriver},
    {"InitPolyMeshState(", expected.hasConversion},
    {"ZoraderoCommand::Execute(", expected.hasCommand},
    {"GetCustomDataMeshMapClass()", anyCustomData},
    // The library functions the conversion calls, in every build with custom data.
    {"CustomDataTagLib::GetValue(", anyCustomData},
    {"CustomDataTagLib::SetValue(", anyCustomData},
    {"CustomDataTagLib::GetDataMode(", anyCustomData},
    {"CustomDataTagLib::SetDataMode(", anyCustomData},
    {"CustomDataTagLib::GetDataClass(", anyCustomData},
    {"CustomDataTagLib::GetData(", anyCustomData},
    {"CustomDataTagLib::GetDataConst(", anyCustomData},
    // The rest of the library, its table and the tag's own operations only with the whole subsystem.
    {"CustomDataTagLib::SwitchDataMode(", fullCustomData},
    {"CustomDataTagLib::SetElementCount(", fullCustomData},
    {"CustomDataTagLib::GetPointValue(", fullCustomData},
    {"CustomDataTagData::SetElementCount(", fullCustomData},
    {"CustomDataTagData::ApplyCountChange(", fullCustomData},
    {"CustomDataTagLib::AllocTag(", fullCustomData},
    {"CustomDataTagData::Read(", fullCustomData},
    {"RegisterCustomDataTags()", fullCustomData},
    {"RegisterCustomDataTagDescription()", fullCustomData},
    {"InstallCustomDataTagLib()", fullCustomData},
  };
  // The words to look for: re3_main and each function's last name before its arguments.
  std::vector<std::string> words = {"re3_main"};
  for (const auto& row : rows)
  {
    const std::string function = row.function;
    const std::size_t open = function.find('(');
    const std::size_t start = function.rfind(':', open);
    words.push_back(function.substr(start == std::string::npos ? 0 : start + 1,
                                    open - (start == std::string::npos ? 0 : start + 1)));
  }
  const std::set<std::string> functions = FunctionsInFile(ZORADERO_MODULE_FILE, words);
  ASSERT_TRUE(HasFunction(functions, "re3_main")) << "no symbol table in " << ZORADERO_MODULE_FILE;
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.function);
    EXPECT_EQ(HasFunction(functions, row.function), row.expected);
  }
}

TEST_F(BuildContents, LoadingRegistersWhatTheRowNamesAndUnloadingLeavesTheRegistriesAsBefore)
{
  const ExpectedBuild expected = buildstest::ExpectedRowOfThisBuild();
  ASSERT_EQ(expected.hostApi, zoradero_build::HOST_API);
  const Registrations before = CurrentRegistrations();
  for (std::size_t k = 0; k < std::size(GENERIC_CLASS_IDS); ++k)
    ASSERT_FALSE(before.genericClass[k] || before.genericComponent[k]) << GENERIC_CLASS_IDS[k];
  ASSERT_FALSE(before.tagPlugin || before.tagDescription || before.tagLibrary);
  ASSERT_FALSE(before.commandClass || before.commandConversionClass);

  redov::Result<LoadedModule*> loaded = LoadModule(ZORADERO_MODULE_FILE);
  ASSERT_TRUE(loaded.IsOk()) << loaded.GetError().ToString();
  const Registrations now = CurrentRegistrations();
  EXPECT_TRUE(now.generator);
  EXPECT_TRUE(now.tool);
  // The generic mesh-map class and its component, under this build's id only.
  const std::string genericId = expected.genericMeshMapClassId;
  for (std::size_t k = 0; k < std::size(GENERIC_CLASS_IDS); ++k)
  {
    SCOPED_TRACE(GENERIC_CLASS_IDS[k]);
    EXPECT_EQ(now.genericClass[k], genericId == GENERIC_CLASS_IDS[k]);
    EXPECT_EQ(now.genericComponent[k], genericId == GENERIC_CLASS_IDS[k]);
  }
  if (!genericId.empty())
  {
    redov::Result<redov::StrongRef<redov::ClassObject>> instance =
      redov::FindClass(redov::Id(genericId))->CreateInstance();
    ASSERT_TRUE(instance.IsOk()) << instance.GetError().ToString();
    EXPECT_EQ(instance.GetValue()->GetClassId(), redov::Id(genericId));
  }
  // The tags, their description and library only where the build holds the whole subsystem.
  const bool fullCustomData = expected.customData == CustomDataPart::FULL;
  EXPECT_EQ(now.tagPlugin, fullCustomData);
  EXPECT_EQ(now.tagDescription, fullCustomData);
  EXPECT_EQ(now.tagLibrary, fullCustomData);
  // The command and its conversion class where the build thickens through the command.
  EXPECT_EQ(now.commandClass, expected.hasCommand);
  EXPECT_EQ(now.commandConversionClass, expected.hasCommand);
  // The module's init records, by the unit that makes them: the conversion's data types and state
  // cache, the custom data tags' free hook only where the start registers the tags, the command's
  // classes.
  const struct
  {
    const char* unit;
    bool expected;
  } records[] = {
    {"source/utils/syncflags", expected.hasConversion},
    {"source/utils/meshobject_sync", expected.hasConversion},
    {"source/zoradero_main", fullCustomData},
    {"source/tools/zoradero_command_registration", expected.hasCommand},
  };
  for (const auto& record : records)
  {
    SCOPED_TRACE(record.unit);
    EXPECT_EQ(redov::FindModuleInitRecord(expected.moduleId, record.unit) != nullptr, record.expected);
  }

  UnloadModule(loaded.GetValue());
  const Registrations after = CurrentRegistrations();
  EXPECT_FALSE(after.generator || after.tool);
  for (std::size_t k = 0; k < std::size(GENERIC_CLASS_IDS); ++k)
  {
    SCOPED_TRACE(GENERIC_CLASS_IDS[k]);
    EXPECT_FALSE(after.genericClass[k] || after.genericComponent[k]);
  }
  EXPECT_FALSE(after.tagPlugin || after.tagDescription || after.tagLibrary);
  EXPECT_FALSE(after.commandClass || after.commandConversionClass);
  EXPECT_EQ(after.classes, before.classes);
  EXPECT_EQ(after.components, before.components);
  EXPECT_EQ(after.tagPlugins, before.tagPlugins);
  EXPECT_EQ(GetLoadedModuleCount(), 0);
}

TEST_F(BuildContents, TheLoadedModuleDeclaresTheRowsDependencies)
{
  const ExpectedBuild expected = buildstest::ExpectedRowOfThisBuild();
  ASSERT_EQ(expected.hostApi, zoradero_build::HOST_API);
  redov::Result<LoadedModule*> loaded = LoadModule(ZORADERO_MODULE_FILE);
  ASSERT_TRUE(loaded.IsOk()) << loaded.GetError().ToString();
  void* library = dlopen(ZORADERO_MODULE_FILE, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  const auto* record = static_cast<const redov::ModuleRecord*>(dlsym(library, expected.exportRecord));
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->declaration, nullptr);
  std::vector<std::string> declared;
  for (redov::Int index = 0; index < record->declaration->GetDependencyCount(); ++index)
    declared.push_back(record->declaration->GetDependency(index).ToString());
  EXPECT_EQ(record->declaration->GetId(), redov::Id(expected.moduleId));
  EXPECT_EQ(declared, expected.dependencies);
  dlclose(library);
  UnloadModule(loaded.GetValue());
}
