#include "redov/mesh/meshindexselection.h"

namespace redov
{

void MeshIndexSelection::Reset() { _set.Reset(); }

Result<void> MeshIndexSelection::Select(MeshValue index)
{
  if (index == MeshConstant::INVALID)
    return IllegalArgumentError("MeshIndexSelection::Select: invalid index");
  return _set.Insert(index);
}

Result<void> MeshIndexSelection::SelectRange(MeshValue first, MeshValue last)
{
  if (first > last || last == MeshConstant::INVALID)
    return IllegalArgumentError(FormatString("MeshIndexSelection::SelectRange: invalid range @..@", first, last));
  return _set.InsertRange(first, last);
}

void MeshIndexSelection::Deselect(MeshValue index) { static_cast<void>(_set.Erase(index)); }

Bool MeshIndexSelection::IsSelected(MeshValue index) const { return _set.Contains(index); }

Result<void> MeshIndexSelection::CopyFrom(const MeshIndexSelection& other) { return _set.CopyFrom(other._set); }

Result<void> MeshIndexSelection::Renumber(const MeshValue* newIndex, Int oldCount)
{
  // New indices keep the old order and never exceed the old ones, so the set is rewritten in place
  // without growing; indices at or beyond oldCount are dropped.
  for (Int index = _set.GetFirst(); index != InvalidIndex;)
  {
    const UInt32 old = static_cast<UInt32>(index);
    index = _set.GetNext(old);
    const MeshValue renamed = old < static_cast<UInt32>(oldCount) ? newIndex[old] : MeshConstant::INVALID;
    if (renamed == old)
      continue;
    static_cast<void>(_set.Erase(old));
    if (renamed != MeshConstant::INVALID)
      RETURN_IF_ERROR(_set.Insert(renamed));
  }
  return OK;
}

} // namespace redov
