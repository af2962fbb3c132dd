// Tree-order walk and numbering of a document's objects.
#include "objecttreeindex.h"

#include <algorithm>
#include <functional>

#include "veriri/basedocument.h"

namespace
{
// The numbering GetObjectTreeIndex answers from on this thread, or null.
thread_local ObjectTreeNumbering* t_numbering = nullptr;
} // namespace

// Goes to the first child if there is one; otherwise climbs until object or an ancestor has a next
// sibling, e.g. for A with children B and C followed by D the order is A, B, C, D.
BaseObject* NextInTreeOrder(const BaseObject* object)
{
  if (object->GetDown())
    return object->GetDown();
  for (; object; object = object->GetUp())
  {
    if (object->GetNext())
      return object->GetNext();
  }
  return nullptr;
}

Int32 GetObjectTreeIndex(const BaseList2D* node, const BaseDocument* doc)
{
  const BaseObject* target = dynamic_cast<const BaseObject*>(node);
  if (!target || !doc)
    return NOTOK;
  // Searches the live numberings innermost first, so a numbering of doc still answers when one of
  // another document was made later.
  for (const ObjectTreeNumbering* numbering = t_numbering; numbering; numbering = numbering->_outer)
  {
    if (numbering->_doc == doc)
      return numbering->Find(target);
  }
  // Without a numbering, an object of another document is rejected before the walk.
  if (target->GetDocument() != doc)
    return NOTOK;
  Int32 index = 0;
  for (const BaseObject* object = doc->GetFirstObject(); object; object = NextInTreeOrder(object), ++index)
  {
    if (object == target)
      return index;
  }
  return NOTOK;
}

// Only a numbering that Make installed restores the previous one, so numberings must be destroyed
// in reverse order of Make.
ObjectTreeNumbering::~ObjectTreeNumbering()
{
  if (_doc)
    t_numbering = _outer;
}

redov::Result<void> ObjectTreeNumbering::Make(const BaseDocument& doc)
{
  // A second Make does nothing, even for another document.
  if (_doc)
    return redov::OK;
  Int count = 0;
  for (const BaseObject* object = doc.GetFirstObject(); object; object = NextInTreeOrder(object))
    ++count;
  // A failed Resize returns before this is installed, so GetObjectTreeIndex keeps walking the
  // tree.
  RETURN_IF_ERROR(_byAddress.Resize(count));
  Int32 index = 0;
  for (const BaseObject* object = doc.GetFirstObject(); object; object = NextInTreeOrder(object), ++index)
    _byAddress[index] = Numbered{object, index};
  // std::less gives a total order on pointers, so the address-sorted array can be binary-searched
  // in Find.
  std::sort(_byAddress.begin(), _byAddress.end(),
            [](const Numbered& a, const Numbered& b) { return std::less<const BaseObject*>()(a.object, b.object); });
  _doc = &doc;
  _outer = t_numbering;
  t_numbering = this;
  return redov::OK;
}

Int32 ObjectTreeNumbering::Find(const BaseObject* object) const
{
  const Numbered* found =
    std::lower_bound(_byAddress.begin(), _byAddress.end(), object, [](const Numbered& entry, const BaseObject* key) {
      return std::less<const BaseObject*>()(entry.object, key);
    });
  // lower_bound yields the first entry not below object; only an exact address match returns its
  // tree number.
  return found != _byAddress.end() && found->object == object ? found->index : NOTOK;
}
