// Numbers of objects in their document's tree order, the form in which stored links name
// objects.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/result.h"
#include "veriri/baselist2d.h"

class BaseDocument;
class BaseObject;

// The object after object in tree order (depth first, parent before its children), or null.
BaseObject* NextInTreeOrder(const BaseObject* object);

// Number of node among doc's objects in tree order, or NOTOK when node is null or not an
// object of doc. Answers from the numbering of doc made on this thread while one lives, else walks
// the tree up to node.
Int32 GetObjectTreeIndex(const BaseList2D* node, const BaseDocument* doc);

// The tree-order numbers of one document's objects, made in one walk and kept sorted by the
// objects' addresses, so that each GetObjectTreeIndex on this thread costs a binary search while
// the numbering lives instead of a walk of the tree. A writer keeps one for the length of a write
// (the tree must not change meanwhile); numberings live and die in nested order.
class ObjectTreeNumbering
{
public:
  ObjectTreeNumbering() = default;
  ~ObjectTreeNumbering();
  ObjectTreeNumbering(const ObjectTreeNumbering&) = delete;
  ObjectTreeNumbering& operator=(const ObjectTreeNumbering&) = delete;

  // Numbers doc's objects (once; later calls do nothing) and makes GetObjectTreeIndex answer from
  // them; out of memory leaves it walking the tree.
  redov::Result<void> Make(const BaseDocument& doc);

private:
  friend Int32 GetObjectTreeIndex(const BaseList2D* node, const BaseDocument* doc);
  struct Numbered
  {
    const BaseObject* object = nullptr;
    Int32 index = 0;
  };
  // The number of object, or NOTOK when it is not one of the document's.
  Int32 Find(const BaseObject* object) const;

  const BaseDocument* _doc = nullptr;
  redov::BaseArray<Numbered> _byAddress;
  // The numbering that answered on this thread before this one was made.
  ObjectTreeNumbering* _outer = nullptr;
};
