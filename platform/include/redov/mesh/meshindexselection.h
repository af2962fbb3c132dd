// MeshIndexSelection: a set of selected element indices (a bit per element), iterated in ascending order.
#pragma once

#include "redov/core/indexset.h"
#include "redov/core/string.h"
#include "redov/mesh/meshtypes.h"

namespace redov
{

class MeshIndexSelection
{
public:
  // Ascending iteration over the selected indices.
  using Iterator = IndexSet::Iterator;

  MeshIndexSelection() = default;
  MeshIndexSelection(MeshIndexSelection&&) noexcept = default;
  MeshIndexSelection& operator=(MeshIndexSelection&&) noexcept = default;

  // Deselects everything (memory kept).
  void Reset();
  // Selects index (grows the selection as needed); idempotent.
  Result<void> Select(MeshValue index);
  // Selects first..last inclusive.
  Result<void> SelectRange(MeshValue first, MeshValue last);
  // Deselects index; idempotent, nothing for indices never reserved.
  void Deselect(MeshValue index);
  // True when index is selected.
  Bool IsSelected(MeshValue index) const;
  // Number of selected indices.
  Int GetCount() const { return _set.GetCount(); }
  // True when nothing is selected.
  Bool IsEmpty() const { return _set.IsEmpty(); }
  // The selected indices as an ordered set.
  const IndexSet& GetSet() const { return _set; }
  // Copy of another selection.
  Result<void> CopyFrom(const MeshIndexSelection& other);
  // Renumbers in place: newIndex[i] is i's new index or INVALID to drop it (oldCount entries); new
  // indices must keep the old order and not exceed the old ones (then it cannot fail).
  Result<void> Renumber(const MeshValue* newIndex, Int oldCount);

  Iterator begin() const { return _set.begin(); }
  Iterator end() const { return _set.end(); }

private:
  IndexSet _set;
};

} // namespace redov
