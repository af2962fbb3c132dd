// Descriptions: the parameter layouts of nodes, known to the host by id and resource name.
#pragma once

#include "veriri/types.h"

class BaseList2D;

// The description a node fills for the host: which description ids were loaded into it.
class Description
{
public:
  // Loads the description registered under id; false when none is registered.
  Bool LoadDescription(Int32 id);
  // The id loaded last, or NOTOK.
  Int32 GetLoadedId() const { return _loadedId; }
  // The resource name of the description loaded last (empty when none).
  const String& GetLoadedName() const { return _loadedName; }

private:
  Int32 _loadedId = NOTOK;
  String _loadedName;
};

// Registers the resource name of description id (replacing an earlier name); false for an
// empty name or id <= 0.
Bool RegisterDescription(Int32 id, const String& name);
// Removes the description registered under id; false when none.
Bool UnregisterDescription(Int32 id);
// The resource name registered for id, or null.
const String* FindDescription(Int32 id);
// Asks node (its node data, when it has some) to fill description; false when it fails.
// flags receives the flags the node set.
Bool GetNodeDescription(BaseList2D* node, Description* description, Int32& flags);
