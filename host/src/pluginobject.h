// Objects of registered object plugins: each owns the instance its plugin's allocator made and
// forwards the host's calls to it.
#pragma once

#include "pluginregistry.h"
#include "veriri/baseobject.h"
#include "veriri/objectdata.h"

class PluginObject : public BaseObject
{
public:
  // An object of type holding data (owned; made by the plugin's allocator).
  PluginObject(Int32 type, NodeData* data);
  ~PluginObject() override;

  NodeData* GetNodeData() const override { return _data; }
  // Logs the message, then the instance answers it.
  Bool Message(Int32 id, void* data = nullptr) override;
  // Copies the base data, then lets the instance copy its own onto dest's instance.
  Bool CopyTo(BaseList2D* dest, COPYFLAGS flags) const override;
  // Destroys the instance (the object keeps its data and children, without behaviour).
  void FreeInstance();

protected:
  // A new object of the same plugin type with its own instance; a plain object of the type once the
  // plugin is no longer registered (its module was unloaded).
  BaseObject* AllocSameKind() const override;

private:
  NodeData* _data = nullptr;
};
