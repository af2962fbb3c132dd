/*
 * Checks the SYNCFLAGS bit layout, the enum data types that describe SYNCFLAGS, SELECTIONMODES and
 * MORPHDATATYPE, and their registration. The first test compares each combined flag with the OR of
 * its parts and with its raw number. The second walks each described type entry by entry in
 * declared order. The third registers the types, finds them by name in the data type registry,
 * frees them, and then checks the two module init records and the cache free hook.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "redov/core/moduleinit.h"
#include "redov/core/registry.h"
#include "utils/conversion_moduleinit.h"
#include "utils/syncflags.h"

using namespace redov;

TEST(SyncFlags, CombinedValuesAreExactUnions)
{
  // One row per combined flag: the named value, the same value built by OR from its parts, and the
  // raw number both must equal.
  struct Case
  {
    SYNCFLAGS combined;
    SYNCFLAGS parts;
    Int32 value;
  };
  const Case cases[] = {
    {SYNCFLAGS::SEL_V_ALL, SYNCFLAGS::SEL_V_CURRENT | SYNCFLAGS::SEL_V_USER, 0x3},
    {SYNCFLAGS::SEL_E_ALL, SYNCFLAGS::SEL_E_CURRENT | SYNCFLAGS::SEL_E_USER | SYNCFLAGS::USERBREAKS_E_CURRENT, 0x1c},
    {SYNCFLAGS::SEL_P_ALL, SYNCFLAGS::SEL_P_CURRENT | SYNCFLAGS::SEL_P_USER, 0xc0},
    {SYNCFLAGS::SEL_ALL_CURRENT, SYNCFLAGS::SEL_V_CURRENT | SYNCFLAGS::SEL_E_CURRENT | SYNCFLAGS::SEL_P_CURRENT, 0x45},
    {SYNCFLAGS::SEL_ALL_USER, SYNCFLAGS::SEL_V_USER | SYNCFLAGS::SEL_E_USER | SYNCFLAGS::SEL_P_USER, 0x8a},
    {SYNCFLAGS::SEL_ALL, SYNCFLAGS::SEL_V_ALL | SYNCFLAGS::SEL_E_ALL | SYNCFLAGS::SEL_P_ALL, 0xdf},
    {SYNCFLAGS::HID_ALL, SYNCFLAGS::HID_V_CURRENT | SYNCFLAGS::HID_E_CURRENT | SYNCFLAGS::HID_P_CURRENT, 0x700},
    {SYNCFLAGS::DATA_ALL,
     SYNCFLAGS::DATA_V | SYNCFLAGS::DATA_E | SYNCFLAGS::DATA_P | SYNCFLAGS::DATA_PV | SYNCFLAGS::DATA_PE, 0xf800},
    {SYNCFLAGS::SYNCFLAGS_ALL, SYNCFLAGS::SEL_ALL | SYNCFLAGS::HID_ALL | SYNCFLAGS::DATA_ALL, 0xffdf},
  };
  // The raw value is streamed with the first check so a failing row can be told apart from the
  // others.
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.combined, c.parts) << c.value;
    EXPECT_EQ(static_cast<Int32>(c.combined), c.value);
  }
  // AUTOBREAKS_E_CURRENT (0x20) is the only bit in 0x0000–0xffff that SYNCFLAGS_ALL (0xffdf)
  // lacks, and SEL_E_ALL (0x4 | 0x8 | 0x10 = 0x1c) leaves it out as well.
  EXPECT_FALSE(HasAnyFlag(SYNCFLAGS::SYNCFLAGS_ALL, SYNCFLAGS::AUTOBREAKS_E_CURRENT));
  EXPECT_FALSE(HasAnyFlag(SYNCFLAGS::SEL_E_ALL, SYNCFLAGS::AUTOBREAKS_E_CURRENT));
  // Adding the missing 0x20 to 0xffdf fills all sixteen low bits, giving 0xffff.
  EXPECT_EQ(static_cast<Int32>(SYNCFLAGS::SYNCFLAGS_ALL | SYNCFLAGS::AUTOBREAKS_E_CURRENT), 0xffff);
  EXPECT_TRUE(HasAllFlags(SYNCFLAGS::SYNCFLAGS_ALL, SYNCFLAGS::DATA_PV | SYNCFLAGS::HID_E_CURRENT));
  // DATA_E | DATA_P is 0x3000 and DATA_V | DATA_PV | DATA_PE is 0xc800, so the two sets share no
  // bit.
  EXPECT_FALSE(
    HasAnyFlag(SYNCFLAGS::DATA_E | SYNCFLAGS::DATA_P, SYNCFLAGS::DATA_V | SYNCFLAGS::DATA_PV | SYNCFLAGS::DATA_PE));
}

TEST(SyncFlags, EnumDataTypesDescribeEveryValueInOrder)
{
  struct Case
  {
    // Accessor that builds or fetches the described type and may fail, hence the Result.
    Result<StrongRef<EnumDataType>> (*getter)();
    const char* name;
    Bool flagSet;
    // Name and value pairs in the order the type lists them; entry i here must equal entry i of
    // the type.
    std::vector<std::pair<const char*, Int64>> values;
  };
  const Case cases[] = {
    {&GetSelectionModesType, "SELECTIONMODES", false, {{"SOURCE_ONLY", 0}, {"OFFSET_ONLY", 1}, {"BOTH_SURFACES", 2}}},
    {&GetMorphDataTypeType,
     "MORPHDATATYPE",
     false,
     {{"NONE", 0}, {"POINT", 1}, {"VERTEXMAP", 2}, {"WEIGHT", 3}, {"UV", 4}}},
    {&GetSyncFlagsType,
     "SYNCFLAGS",
     true,
     {{"NONE", 0x0},
      {"SEL_V_CURRENT", 0x1},
      {"SEL_V_USER", 0x2},
      {"SEL_V_ALL", 0x3},
      {"SEL_E_CURRENT", 0x4},
      {"SEL_E_USER", 0x8},
      {"USERBREAKS_E_CURRENT", 0x10},
      {"AUTOBREAKS_E_CURRENT", 0x20},
      {"SEL_E_ALL", 0x1c},
      {"SEL_P_CURRENT", 0x40},
      {"SEL_P_USER", 0x80},
      {"SEL_P_ALL", 0xc0},
      {"SEL_ALL_CURRENT", 0x45},
      {"SEL_ALL_USER", 0x8a},
      {"SEL_ALL", 0xdf},
      {"HID_V_CURRENT", 0x100},
      {"HID_E_CURRENT", 0x200},
      {"HID_P_CURRENT", 0x400},
      {"HID_ALL", 0x700},
      {"DATA_V", 0x800},
      {"DATA_E", 0x1000},
      {"DATA_P", 0x2000},
      {"DATA_PV", 0x4000},
      {"DATA_PE", 0x8000},
      {"DATA_ALL", 0xf800},
      {"SYNCFLAGS_ALL", 0xffdf},
      {"STATE_IMMEDIATE", 0x10000},
      {"STATE_PLAINPOLYGONS_SAME", 0x20000}}},
  };
  for (const Case& c : cases)
  {
    Result<StrongRef<EnumDataType>> type = c.getter();
    // Stops this test on a failed getter, because the dereference below needs an Ok result.
    ASSERT_TRUE(type.IsOk()) << c.name;
    const EnumDataType& described = **type;
    EXPECT_EQ(described.GetName(), c.name);
    EXPECT_EQ(described.GetWidth(), 4) << c.name;
    // Only the SYNCFLAGS row expects a flag set; the other two are plain enumerations.
    EXPECT_EQ(described.IsFlagSet(), c.flagSet) << c.name;
    // Asserted first so the loop below never indexes past the end of the expected list.
    ASSERT_EQ(described.GetCount(), Int(c.values.size())) << c.name;
    for (Int i = 0; i < described.GetCount(); ++i)
    {
      EXPECT_EQ(described.GetValueName(i), c.values[std::size_t(i)].first) << c.name << " #" << i;
      EXPECT_EQ(described.GetValue(i), c.values[std::size_t(i)].second) << c.name << " #" << i;
    }
  }
  // The C++ enumerations hold the described values.
  EXPECT_EQ(static_cast<Int32>(SYNCFLAGS::STATE_PLAINPOLYGONS_SAME), 0x20000);
  EXPECT_EQ(static_cast<Int32>(SELECTIONMODES::BOTH_SURFACES), 2);
  EXPECT_EQ(static_cast<Int32>(MORPHDATATYPE::UV), 4);
}

TEST(SyncFlags, ModuleInitRegistersTheTypesByName)
{
  const Id registry(DATATYPE_REGISTRY_ID);
  // Registration must succeed before the lookups below can find anything.
  ASSERT_TRUE(RegisterConversionDataTypes().IsOk());
  for (const char* name : {"SYNCFLAGS", "SELECTIONMODES", "MORPHDATATYPE"})
  {
    const EnumDataType* type = FindRegistryEntry<EnumDataType>(registry, Id(name));
    ASSERT_NE(type, nullptr) << name;
    EXPECT_EQ(type->GetName(), name);
  }
  // After the free the same name no longer resolves, so the types leave the registry.
  FreeConversionDataTypes();
  EXPECT_EQ(FindRegistryEntry<EnumDataType>(registry, Id("SYNCFLAGS")), nullptr);

  // The module init list carries the registration and the cache's free hook.
  const char* const module = "net.zidavirav.zoradero";
  // Records are looked up by module name and source path; each carries an init and a free
  // function.
  const ModuleInitRecord* dataTypes = FindModuleInitRecord(module, "source/utils/syncflags");
  ASSERT_NE(dataTypes, nullptr);
  EXPECT_EQ(dataTypes->GetInit(), &RegisterConversionDataTypes);
  EXPECT_EQ(dataTypes->GetFree(), &FreeConversionDataTypes);
  const ModuleInitRecord* cache = FindModuleInitRecord(module, "source/utils/meshobject_sync");
  ASSERT_NE(cache, nullptr);
  // The cache record has no init step, only the free hook runner.
  EXPECT_EQ(cache->GetInit(), nullptr);
  EXPECT_EQ(cache->GetFree(), &RunPolyMeshStateCacheFreeHook);
  // Static so the captureless lambda below can reach it and still be stored as a plain function
  // hook.
  static Int freedCaches = 0;
  // Runs with no hook set, which must not count, so the final count of 1 comes only from the
  // second call.
  cache->GetFree()();
  g_freePolyMeshStateCacheHook = [] { ++freedCaches; };
  cache->GetFree()();
  // Cleared so the hook does not outlive this test.
  g_freePolyMeshStateCacheHook = nullptr;
  EXPECT_EQ(freedCaches, 1) << "the hook runs once it is set";
}
