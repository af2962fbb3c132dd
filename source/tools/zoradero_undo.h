// Undo entries for the objects a tool changes.
#pragma once

#include "veriri/atomarray.h"
#include "veriri/basedocument.h"

// Adds one undo entry of type for each object of objects in array order and stops at the first
// addition that fails; false without a document or array or on that failure, true otherwise (also
// for an empty array).
Bool AddUndoForAtomArray(BaseDocument* doc, const AtomArray* objects, UNDOTYPE type);
