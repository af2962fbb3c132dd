// Tag plugin registry: one record per registered tag plugin id.
#include "veriri/plugins.h"

#include "redov/core/hashmap.h"
#include "veriri/description.h"
#include "veriri/resource.h"

namespace
{
// Registered tag plugins by id. Plugins register and unregister while modules load and
// unload, on one thread.
redov::HashMap<Int32, TagPluginInfo>& GetTagPlugins()
{
  static redov::HashMap<Int32, TagPluginInfo> plugins;
  return plugins;
}

// Frees what a plugin record owns.
void ReleaseRecord(TagPluginInfo& info)
{
  BaseBitmap::Free(info.icon);
  if (!info.descriptionName.empty())
    (void)UnregisterDescription(info.id);
}
} // namespace

Bool RegisterTagPlugin(Int32 id, const String& name, Int32 info, DataAllocator allocator, const String& descriptionName,
                       const BaseBitmap* icon, Int32 level)
{
  redov::HashMap<Int32, TagPluginInfo>& plugins = GetTagPlugins();
  if (id <= 0 || !allocator || plugins.Contains(id))
    return false;
  TagPluginInfo record{id, name, info, allocator, descriptionName, nullptr, level};
  if (icon)
  {
    record.icon = icon->Clone();
    if (!record.icon)
      return false;
  }
  if (!descriptionName.empty() && !RegisterDescription(id, descriptionName))
  {
    BaseBitmap::Free(record.icon);
    return false;
  }
  if (plugins.Set(id, record).IsError())
  {
    ReleaseRecord(record);
    return false;
  }
  return true;
}

const TagPluginInfo* FindTagPlugin(Int32 id) { return GetTagPlugins().Find(id); }

Bool RemoveTagPlugin(Int32 id)
{
  redov::HashMap<Int32, TagPluginInfo>& plugins = GetTagPlugins();
  TagPluginInfo* record = plugins.Find(id);
  if (!record)
    return false;
  ReleaseRecord(*record);
  return plugins.Erase(id);
}

Int32 GetTagPluginCount() { return static_cast<Int32>(GetTagPlugins().GetCount()); }
