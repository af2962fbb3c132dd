// Mesh-object wrapper: a polygon object of the older host generations that also holds a platform
// mesh object in its node data. Conversions that meet one work on that mesh instead of making one.
#pragma once

#include "redov/mesh/meshobject.h"
#include "veriri/nodedata.h"
#include "veriri/polygonobject.h"

// Host type of the mesh-object wrapper.
inline constexpr Int32 OmeshObjectWrapper = 1001093;

// Node data of a wrapper: the counted reference to the mesh object it holds (may be null).
class MeshObjectWrapperData : public NodeData
{
public:
  redov::MeshObjectRef _mesh;
};

// A polygon object of type OmeshObjectWrapper whose node data holds a mesh object. Its points and
// polygons are those of any polygon object; the mesh lives beside them.
class MeshObjectWrapper : public PolygonObject
{
  template <typename T, typename... ARGS>
  friend T* HostNew(ARGS&&... args);

public:
  // A wrapper without points or polygons holding mesh (null allowed) in new node data; null when
  // memory runs out.
  static MeshObjectWrapper* Alloc(redov::MeshObjectRef mesh);

  ~MeshObjectWrapper() override;
  Bool IsInstanceOf(Int32 type) const override
  {
    return type == OmeshObjectWrapper || PolygonObject::IsInstanceOf(type);
  }
  // The wrapper's node data, or null once it was dropped.
  NodeData* GetNodeData() const override { return _data; }
  // Test switch: frees the node data, as a wrapper whose data could not be made has none.
  void DropNodeData();

protected:
  MeshObjectWrapper() : PolygonObject(OmeshObjectWrapper) {}
  BaseObject* AllocSameKind() const override;

private:
  MeshObjectWrapperData* _data = nullptr;
};
