/*
 * Keeps one childless clone per object of a drag's array and copies them back. Make runs once
 * before the drag, Touch before a step changes the objects, RestoreAll before the next step; the
 * destructor frees every clone.
 */
#include "tools/zoradero_tool_copies.h"

using namespace redov;

ToolObjectCopies::~ToolObjectCopies()
{
  for (BaseObject*& copy : _copies)
    BaseObject::Free(copy);
}

Result<void> ToolObjectCopies::Make(const AtomArray& objects)
{
  // Reserving first lets the later Append ignore its result.
  if (_copies.EnsureCapacity(objects.GetCount()).IsError())
    return OutOfMemoryError("ZoraderoTool: cannot keep the list of object copies in CallZoradero method");
  for (Int32 index = 0; index < objects.GetCount(); ++index)
  {
    const BaseList2D* object = objects.GetIndex(index);
    if (!object)
      return IllegalStateError("ZoraderoTool: uninitialized RE3atom in CallZoradero method");
    BaseObject* copy = static_cast<BaseObject*>(object->GetClone(COPYFLAGS::NO_HIERARCHY));
    if (!copy)
      return OutOfMemoryError("ZoraderoTool: cannot copy an object in CallZoradero method");
    (void)_copies.Append(copy); // the capacity is there
  }
  return OK;
}

Result<void> ToolObjectCopies::RestoreAll(const AtomArray& objects)
{
  if (!_touched)
    return OK;
  Bool restored = true;
  for (Int index = 0; index < _copies.GetCount(); ++index)
    restored = _copies[index]->CopyTo(objects.GetIndex(static_cast<Int32>(index)), COPYFLAGS::NO_HIERARCHY) && restored;
  if (!restored)
    return OutOfMemoryError("ZoraderoTool: cannot restore an object from its copy in CallZoradero method");
  // Stays set on failure, so the next RestoreAll retries.
  _touched = false;
  return OK;
}
