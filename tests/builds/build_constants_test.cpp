// The constants of this build that its module cannot show from outside: the behaviour columns of
// its rows for both target systems, the identity and unit columns of the row of the system this
// tree does not build (the module built here is checked against its own row from outside, in
// build_contents_test.cpp and build_module_test.cpp), and the configured header that picks the row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zoradero_build.h"

using namespace zoradero_build;

namespace
{
using Names = std::vector<std::string>;

const Names DEPENDENCIES_OF_21000 = {"net.redov.re3.veriri.framework", "net.redov.re3.veriri_redov.framework",
                                     "net.redov.core.framework", "net.redov.geom.framework",
                                     "net.redov.mesh.framework"};

// Appends more to names.
Names Plus(Names names, const Names& more)
{
  names.insert(names.end(), more.begin(), more.end());
  return names;
}

// One row of the table as the module's builds must have it.
struct ExpectedBuild
{
  redov::Int32 hostApi;
  TargetSystem system;
  const char* moduleId;
  Names dependencies;
  redov::Int32 lowestHostApi;
  const char* exportRecord;
  bool hasConversion;
  bool hasDriver;
  bool hasCommand;
  CustomDataPart customData;
  const char* genericMeshMapClassId; // "" for none
  const char* customDataDumpLabel;   // "" for none
  bool olderEngine;                  // no three-plane rule, strict tolerances, the short border correction
  const char* missingMeshMessage;
};

std::vector<ExpectedBuild> ExpectedBuilds()
{
  const char* zidavirav = "net.zidavirav.zoradero";
  const char* genericClass = "net.zidavirav.mesh.meshmapclass.generic";
  const char* namedMissingMesh = "ZoraderoMesh @: undefined source object";
  const char* olderMissingMesh = "ZoraderoMesh: indefined source object";
  const Names olderDependencies = {"net.redov.veriri.framework", "net.redov.veriri_redov.framework",
                                   "net.redov.geom.framework", "net.redov.mesh.framework", "net.redov.core.framework"};
  const Names commandDependencies = {"net.redov.asset.framework",
                                     "net.redov.re3.veriri.framework",
                                     "net.redov.re3.veriri_emulation.framework",
                                     "net.redov.re3.veriri_hybrid.framework",
                                     "net.redov.re3.veriri_redov.framework",
                                     "net.redov.command.framework",
                                     "net.redov.core.framework",
                                     "net.redov.geom.framework",
                                     "net.redov.graph.framework",
                                     "net.redov.image.framework",
                                     "net.redov.mesh.framework",
                                     "net.redov.mesh_misc.framework",
                                     "net.redov.misc.framework",
                                     "net.redov.nodes.framework",
                                     "net.redov.nodespace.framework",
                                     "net.redov.private_geom.framework"};
  const auto W = TargetSystem::WINDOWS;
  const auto M = TargetSystem::MACOS;
  const auto NONE = CustomDataPart::NONE;
  const auto SUBSET = CustomDataPart::LIBRARY_SUBSET;
  const auto FULL = CustomDataPart::FULL;
  return {
    {19064, W, "net.redov.re3.zoradero", olderDependencies, 19064, "g_privateModules", true, true, false, NONE, "", "",
     true, olderMissingMesh},
    {19064, M, "net.redov.re3.zoradero", olderDependencies, 19064, "g_privateModules", true, true, false, NONE, "", "",
     true, olderMissingMesh},
    {20017, W, zidavirav, Plus(DEPENDENCIES_OF_21000, {"net.redov.mesh_misc.framework", "net.redov.misc.framework"}),
     20017, "g_privateBinary", true, true, false, SUBSET, "net.redov.mesh.meshmapclass.generic", "Tmeshattrbute", true,
     olderMissingMesh},
    {20017, M, zidavirav, DEPENDENCIES_OF_21000, 20017, "g_privateBinary", true, true, false, SUBSET, genericClass,
     "unknown type", true, olderMissingMesh},
    {21000, W, zidavirav, DEPENDENCIES_OF_21000, 21000, "g_redov", true, true, false, FULL, genericClass,
     "Tmeshattrbute", false, namedMissingMesh},
    {21000, M, zidavirav, DEPENDENCIES_OF_21000, 21000, "g_redov", true, true, false, FULL, genericClass,
     "Tmeshattrbute", false, namedMissingMesh},
    {23000, W, zidavirav, commandDependencies, 23000, "g_redov", false, false, true, NONE, "", "", false,
     namedMissingMesh},
    {23000, M, zidavirav, commandDependencies, 23000, "g_redov", false, false, true, NONE, "", "", false,
     namedMissingMesh},
  };
}

// The dependency ids of a row.
Names DependenciesOf(const BuildConstants& row) { return Names(row.dependencies.begin(), row.dependencies.end()); }

// A text of the table that may be null ("" then).
std::string TextOf(const char* text) { return text ? text : ""; }

// Compares a row of the table with what the build must have; the identity and unit columns only
// for a row whose module this tree does not build.
void ExpectRow(const BuildConstants& row, const ExpectedBuild& expected)
{
  EXPECT_EQ(row.hostApi, expected.hostApi);
  EXPECT_EQ(row.targetSystem, expected.system);
  if (expected.system != TARGET_SYSTEM)
  {
    EXPECT_EQ(TextOf(row.moduleId), expected.moduleId);
    EXPECT_EQ(DependenciesOf(row), expected.dependencies);
    EXPECT_EQ(row.lowestHostApi, expected.lowestHostApi);
    EXPECT_EQ(TextOf(row.exportRecord), expected.exportRecord);
    EXPECT_EQ(row.hasConversion, expected.hasConversion);
    EXPECT_EQ(row.hasDriver, expected.hasDriver);
    EXPECT_EQ(row.hasCommand, expected.hasCommand);
    EXPECT_EQ(row.customData, expected.customData);
    EXPECT_EQ(TextOf(row.genericMeshMapClassId), expected.genericMeshMapClassId);
  }
  EXPECT_EQ(TextOf(row.customDataDumpLabel), expected.customDataDumpLabel);
  EXPECT_EQ(row.hasThreePlaneRule, !expected.olderEngine);
  EXPECT_EQ(row.strictTolerances, expected.olderEngine);
  EXPECT_EQ(row.shortBorderCorrection, expected.olderEngine);
  EXPECT_EQ(TextOf(row.missingMeshMessage), expected.missingMeshMessage);
  EXPECT_EQ(row.hasImmediateStates, expected.hasConversion && expected.hostApi != 19064);
  EXPECT_EQ(row.hasPointLevelAnimation, expected.hasConversion && expected.hostApi != 19064);
  EXPECT_EQ(row.hasMeshObjectWrapper, expected.olderEngine);
  EXPECT_EQ(row.dumpSwitchInModelingOptions, expected.olderEngine);
}

std::string RowName(const ExpectedBuild& row)
{
  return std::to_string(row.hostApi) + (row.system == TargetSystem::WINDOWS ? " windows" : " macos");
}
} // namespace

TEST(BuildConstants, RowsOfThisHostApiForBothSystems)
{
  int rows = 0;
  for (const ExpectedBuild& expected : ExpectedBuilds())
  {
    if (expected.hostApi != HOST_API)
      continue;
    SCOPED_TRACE(RowName(expected));
    ExpectRow(GetBuildConstants(expected.hostApi, expected.system), expected);
    ++rows;
  }
  EXPECT_EQ(rows, 2);
}

TEST(BuildConstants, TheConfiguredHeaderNamesThisBuildsRow)
{
  for (const ExpectedBuild& expected : ExpectedBuilds())
  {
    if (expected.hostApi != HOST_API || expected.system != TARGET_SYSTEM)
      continue;
    SCOPED_TRACE(RowName(expected));
    ExpectRow(THIS_BUILD, expected);
    // The module checks use the header's own names for the row's columns.
    EXPECT_EQ(TextOf(MODULE_ID), TextOf(THIS_BUILD.moduleId));
    EXPECT_EQ(Names(DEPENDENCIES.begin(), DEPENDENCIES.end()), DependenciesOf(THIS_BUILD));
    EXPECT_EQ(LOWEST_HOST_API, THIS_BUILD.lowestHostApi);
    EXPECT_EQ(TextOf(EXPORT_RECORD_NAME), TextOf(THIS_BUILD.exportRecord));
  }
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
