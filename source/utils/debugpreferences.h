// The host preference switches that turn on the conversion's console dumps.
#pragma once

#include "redov/core/types.h"

// True when the host preferences hold the debug sub-container 22010 (with that id of its own) and
// both its master switch 1002 and the switch which (1004 tag records, 1005 translation tables) are
// set; false whenever any of them is missing.
redov::Bool IsConversionDumpEnabled(redov::Int32 which);
