// ZoraderoGenerator: the generator object that thickens the polygon objects below it. The host asks
// it for its output; it clones its children as polygon objects under a new null object and runs the
// driver on every clone that holds polygons, limited to the polygon-selection tags its link slots
// name.
#pragma once

#include "tools/zoradero_settings.h"
#include "veriri/baseobject.h"
#include "veriri/objectdata.h"

// Plugin id of the generator object.
inline constexpr redov::Int32 ID_ZORADERO_GENERATOR = 1000004;

class ZoraderoGenerator : public ObjectData
{
public:
  // A new instance with the default settings, from the platform allocator; null when memory runs
  // out. The host's allocator for the registered plugin.
  static NodeData* Alloc();

  // Writes the default parameters (offset, the four flags, one link slot); false without a node.
  Bool Init(BaseList2D* node) override;
  // Button presses add or remove a link slot; drops are accepted for polygon-selection tags only.
  // False without a node or message data, else the base answer.
  Bool Message(BaseList2D* node, Int32 type, void* data) override;
  // Loads the description and adds one link parameter per slot beyond the first, named like the
  // first; false without a node or description, when the description or its first link parameter
  // is missing, or when a parameter cannot be added.
  Bool BuildDescription(BaseList2D* node, Description* description, Int32& flags) override;
  // The null object holding the thickened polygon clones of op's children; op's cache when neither
  // its children nor its parameters changed. A failed build is reported on the diagnostic output
  // and answers op's cache, or a new empty null object when there is none.
  BaseObject* BuildOutput(BaseObject* op, HierarchyHelp* hh) override;

private:
  // Defaults the parameters start from; builds never change them (each reads its own settings).
  const ZoraderoSettings _defaults{};
};

// Number of link slots in a generator's container: parameter 3113 clamped to 1 .. 101 (an absent
// or out-of-range value reads as its nearest bound).
redov::Int32 GetLinkSlotCount(const BaseContainer& data);

// The settings a build uses, read from a generator's container (absent values read as 0.0 and false;
// capSelection and selectionMode keep their defaults).
ZoraderoSettings ReadGeneratorSettings(const BaseContainer& data);

// Appends to selections the number of each polygon-selection tag of source that a link slot of
// parameters links (resolved in linkDocument): the k-th such tag is number k + 2, listed once per
// slot that links it; nothing when no slot holds a link. Out of memory when the list cannot grow.
redov::Result<void> CollectLinkedSelections(const BaseObject& source, const BaseContainer& parameters,
                                            const BaseDocument* linkDocument, SelectionIndexList& selections);

// True when object is a polygon object (exact type 5100) with a point tag and a polygon tag holding
// at least one polygon: an object the generator thickens.
Bool IsZoraderoSourceObject(const BaseObject* object);
