// The hand-over of one object from the generator or the tool to the thickening command: the object,
// its document and the caller's parameter container go into legacy command data, and the host's
// migrated command converts the object, runs the conversion class and the command, and writes the
// result back.
#pragma once

#include "redov/core/result.h"
#include "tools/zoradero_settings.h"
#include "veriri/basecontainer.h"
#include "veriri/basedocument.h"
#include "veriri/baseobject.h"

// Thickens object through the migrated command: the caller's selections (-1 ends them, an empty
// list means every polygon) and whether the tool's parameter ids (true) or the generator's (false)
// hold the settings in parameters. Everything made for the call (object array, record, command
// data, its pointer to the record) is released on every path. Fails with out of memory when the
// object array or the selection numbers cannot be made, with the error of the conversion class
// lookup when no class serves legacy command 1000005, the null-pointer error when the legacy
// command data class is missing, "Invalid legacy data index" when its objects hold no record slot,
// a failed write, or the invocation's error; nothing is invoked after a failure.
redov::Result<void> DelegateToCommand(BaseDocument* document, BaseContainer* parameters, BaseObject* object,
                                      const SelectionIndexList& selections, redov::Bool usingToolIds);
