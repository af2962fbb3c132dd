// Migrated commands: a legacy numeric command served by a conversion class and run through the
// command framework. The ids of the migration settings a conversion class writes, and the lookup of
// the conversion class that serves a legacy command.
#pragma once

#include "redov/core/id.h"
#include "redov/core/result.h"

namespace redov
{

// Id of the migrated-command helper interface.
inline const char* const MIGRATEDCOMMANDHELPER_INTERFACE_ID = "net.redov.mesh.interface.migratedcommandhelper";

// The command that runs a legacy modeling command through its conversion class.
inline const char* const MIGRATED_MODELING_COMMAND_ID = "net.redov.command.modeling.migratedcommand";

// The conversion class to use (Id, a key of the conversion class registry).
inline const char* const MIGRATION_CONVERSIONCLASSID_ID = "net.redov.command.migration.conversionclassid";
// Whether polygon, spline and deformer objects are converted for the command (Bool each).
inline const char* const MIGRATION_AFFECTPOLYGONOBJ_ID = "net.redov.command.migration.affectpolygonobj";
inline const char* const MIGRATION_AFFECTSPLINEOBJ_ID = "net.redov.command.migration.affectsplineobj";
inline const char* const MIGRATION_AFFECTDEFORMEROBJ_ID = "net.redov.command.migration.affectdeformerobj";
// Which elements count as selected (UInt32, a SELECTIONHANDLING value).
inline const char* const MIGRATION_SELECTIONHANDLING_ID = "net.redov.command.migration.selectionhandling";
// The conversion flags of the objects' conversion to mesh objects (Int64).
inline const char* const MIGRATION_CONVERTFLAGS_ID = "net.redov.command.modeling.migration.convertflags";

// Which elements of a converted object count as selected.
enum class SELECTIONHANDLING : UInt32
{
  SELECTION_ONLY = 0,
  SELECTALL_IFEMPTY = 1,
  SELECTALL_ALWAYS = 2,
  SELECTION_NOTREQUIRED = 3,
};

class MigratedCommandHelper
{
public:
  // The id of the registered conversion class whose legacy command id is legacyCommandId (the
  // first in registry order); an illegal-argument error when no registered class serves it.
  static Result<Id> GetCommandConversionId(Int32 legacyCommandId);
};

} // namespace redov
