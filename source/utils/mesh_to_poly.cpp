#include "utils/mesh_to_poly.h"

using namespace redov;

Result<void> ConvertMeshToPolyObject(BaseDocument*, BaseThread*, MeshObjectInterface&, PolygonObject*, PolyMeshState&,
                                     Vector*, Vector*, MeshValue, Bool, Bool)
{
  return FunctionNotImplementedError("ConvertMeshToPolyObject: not implemented");
}

Result<void> ConvertVertices(MeshObjectInterface&, PolygonObject*, MeshMap&, MeshTranslation&, Bool, Vector*, Vector*)
{
  return FunctionNotImplementedError("ConvertVertices: not implemented");
}

Result<void> ConvertPolygons(BaseThread*, MeshObjectInterface&, PolygonObject*, MeshMap&, const BaseArray<UInt32>&,
                             const MeshValue&, PolyMeshState&)
{
  return FunctionNotImplementedError("ConvertPolygons: not implemented");
}
