// Modeling library: queued n-gon dissolves applied in one step.
#include "veriri/modeling.h"

#include <algorithm>

#include "veriri/hostalloc.h"
#include "veriri/polygonobject.h"

Modeling* Modeling::Alloc() { return HostNew<Modeling>(); }

void Modeling::Free(Modeling*& modeling)
{
  HostDelete(modeling);
  modeling = nullptr;
}

// Binds the modeling to one object and drops any queued ngons; DropNgon and ApplyChanges refuse
// any other object, and flags is ignored.
Bool Modeling::InitObject(PolygonObject* object, Int32 flags)
{
  (void)flags;
  if (!object)
    return false;
  _object = object;
  _droppedNgons.Reset();
  return true;
}

Bool Modeling::DropNgon(PolygonObject* object, Int32 index, Int32 flags)
{
  (void)flags;
  if (!object || object != _object)
    return false;
  // The index counts plain polygons first and ngons after them: with 10 polygons, index 12 names
  // ngon 2, and index 7 gives -2, which is refused.
  const Int32 ngon = index - object->GetPolygonCount();
  if (ngon < 0 || ngon >= object->CountNgons())
    return false;
  return _droppedNgons.Append(ngon).IsOk();
}

Bool Modeling::ApplyChanges(PolygonObject* object, Int32 flags, void* reserved)
{
  (void)flags;
  (void)reserved;
  if (!object || object != _object)
    return false;
  NgonBase* ngons = object->GetNgonBase();
  // After sorting, the loop removes from the highest ngon down and skips an index equal to its
  // right neighbour, so queued 3, 1, 3 removes ngon 3 once, then ngon 1; a failed removal returns
  // false before the queue is cleared.
  std::sort(_droppedNgons.begin(), _droppedNgons.end());
  for (Int i = _droppedNgons.GetCount() - 1; i >= 0; --i)
  {
    if (i + 1 < _droppedNgons.GetCount() && _droppedNgons[i] == _droppedNgons[i + 1])
      continue;
    if (!ngons || !ngons->Remove(_droppedNgons[i]))
      return false;
  }
  _droppedNgons.Reset();
  if (ngons)
    ngons->InitMap();
  return true;
}
