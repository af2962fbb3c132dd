// Plugin tags: allocation through the plugin's callback and forwarding to the data object.
#include "plugintag.h"

#include "veriri/hostalloc.h"
#include "veriri/parametervalue.h"

PluginTag::PluginTag(const TagPluginInfo& info, NodeData* data) : BaseTag(info.id), _data(data), _level(info.level)
{
  // The data is attached to this tag as soon as the tag exists, so AllocPluginTag can call Init
  // with a tag the data already knows.
  NodeDataAttachment::Attach(*_data, this);
}

PluginTag::~PluginTag()
{
  // The tag owns its data: the data first gets Free with the tag still alive, and is then deleted,
  // so nobody else may delete it once the tag is built.
  _data->Free(this);
  HostDelete(_data);
}

Bool PluginTag::IsInstanceOf(Int32 type) const { return type == GetType() || _data->IsOfType(this, type); }

Bool PluginTag::Message(Int32 id, void* data)
{
  // The base tag sees every message first, but only the data's answer is returned.
  BaseTag::Message(id, data);
  return _data->Message(this, id, data);
}

Bool PluginTag::FollowsCountChange(Int32 id) const { return id == MSG_POINTS_CHANGED || id == MSG_POLYGONS_CHANGED; }

Bool PluginTag::ReadParameterValue(const ParamId& id, ParameterValue& value) const
{
  Int32 flags = 0;
  if (!_data->ReadParameter(this, id, value, flags))
    return false;
  // When the data sets DESCFLAGS_DONE it has read the value itself; otherwise the base tag reads
  // it. A false from the data fails the read with no fallback.
  return (flags & DESCFLAGS_DONE) != 0 || BaseTag::ReadParameterValue(id, value);
}

Bool PluginTag::WriteParameterValue(const ParamId& id, const ParameterValue& value)
{
  Int32 flags = 0;
  if (!_data->WriteParameter(this, id, value, flags))
    return false;
  return (flags & DESCFLAGS_DONE) != 0 || BaseTag::WriteParameterValue(id, value);
}

Bool PluginTag::ReadTagData(FileStream& stream, Int32 level) { return _data->Read(this, stream, level); }

Bool PluginTag::WriteTagData(FileStream& stream) const { return _data->Write(this, stream); }

Bool PluginTag::CopyDataTo(BaseTag* dest) const
{
  // dest is taken to be a PluginTag, so copies go only between tags of the same kind.
  PluginTag* target = static_cast<PluginTag*>(dest);
  return _data->CopyTo(target->_data, this, target);
}

BaseTag* AllocPluginTag(Int32 type)
{
  const TagPluginInfo* info = FindTagPlugin(type);
  if (!info)
    return nullptr;
  NodeData* data = info->allocator();
  if (!data)
    return nullptr;
  PluginTag* tag = HostNew<PluginTag>(*info, data);
  if (!tag)
  {
    // The tag could not be made, so data has no owner yet and is deleted here.
    HostDelete(data);
    return nullptr;
  }
  if (!data->Init(tag))
  {
    // Deleting the tag also frees and deletes data through the destructor, so data is not deleted
    // again.
    HostDelete(tag);
    return nullptr;
  }
  return tag;
}
