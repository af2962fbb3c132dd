// The constants that differ between the module's builds, one row per host API generation and
// target system. The build's own row is picked by the configured header "zoradero_build.h"; the
// table itself is plain so that tests can read every row from any build.
#pragma once

#include <span>

#include "redov/core/types.h"

namespace zoradero_build
{

// The desktop systems a build is made for; only the 20017 builds differ between them.
enum class TargetSystem
{
  WINDOWS,
  MACOS,
};

// How much of the custom data subsystem a build contains.
enum class CustomDataPart
{
  NONE,           // custom data tags are not carried at all
  LIBRARY_SUBSET, // the library functions the conversion calls and the generic mesh-map class
  FULL,           // tag class, its registration, library installer and the generic mesh-map class
};

// The host API generations the module is built for, oldest first.
inline constexpr redov::Int32 HOST_API_VERSIONS[] = {19064, 20017, 21000, 23000};

// Everything that one build fixes at compile time.
struct BuildConstants
{
  redov::Int32 hostApi = 0;
  TargetSystem targetSystem = TargetSystem::WINDOWS;
  // Identity and what the module loader reads.
  const char* moduleId = nullptr;
  std::span<const char* const> dependencies;
  redov::Int32 lowestHostApi = 0;
  const char* exportRecord = nullptr;
  // Which units the module contains.
  bool hasConversion = false; // the conversion between polygon and mesh objects with its cache
  bool hasDriver = false;     // the driver that thickens one polygon object through the conversion
  bool hasCommand = false;    // the modeling command, its conversion class and the delegation to them
  CustomDataPart customData = CustomDataPart::NONE;
  // Behaviour of the conversion.
  bool hasImmediateStates = false;             // states made for one call, outside the cache
  bool hasPointLevelAnimation = false;         // point-level animation keys remapped
  bool hasMeshObjectWrapper = false;           // a wrapper object's own mesh answers for its source
  bool dumpSwitchInModelingOptions = false;    // debug dumps switched by the document, not preferences
  bool appendsPlainPolygonsOneByOne = false;   // plain polygons appended to the mesh one at a time
  const char* genericMeshMapClassId = nullptr; // null when the build has no generic mesh-map class
  const char* customDataDumpLabel = nullptr;   // label of a custom data record in the dump; null: not carried
  // Labelled step points the conversion passes, by part (function scopes are passed in every build).
  bool marksPolyToMeshStepLabels = false; // "Prepared state translation memory", "nGon processing", "meshObject Initialize()"
  bool marksTagsToMapsLabels = false;     // the four texts of the tag collection and conversion
  bool marksSelectionLabels = false;      // the stages of the selections' way in
  bool marksMeshToPolyLabels = false;     // the steps of the way back (points, polygons, n-gons)
  bool marksMapsToTagsLabels = false;     // the steps of a mesh map's write-back into its tag
  // Behaviour of the engine.
  bool hasThreePlaneRule = false;     // three distinct normals meet in the intersection of their planes
  bool strictTolerances = false;      // zero and parallel tests compare each component below 0.0001
  bool shortBorderCorrection = false; // the parallel-border correction without its parallel-edge skip
  // Engine messages; "@" stands for the step or function name where the build names it.
  const char* missingMeshMessage = nullptr;
  const char* noMeshMapsMessage = nullptr;
  const char* wrongSelectionCountMessage = nullptr;
  const char* invalidMeshReferenceMessage = nullptr;
  const char* invalidVertexCountMessage = nullptr;
  const char* nullVertexMessage = nullptr;
};

// Framework dependencies of each build, in the order the loader initialises them.
inline constexpr const char* DEPENDENCIES_19064[] = {
  "net.redov.veriri.framework", "net.redov.veriri_redov.framework", "net.redov.geom.framework",
  "net.redov.mesh.framework",   "net.redov.core.framework",
};
inline constexpr const char* DEPENDENCIES_21000[] = {
  "net.redov.re3.veriri.framework", "net.redov.re3.veriri_redov.framework",
  "net.redov.core.framework",       "net.redov.geom.framework",
  "net.redov.mesh.framework",
};
inline constexpr const char* DEPENDENCIES_20017_WINDOWS[] = {
  "net.redov.re3.veriri.framework", "net.redov.re3.veriri_redov.framework",
  "net.redov.core.framework",       "net.redov.geom.framework",
  "net.redov.mesh.framework",       "net.redov.mesh_misc.framework",
  "net.redov.misc.framework",
};
inline constexpr const char* DEPENDENCIES_23000[] = {
  "net.redov.asset.framework",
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
  "net.redov.private_geom.framework",
};

// The module ids.
inline constexpr const char* MODULE_ID_21000 = "net.zidavirav.zoradero";
inline constexpr const char* MODULE_ID_19064 = "net.redov.re3.zoradero";

// Names of the exported module record.
inline constexpr const char* EXPORT_RECORD_21000 = "g_redov";
inline constexpr const char* EXPORT_RECORD_19064 = "g_privateModules";
inline constexpr const char* EXPORT_RECORD_20017 = "g_privateBinary";

// Ids of the generic mesh-map class.
inline constexpr const char* GENERIC_MESHMAPCLASS_ID_21000 = "net.zidavirav.mesh.meshmapclass.generic";
inline constexpr const char* GENERIC_MESHMAPCLASS_ID_20017_WINDOWS = "net.redov.mesh.meshmapclass.generic";

// The engine messages of the 21000 and 23000 builds, which name the step.
inline constexpr BuildConstants WithNamedStepMessages(BuildConstants row)
{
  row.missingMeshMessage = "ZoraderoMesh @: undefined source object";
  row.noMeshMapsMessage = "ZoraderoMesh @: no MeshMaps found";
  row.wrongSelectionCountMessage = "ZoraderoMesh @: source object has wrong number of selections.";
  row.invalidMeshReferenceMessage = "ZoraderoMesh @: invalid MeshObjectRef argument.";
  row.invalidVertexCountMessage = "ZoraderoMesh @: invalid vertex count in ComputeVertexNormals";
  row.nullVertexMessage = "ZoraderoMesh @: null vertex pointer in ReplacePolygonVertex function";
  return row;
}

// The engine messages of the 19064 and 20017 builds, which name no step.
inline constexpr BuildConstants WithUnnamedStepMessages(BuildConstants row)
{
  row.missingMeshMessage = "ZoraderoMesh: indefined source object";
  row.noMeshMapsMessage = "ZoraderoMesh: no MeshMaps found";
  row.wrongSelectionCountMessage = "ZoraderoMesh: source object has wrong number of selections.";
  row.invalidMeshReferenceMessage = "ZoraderoMesh: invalid MeshObjectRef argument in Initialize function";
  row.invalidVertexCountMessage = "ZoraderoMesh: invalid vertex count in ComputeVertexNormals";
  row.nullVertexMessage = "ZoraderoMesh: null vertex pointer in ReplacePolygonVertex function";
  return row;
}

// The 21000 build, which the other rows start from.
inline constexpr BuildConstants Row21000(TargetSystem system)
{
  BuildConstants row;
  row.hostApi = 21000;
  row.targetSystem = system;
  row.moduleId = MODULE_ID_21000;
  row.dependencies = DEPENDENCIES_21000;
  row.lowestHostApi = 21000;
  row.exportRecord = EXPORT_RECORD_21000;
  row.hasConversion = true;
  row.hasDriver = true;
  row.customData = CustomDataPart::FULL;
  row.hasImmediateStates = true;
  row.hasPointLevelAnimation = true;
  row.genericMeshMapClassId = GENERIC_MESHMAPCLASS_ID_21000;
  row.customDataDumpLabel = "Tmeshattrbute";
  row.marksPolyToMeshStepLabels = true;
  row.marksTagsToMapsLabels = true;
  row.marksSelectionLabels = true;
  row.marksMeshToPolyLabels = true;
  row.marksMapsToTagsLabels = true;
  row.hasThreePlaneRule = true;
  return WithNamedStepMessages(row);
}

// The 20017 builds: the conversion through mesh-object wrappers, dumps switched by the document,
// part of the custom data subsystem, the older engine.
inline constexpr BuildConstants Row20017(TargetSystem system)
{
  BuildConstants row = WithUnnamedStepMessages(Row21000(system));
  row.hostApi = 20017;
  row.lowestHostApi = 20017;
  row.exportRecord = EXPORT_RECORD_20017;
  row.customData = CustomDataPart::LIBRARY_SUBSET;
  row.hasMeshObjectWrapper = true;
  row.dumpSwitchInModelingOptions = true;
  row.appendsPlainPolygonsOneByOne = true;
  // The way in marks none of its labelled steps; the way back marks them all.
  row.marksPolyToMeshStepLabels = false;
  row.marksTagsToMapsLabels = false;
  row.marksSelectionLabels = false;
  row.hasThreePlaneRule = false;
  row.strictTolerances = true;
  row.shortBorderCorrection = true;
  if (system == TargetSystem::WINDOWS)
  {
    row.dependencies = DEPENDENCIES_20017_WINDOWS;
    row.genericMeshMapClassId = GENERIC_MESHMAPCLASS_ID_20017_WINDOWS;
  }
  else
    row.customDataDumpLabel = "unknown type";
  return row;
}

// The 19064 builds: as 20017 but without custom data, immediate states or animation remapping.
inline constexpr BuildConstants Row19064(TargetSystem system)
{
  BuildConstants row = Row20017(TargetSystem::MACOS);
  row.hostApi = 19064;
  row.targetSystem = system;
  row.moduleId = MODULE_ID_19064;
  row.dependencies = DEPENDENCIES_19064;
  row.lowestHostApi = 19064;
  row.exportRecord = EXPORT_RECORD_19064;
  row.customData = CustomDataPart::NONE;
  row.hasImmediateStates = false;
  row.hasPointLevelAnimation = false;
  row.genericMeshMapClassId = nullptr;
  row.customDataDumpLabel = nullptr;
  // No labelled steps on the way back either.
  row.marksMeshToPolyLabels = false;
  row.marksMapsToTagsLabels = false;
  row.shortBorderCorrection = true;
  return row;
}

// The 23000 build: the thickening runs as a modeling command; no conversion, driver or custom data.
inline constexpr BuildConstants Row23000(TargetSystem system)
{
  BuildConstants row = Row21000(system);
  row.hostApi = 23000;
  row.dependencies = DEPENDENCIES_23000;
  row.lowestHostApi = 23000;
  row.hasConversion = false;
  row.hasDriver = false;
  row.hasCommand = true;
  row.customData = CustomDataPart::NONE;
  row.hasImmediateStates = false;
  row.hasPointLevelAnimation = false;
  row.genericMeshMapClassId = nullptr;
  row.customDataDumpLabel = nullptr;
  return row;
}

// True when hostApi is one of the generations the module is built for.
inline constexpr bool IsSupportedHostApi(redov::Int32 hostApi)
{
  for (redov::Int32 supported : HOST_API_VERSIONS)
  {
    if (supported == hostApi)
      return true;
  }
  return false;
}

// The row of a build; a generation the module is not built for gives an empty row (hostApi 0).
inline constexpr BuildConstants GetBuildConstants(redov::Int32 hostApi, TargetSystem system)
{
  switch (hostApi)
  {
    case 19064: return Row19064(system);
    case 20017: return Row20017(system);
    case 21000: return Row21000(system);
    case 23000: return Row23000(system);
    default: return BuildConstants{};
  }
}

} // namespace zoradero_build
