// ZoraderoCommandConversion: turns a thickening request in the host's legacy form (a modeling-command
// argument record with a document, a parameter container and an object array, held as legacy data)
// into the migration settings the framework converts the objects by and the named settings the
// thickening command reads.
#pragma once

#include "redov/command/commandclass.h"
#include "redov/command/legacycommanddata.h"
#include "redov/command/migratedcommandhelper.h"
#include "veriri/modelingcommand.h"

// Kinds of host objects the framework converts for the command (a flag set).
enum class AFFECTFLAGS : redov::UInt32
{
  NONE = 0,
  POLYGONOBJECT = 1,
  SPLINEOBJECT = 2,
  DEFORMEROBJECT = 4,
};

class ZoraderoCommandConversion : public redov::CommandConversionClassInterface
{
public:
  // Writes the migration settings (polygon objects, every selection and data flag but the automatic
  // shading breaks, the selection only), checks the legacy record and copies the offset length and
  // the five flags from its container, under the tool's parameter ids when
  // "net.zoradero.settings.usingtoolids" says so, else the generator's. Fails with the null-pointer
  // error for null data, "Invalid legacy data index" or "legacy data ss nullptr" without a record,
  // "Zoradero: invalid BaseDocument argument", "... BaseContainer ..." or "... AtomArray ..." for a
  // record missing one, or a failed write (the settings before it stay written).
  redov::Result<void> ConvertInput(redov::CommandDataInterface* data) const override;
  // Nothing to do.
  redov::Result<void> ExecuteCustomActions(redov::CommandDataInterface* data) const override;
  // The command has no output to convert: always a function-not-implemented error.
  redov::Result<void> ConvertOutput(redov::CommandDataInterface* data) const override;
  // 1000005.
  redov::Int32 GetLegacyCommandId() const override;
  // "net.redov.command.modeling.zoradero".
  redov::Id GetCommandId() const override;
};

// The modeling-command argument record held as legacy data at index 0 of data: the null-pointer
// error for null data, "Invalid legacy data index" (illegal argument) when data holds no record
// slot, "legacy data ss nullptr" (illegal state) when the slot is empty.
redov::Result<ModelingCommandArgs*> GetModelingCommandArgs(redov::CommandDataInterface* data);

// Writes, in order, the three affect flags (bits 0 to 2 of affect), the selection handling, the
// convert flags (as Int64) and the context mode and flags of the legacy record; the errors of
// GetModelingCommandArgs, or the first failed write (the writes before it stay).
redov::Result<void> SetMigrationSettings(redov::CommandDataInterface* data, AFFECTFLAGS affect,
                                         redov::Int32 convertFlags, redov::SELECTIONHANDLING selectionHandling);

// The context mode of a legacy mode: point selection 2, polygon selection 8, edge selection 4,
// anything else (all included) 1.
redov::UInt32 GetContextMode(MODELINGCOMMANDMODE mode);

// The context flags of legacy flags: the undo bit carried over, bit 2 always set.
redov::UInt32 GetContextFlags(MODELINGCOMMANDFLAGS flags);
