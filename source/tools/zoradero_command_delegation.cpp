// Delegation to the thickening command through the migrated command.
#include "tools/zoradero_command_delegation.h"

#include "redov/command/commandexecution.h"
#include "redov/command/legacycommanddata.h"
#include "redov/command/migratedcommandhelper.h"
#include "tools/zoradero_command_ids.h"
#include "tools/zoradero_command_settings.h"
#include "veriri/atomarray.h"
#include "veriri/modelingcommand.h"

using namespace redov;

namespace
{
// An object array holding object only, or null when it cannot be made.
AtomArray* MakeObjectArray(BaseObject* object)
{
  AtomArray* objects = AtomArray::Alloc();
  if (objects && !objects->Append(object))
    AtomArray::Free(objects);
  return objects;
}

// The selection numbers as the command data holds them: the entries as UInt32 (-1 becomes the
// end mark 0xFFFFFFFF).
Result<UInt32ArrayRef> ToSelectionNumbers(const SelectionIndexList& selections)
{
  ASSIGN_OR_RETURN(StrongRef<UInt32Array> numbers, NewObject<UInt32Array>());
  for (Int32 selection : selections)
    RETURN_IF_ERROR(numbers->Append(UInt32(selection)));
  return UInt32ArrayRef(std::move(numbers));
}

// Fills data for the record and runs the migrated command on it.
Result<void> InvokeWithRecord(LegacyCommandDataInterface& data, ModelingCommandArgs& record, const Id& conversionId,
                              const UInt32ArrayRef& numbers, Bool usingToolIds)
{
  if (data.GetLegacyDataCount() <= 0)
    return IllegalArgumentError("Invalid legacy data index");
  RETURN_IF_ERROR(data.SetLegacyData(&record, 0));
  RETURN_IF_ERROR(WriteSetting(&data, MIGRATION_CONVERSIONCLASSID_ID, Data(conversionId)));
  RETURN_IF_ERROR(WriteSetting(&data, SETTING_POLYGONSELECTIONS, Data(numbers)));
  RETURN_IF_ERROR(WriteSetting(&data, SETTING_USINGTOOLIDS, Data(usingToolIds)));
  // Only the error counts: the command's own answer (ok, skip, break) is no failure of the hand-over.
  const Result<COMMANDRESULT> invoked =
    CommandExecution::Invoke(Id(MIGRATED_MODELING_COMMAND_ID), CommandDataRef(&data));
  if (invoked.IsError())
    return invoked.GetError();
  return OK;
}

// Makes the legacy command data, runs the migrated command with it, and clears its pointer to the
// record before the data goes (the data may outlive this call in the hands of whoever kept a reference).
Result<void> Invoke(ModelingCommandArgs& record, const Id& conversionId, const UInt32ArrayRef& numbers,
                    Bool usingToolIds)
{
  ASSIGN_OR_RETURN(const LegacyCommandDataRef data, CreateLegacyCommandData(Id(LEGACYCOMMANDDATA_MODELING_CLASS_ID)));
  const Result<void> invoked = InvokeWithRecord(*data, record, conversionId, numbers, usingToolIds);
  if (data->GetLegacyDataCount() > 0)
    static_cast<void>(data->SetLegacyData(nullptr, 0));
  return invoked;
}

// Fills the legacy record for objects, finds the conversion class and runs the migrated command;
// the record goes when this returns.
Result<void> DelegateObjects(BaseDocument* document, BaseContainer* parameters, AtomArray* objects,
                             const SelectionIndexList& selections, Bool usingToolIds)
{
  ModelingCommandArgs record;
  record.document = document;
  record.container = parameters;
  record.mode = MODELINGCOMMANDMODE::ALL;
  record.flags = MODELINGCOMMANDFLAGS::NONE;
  record.objects = objects;
  ASSIGN_OR_RETURN(const Id conversionId, MigratedCommandHelper::GetCommandConversionId(ID_ZORADERO_LEGACY_COMMAND));
  ASSIGN_OR_RETURN(const UInt32ArrayRef numbers, ToSelectionNumbers(selections));
  return Invoke(record, conversionId, numbers, usingToolIds);
}
} // namespace

Result<void> DelegateToCommand(BaseDocument* document, BaseContainer* parameters, BaseObject* object,
                               const SelectionIndexList& selections, Bool usingToolIds)
{
  AtomArray* objects = MakeObjectArray(object);
  if (!objects)
    return OutOfMemoryError("Zoradero: cannot allocate the object array");
  const Result<void> delegated = DelegateObjects(document, parameters, objects, selections, usingToolIds);
  AtomArray::Free(objects);
  return delegated;
}
