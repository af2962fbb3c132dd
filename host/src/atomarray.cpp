// Node arrays.
#include "veriri/atomarray.h"

#include <atomic>

namespace
{
// Process-wide switch read by Alloc: while it is set, Alloc returns null without allocating
// anything, so callers take their null path.
std::atomic<Bool> g_allocFails{false};
} // namespace

AtomArray* AtomArray::Alloc()
{
  if (g_allocFails)
    return nullptr;
  return HostNew<AtomArray>();
}

void AtomArray::Free(AtomArray*& array)
{
  HostDelete(array);
  array = nullptr;
}

void AtomArray::SetAllocFails(Bool fails) { g_allocFails = fails; }

BaseList2D* AtomArray::GetIndex(Int32 index) const
{
  if (index < 0 || index >= _nodes.GetCount())
    return nullptr;
  return _nodes[index];
}

Bool AtomArray::Append(BaseList2D* node) { return _nodes.Append(node).IsOk(); }

// Compacts the array in place. Each kept node is written to the next front slot in its original
// order, then the array is cut to the kept count. NOTOK turns a filter off, and a null entry
// survives only when both filters are NOTOK. For example, [type 5, null, type 7] filtered with
// type 5 becomes [type 5].
void AtomArray::FilterObject(Int32 type, Int32 instanceOf)
{
  Int kept = 0;
  for (Int i = 0; i < _nodes.GetCount(); ++i)
  {
    BaseList2D* node = _nodes[i];
    const Bool typeOk = type == NOTOK || (node && node->GetType() == type);
    const Bool instanceOk = instanceOf == NOTOK || (node && node->IsInstanceOf(instanceOf));
    if (typeOk && instanceOk)
      _nodes[kept++] = node;
  }
  (void)_nodes.Resize(kept);
}
