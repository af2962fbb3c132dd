// The named settings: the reading rule, the declarations, and the classes the module registers.
#include <functional>

#include "command_fixture.h"
#include "redov/command/attribute.h"
#include "redov/command/commandclass.h"
#include "redov/command/datadescription.h"
#include "redov/command/migratedcommandhelper.h"
#include "redov/core/alloc.h"
#include "redov/core/declaration.h"
#include "tools/zoradero_command.h"
#include "tools/zoradero_command_conversion.h"
#include "tools/zoradero_command_settings.h"

using namespace redov;
using namespace commandtest;

namespace
{
// One setting of each value type, with a stored value and a description default that differ from
// its declared default, and a value of another type.
struct SettingKind
{
  // Besides these values, each kind has a reader that runs the module's reading function on the
  // data and wraps the one field it checks in Data, so that every kind compares the same way.
  const char* name;
  const char* id;
  Data stored;
  Data described;
  Data wrongType;
  Data declared;
  std::function<Data(const DataDictionaryObjectInterface&)> read;
};

// Stored and described values differ from the declared default, so each case shows which source
// won; Bool settings use a Float64 or Int32 value as the wrong type.
std::vector<SettingKind> SettingKinds()
{
  return {
    {"offset length (Float64)", SETTING_OFFSETLENGTH, Data(7.5), Data(3.0), Data(true), Data(25.0),
     [](const DataDictionaryObjectInterface& d) { return Data(ReadCommandThickenValues(d).offset); }},
    {"create caps (Bool, default true)", SETTING_CREATECAPS, Data(false), Data(false), Data(1.0), Data(true),
     [](const DataDictionaryObjectInterface& d) { return Data(ReadCommandThickenValues(d).createCaps); }},
    {"parallel borders (Bool, default false)", SETTING_FORCEPARALLELBORDERS, Data(true), Data(true), Data(Int32(1)),
     Data(false),
     [](const DataDictionaryObjectInterface& d) { return Data(ReadCommandThickenValues(d).forceParallelBorders); }},
    {"using tool ids (Bool, default false)", SETTING_USINGTOOLIDS, Data(true), Data(true), Data(1.0), Data(false),
     [](const DataDictionaryObjectInterface& d) { return Data(ReadUsingToolIds(d)); }},
    {"polygon selections (UInt32 array, no default)", SETTING_POLYGONSELECTIONS, Data(UInt32s({2})),
     Data(UInt32s({0, 5})), Data(UInt32(2)), Data(),
     [](const DataDictionaryObjectInterface& d) { return Data(ReadSelectionNumbers(d)); }},
  };
}

// Whether a source is absent, holds a value of the setting's type, or holds a value of another
// type.
enum class Source
{
  NONE,
  RIGHT_TYPE,
  WRONG_TYPE
};

const char* SourceName(Source source)
{
  return source == Source::NONE ? "none" : source == Source::RIGHT_TYPE ? "right type" : "wrong type";
}

class CommandSettings : public CommandTest
{
};
} // namespace

// Five kinds times three stored states times three described states gives 45 cases.
TEST_F(CommandSettings, ReadingRuleTakesStoredThenDescribedThenDeclared)
{
  const Id category(DESCRIPTION_CATEGORY_DATA);
  const Id defaultEntry(DESCRIPTION_DATA_DEFAULTVALUE);
  for (const SettingKind& kind : SettingKinds())
    for (Source stored : {Source::NONE, Source::RIGHT_TYPE, Source::WRONG_TYPE})
      for (Source described : {Source::NONE, Source::RIGHT_TYPE, Source::WRONG_TYPE})
      {
        SCOPED_TRACE(std::string(kind.name) + ", stored " + SourceName(stored) + ", described " +
                     SourceName(described));
        const CommandDataRef data = NewCommandData();
        if (stored != Source::NONE)
          Store(*data, kind.id, stored == Source::RIGHT_TYPE ? kind.stored : kind.wrongType);
        if (described != Source::NONE)
        {
          const Data value = described == Source::RIGHT_TYPE ? kind.described : kind.wrongType;
          ASSERT_TRUE(SetDescriptionEntry(category, Id(kind.id), defaultEntry, value).IsOk());
        }
        // A value of the wrong type counts as absent: a stored true with a described 3.0 reads 3.0
        // for the offset, and both wrong reads 25.0.
        const Data expected = stored == Source::RIGHT_TYPE      ? kind.stored
                              : described == Source::RIGHT_TYPE ? kind.described
                                                                : kind.declared;
        EXPECT_TRUE(kind.read(*data) == expected);
        // Removes the description default so that the next case starts without one.
        EraseDescription(category, Id(kind.id));
      }
}

TEST_F(CommandSettings, EmptyDataReadsTheDeclaredDefaults)
{
  const CommandDataRef data = NewCommandData();
  // Each field falls back to its declared default; polygon selections, which have none, read as an
  // empty list.
  const CommandThickenValues values = ReadCommandThickenValues(*data);
  EXPECT_EQ(values.offset, 25.0);
  EXPECT_TRUE(values.keepSource);
  EXPECT_TRUE(values.createOffsetPolygons);
  EXPECT_TRUE(values.createCaps);
  EXPECT_FALSE(values.forceParallelBorders);
  EXPECT_FALSE(values.parallelExtrude);
  EXPECT_FALSE(ReadUsingToolIds(*data));
  EXPECT_TRUE(GetSelectionNumbers(ReadSelectionNumbers(*data)).empty());
}

TEST_F(CommandSettings, StoredZeroOffsetIsNotTheDefault)
{
  const CommandDataRef data = NewCommandData();
  // The reader must tell a stored 0.0 from an absent value and must not replace it with the
  // default of 25.0.
  Store(*data, SETTING_OFFSETLENGTH, Data(0.0));
  EXPECT_EQ(ReadCommandThickenValues(*data).offset, 0.0);
}

TEST_F(CommandSettings, EightSettingsAreDeclaredWithTheirTypesAndDefaults)
{
  struct Row
  {
    const char* id;
    DATA_TYPE type;
    Data declared;
  };
  const Row rows[] = {
    {SETTING_OFFSETLENGTH, DATA_TYPE::FLOAT64, Data(25.0)},
    {SETTING_KEEPSOURCE, DATA_TYPE::BOOL, Data(true)},
    {SETTING_CREATEOFFSETPOLY, DATA_TYPE::BOOL, Data(true)},
    {SETTING_CREATECAPS, DATA_TYPE::BOOL, Data(true)},
    {SETTING_FORCEPARALLELBORDERS, DATA_TYPE::BOOL, Data(false)},
    {SETTING_PARALLELEXTRUDE, DATA_TYPE::BOOL, Data(false)},
    {SETTING_POLYGONSELECTIONS, DATA_TYPE::UINT32_ARRAY, Data()},
    {SETTING_USINGTOOLIDS, DATA_TYPE::BOOL, Data(false)},
  };
  // The module declares exactly eight settings, one per row below.
  EXPECT_EQ(GetAttributeDeclarationCount(MODULE_ID), 8);
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.id);
    const AttributeDeclaration* declaration = FindAttributeDeclaration(Id(row.id));
    ASSERT_NE(declaration, nullptr);
    EXPECT_STREQ(declaration->GetModule(), MODULE_ID);
    EXPECT_EQ(declaration->GetType(), row.type);
    EXPECT_TRUE(declaration->GetDeclaredDefault() == row.declared);
  }
}

// Runs twice so that a second init after a free must register the classes again; the loop ends
// with the module initialised, as it was on entry.
TEST_F(CommandSettings, ClassesAreRegisteredAtInitAndGoneAfterFree)
{
  const Id commandId(ZORADERO_COMMAND_ID);
  const Id conversionId(ZORADERO_COMMAND_CONVERSION_ID);
  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round == 0 ? "first init" : "init after a free");
    EXPECT_NE(dynamic_cast<ZoraderoCommand*>(FindCommandClass(commandId)), nullptr);
    const CommandConversionClassInterface* conversion = FindCommandConversionClass(conversionId);
    ASSERT_NE(dynamic_cast<const ZoraderoCommandConversion*>(conversion), nullptr);
    // The entries are objects of the two declared classes, each made of its component.
    ASSERT_NE(FindClass(commandId), nullptr);
    ASSERT_NE(FindClass(conversionId), nullptr);
    EXPECT_NE(FindComponent(commandId), nullptr);
    EXPECT_NE(FindComponent(conversionId), nullptr);
    EXPECT_EQ(FindCommandClass(commandId)->GetClassId(), commandId);
    EXPECT_EQ(conversion->GetClassId(), conversionId);
    // The conversion class is the one that serves legacy command 1000005, and the helper finds it
    // by that number.
    EXPECT_EQ(conversion->GetLegacyCommandId(), 1000005);
    EXPECT_NE(FindCommandClass(conversion->GetCommandId()), nullptr);
    const Result<Id> served = MigratedCommandHelper::GetCommandConversionId(1000005);
    ASSERT_TRUE(served.IsOk()) << ErrorOf(served);
    EXPECT_TRUE(*served == conversionId);

    // Freeing the module must remove the command class, the conversion class, their classes and
    // components, and the legacy mapping.
    FreeModule(MODULE_ID);
    EXPECT_EQ(FindCommandClass(commandId), nullptr);
    EXPECT_EQ(FindCommandConversionClass(conversionId), nullptr);
    EXPECT_EQ(FindClass(commandId), nullptr);
    EXPECT_EQ(FindClass(conversionId), nullptr);
    EXPECT_EQ(FindComponent(commandId), nullptr);
    EXPECT_EQ(FindComponent(conversionId), nullptr);
    EXPECT_TRUE(MigratedCommandHelper::GetCommandConversionId(1000005).IsError());
    ASSERT_TRUE(InitModule(MODULE_ID).IsOk());
  }
}

TEST_F(CommandSettings, TwoIdsTwoComponentsAndTwoClassesAreDeclared)
{
  EXPECT_EQ(GetDeclarationCount(MODULE_ID, DECLARATIONKIND::ID), 2);
  EXPECT_EQ(GetDeclarationCount(MODULE_ID, DECLARATIONKIND::COMPONENT), 2);
  EXPECT_EQ(GetDeclarationCount(MODULE_ID, DECLARATIONKIND::CLASS), 2);
}

TEST_F(CommandSettings, EveryFailedAllocationAtInitIsOutOfMemoryAndLeavesNoClassOrEntry)
{
  const Id ids[] = {Id(ZORADERO_COMMAND_ID), Id(ZORADERO_COMMAND_CONVERSION_ID)};
  // Freed first so that each InitModule below starts from an empty state.
  FreeModule(MODULE_ID);
  Int failures = 0;
  // Makes the step-th allocation of init fail, for step = 1, 2, and so on, until init succeeds.
  for (Int step = 1;; ++step)
  {
    SCOPED_TRACE(step);
    const Result<void> init = [&] {
      // The scope ends when the lambda returns, so the lookups that follow allocate normally.
      AllocFailureScope failure(step);
      return InitModule(MODULE_ID);
    }();
    if (init.IsOk())
      break;
    ++failures;
    // Every failed init must report out-of-memory and leave no class, component or registry entry
    // behind for either id.
    EXPECT_TRUE(init.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY)) << ErrorOf(init);
    for (const Id& id : ids)
    {
      EXPECT_EQ(FindClass(id), nullptr);
      EXPECT_EQ(FindComponent(id), nullptr);
    }
    EXPECT_EQ(FindCommandClass(ids[0]), nullptr);
    EXPECT_EQ(FindCommandConversionClass(ids[1]), nullptr);
  }
  // At least one allocation at init can fail; after the loop the module is initialised, as the
  // fixture's TearDown expects.
  EXPECT_GT(failures, 0);
  EXPECT_NE(FindCommandClass(ids[0]), nullptr);
}
