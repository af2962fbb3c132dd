// The document `zhost thicken` evaluates: a thickening generator, set from the command line, whose
// child is the input object.
#pragma once

#include <string>
#include <vector>

#include "hostobject.h"
#include "options.h"
#include "redov/core/result.h"

namespace zhost
{

// Checks that object has polygons to thicken, none of them a quad that passes a point twice (its
// opposite corners one point: no OBJ face may, so its shell could not be written to one); fails with
// "input: no polygons to thicken" or "input: object "name": polygon 3 passes point 5 twice, at its
// corners a and c".
redov::Result<void> CheckThickenInput(const PolygonObject& object, const std::string& input);

// The polygon-selection tags of object named by the groups, in the order of the groups; fails with
// "input: no group named 'x'" for a group no tag has, with "input: group 'x' has no faces" for one
// whose tags select no polygon of object, and when they are more than the generator's
// link slots (101).
redov::Result<std::vector<BaseTag*>> FindGroupTags(const PolygonObject& object, const std::vector<std::string>& groups,
                                                   const std::string& input);

// Sets the generator's parameters from the options (the offset only when given, so the generator's
// default holds otherwise) and links one slot to each tag.
redov::Result<void> SetGeneratorParameters(BaseObject& generator, const ThickenOptions& options,
                                           const std::vector<BaseTag*>& tags);

// A new document holding a thickening generator set from the options whose child is source; the
// generator's link slots name the tags (which belong to source). Fails with an illegal-state error
// when no loaded module registered the generator.
redov::Result<DocumentPtr> MakeThickenDocument(PolygonObjectPtr source, const ThickenOptions& options,
                                               const std::vector<BaseTag*>& tags);

} // namespace zhost
