// Zoradero: the driver that thickens one polygon object from end to end.
#pragma once

#include "redov/core/result.h"
#include "tools/zoradero_settings.h"
#include "veriri/basecontainer.h"
#include "veriri/basedocument.h"
#include "veriri/baseobject.h"

// Thickens object in place: converts it through the conversion-state cache, runs the engine's
// steps with settings on the selections, writes the mesh back, releases the state and sends the
// object MSG_UPDATE. An offset of exactly 0.0 (or -0.0) succeeds without touching anything.
// parameters is only tested for null. Fails with an illegal-argument error for a null document,
// null parameters, an object that is not a polygon object, or an offset that is NaN or infinite
// (all before anything changes); otherwise with the first failing step's error, after releasing
// the object's state and putting back a copy of the object taken before the conversion (so the
// object ends thickened or as it was), without MSG_UPDATE. Distinct objects may be thickened on
// several threads at once; the same object on two threads at once is not supported.
redov::Result<void> Zoradero(BaseObject* object, BaseDocument* document, BaseContainer* parameters,
                             const ZoraderoSettings& settings, const SelectionIndexList& selections);

// What a failed Zoradero call does with the object.
enum class ZORADERO_FAILURE
{
  RESTORE, // puts back a copy taken before the conversion: the object ends thickened or as it was
  DISCARD, // takes no copy (a copy costs as much memory as the object and a large share of the run):
           // for an object that its caller frees when the call fails, such as a generator's own clone,
           // or puts back from a copy of its own, such as the objects of a tool's drag.
           // A failed call leaves the object valid but possibly half written.
};

// Zoradero with the failure handling chosen by onFailure (the call above is RESTORE).
redov::Result<void> Zoradero(BaseObject* object, BaseDocument* document, BaseContainer* parameters,
                             const ZoraderoSettings& settings, const SelectionIndexList& selections,
                             ZORADERO_FAILURE onFailure);
