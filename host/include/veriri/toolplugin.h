// Tool plugins: modeling tools a module registers with the host, each with the one instance the
// host calls for it.
#pragma once

#include "veriri/tooldata.h"

class BaseBitmap;

// One registered tool plugin.
struct ToolPluginInfo
{
  Int32 id = 0;
  String name;
  Int32 info = 0;
  BaseBitmap* icon = nullptr; // the host's own copy, or null
  String help;
  ToolData* instance = nullptr; // owned by the host
};

// Registers a tool plugin. The host takes ownership of instance in every case: a refused
// instance is destroyed before the answer. It keeps copies of the name, help string and icon
// (the caller frees its icon afterwards) and registers the description named by the
// instance's help symbol for id (when that symbol is not empty). False, with a diagnostic line,
// for an id that is not positive or already taken by a tool or object plugin, or a null
// instance; false when memory runs out.
Bool RegisterToolPlugin(Int32 id, const String& name, Int32 info, const BaseBitmap* icon, const String& help,
                        ToolData* instance);
// Removes a registration with its description name and destroys its instance. False when none.
Bool UnregisterToolPlugin(Int32 id);
// The registration of id (its instance is what the host calls), or null.
const ToolPluginInfo* FindToolPlugin(Int32 id);
// Number of registered tool plugins.
Int32 GetToolPluginCount();
