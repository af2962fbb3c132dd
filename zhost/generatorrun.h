// Thickening through the module's generator object, and the reason the modeling tool did not give.
#pragma once

#include <string>
#include <vector>

#include "hostobject.h"
#include "options.h"
#include "redov/core/result.h"
#include "thickeninput.h"

namespace zhost
{

// A document holding the thickened input and, in it, the thickened polygon object, with the offset
// the front end used.
struct ThickenedDocument
{
  DocumentPtr document;
  PolygonObject* thickened = nullptr;
  double offset = 0.0;
};

// Thickens the input through a generator object over it, set from the options: the generator's
// output is the shell. Fails with the error the generator reported ("input: message"), or with
// "input: the generator gave no polygon object".
redov::Result<ThickenedDocument> ThickenWithGenerator(ThickenInput input, const ThickenOptions& options);

// Why the modeling tool failed without giving a reason (failed, an unknown error): the same
// thickening at offset, through the generator, of the object the tool left as it was in the tool
// document (taken out of it), the groups tags. Answers the generator's error, or failed when the
// generator succeeds; any other error is answered as it is.
redov::Error WhyToolFailed(const redov::Error& failed, BaseDocument& document, const std::vector<BaseTag*>& tags,
                           const ThickenOptions& options, double offset);

} // namespace zhost
