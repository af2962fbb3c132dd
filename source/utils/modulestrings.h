// The module's resources: its string table and resource folder, loaded when the host sends the
// resource message and freed at the module's end.
#pragma once

#include "redov/core/string.h"
#include "veriri/resource.h"

// The module's one resource store.
ModuleResource& GetModuleResource();

// The module's resource string of id; the empty string while the module has no resources loaded
// or its table has no such string.
redov::String LoadModuleString(redov::Int32 id);

// The icon file of the module's resource folder as a bitmap with scale 1.0 (bitmap property 100),
// or null when it cannot be loaded; the caller frees it.
BaseBitmap* LoadModuleIcon(const char* file);
