// The host's list of open documents.
#include "veriri/documentlist.h"

#include "documentlist.h"
#include "lockedlist.h"

namespace
{
LockedList<BaseDocument>& GetDocumentList()
{
  static LockedList<BaseDocument> list;
  return list;
}
} // namespace

Bool InsertBaseDocument(BaseDocument* doc) { return doc && GetDocumentList().Add(doc); }

// Removes the document from the list, ignoring whether it was there, then frees it and nulls the
// caller's pointer.
void KillDocument(BaseDocument*& doc)
{
  if (!doc)
    return;
  (void)GetDocumentList().Remove(doc);
  BaseDocument::Free(doc);
  doc = nullptr;
}

Int32 GetDocumentCount() { return GetDocumentList().GetCount(); }

BaseDocument* GetDocument(Int32 index) { return GetDocumentList().Get(index); }

void FreeOpenDocuments()
{
  // Always takes index 0, because each kill removes that entry; the loop ends once GetDocument(0)
  // yields null.
  while (BaseDocument* doc = GetDocument(0))
    KillDocument(doc);
}
