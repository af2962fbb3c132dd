/*
 * Adds undo entries for an array's objects, stopping at the first one the document refuses.
 */
#include "tools/zoradero_undo.h"

Bool AddUndoForAtomArray(BaseDocument* doc, const AtomArray* objects, UNDOTYPE type)
{
  if (!doc || !objects)
    return false;
  for (Int32 index = 0; index < objects->GetCount(); ++index)
  {
    if (!doc->AddUndo(type, objects->GetIndex(index)))
      return false;
  }
  return true;
}
