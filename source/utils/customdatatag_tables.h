// The two tables through which a custom data tag finds its class again: by class id (when it is
// read or initialised) and by tag plugin id (when it is attached to an object). The tag
// registration fills them; the tag's storage reads them.
#pragma once

#include "redov/core/hashmap.h"
#include "redov/mesh_misc/customdatatagclass.h"
#include "veriri/types.h"

// What a registered class id leads to: its mesh-map class instance and the class itself.
struct CustomDataTagClassEntry
{
  redov::StrongRef<redov::ClassObject> meshMapClass;
  redov::StrongRef<redov::CustomDataTagClassInterface> dataClass;
  // The host tag plugin id registered for the class.
  Int32 pluginId = 0;
};

// Class id -> mesh-map class instance and class (module-wide, made on first insertion).
redov::HashMap<redov::Id, CustomDataTagClassEntry>& GetCustomDataTagClasses();
// Tag plugin id -> class id (module-wide, made on first insertion).
redov::HashMap<Int32, redov::Id>& GetCustomDataTagPluginIds();
// The table entry of a class id, or null.
const CustomDataTagClassEntry* FindCustomDataTagClass(const redov::Id& classId);
// The class id registered for a tag plugin id, or null.
const redov::Id* FindCustomDataTagPluginClassId(Int32 pluginId);
