// The document the modeling tool works in for `zhost thicken --front tool` and `zhost drag`: the
// input object, active and selected, and the document mode that says what the tool thickens.
#pragma once

#include <string>
#include <vector>

#include "hostobject.h"
#include "options.h"
#include "redov/core/result.h"

namespace zhost
{

// Makes object's current polygon selection the union of the polygon-selection tags; fails with an
// out-of-memory error (the selection may then be partly made).
redov::Result<void> SelectTagPolygons(PolygonObject& object, const std::vector<BaseTag*>& tags);

// Writes the tool's parameters from the options into data (the offset only when given, so the
// tool's default holds otherwise; the selection mode likewise); fails when memory runs out.
redov::Result<void> SetToolParameters(BaseContainer& data, const ThickenOptions& options);

// A new document whose only object is source, active; with tags its polygon selection becomes
// their union and the mode polygons (only the selected polygons are thickened), else the mode is
// model (the whole object is). Fails with an out-of-memory error.
redov::Result<DocumentPtr> MakeToolDocument(PolygonObjectPtr source, const std::vector<BaseTag*>& tags);

// The polygon object of a tool document.
PolygonObject& GetToolObject(BaseDocument& document);

} // namespace zhost
