// Tags of registered tag plugins: each owns the data object its plugin's allocation
// callback made and forwards every call to it.
#pragma once

#include "veriri/basetag.h"
#include "veriri/nodedata.h"
#include "veriri/plugins.h"

class PluginTag : public BaseTag
{
public:
  // A tag of plugin info's type holding data (owned; made by the plugin's callback).
  PluginTag(const TagPluginInfo& info, NodeData* data);
  ~PluginTag() override;

  NodeData* GetNodeData() const override { return _data; }
  // The tag's own type, or a type its data counts itself an instance of.
  Bool IsInstanceOf(Int32 type) const override;
  Bool Message(Int32 id, void* data = nullptr) override;
  // The data answers count changes; a false answer then fails the object's resize.
  Bool FollowsCountChange(Int32 id) const override;
  Bool ReadParameterValue(const ParamId& id, ParameterValue& value) const override;
  Bool WriteParameterValue(const ParamId& id, const ParameterValue& value) override;

  Bool ReadTagData(FileStream& stream, Int32 level) override;
  Bool WriteTagData(FileStream& stream) const override;
  Int32 GetTagDiskLevel() const override { return _level; }

protected:
  Bool CopyDataTo(BaseTag* dest) const override;

private:
  NodeData* _data = nullptr;
  Int32 _level = 0;
};

// A new plugin tag of the registered plugin type, its data made and initialised; null when
// type is not a registered plugin, memory runs out, or the data's Init fails.
BaseTag* AllocPluginTag(Int32 type);
