// Object plugins: object types a module registers with the host. Allocating an object of a
// registered type gives a host object whose behaviour comes from a plugin instance the module makes.
#pragma once

#include "veriri/nodedata.h"

class BaseBitmap;

// Info flag: the object builds output objects (the host asks it for them when evaluating).
inline constexpr Int32 OBJECT_GENERATOR = 4;

// One registered object plugin.
struct ObjectPluginInfo
{
  Int32 id = 0;
  String name;
  Int32 info = 0;
  DataAllocator allocator = nullptr;
  String description;
  BaseBitmap* icon = nullptr; // the host's own copy, or null
  Int32 diskLevel = 0;
};

// Registers an object plugin: the host keeps copies of the name, description name and icon (the
// caller frees its icon afterwards) and registers the description name for id. False, with a
// diagnostic line, for an id that is not positive or already registered, or a null allocator;
// false when memory runs out.
Bool RegisterObjectPlugin(Int32 id, const String& name, Int32 info, DataAllocator allocator, const String& description,
                          const BaseBitmap* icon, Int32 diskLevel);
// Removes a registration and its description name; objects of the type made before keep their
// instances. False when none.
Bool UnregisterObjectPlugin(Int32 id);
// The registration of id, or null.
const ObjectPluginInfo* FindObjectPlugin(Int32 id);
// Number of registered object plugins.
Int32 GetObjectPluginCount();
