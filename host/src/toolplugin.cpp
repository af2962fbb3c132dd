// The registry of tool plugins with the one instance the host keeps of each.
#include "veriri/toolplugin.h"

#include <mutex>

#include "pluginregistry.h"
#include "redov/core/assert.h"
#include "redov/core/newobj.h"
#include "veriri/description.h"
#include "veriri/icons.h"
#include "veriri/objectplugin.h"

namespace
{
struct ToolRegistry
{
  std::mutex mutex;
  redov::BaseArray<ToolPluginInfo*> tools;
  redov::BaseArray<String> owners; // module id that registered tools[i] ("" outside a module load)
};

ToolRegistry& GetToolRegistry()
{
  static ToolRegistry registry;
  return registry;
}

// Index of the registration of id, or -1 (registry locked by the caller).
redov::Int FindToolIndex(const ToolRegistry& registry, Int32 id)
{
  for (redov::Int index = 0; index < registry.tools.GetCount(); ++index)
  {
    if (registry.tools[index]->id == id)
      return index;
  }
  return -1;
}

// Destroys a tool instance the host owns; null is fine.
void DestroyInstance(ToolData*& instance)
{
  HostDelete(instance);
  instance = nullptr;
}

// Frees a registration with its icon and instance.
void FreeToolInfo(ToolPluginInfo*& info)
{
  if (info)
  {
    BaseBitmap::Free(info->icon);
    DestroyInstance(info->instance);
  }
  redov::DeleteObj(info);
}

// Frees registration index with its description name and takes it out of the registry.
void EraseTool(ToolRegistry& registry, redov::Int index)
{
  ToolPluginInfo* tool = registry.tools[index];
  (void)UnregisterDescription(tool->id);
  FreeToolInfo(tool);
  (void)registry.tools.Erase(index);
  (void)registry.owners.Erase(index);
}

// A registration holding copies of the arguments and owning instance; null when memory runs out
// (instance then destroyed).
ToolPluginInfo* MakeToolInfo(Int32 id, const String& name, Int32 info, const BaseBitmap* icon, const String& help,
                             ToolData* instance)
{
  redov::Result<ToolPluginInfo*> made = redov::NewObj<ToolPluginInfo>();
  if (made.IsError())
  {
    DestroyInstance(instance);
    return nullptr;
  }
  ToolPluginInfo* tool = made.GetValue();
  *tool = ToolPluginInfo{id, name, info, nullptr, help, instance};
  if (icon)
  {
    tool->icon = icon->Clone();
    if (!tool->icon)
      FreeToolInfo(tool);
  }
  return tool;
}

// Refuses a registration: destroys the instance and says why; false.
Bool Refuse(Int32 id, ToolData*& instance, const char* reason)
{
  DestroyInstance(instance);
  redov::WriteDiagnostic(redov::FormatString("RegisterToolPlugin: plugin @ refused (@)", id, reason));
  return false;
}
} // namespace

Bool RegisterToolPlugin(Int32 id, const String& name, Int32 info, const BaseBitmap* icon, const String& help,
                        ToolData* instance)
{
  if (id <= 0 || !instance)
    return Refuse(id, instance, "invalid id or no instance");
  if (FindObjectPlugin(id))
    return Refuse(id, instance, "id already registered");
  const String module = GetRegisteringModule();
  ToolRegistry& registry = GetToolRegistry();
  std::lock_guard lock(registry.mutex);
  if (FindToolIndex(registry, id) >= 0)
    return Refuse(id, instance, "id already registered");
  const String description = instance->GetHelpSymbol();
  ToolPluginInfo* tool = MakeToolInfo(id, name, info, icon, help, instance);
  if (!tool)
    return false;
  if (registry.tools.Append(tool).IsError())
  {
    FreeToolInfo(tool);
    return false;
  }
  if (registry.owners.Append(module).IsError())
  {
    registry.tools.Pop();
    FreeToolInfo(tool);
    return false;
  }
  if (!description.empty() && !RegisterDescription(id, description))
  {
    EraseTool(registry, registry.tools.GetCount() - 1);
    return false;
  }
  return true;
}

Bool UnregisterToolPlugin(Int32 id)
{
  ToolRegistry& registry = GetToolRegistry();
  std::lock_guard lock(registry.mutex);
  const redov::Int index = FindToolIndex(registry, id);
  if (index < 0)
    return false;
  EraseTool(registry, index);
  return true;
}

const ToolPluginInfo* FindToolPlugin(Int32 id)
{
  ToolRegistry& registry = GetToolRegistry();
  std::lock_guard lock(registry.mutex);
  const redov::Int index = FindToolIndex(registry, id);
  return index < 0 ? nullptr : registry.tools[index];
}

Int32 GetToolPluginCount()
{
  ToolRegistry& registry = GetToolRegistry();
  std::lock_guard lock(registry.mutex);
  return static_cast<Int32>(registry.tools.GetCount());
}

void UnregisterToolPluginsOfModule(const String& module)
{
  ToolRegistry& registry = GetToolRegistry();
  std::lock_guard lock(registry.mutex);
  for (redov::Int index = registry.tools.GetCount() - 1; index >= 0; --index)
  {
    if (registry.owners[index] == module)
      EraseTool(registry, index);
  }
}
