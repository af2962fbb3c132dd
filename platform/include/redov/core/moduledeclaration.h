// Module declarations: the identity of a loadable module and of each framework, made by static
// initialisation, and the data record a loadable module exports for the module loader.
#pragma once

#include "redov/core/id.h"
#include "redov/core/staticlist.h"

namespace redov
{

// A framework the process offers (the platform's core, geom and mesh, the host's API). Constructing
// it appends it to the process-wide list of present frameworks; destroying it removes it. Define
// records at namespace scope in the library that implements the framework.
class FrameworkDeclaration : public StaticListNode<FrameworkDeclaration>
{
public:
  explicit FrameworkDeclaration(const char* id);
  ~FrameworkDeclaration();
  FrameworkDeclaration(const FrameworkDeclaration&) = delete;
  FrameworkDeclaration& operator=(const FrameworkDeclaration&) = delete;

  const Id& GetId() const { return _id; }

private:
  Id _id;
};

// True when a framework with id is declared by a loaded library.
Bool IsFrameworkPresent(const Id& id);

// A module's identity and the frameworks it needs, in the order they must be initialised. The
// ids (with their hash words) are made when the declaring library loads.
class ModuleDeclaration
{
public:
  // module is the module id; dependencies is an array of count framework ids, kept by pointer.
  ModuleDeclaration(const char* module, const char* const* dependencies, Int count);
  ModuleDeclaration(const ModuleDeclaration&) = delete;
  ModuleDeclaration& operator=(const ModuleDeclaration&) = delete;

  const Id& GetId() const { return _id; }
  // Number of framework dependencies.
  Int GetDependencyCount() const { return _dependencyCount; }
  // Dependency index (0 .. count - 1).
  const Id& GetDependency(Int index) const { return _dependencies[index]; }

private:
  static constexpr Int MAX_DEPENDENCIES = 16;
  Id _id;
  Id _dependencies[MAX_DEPENDENCIES];
  Int _dependencyCount = 0;
};

// Services of the platform that the module loader hands to a module it connects.
struct PlatformServices
{
  Int32 version = 0;
};

// The platform's services (one per process).
const PlatformServices* GetPlatformServices();

// Tag of a valid module record.
inline constexpr UInt32 MODULE_RECORD_MAGIC = 0x7265646fu;
// Layout version of ModuleRecord.
inline constexpr Int32 MODULE_RECORD_VERSION = 1;

// The data record a loadable module exports under one of MODULE_RECORD_SYMBOLS. The loader checks
// magic and version, reads the declaration and sets services when it connects the module.
struct ModuleRecord
{
  UInt32 magic = MODULE_RECORD_MAGIC;
  Int32 version = MODULE_RECORD_VERSION;
  const ModuleDeclaration* declaration = nullptr;
  const PlatformServices* services = nullptr;
  // The host API generation the module was built for (0: not stated); a host that follows its
  // module offers this generation.
  Int32 hostApi = 0;
};

// Name of the exported module record of the current generation.
inline const char* const MODULE_RECORD_SYMBOL = "g_redov";
// Every name a module record is exported under, newest generation first: "g_redov", then
// "g_privateBinary" (modules for host API 20017) and "g_privateModules" (19064).
inline const char* const MODULE_RECORD_SYMBOLS[] = {"g_redov", "g_privateBinary", "g_privateModules"};
// Name of the exported entry function.
inline const char* const MODULE_ENTRY_SYMBOL = "re3_main";

} // namespace redov
