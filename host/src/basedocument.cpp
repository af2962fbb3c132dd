// Documents: object tree, active objects, undo snapshots, modeling options.
#include "veriri/basedocument.h"

#include "veriri/nodelink.h"

namespace
{
// Appends object to result when it passes the type and instance filters.
Bool CollectIfMatching(AtomArray* result, BaseObject* object, Int32 type, Int32 instanceOf)
{
  // Returns true when the object is filtered out. Only a failed Append yields false, which every
  // caller treats as abort.
  if (type != NOTOK && object->GetType() != type)
    return true;
  if (instanceOf != NOTOK && !object->IsInstanceOf(instanceOf))
    return true;
  return result->Append(object);
}

// Collects object and every descendant in tree order.
Bool CollectSubtree(AtomArray* result, BaseObject* object, Int32 type, Int32 instanceOf)
{
  if (!CollectIfMatching(result, object, type, instanceOf))
    return false;
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext())
  {
    if (!CollectSubtree(result, child, type, instanceOf))
      return false;
  }
  return true;
}

// Walks siblings from object on, collecting the active ones (with subtrees for CHILDREN).
Bool CollectActive(AtomArray* result, BaseObject* object, Bool withChildren, Int32 type, Int32 instanceOf)
{
  for (; object; object = object->GetNext())
  {
    if (object->GetActive() && withChildren)
    {
      if (!CollectSubtree(result, object, type, instanceOf))
        return false;
      continue;
    }
    if (object->GetActive() && !CollectIfMatching(result, object, type, instanceOf))
      return false;
    if (!CollectActive(result, object->GetDown(), withChildren, type, instanceOf))
      return false;
  }
  return true;
}

// The first active object in tree order below and after object.
BaseObject* FindActive(BaseObject* object)
{
  // Searches depth first in pre-order, so an active parent is found before its active children.
  for (; object; object = object->GetNext())
  {
    if (object->GetActive())
      return object;
    if (BaseObject* found = FindActive(object->GetDown()))
      return found;
  }
  return nullptr;
}
} // namespace

BaseDocument* BaseDocument::Alloc() { return HostNew<BaseDocument>(); }

void BaseDocument::Free(BaseDocument*& doc)
{
  HostDelete(doc);
  doc = nullptr;
}

// Free unlinks each object, moving _firstObject on to the next sibling, so this loop ends once the
// list is empty; freeing an object also frees its children.
BaseDocument::~BaseDocument()
{
  FreeUndo();
  while (_firstObject)
  {
    BaseObject* object = _firstObject;
    BaseObject::Free(object);
  }
}

void BaseDocument::FreeUndo()
{
  // Each entry owns its NodeLink and its snapshot, and both are released here.
  for (UndoEntry& entry : _undo)
  {
    NodeLink::Free(entry.node);
    HostDelete(entry.snapshot);
  }
  _undo.Reset();
}

void BaseDocument::InsertObject(BaseObject* object, BaseObject* parent, BaseObject* pred)
{
  if (!object)
    return;
  // pred is honoured only when it sits at the requested level: it has the same parent and, at top
  // level, belongs to this document. Otherwise the object becomes the first child of parent, or
  // the first top-level object.
  if (pred && pred->GetUp() == parent && (parent || pred->GetDocument() == this))
  {
    object->InsertAfter(pred);
    return;
  }
  object->Remove();
  BaseObject*& first = parent ? parent->_down : _firstObject;
  object->_up = parent;
  // Only top-level objects record the document; children reach it through GetDocument walking up
  // the tree.
  object->_document = parent ? nullptr : this;
  object->_next = first;
  if (first)
    first->_pred = object;
  else
    (parent ? parent->_downLast : _lastObject) = object;
  first = object;
}

void BaseDocument::InsertObjectLast(BaseObject* object)
{
  if (!object)
    return;
  // If the object is already last, nothing changes; an empty document makes it the only object.
  BaseObject* last = _lastObject;
  if (last && last != object)
    object->InsertAfter(last);
  else if (!last)
    InsertObject(object, nullptr, nullptr);
}

BaseObject* BaseDocument::GetActiveObject() const { return FindActive(_firstObject); }

Bool BaseDocument::CollectActiveObjectsOfType(AtomArray* result, GETACTIVEOBJECTFLAGS flags, Int32 type,
                                              Int32 instanceOf)
{
  if (!result)
    return false;
  result->Flush();
  const Bool withChildren = (static_cast<Int32>(flags) & static_cast<Int32>(GETACTIVEOBJECTFLAGS::CHILDREN)) != 0;
  return CollectActive(result, _firstObject, withChildren, type, instanceOf);
}

Bool BaseDocument::AddUndo(UNDOTYPE type, BaseList2D* node, Bool reserved)
{
  (void)reserved;
  // A positive countdown makes exactly the n-th call fail, then stops at zero. For example, after
  // SetUndoFailAt(2), the first call succeeds (2 → 1), the second fails (1 → 0), and later calls
  // succeed.
  if (_undoFailCountdown > 0 && --_undoFailCountdown == 0)
    return false;
  if (!node)
    return false;
  // A change snapshot includes the node's hierarchy; every other undo type snapshots the node
  // alone.
  const COPYFLAGS flags = type == UNDOTYPE::CHANGE ? COPYFLAGS::NONE : COPYFLAGS::NO_HIERARCHY;
  UndoEntry entry;
  entry.type = type;
  entry.node = NodeLink::Alloc();
  entry.snapshot = node->GetClone(flags);
  // On any failure, whatever was allocated is freed and nothing is recorded.
  if (!entry.node || !entry.snapshot || !_undo.Append(entry).IsOk())
  {
    NodeLink::Free(entry.node);
    HostDelete(entry.snapshot);
    return false;
  }
  // The stored entry holds the same NodeLink pointer, so setting the link after Append still
  // reaches it. KillLinks clears the link if the node is destroyed later.
  entry.node->SetLink(node);
  return true;
}

Bool BaseDocument::DoUndo()
{
  if (_undo.IsEmpty())
    return false;
  // The entry is copied before Pop so that its link and snapshot can still be freed afterwards.
  UndoEntry entry = *_undo.GetLast();
  _undo.Pop();
  BaseList2D* node = entry.node->GetLink();
  // Restoring fails when the linked node no longer exists or the copy fails; the entry is freed in
  // every case.
  const Bool restored = node && entry.snapshot->CopyTo(node, COPYFLAGS::NONE);
  NodeLink::Free(entry.node);
  HostDelete(entry.snapshot);
  return restored;
}

UNDOTYPE BaseDocument::GetUndoType(Int32 index) const
{
  if (index < 0 || index >= _undo.GetCount())
    return UNDOTYPE::NONE;
  return _undo[index].type;
}

BaseList2D* BaseDocument::GetUndoNode(Int32 index) const
{
  if (index < 0 || index >= _undo.GetCount())
    return nullptr;
  return _undo[index].node->GetLink();
}

// Zero or a negative n turns forced failures off.
void BaseDocument::SetUndoFailAt(Int32 n) { _undoFailCountdown = n > 0 ? n : 0; }

// While _modelingOptionsMissing is set, both overloads report no modeling options.
BaseContainer* BaseDocument::GetModelingOptions() { return _modelingOptionsMissing ? nullptr : &_modelingOptions; }

const BaseContainer* BaseDocument::GetModelingOptions() const
{
  return _modelingOptionsMissing ? nullptr : &_modelingOptions;
}

// Copies base data, modeling options and each top-level object, where flags decide whether
// children come along; the undo stack is not copied. On failure, Free nulls clone, so null is
// returned.
BaseList2D* BaseDocument::GetClone(COPYFLAGS flags) const
{
  BaseDocument* clone = Alloc();
  if (!clone)
    return nullptr;
  Bool ok = CopyBaseTo(clone) && clone->_modelingOptions.CopyFrom(_modelingOptions).IsOk();
  for (BaseObject* object = _firstObject; ok && object; object = object->GetNext())
  {
    BaseObject* objectClone = static_cast<BaseObject*>(object->GetClone(flags));
    ok = objectClone != nullptr;
    if (ok)
      clone->InsertObjectLast(objectClone);
  }
  if (!ok)
    Free(clone);
  return clone;
}
