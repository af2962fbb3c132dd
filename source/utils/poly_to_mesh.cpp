#include "utils/poly_to_mesh.h"

namespace redov
{

Result<void> ConvertPolyToMeshObject(BaseDocument*, PolygonObject*, MeshObjectRef&, PolyMeshState&)
{
  return FunctionNotImplementedError("ConvertPolyToMeshObject: not implemented yet");
}

Result<void> ConvertVertices(PolygonObject*, MeshObjectInterface*, PolyMeshState&)
{
  return FunctionNotImplementedError("ConvertVertices: not implemented yet");
}

Result<void> ConvertPolygons(BaseDocument*, PolygonObject*, MeshObjectInterface*, BaseArray<MeshValue*>&,
                             BaseArray<UInt32>&, PolyMeshState&)
{
  return FunctionNotImplementedError("ConvertPolygons: not implemented yet");
}

Result<void> DropSmallNgons(PolygonObject*)
{
  return FunctionNotImplementedError("DropSmallNgons: not implemented yet");
}

} // namespace redov
