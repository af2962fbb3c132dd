// The build context the host hands to a generator while it evaluates a document.
#pragma once

#include "veriri/types.h"

class BaseDocument;
class BaseThread;

// Flags of BaseObject::GetHierarchyClone.
enum class HIERARCHYCLONEFLAGS : Int32
{
  NONE = 0,
  ASPOLY = 2, // the clone holds polygon objects: generators give their output, polygon objects copies
};

class HierarchyHelp
{
public:
  HierarchyHelp(BaseDocument* document, BaseThread* thread) : _document(document), _thread(thread) {}

  // The document being evaluated, or null (a build outside a document).
  BaseDocument* GetDocument() const { return _document; }
  // The host thread running the evaluation, or null.
  BaseThread* GetThread() const { return _thread; }

private:
  BaseDocument* _document = nullptr;
  BaseThread* _thread = nullptr;
};
