// Numbers of objects in their document's tree order, the form in which stored links name
// objects.
#pragma once

#include "veriri/baselist2d.h"

class BaseDocument;
class BaseObject;

// The object after object in tree order (depth first, parent before its children), or null.
BaseObject* NextInTreeOrder(const BaseObject* object);

// Number of node among doc's objects in tree order, or NOTOK when node is null or not an
// object of doc.
Int32 GetObjectTreeIndex(const BaseList2D* node, const BaseDocument* doc);
