// Mesh-object wrappers: polygon objects holding a mesh object in their node data.
#include "veriri/meshobjectwrapper.h"

#include "veriri/hostalloc.h"

MeshObjectWrapper* MeshObjectWrapper::Alloc(redov::MeshObjectRef mesh)
{
  MeshObjectWrapper* wrapper = HostNew<MeshObjectWrapper>();
  if (!wrapper)
    return nullptr;
  wrapper->_data = HostNew<MeshObjectWrapperData>();
  if (!wrapper->_data || !wrapper->InitPolygonObject(0, 0))
  {
    HostDelete(wrapper);
    return nullptr;
  }
  NodeDataAttachment::Attach(*wrapper->_data, wrapper);
  wrapper->_data->_mesh = std::move(mesh);
  return wrapper;
}

MeshObjectWrapper::~MeshObjectWrapper() { DropNodeData(); }

void MeshObjectWrapper::DropNodeData()
{
  HostDelete(_data);
  _data = nullptr;
}

// A copy holds a mesh of its own with the same content, so that editing a clone leaves the original
// as it was; null when memory runs out.
BaseObject* MeshObjectWrapper::AllocSameKind() const
{
  redov::MeshObjectRef copy;
  if (_data && _data->_mesh)
  {
    redov::Result<redov::MeshObjectRef> made = redov::MeshObjectRef::Create();
    if (made.IsError())
      return nullptr;
    copy = std::move(made).GetValue();
    if (copy->CopyFrom(*_data->_mesh).IsError())
      return nullptr;
  }
  return Alloc(std::move(copy));
}
