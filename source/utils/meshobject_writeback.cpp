// Writing the mesh objects of conversion states back into their polygon objects.
#include "redov/core/profiling.h"
#include "redov/core/string.h"
#include "utils/mesh_to_poly.h"
#include "utils/mesh_to_poly_selections.h"
#include "utils/meshobject_sync.h"
#include "zoradero_build.h"

using namespace redov;

namespace
{

constexpr const char kUnit[] = "source/utils/meshobject_sync";

REDOV_PROFILING_FUNCTION(g_syncStateProfile, kUnit, "SyncPolyMeshState");
REDOV_PROFILING_FUNCTION(g_syncStatesProfile, kUnit, "SyncPolyMeshStates");

// Writes only the mesh's selections, hidden states and edge breaks into source; false when the
// mesh has no position map to read them against (then nothing is written). Every generation sets
// the object's polygon count first: without it the last mesh polygon's selection would be lost. The
// oldest host generation does not mark the object dirty here.
Result<Bool> WriteSelections(MeshObjectInterface& mesh, PolygonObject* source, PolyMeshState& state)
{
  MeshMap* positionMap = mesh.GetMeshMap(0);
  if (!positionMap)
    return false;
  if (state._translation._objectPolygonCount == 0)
    state._translation._objectPolygonCount = source->GetPolygonCount();
  RETURN_IF_ERROR(ConvertSelections(mesh, source, *positionMap, state));
  if constexpr (zoradero_build::HOST_API != 19064)
  {
    source->SetDirty(DIRTYFLAGS::DATA);
    source->SetDirty(DIRTYFLAGS::SELECT);
  }
  return true;
}

// Writes the mesh into source as its change flags ask; true when something was written.
Result<Bool> WriteMesh(BaseDocument* doc, BaseThread* thread, MeshObjectInterface& mesh, PolygonObject* source,
                       PolyMeshState& state)
{
  // The full conversion writes the selections too, so it runs alone when both flags are set.
  if (mesh.IsGeometryChanged())
  {
    RETURN_IF_ERROR(ConvertMeshToPolyObject(doc, thread, mesh, source, state, nullptr, nullptr, 0, true, true));
    source->SetDirty(DIRTYFLAGS::DATA);
    return true;
  }
  if (mesh.IsSelectionChanged())
    return WriteSelections(mesh, source, state);
  return false;
}

// Adds the undo entry a state's changed mesh needs (none for a free-standing state).
Result<void> AddStateUndo(BaseDocument* doc, const MeshObjectInterface& mesh, PolyMeshState& state, BaseObject* source)
{
  if (HasAnyFlag(state._flags, SYNCFLAGS::STATE_IMMEDIATE))
    return OK;
  UNDOTYPE type = UNDOTYPE::NONE;
  if (mesh.IsGeometryChanged())
    type = UNDOTYPE::CHANGE_NOCHILDREN;
  else if (mesh.IsSelectionChanged())
    type = UNDOTYPE::CHANGE_SELECTION;
  if (type == UNDOTYPE::NONE)
    return OK;
  if (!doc || !doc->AddUndo(type, source, false))
    return UnknownError(FormatString("@: call to AddUndo failed", "SyncPolyMeshStates"));
  return OK;
}

} // namespace

Result<void> SyncPolyMeshState(BaseDocument* doc, BaseThread* thread, PolyMeshState* state, const Bool release)
{
  if (!state)
    return OK;
  ProfilingScope profile(g_syncStateProfile);
  ASSIGN_OR_RETURN(MeshObjectRef & mesh, state->GetMeshObject());
  BaseObject* source = state->GetSource();
  if (!source)
  {
    // Nothing to write into, and the state is of no further use.
    if (release)
      return ReleasePolyMeshState(state, true);
    return OK;
  }
  if (mesh)
  {
    PolygonObject* polygonSource = static_cast<PolygonObject*>(source);
    const Bool selectionsOnly = !mesh->IsGeometryChanged() && mesh->IsSelectionChanged();
    ASSIGN_OR_RETURN(const Bool written, WriteMesh(doc, thread, *mesh, polygonSource, *state));
    if (written)
    {
      // After a selection-only write-back the oldest host generation refreshes only the select count.
      if (!(zoradero_build::HOST_API == 19064 && selectionsOnly))
        state->_dataDirtyCount = static_cast<Int32>(source->GetDirty(DIRTYFLAGS::DATA));
      state->_selectDirtyCount = static_cast<Int32>(source->GetDirty(DIRTYFLAGS::SELECT));
    }
    mesh->ClearChangeFlags(MESHCHANGEFLAGS::GEOMETRY | MESHCHANGEFLAGS::SELECTION);
  }
  if (release && source->GetType() == Opolygon)
    return ReleasePolyMeshState(state, true);
  return OK;
}

Result<void> SyncPolyMeshStates(BaseDocument* doc, BaseArray<PolyMeshState*>& states, const SYNCFLAGS flags)
{
  RETURN_IF_ERROR(CheckStateFunctionOffered("SyncPolyMeshStates"));
  ProfilingScope profile(g_syncStatesProfile);
  // Every undo entry goes in before the first object changes.
  for (Int i = 0; i < states.GetCount(); ++i)
  {
    PolyMeshState* state = states[i];
    if (!state)
      continue;
    ASSIGN_OR_RETURN(MeshObjectRef & mesh, state->GetMeshObject());
    BaseObject* source = state->GetSource();
    if (!source)
      continue;
    state->_flags |= flags;
    if (mesh)
      RETURN_IF_ERROR(AddStateUndo(doc, *mesh, *state, source));
  }
  // One after the other on the calling thread, in array order.
  for (Int i = 0; i < states.GetCount(); ++i)
    RETURN_IF_ERROR(SyncPolyMeshState(doc, nullptr, states[i], false));
  if (!HasAnyFlag(flags, SYNCFLAGS::STATE_IMMEDIATE))
    return OK;
  for (Int i = states.GetCount() - 1; i >= 0; --i)
  {
    PolyMeshState* state = states[i];
    const BaseObject* source = state ? state->GetSource() : nullptr;
    if (!source || !source->IsInstanceOf(Opolygon) || !HasAnyFlag(state->_flags, SYNCFLAGS::STATE_IMMEDIATE))
      continue;
    RETURN_IF_ERROR(ReleasePolyMeshState(state, true));
    RETURN_IF_ERROR(states.Erase(i));
  }
  return OK;
}
