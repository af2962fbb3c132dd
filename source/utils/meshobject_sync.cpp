#include "utils/meshobject_sync.h"

using namespace redov;

Result<PolyMeshState*> GetPolyMeshState(BaseDocument*, PolygonObject*, Bool, Bool, SYNCFLAGS)
{
  return FunctionNotImplementedError("GetPolyMeshState");
}

Result<UInt64> GetPolyMeshStateKey(BaseList2D*) { return FunctionNotImplementedError("GetPolyMeshStateKey"); }

Result<BaseArray<PolyMeshState*>> GetPolyMeshStatesFromObjects(BaseDocument*, AtomArray*, SYNCFLAGS)
{
  return FunctionNotImplementedError("GetPolyMeshStatesFromObjects");
}

Result<BaseArray<PolyMeshState*>> GetPolyMeshStatesFromSelection(BaseDocument*, SYNCFLAGS)
{
  return FunctionNotImplementedError("GetPolyMeshStatesFromSelection");
}

Result<PolyMeshState*> ChangeSourceOnPolyMeshState(PolygonObject*, PolyMeshState*)
{
  return FunctionNotImplementedError("ChangeSourceOnPolyMeshState");
}

Result<void> ReindexPolyMeshStateTags(BaseDocument*, PolygonObject*)
{
  return FunctionNotImplementedError("ReindexPolyMeshStateTags");
}

Result<void> RelinkPolyMeshStateTags(BaseDocument*, PolyMeshState*, PolygonObject*)
{
  return FunctionNotImplementedError("RelinkPolyMeshStateTags");
}

void FreePolyMeshStateCache() {}

Int GetPolyMeshStateCacheCount() { return 0; }

Result<void> SyncPolyMeshState(BaseDocument*, BaseThread*, PolyMeshState*, const Bool)
{
  return FunctionNotImplementedError("SyncPolyMeshState");
}

Result<void> SyncPolyMeshStates(BaseDocument*, BaseArray<PolyMeshState*>&, const SYNCFLAGS)
{
  return FunctionNotImplementedError("SyncPolyMeshStates");
}

Result<void> ReleasePolyMeshState(PolyMeshState*& state, Bool)
{
  state = nullptr;
  return OK;
}

Result<void> ReleasePolyMeshStates(BaseArray<PolyMeshState*>&) { return OK; }
