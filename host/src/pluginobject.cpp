// Objects of registered object plugins and the list of live plugin instances.
#include "pluginobject.h"

#include "lockedlist.h"
#include "pluginregistry.h"
#include "veriri/objectplugin.h"

namespace
{
// The live objects that hold a plugin instance.
LockedList<PluginObject>& GetLiveInstances()
{
  // Module unloading searches this list for every object still holding an instance of that
  // module's plugins.
  static LockedList<PluginObject> live;
  return live;
}
} // namespace

PluginObject::PluginObject(Int32 type, NodeData* data) : BaseObject(type), _data(data)
{
  NodeDataAttachment::Attach(*_data, this);
}

PluginObject::~PluginObject() { FreeInstance(); }

Bool PluginObject::Message(Int32 id, void* data)
{
  // The base handles the message first; an instance's answer wins, else the base's is returned.
  const Bool handled = BaseObject::Message(id, data);
  return _data ? _data->Message(this, id, data) : handled;
}

Bool PluginObject::CopyTo(BaseList2D* dest, COPYFLAGS flags) const
{
  if (!BaseObject::CopyTo(dest, flags))
    return false;
  NodeData* destData = dest->GetNodeData();
  // Succeeds without copying instance data when either side has no instance.
  return !_data || !destData || _data->CopyTo(destData, this, dest);
}

BaseObject* PluginObject::AllocSameKind() const
{
  // Once the plugin is unregistered, a plain BaseObject of the type is made instead.
  if (!FindObjectPlugin(GetType()))
    return HostNew<BaseObject>(GetType());
  return AllocPluginObject(GetType());
}

void PluginObject::FreeInstance()
{
  // _data is null after the first call, so a second call and the destructor do nothing.
  if (!_data)
    return;
  (void)GetLiveInstances().Remove(this);
  // Leaving the live list before Free means a module-wide sweep cannot find this object again.
  _data->Free(this);
  HostDelete(_data);
  _data = nullptr;
}

BaseObject* AllocPluginObject(Int32 type)
{
  const ObjectPluginInfo* plugin = FindObjectPlugin(type);
  if (!plugin)
    return nullptr;
  NodeData* data = plugin->allocator();
  if (!data)
    return nullptr;
  PluginObject* object = HostNew<PluginObject>(type, data);
  if (!object)
  {
    HostDelete(data);
    return nullptr;
  }
  // The object joins the live list before Init; on either failure deleting it runs FreeInstance,
  // which takes it off the list and frees data.
  if (!GetLiveInstances().Add(object) || !data->Init(object))
  {
    HostDelete(object);
    return nullptr;
  }
  return object;
}

void FreePluginInstancesOfModule(const String& module)
{
  auto ofModule = [&](const PluginObject* object) { return IsPluginOfModule(object->GetType(), module); };
  // Find is rerun after each FreeInstance, which removes that object from the list, so the loop
  // ends once no live object of the module holds an instance.
  while (PluginObject* object = GetLiveInstances().Find(ofModule))
    object->FreeInstance();
}

Bool IsGeneratorObject(const BaseObject* object)
{
  // An object whose instance was freed counts as no generator.
  if (!object || !object->GetNodeData())
    return false;
  const ObjectPluginInfo* plugin = FindObjectPlugin(object->GetType());
  return plugin && (plugin->info & OBJECT_GENERATOR) != 0;
}

BaseObject* BuildGeneratorOutput(BaseObject* object, HierarchyHelp* hh)
{
  // The instance is cast to ObjectData without a check, so object must be one IsGeneratorObject
  // accepts.
  return static_cast<ObjectData*>(object->GetNodeData())->BuildOutput(object, hh);
}
