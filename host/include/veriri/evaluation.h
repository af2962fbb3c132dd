// Document evaluation: the host builds the output of every generator object of a document.
#pragma once

#include "redov/core/result.h"
#include "veriri/basedocument.h"
#include "veriri/basethread.h"

// Builds the output of each generator object of doc, depth first with an object's children before
// the object itself (so a generator reads the finished output of generators below it). Each
// generator keeps its output as its cache until a later build returns another object; a generator
// whose inputs and parameters did not change returns its cache. A generator reports its own
// failures on the diagnostic output and still answers an object; the result is an error only for
// a null document or a generator that answers no object at all.
redov::Result<void> EvaluateDocument(BaseDocument* doc, BaseThread* thread = nullptr);
