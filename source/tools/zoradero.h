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
// the object's state, and without MSG_UPDATE. A failed write-back may leave the object partly
// written; a failure before the write-back leaves it as it was.
redov::Result<void> Zoradero(BaseObject* object, BaseDocument* document, BaseContainer* parameters,
                             const ZoraderoSettings& settings, const SelectionIndexList& selections);
