// The module's resource strings, looked up by id.
#pragma once

#include "redov/core/string.h"

// The module's resource string of id; the empty string while the module has no resources loaded
// (the module keeps no string table of its own yet, so every id answers the empty string).
redov::String LoadModuleString(redov::Int32 id);
