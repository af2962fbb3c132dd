// Tree-order walk and numbering of a document's objects.
#include "objecttreeindex.h"

#include "veriri/basedocument.h"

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
  if (!target || !doc || target->GetDocument() != doc)
    return NOTOK;
  Int32 index = 0;
  for (const BaseObject* object = doc->GetFirstObject(); object; object = NextInTreeOrder(object), ++index)
  {
    if (object == target)
      return index;
  }
  return NOTOK;
}
