// The constants table against the rows written out in expected_builds.h: every column of every row,
// of every host API and both target systems (the module built here is also checked from outside, in
// build_contents_test.cpp and build_module_test.cpp), and the configured header that picks the row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_builds.h"
#include "zoradero_build.h"

using namespace zoradero_build;

namespace
{
using buildstest::ExpectedBuild;
using buildstest::ExpectedBuilds;
using buildstest::Names;
using buildstest::RowName;

// The dependency ids of a row.
Names DependenciesOf(const BuildConstants& row) { return Names(row.dependencies.begin(), row.dependencies.end()); }

// A text of the table that may be null ("" then).
std::string TextOf(const char* text) { return text ? text : ""; }

// Compares every column of a row of the table with what the build must have.
void ExpectRow(const BuildConstants& row, const ExpectedBuild& expected)
{
  EXPECT_EQ(row.hostApi, expected.hostApi);
  EXPECT_EQ(row.targetSystem, expected.system);
  EXPECT_EQ(TextOf(row.moduleId), expected.moduleId);
  EXPECT_EQ(DependenciesOf(row), expected.dependencies);
  EXPECT_EQ(row.lowestHostApi, expected.lowestHostApi);
  EXPECT_EQ(TextOf(row.exportRecord), expected.exportRecord);
  EXPECT_EQ(row.hasConversion, expected.hasConversion);
  EXPECT_EQ(row.hasDriver, expected.hasDriver);
  EXPECT_EQ(row.hasCommand, expected.hasCommand);
  EXPECT_EQ(row.customData, expected.customData);
  EXPECT_EQ(TextOf(row.genericMeshMapClassId), expected.genericMeshMapClassId);
  EXPECT_EQ(TextOf(row.customDataDumpLabel), expected.customDataDumpLabel);
  EXPECT_EQ(row.hasThreePlaneRule, !expected.olderEngine);
  EXPECT_EQ(row.strictTolerances, expected.olderEngine);
  EXPECT_EQ(row.shortBorderCorrection, expected.olderEngine);
  EXPECT_EQ(TextOf(row.missingMeshMessage), expected.missingMeshMessage);
  EXPECT_EQ(row.hasImmediateStates, expected.hasConversion && expected.hostApi != 19064);
  EXPECT_EQ(row.hasPointLevelAnimation, expected.hasConversion && expected.hostApi != 19064);
  EXPECT_EQ(row.hasMeshObjectWrapper, expected.olderEngine);
  EXPECT_EQ(row.dumpSwitchInModelingOptions, expected.olderEngine);
  EXPECT_EQ(row.appendsPlainPolygonsOneByOne, expected.olderEngine);
}
} // namespace

TEST(BuildConstants, EveryRowOfEveryHostApiForBothSystems)
{
  int rows = 0;
  for (const ExpectedBuild& expected : ExpectedBuilds())
  {
    SCOPED_TRACE(RowName(expected));
    ExpectRow(GetBuildConstants(expected.hostApi, expected.system), expected);
    ++rows;
  }
  EXPECT_EQ(rows, 8);
}

TEST(BuildConstants, TheConfiguredHeaderNamesThisBuildsRow)
{
  int rows = 0;
  for (const ExpectedBuild& expected : ExpectedBuilds())
  {
    if (expected.hostApi != HOST_API || expected.system != TARGET_SYSTEM)
      continue;
    SCOPED_TRACE(RowName(expected));
    ++rows;
    ExpectRow(THIS_BUILD, expected);
    // The module checks use the header's own names for the row's columns.
    EXPECT_EQ(TextOf(MODULE_ID), TextOf(THIS_BUILD.moduleId));
    EXPECT_EQ(Names(DEPENDENCIES.begin(), DEPENDENCIES.end()), DependenciesOf(THIS_BUILD));
    EXPECT_EQ(LOWEST_HOST_API, THIS_BUILD.lowestHostApi);
    EXPECT_EQ(TextOf(EXPORT_RECORD_NAME), TextOf(THIS_BUILD.exportRecord));
  }
  EXPECT_EQ(rows, 1);
}

TEST(BuildConstants, OnlyTheFourGenerationsAreBuilt)
{
  const struct
  {
    redov::Int32 hostApi;
    bool supported;
  } rows[] = {{19064, true},  {20017, true},  {21000, true},  {23000, true}, {0, false},
              {20016, false}, {20999, false}, {21001, false}, {99000, false}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.hostApi);
    EXPECT_EQ(IsSupportedHostApi(row.hostApi), row.supported);
    EXPECT_EQ(GetBuildConstants(row.hostApi, TARGET_SYSTEM).hostApi, row.supported ? row.hostApi : 0);
  }
}
