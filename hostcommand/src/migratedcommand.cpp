// The host's migrated modeling command: conversion class, object conversion, command, write-back.
#include "hostcommand/migratedcommand.h"

#include "redov/command/commandexecution.h"
#include "redov/command/legacycommanddata.h"
#include "redov/command/migratedcommandhelper.h"
#include "redov/command/modelingcontextids.h"
#include "redov/core/moduleinit.h"
#include "utils/meshobject_sync.h"
#include "veriri/modelingcommand.h"

using namespace redov;

namespace
{

// The conversion states of one run's objects; every state still held is released when it goes, so
// that no path leaves a state (or its mesh) behind.
class ConvertedObjects
{
public:
  ConvertedObjects() = default;
  explicit ConvertedObjects(BaseArray<PolyMeshState*>&& states) : _states(std::move(states)) {}
  ConvertedObjects(ConvertedObjects&&) = default;
  ~ConvertedObjects() { static_cast<void>(ReleasePolyMeshStates(_states)); }

  BaseArray<PolyMeshState*>& GetStates() { return _states; }

private:
  BaseArray<PolyMeshState*> _states;
};

// The value under key when it is a T, fallback when nothing or something else is stored.
template <typename T>
T ReadOr(const CommandDataInterface& data, const char* key, T fallback)
{
  const Result<Data> value = data.GetData(Id(key));
  return value.IsOk() ? value->Get<T>().GetValueOr(fallback) : fallback;
}

// data as legacy command data; the null-pointer error for null data, illegal argument for other data.
Result<LegacyCommandDataInterface*> AsLegacyCommandData(CommandDataInterface* data)
{
  if (!data)
    return NullptrError(FormatString("@: no command data", "MigratedModelingCommand"));
  auto* legacy = dynamic_cast<LegacyCommandDataInterface*>(data);
  if (!legacy)
    return IllegalArgumentError(FormatString("@: command data of class @ is no legacy command data",
                                             "MigratedModelingCommand", data->GetClassId()));
  return legacy;
}

// The registered conversion class the command data names; the lookup's error when the id is
// missing or not an Id, illegal argument when no registered class has that id.
Result<StrongRef<CommandConversionClassInterface>> ResolveConversionClass(const CommandDataInterface& data)
{
  ASSIGN_OR_RETURN(const Data stored, data.GetData(Id(MIGRATION_CONVERSIONCLASSID_ID)));
  ASSIGN_OR_RETURN(const Id classId, stored.Get<Id>());
  StrongRef<CommandConversionClassInterface> conversion(FindCommandConversionClass(classId));
  if (!conversion)
    return IllegalArgumentError(FormatString("@: no conversion class @", "MigratedModelingCommand", classId));
  return conversion;
}

// The conversion flags the conversion class asks for, always with immediate (free-standing) states.
SYNCFLAGS ReadConvertFlags(const CommandDataInterface& data)
{
  const Int64 flags = ReadOr<Int64>(data, MIGRATION_CONVERTFLAGS_ID, 0);
  return static_cast<SYNCFLAGS>(static_cast<Int32>(flags)) | SYNCFLAGS::STATE_IMMEDIATE;
}

// Converts the record's polygon objects (when the command data asks for polygon objects; this host
// converts no other kind) into free-standing states with their meshes.
Result<ConvertedObjects> ConvertObjects(const CommandDataInterface& data, const ModelingCommandArgs& record)
{
  if (!ReadOr<Bool>(data, MIGRATION_AFFECTPOLYGONOBJ_ID, false))
    return ConvertedObjects();
  ASSIGN_OR_RETURN(BaseArray<PolyMeshState*> states,
                   GetPolyMeshStatesFromObjects(record.document, record.objects, ReadConvertFlags(data)));
  return ConvertedObjects(std::move(states));
}

// The meshes of states as the input objects of the command data.
Result<void> SetInputObjects(CommandDataInterface& data, BaseArray<PolyMeshState*>& states)
{
  ASSIGN_OR_RETURN(StrongRef<MeshObjectArray> meshes, NewObject<MeshObjectArray>());
  for (PolyMeshState* state : states)
  {
    ASSIGN_OR_RETURN(MeshObjectRef & mesh, state->GetMeshObject());
    RETURN_IF_ERROR(meshes->Append(mesh));
  }
  return data.SetData(Id(MODELING_CONTEXT_INPUTOBJECTS_ID), Data(MeshObjectArrayRef(std::move(meshes))));
}

// Runs the command the conversion class converts for and then its output conversion. A class that
// converts no output answers function-not-implemented, which is not a failure of the run.
Result<COMMANDRESULT> RunCommand(LegacyCommandDataInterface& data, const CommandConversionClassInterface& conversion)
{
  ASSIGN_OR_RETURN(const COMMANDRESULT result,
                   CommandExecution::Invoke(conversion.GetCommandId(), CommandDataRef(&data)));
  const Result<void> output = conversion.ConvertOutput(&data);
  if (output.IsError() && !output.GetError().Is(ERROR_TYPE::FUNCTION_NOT_IMPLEMENTED))
    return output.GetError();
  return result;
}

// Adds one undo entry per object before anything is written; the catch-all error when one fails.
Result<void> AddUndoEntries(BaseDocument* document, BaseArray<PolyMeshState*>& states)
{
  for (PolyMeshState* state : states)
  {
    if (!document || !document->AddUndo(UNDOTYPE::CHANGE_NOCHILDREN, state->GetSource(), false))
      return UnknownError(FormatString("@: call to AddUndo failed", "MigratedModelingCommand"));
  }
  return OK;
}

// Copies of the states' sources, to put back when a write-back fails halfway; null entries for
// copies that could not be made make the caller give up before writing.
class SavedSources
{
public:
  ~SavedSources()
  {
    for (BaseObject*& copy : _copies)
      BaseObject::Free(copy);
  }

  // Copies every state's source; out of memory when one cannot be copied.
  Result<void> Save(BaseArray<PolyMeshState*>& states)
  {
    // Room first, so that no copy is made that could not be kept.
    RETURN_IF_ERROR(_sources.EnsureCapacity(states.GetCount()));
    RETURN_IF_ERROR(_copies.EnsureCapacity(states.GetCount()));
    for (PolyMeshState* state : states)
    {
      BaseObject* source = state->GetSource();
      BaseObject* copy = source ? static_cast<BaseObject*>(source->GetClone(COPYFLAGS::NO_HIERARCHY)) : nullptr;
      static_cast<void>(_sources.Append(source));
      static_cast<void>(_copies.Append(copy));
      if (source && !copy)
        return OutOfMemoryError(FormatString("@: cannot keep a copy of an object", "MigratedModelingCommand"));
    }
    return OK;
  }

  // Puts every saved copy back onto its object.
  void Restore() const
  {
    for (Int index = 0; index < _copies.GetCount(); ++index)
    {
      if (_copies[index])
        static_cast<void>(_copies[index]->CopyTo(_sources[index], COPYFLAGS::NO_HIERARCHY));
    }
  }

private:
  BaseArray<BaseObject*> _sources;
  BaseArray<BaseObject*> _copies;
};

// Writes every mesh back into its object, all or nothing: the command changed the meshes (the
// framework cannot tell how), so each is written in full; a write-back that fails halfway puts every
// object back as it was.
Result<void> WriteBack(LegacyCommandDataInterface& data, const ModelingCommandArgs& record,
                       BaseArray<PolyMeshState*>& states)
{
  SavedSources saved;
  RETURN_IF_ERROR(saved.Save(states));
  const UInt32 contextFlags = ReadOr<UInt32>(data, MODELING_CONTEXT_FLAGS_ID, 0);
  if (contextFlags & MODELING_CONTEXT_FLAG_CREATEUNDO)
    RETURN_IF_ERROR(AddUndoEntries(record.document, states));
  for (PolyMeshState* state : states)
  {
    ASSIGN_OR_RETURN(MeshObjectRef & mesh, state->GetMeshObject());
    if (mesh)
      mesh->SetChangeFlags(MESHCHANGEFLAGS::GEOMETRY);
  }
  const Result<void> written = SyncPolyMeshStates(record.document, states, SYNCFLAGS::STATE_IMMEDIATE);
  if (written.IsError())
    saved.Restore();
  return written;
}

// Converts, runs and, when the command ends with OK, writes back. The input objects entry is taken
// out of the command data again before the states go, so the data keeps no mesh of the run.
Result<COMMANDRESULT> ExecuteOnObjects(LegacyCommandDataInterface& data,
                                       const CommandConversionClassInterface& conversion,
                                       const ModelingCommandArgs& record)
{
  ASSIGN_OR_RETURN(ConvertedObjects converted, ConvertObjects(data, record));
  const Result<void> inputSet = SetInputObjects(data, converted.GetStates());
  const Result<COMMANDRESULT> ran =
    inputSet.IsOk() ? RunCommand(data, conversion) : Result<COMMANDRESULT>(inputSet.GetError());
  static_cast<void>(data.SetData(Id(MODELING_CONTEXT_INPUTOBJECTS_ID), Data()));
  if (ran.IsError() || ran.GetValue() != COMMANDRESULT::OK)
    return ran;
  RETURN_IF_ERROR(WriteBack(data, record, converted.GetStates()));
  return COMMANDRESULT::OK;
}

} // namespace

COMMANDSTATE MigratedModelingCommand::GetState(CommandDataInterface*) const { return COMMANDSTATE::ENABLED; }

Result<COMMANDRESULT> MigratedModelingCommand::Execute(CommandDataInterface* data) const
{
  ASSIGN_OR_RETURN(LegacyCommandDataInterface * legacy, AsLegacyCommandData(data));
  ASSIGN_OR_RETURN(const StrongRef<CommandConversionClassInterface> conversion, ResolveConversionClass(*legacy));
  RETURN_IF_ERROR(conversion->ConvertInput(legacy));
  ASSIGN_OR_RETURN(const ModelingCommandArgs* record, legacy->GetLegacyRecord<ModelingCommandArgs>(0));
  return ExecuteOnObjects(*legacy, *conversion, *record);
}

Result<void> RegisterMigratedModelingCommand()
{
  ASSIGN_OR_RETURN(Registry & commands, GetRegistry(Id(COMMAND_CLASS_REGISTRY_ID)));
  ASSIGN_OR_RETURN(StrongRef<MigratedModelingCommand> command, NewObject<MigratedModelingCommand>());
  return commands.InsertEntry(Id(MIGRATED_MODELING_COMMAND_ID), std::move(command));
}

void UnregisterMigratedModelingCommand()
{
  if (Registry* commands = FindRegistry(Id(COMMAND_CLASS_REGISTRY_ID)))
    commands->EraseEntry(Id(MIGRATED_MODELING_COMMAND_ID));
}

namespace
{
// The host offers the command while a module of the generation that uses it (host API 23000)
// holds the host's hybrid layer: the module loader runs this record when it acquires that layer
// for the first such module and frees it after the last.
ModuleInitRecord g_migratedCommandRecord(MIGRATED_COMMAND_FRAMEWORK_ID, "hostcommand/src/migratedcommand",
                                         &RegisterMigratedModelingCommand, &UnregisterMigratedModelingCommand);
} // namespace
