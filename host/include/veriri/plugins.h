// Plugin registry of the host: tag plugins registered by id, with the callback that makes
// their data objects.
#pragma once

#include "veriri/nodedata.h"
#include "veriri/resource.h"

// Info flag of a tag plugin: the tag is shown in the tag menus.
inline constexpr Int32 TAG_VISIBLE = 1;
// Info flag of a tag plugin: the tag may be added more than once to an object.
inline constexpr Int32 TAG_MULTIPLE = 2;

// What the host keeps of one registered tag plugin.
struct TagPluginInfo
{
  Int32 id = 0;
  String name;
  Int32 info = 0;
  DataAllocator allocator = nullptr;
  String descriptionName;
  // The plugin's icon (the host's own), or null.
  BaseBitmap* icon = nullptr;
  // Disk level passed to the data's Read.
  Int32 level = 0;
};

// Registers a tag plugin; a non-empty description name is registered for id first. The
// host keeps an icon of its own when icon is given (the caller still owns icon). False for id <= 0, a null allocator,
// an id already taken by a plugin, or out of memory.
Bool RegisterTagPlugin(Int32 id, const String& name, Int32 info, DataAllocator allocator, const String& descriptionName,
                       const BaseBitmap* icon, Int32 level);
// The registered tag plugin under id, or null.
const TagPluginInfo* FindTagPlugin(Int32 id);
// Removes the tag plugin under id (and the description name it registered); false when none.
Bool RemoveTagPlugin(Int32 id);
// Number of registered tag plugins.
Int32 GetTagPluginCount();
