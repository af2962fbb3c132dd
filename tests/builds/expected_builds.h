// What every build of the module must be, written out literally for each host API and target
// system: the constants table and each module file are compared with these rows, never with the
// table itself, so that a wrong entry of the table cannot pass unseen in any build.
#pragma once

#include <string>
#include <vector>

#include "zoradero_build.h"

namespace buildstest
{
using Names = std::vector<std::string>;

// One row as the module's builds must have it.
struct ExpectedBuild
{
  redov::Int32 hostApi;
  zoradero_build::TargetSystem system;
  const char* moduleId;
  Names dependencies;
  redov::Int32 lowestHostApi;
  const char* exportRecord;
  bool hasConversion;
  bool hasDriver;
  bool hasCommand;
  zoradero_build::CustomDataPart customData;
  const char* genericMeshMapClassId; // "" for none
  const char* customDataDumpLabel;   // "" for none
  bool olderEngine;                  // no three-plane rule, strict tolerances, the short border correction
  const char* missingMeshMessage;
};

// The rows of every host API for both systems.
inline std::vector<ExpectedBuild> ExpectedBuilds()
{
  using zoradero_build::CustomDataPart;
  using zoradero_build::TargetSystem;
  const Names dependenciesOf21000 = {"net.redov.re3.veriri.framework", "net.redov.re3.veriri_redov.framework",
                                     "net.redov.core.framework", "net.redov.geom.framework",
                                     "net.redov.mesh.framework"};
  const Names dependenciesOf20017Windows = {"net.redov.re3.veriri.framework", "net.redov.re3.veriri_redov.framework",
                                            "net.redov.core.framework",       "net.redov.geom.framework",
                                            "net.redov.mesh.framework",       "net.redov.mesh_misc.framework",
                                            "net.redov.misc.framework"};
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
  const char* zidavirav = "net.zidavirav.zoradero";
  const char* oldest = "net.redov.re3.zoradero";
  const char* genericClass = "net.zidavirav.mesh.meshmapclass.generic";
  const char* genericClass20017Windows = "net.redov.mesh.meshmapclass.generic";
  const char* namedMissingMesh = "ZoraderoMesh @: undefined source object";
  const char* olderMissingMesh = "ZoraderoMesh: indefined source object";
  const auto W = TargetSystem::WINDOWS;
  const auto M = TargetSystem::MACOS;
  const auto NONE = CustomDataPart::NONE;
  const auto SUBSET = CustomDataPart::LIBRARY_SUBSET;
  const auto FULL = CustomDataPart::FULL;
  return {
    {19064, W, oldest, olderDependencies, 19064, "g_privateModules", true, true, false, NONE, "", "", true,
     olderMissingMesh},
    {19064, M, oldest, olderDependencies, 19064, "g_privateModules", true, true, false, NONE, "", "", true,
     olderMissingMesh},
    {20017, W, zidavirav, dependenciesOf20017Windows, 20017, "g_privateBinary", true, true, false, SUBSET,
     genericClass20017Windows, "Tmeshattrbute", true, olderMissingMesh},
    {20017, M, zidavirav, dependenciesOf21000, 20017, "g_privateBinary", true, true, false, SUBSET, genericClass,
     "unknown type", true, olderMissingMesh},
    {21000, W, zidavirav, dependenciesOf21000, 21000, "g_redov", true, true, false, FULL, genericClass, "Tmeshattrbute",
     false, namedMissingMesh},
    {21000, M, zidavirav, dependenciesOf21000, 21000, "g_redov", true, true, false, FULL, genericClass, "Tmeshattrbute",
     false, namedMissingMesh},
    {23000, W, zidavirav, commandDependencies, 23000, "g_redov", false, false, true, NONE, "", "", false,
     namedMissingMesh},
    {23000, M, zidavirav, commandDependencies, 23000, "g_redov", false, false, true, NONE, "", "", false,
     namedMissingMesh},
  };
}

// The row of the module this binary's build makes (its host API and the system this tree builds for).
inline ExpectedBuild ExpectedRowOfThisBuild()
{
  for (const ExpectedBuild& row : ExpectedBuilds())
  {
    if (row.hostApi == zoradero_build::HOST_API && row.system == zoradero_build::TARGET_SYSTEM)
      return row;
  }
  return ExpectedBuild{};
}

// "19064 windows" and so on.
inline std::string RowName(const ExpectedBuild& row)
{
  return std::to_string(row.hostApi) + (row.system == zoradero_build::TargetSystem::WINDOWS ? " windows" : " macos");
}

} // namespace buildstest
