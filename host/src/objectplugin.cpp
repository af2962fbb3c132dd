// The registry of object plugins and the list of live plugin instances.
#include "veriri/objectplugin.h"

#include <mutex>

#include "pluginregistry.h"
#include "redov/core/assert.h"
#include "redov/core/newobj.h"
#include "veriri/description.h"
#include "veriri/icons.h"

namespace
{
// Registrations and their owning module ids are parallel arrays: plugins[i] and owners[i] are
// appended and erased together, so an index found in one is valid in the other.
struct PluginRegistry
{
  std::mutex mutex;
  redov::BaseArray<ObjectPluginInfo*> plugins;
  redov::BaseArray<String> owners; // module id that registered plugins[i] ("" outside a module load)
  // Copied into owners for each registration made while it is set.
  String registeringModule;
};

PluginRegistry& GetPluginRegistry()
{
  static PluginRegistry registry;
  return registry;
}

// Index of the registration of id, or -1 (registry locked by the caller).
redov::Int FindPluginIndex(const PluginRegistry& registry, Int32 id)
{
  for (redov::Int index = 0; index < registry.plugins.GetCount(); ++index)
  {
    if (registry.plugins[index]->id == id)
      return index;
  }
  return -1;
}

// Frees a registration with its icon.
void FreePluginInfo(ObjectPluginInfo*& info)
{
  if (info)
    BaseBitmap::Free(info->icon);
  redov::DeleteObj(info);
}

// Frees registration index with its description name and takes it out of the registry.
void ErasePlugin(PluginRegistry& registry, redov::Int index)
{
  ObjectPluginInfo* plugin = registry.plugins[index];
  // Only registrations with a description registered one, so only those unregister it.
  if (!plugin->description.empty())
    (void)UnregisterDescription(plugin->id);
  FreePluginInfo(plugin);
  (void)registry.plugins.Erase(index);
  (void)registry.owners.Erase(index);
}

// A registration holding copies of the arguments; null when memory runs out.
ObjectPluginInfo* MakePluginInfo(Int32 id, const String& name, Int32 info, DataAllocator allocator,
                                 const String& description, const BaseBitmap* icon, Int32 diskLevel)
{
  redov::Result<ObjectPluginInfo*> made = redov::NewObj<ObjectPluginInfo>();
  if (made.IsError())
    return nullptr;
  ObjectPluginInfo* plugin = made.GetValue();
  *plugin = ObjectPluginInfo{id, name, info, allocator, description, nullptr, diskLevel};
  if (icon)
  {
    plugin->icon = icon->Clone();
    if (!plugin->icon)
      FreePluginInfo(plugin);
  }
  return plugin;
}
} // namespace

Bool RegisterObjectPlugin(Int32 id, const String& name, Int32 info, DataAllocator allocator, const String& description,
                          const BaseBitmap* icon, Int32 diskLevel)
{
  // Ids must be positive and an allocator present, since AllocPluginObject makes every instance
  // through that allocator.
  if (id <= 0 || !allocator)
  {
    redov::WriteDiagnostic(
      redov::FormatString("RegisterObjectPlugin: plugin @ refused (invalid id or no allocator)", id));
    return false;
  }
  PluginRegistry& registry = GetPluginRegistry();
  // Holding the lock from the duplicate check through the appends keeps two registrations of one
  // id from both passing the check.
  std::lock_guard lock(registry.mutex);
  if (FindPluginIndex(registry, id) >= 0)
  {
    redov::WriteDiagnostic(redov::FormatString("RegisterObjectPlugin: plugin @ refused (id already registered)", id));
    return false;
  }
  ObjectPluginInfo* plugin = MakePluginInfo(id, name, info, allocator, description, icon, diskLevel);
  if (!plugin)
    return false;
  if (registry.plugins.Append(plugin).IsError())
  {
    FreePluginInfo(plugin);
    return false;
  }
  // If owners cannot grow, the plugin just appended is popped so both arrays keep equal length.
  if (registry.owners.Append(registry.registeringModule).IsError())
  {
    registry.plugins.Pop();
    FreePluginInfo(plugin);
    return false;
  }
  // The description is registered last, after both arrays hold the entry, so a failure rolls
  // everything back through ErasePlugin at the last index.
  if (!description.empty() && !RegisterDescription(id, description))
  {
    ErasePlugin(registry, registry.plugins.GetCount() - 1);
    return false;
  }
  return true;
}

Bool UnregisterObjectPlugin(Int32 id)
{
  PluginRegistry& registry = GetPluginRegistry();
  std::lock_guard lock(registry.mutex);
  // An unknown id answers false and changes nothing.
  const redov::Int index = FindPluginIndex(registry, id);
  if (index < 0)
    return false;
  ErasePlugin(registry, index);
  return true;
}

// The returned registration stays owned by the registry and is read after the lock is released;
// unregistering the id frees it.
const ObjectPluginInfo* FindObjectPlugin(Int32 id)
{
  PluginRegistry& registry = GetPluginRegistry();
  std::lock_guard lock(registry.mutex);
  const redov::Int index = FindPluginIndex(registry, id);
  return index < 0 ? nullptr : registry.plugins[index];
}

Int32 GetObjectPluginCount()
{
  PluginRegistry& registry = GetPluginRegistry();
  std::lock_guard lock(registry.mutex);
  // The lock makes the count consistent with a concurrent registration, but it can change as soon
  // as the call returns.
  return static_cast<Int32>(registry.plugins.GetCount());
}

void SetRegisteringModule(const String& module)
{
  PluginRegistry& registry = GetPluginRegistry();
  std::lock_guard lock(registry.mutex);
  // Each registration made while this is set records module as its owner, which IsPluginOfModule
  // and UnregisterPluginsOfModule later match.
  registry.registeringModule = module;
}

String GetRegisteringModule()
{
  PluginRegistry& registry = GetPluginRegistry();
  std::lock_guard lock(registry.mutex);
  return registry.registeringModule;
}

Bool IsPluginOfModule(Int32 id, const String& module)
{
  PluginRegistry& registry = GetPluginRegistry();
  std::lock_guard lock(registry.mutex);
  const redov::Int index = FindPluginIndex(registry, id);
  // The owner is compared only for a registered id; an unknown id answers false.
  return index >= 0 && registry.owners[index] == module;
}

void UnregisterPluginsOfModule(const String& module)
{
  PluginRegistry& registry = GetPluginRegistry();
  std::lock_guard lock(registry.mutex);
  // Walks backward so erasing an entry leaves the indices still to visit unchanged.
  for (redov::Int index = registry.plugins.GetCount() - 1; index >= 0; --index)
  {
    if (registry.owners[index] == module)
      ErasePlugin(registry, index);
  }
}
