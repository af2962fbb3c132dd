// The module's resources: string table, descriptions and icons read from its resource folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "veriri/description.h"
#include "veriri/icons.h"
#include "veriri/resource.h"

namespace
{
// Every test reads the module's real resource folder, whose path the build supplies as
// ZORADERO_RESOURCE_FOLDER.
const String RESOURCES = ZORADERO_RESOURCE_FOLDER;

// A scratch folder with the given files (path relative to the folder, content), removed afterwards.
class ScratchFolder
{
public:
  // The root name joins the system temp folder with this object's address, so two scratch folders
  // alive at the same time get different roots.
  explicit ScratchFolder(std::initializer_list<std::pair<const char*, const char*>> files)
    : _root(std::filesystem::temp_directory_path() /
            ("zoradero_res_" + std::to_string(reinterpret_cast<std::uintptr_t>(this))))
  {
    for (const auto& [name, content] : files)
    {
      // Parent folders are made first so that a name such as strings/a.str can be written into its
      // subfolder.
      std::filesystem::create_directories((_root / name).parent_path());
      // The stream is a temporary that closes at the end of the statement, so the content is on
      // disk before the test loads the folder.
      std::ofstream(_root / name) << content;
    }
    // The root is created again after the loop so that it exists even when files is empty.
    std::filesystem::create_directories(_root);
  }
  // remove_all deletes the whole tree, subfolders included.
  ~ScratchFolder() { std::filesystem::remove_all(_root); }
  String Path() const { return _root.string(); }

private:
  std::filesystem::path _root;
};

TEST(ModuleResource, ReadsTheModulesStringsAndDescriptions)
{
  ModuleResource resource;
  ASSERT_TRUE(resource.Load(RESOURCES).IsOk());
  EXPECT_TRUE(resource.IsLoaded());
  EXPECT_EQ(resource.GetFolder(), RESOURCES);
  EXPECT_EQ(resource.LoadString(0), "Zoradero Tool");
  EXPECT_EQ(resource.LoadString(1), "Zoradero");
  // An id with no string gives an empty string, not an error.
  EXPECT_EQ(resource.LoadString(999), "");
  for (const char* name : {"ozoraderogen", "zoraderotool", "tcustomdatabase"})
  {
    SCOPED_TRACE(name);
    EXPECT_NE(FindDescriptionResource(name), nullptr);
  }
  const DescriptionResource* generator = FindDescriptionResource("ozoraderogen");
  ASSERT_NE(generator, nullptr);
  Bool hasFirstLink = false;
  // The |= keeps the flag true once any entry has id 2114 with type DTYPE_BASELISTLINK.
  for (const DescriptionResourceEntry& entry : generator->entries)
    hasFirstLink |= entry.id == 2114 && entry.dataType == DTYPE_BASELISTLINK;
  EXPECT_TRUE(hasFirstLink);
  // The three checks after this show that Free unloads the strings and also removes the
  // descriptions that the load registered.
  resource.Free();
  EXPECT_FALSE(resource.IsLoaded());
  EXPECT_EQ(FindDescriptionResource("ozoraderogen"), nullptr);
  EXPECT_EQ(resource.LoadString(1), "");
}

TEST(ModuleResource, BadFoldersAndFilesAreErrorsNamingTheFileAndLeaveNothingLoaded)
{
  struct Row
  {
    const char* name;
    std::initializer_list<std::pair<const char*, const char*>> files;
    const char* message;
  };
  const Row rows[] = {
    {"string line without text", {{"strings/a.str", "1 \"One\"\n2 Two\n"}}, "a.str:2: expected id \"text\""},
    {"description line of unknown kind",
     {{"description/d.res", "# c\nREAL 1 0 \"x\"\nFLOAT 2 0 \"y\"\n"}},
     "d.res:3: expected KIND id group"},
    {"description line without name", {{"description/d.res", "REAL 1 0\n"}}, "d.res:1: expected KIND"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    ScratchFolder folder(row.files);
    ModuleResource resource;
    redov::Result<void> loaded = resource.Load(folder.Path());
    ASSERT_TRUE(loaded.IsError());
    EXPECT_NE(loaded.GetError().GetMessage().find(row.message), String::npos) << loaded.GetError().GetMessage();
    EXPECT_FALSE(resource.IsLoaded());
    // Even though the REAL line of d.res parsed, no description named d survives the failed load.
    EXPECT_EQ(FindDescriptionResource("d"), nullptr);
  }
  ModuleResource resource;
  redov::Result<void> missing = resource.Load("/nonexistent/res");
  ASSERT_TRUE(missing.IsError());
  // A missing folder fails with its own path and no line number.
  EXPECT_EQ(missing.GetError().GetMessage(), "/nonexistent/res: resource folder not found");
}

// Description names live in one registry shared by all ModuleResource objects. A second load of
// the same folder therefore fails while the first is loaded, and the first one's descriptions
// stay.
TEST(ModuleResource, ADescriptionNameLoadsOnce)
{
  ModuleResource first;
  ASSERT_TRUE(first.Load(RESOURCES).IsOk());
  ModuleResource second;
  redov::Result<void> again = second.Load(RESOURCES);
  ASSERT_TRUE(again.IsError());
  EXPECT_NE(again.GetError().GetMessage().find("already loaded"), String::npos);
  EXPECT_NE(FindDescriptionResource("ozoraderogen"), nullptr);
  // Freeing here lets later tests load the folder again.
  first.Free();
}

TEST(ModuleResource, DescriptionsGiveTheirParametersToLoadedDescriptions)
{
  ModuleResource resource;
  ASSERT_TRUE(resource.Load(RESOURCES).IsOk());
  // RegisterDescription ties id 1000004 to the loaded description named ozoraderogen, which
  // LoadDescription then looks up by that id.
  ASSERT_TRUE(RegisterDescription(1000004, "ozoraderogen"));
  Description description;
  ASSERT_TRUE(description.LoadDescription(1000004));
  const BaseContainer* link = description.GetParameterI(DescID(2114), nullptr);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetString(DESC_NAME), "Polygon Selection");
  EXPECT_EQ(link->GetString(DESC_SHORT_NAME), "Selection");
  EXPECT_NE(description.GetParameterI(DescID(2100), nullptr), nullptr);
  // Id 2115 has no entry in the description, so the lookup gives nullptr.
  EXPECT_EQ(description.GetParameterI(DescID(2115), nullptr), nullptr);
  // Unregistering frees id 1000004 for other tests.
  EXPECT_TRUE(UnregisterDescription(1000004));
}

TEST(Icons, TiffFilesLoadWithTheirSize)
{
  BaseBitmap* icon = BaseBitmap::LoadFile(RESOURCES + "/ozoraderogen.tif");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetWidth(), 32);
  EXPECT_EQ(icon->GetHeight(), 32);
  BaseBitmap::Free(icon);
  // Both a missing file and an existing file that is not a TIFF give nullptr.
  EXPECT_EQ(BaseBitmap::LoadFile(RESOURCES + "/missing.tif"), nullptr);
  EXPECT_EQ(BaseBitmap::LoadFile(RESOURCES + "/strings/module.str"), nullptr);
}
} // namespace
