// The command conversion: migration settings and the six thickening settings from the legacy record.
#include "tools/zoradero_command_conversion.h"

#include "redov/command/modelingcontextids.h"
#include "tools/zoradero_command_settings.h"
#include "veriri/basecontainer.h"

using namespace redov;

namespace
{
// The conversion flags of the objects' conversion: every selection, hidden-state and data flag
// except the automatic shading breaks.
constexpr Int32 CONVERT_FLAGS_ALL = 0xFFDF;

// Refuses a record without a document, a container or an object array, in that order.
Result<void> CheckRecord(const ModelingCommandArgs& record)
{
  // The record is checked for its document, container and object array in this order, so the first
  // missing one names the error.
  if (!record.document)
    return IllegalArgumentError("Zoradero: invalid BaseDocument argument");
  if (!record.container)
    return IllegalArgumentError("Zoradero: invalid BaseContainer argument");
  if (!record.objects)
    return IllegalArgumentError("Zoradero: invalid AtomArray argument");
  return OK;
}

// Copies the six thickening values from the record's container under the chosen column's ids.
Result<void> WriteThickenSettings(CommandDataInterface* data, const BaseContainer& container, Bool usingToolIds)
{
  // Each row gives an offset, read as a float defaulting to 0.0, or a flag, read as a bool
  // defaulting to false. The value is written under the row's setting id, read from the tool's or
  // the generator's parameter id.
  for (const ThickenSettingRow& row : THICKEN_SETTING_ROWS)
  {
    const Int32 parameter = usingToolIds ? row.toolParameter : row.generatorParameter;
    const Data value = row.isOffset ? Data(Float64(container.GetFloat(parameter, 0.0)))
                                    : Data(Bool(container.GetBool(parameter, false)));
    RETURN_IF_ERROR(WriteSetting(data, row.settingId, value));
  }
  return OK;
}
} // namespace

Result<ModelingCommandArgs*> GetModelingCommandArgs(CommandDataInterface* data)
{
  if (!data)
    return NullptrError(FormatString("@: command data is nullptr", "GetModelingCommandArgs"));
  // Command data without record slots has no record at index 0.
  const auto* legacy = dynamic_cast<const LegacyCommandDataInterface*>(data);
  if (!legacy)
    return IllegalArgumentError("Invalid legacy data index");
  return legacy->GetLegacyRecord<ModelingCommandArgs>(0);
}

UInt32 GetContextMode(MODELINGCOMMANDMODE mode)
{
  // Modes without a selection of their own map to ALL.
  switch (mode)
  {
    case MODELINGCOMMANDMODE::POINTSELECTION: return UInt32(MODELINGCONTEXTMODE::POINTS);
    case MODELINGCOMMANDMODE::POLYGONSELECTION: return UInt32(MODELINGCONTEXTMODE::POLYGONS);
    case MODELINGCOMMANDMODE::EDGESELECTION: return UInt32(MODELINGCONTEXTMODE::EDGES);
    default: return UInt32(MODELINGCONTEXTMODE::ALL);
  }
}

// Only the create-undo bit of flags is kept, and the bit of value 4 is always added.
UInt32 GetContextFlags(MODELINGCOMMANDFLAGS flags) { return (UInt32(flags) & MODELING_CONTEXT_FLAG_CREATEUNDO) | 4u; }

Result<void> SetMigrationSettings(CommandDataInterface* data, AFFECTFLAGS affect, Int32 convertFlags,
                                  SELECTIONHANDLING selectionHandling)
{
  ASSIGN_OR_RETURN(const ModelingCommandArgs* record, GetModelingCommandArgs(data));
  // Affect bits 1, 2 and 4 become the polygon, spline and deformer flags, each written separately.
  const UInt32 affectBits = UInt32(affect);
  RETURN_IF_ERROR(WriteSetting(data, MIGRATION_AFFECTPOLYGONOBJ_ID, Data(Bool((affectBits & 1) != 0))));
  RETURN_IF_ERROR(WriteSetting(data, MIGRATION_AFFECTSPLINEOBJ_ID, Data(Bool((affectBits & 2) != 0))));
  RETURN_IF_ERROR(WriteSetting(data, MIGRATION_AFFECTDEFORMEROBJ_ID, Data(Bool((affectBits & 4) != 0))));
  RETURN_IF_ERROR(WriteSetting(data, MIGRATION_SELECTIONHANDLING_ID, Data(UInt32(selectionHandling))));
  RETURN_IF_ERROR(WriteSetting(data, MIGRATION_CONVERTFLAGS_ID, Data(Int64(convertFlags))));
  // The record was fetched before any write, so a missing record leaves nothing written; a failing
  // write leaves the earlier settings written.
  RETURN_IF_ERROR(WriteSetting(data, MODELING_CONTEXT_MODE_ID, Data(GetContextMode(record->mode))));
  return WriteSetting(data, MODELING_CONTEXT_FLAGS_ID, Data(GetContextFlags(record->flags)));
}

Result<void> ZoraderoCommandConversion::ConvertInput(CommandDataInterface* data) const
{
  // The migration settings are written before the record is checked, so a record without a
  // document, container or object array is refused only after they were written.
  RETURN_IF_ERROR(
    SetMigrationSettings(data, AFFECTFLAGS::POLYGONOBJECT, CONVERT_FLAGS_ALL, SELECTIONHANDLING::SELECTION_ONLY));
  ASSIGN_OR_RETURN(const ModelingCommandArgs* record, GetModelingCommandArgs(data));
  RETURN_IF_ERROR(CheckRecord(*record));
  return WriteThickenSettings(data, *record->container, ReadUsingToolIds(*data));
}

Result<void> ZoraderoCommandConversion::ExecuteCustomActions(CommandDataInterface* data) const
{
  (void)data;
  // There are no custom actions; this always succeeds.
  return OK;
}

Result<void> ZoraderoCommandConversion::ConvertOutput(CommandDataInterface* data) const
{
  (void)data;
  // Converting the output back always fails with a not-implemented error with an empty message.
  return FunctionNotImplementedError(String());
}

// The legacy command id that this conversion stands for.
Int32 ZoraderoCommandConversion::GetLegacyCommandId() const { return ID_ZORADERO_LEGACY_COMMAND; }

// The id of the modeling command that the converted data is run with.
Id ZoraderoCommandConversion::GetCommandId() const { return Id(ZORADERO_COMMAND_ID); }
