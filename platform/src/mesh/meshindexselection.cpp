/*
 * Keeps the selected mesh indices in an index set: single indices and inclusive ranges are added,
 * the invalid marker is refused on the way in, and the set is carried through renumbering when
 * indices are compacted.
 */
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
  // The range is inclusive, so first == last selects one index; refusing the invalid marker as the
  // upper end keeps any range from reaching it.
  if (first > last || last == MeshConstant::INVALID)
    return IllegalArgumentError(FormatString("MeshIndexSelection::SelectRange: invalid range @..@", first, last));
  return _set.InsertRange(first, last);
}

// The erase result is dropped, so deselecting an index that is not selected does nothing.
void MeshIndexSelection::Deselect(MeshValue index) { static_cast<void>(_set.Erase(index)); }

Bool MeshIndexSelection::IsSelected(MeshValue index) const { return _set.Contains(index); }

Result<void> MeshIndexSelection::CopyFrom(const MeshIndexSelection& other) { return _set.CopyFrom(other._set); }

Result<void> MeshIndexSelection::Renumber(const MeshValue* newIndex, Int oldCount)
{
  // Entries of newIndex set to INVALID count as dropped, so the indices they stand for leave the
  // selection.
  static_assert(MeshConstant::INVALID == IndexSet::DROPPED);
  _set.Renumber(newIndex, oldCount);
  return OK;
}

} // namespace redov
