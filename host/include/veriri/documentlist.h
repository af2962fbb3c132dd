// The host's open documents: documents handed to the host, freed by it at the latest when the
// modules are unloaded.
#pragma once

#include "veriri/basedocument.h"

// Hands doc to the host, which owns it from now on and keeps it open; false for null or when memory
// runs out (the caller then still owns it).
Bool InsertBaseDocument(BaseDocument* doc);
// Closes and frees an open document (null is fine) and clears the caller's pointer; a document the
// host does not hold is freed too.
void KillDocument(BaseDocument*& doc);
// Number of open documents.
Int32 GetDocumentCount();
// Open document index (0 .. count - 1), or null.
BaseDocument* GetDocument(Int32 index);
