#include "utils/mesh_to_poly_maps.h"

using namespace redov;

Result<void> ConvertMeshMapsToTags(BaseDocument*, BaseThread*, const MeshObjectInterface&, PolygonObject*,
                                   PolyMeshState&)
{
  return FunctionNotImplementedError("ConvertMeshMapsToTags: not implemented");
}

Result<void> ConvertMeshMapToTag(BaseDocument*, BaseThread*, const MeshObjectInterface&, PolygonObject*, PolyMeshState&,
                                 const MapSyncInfo&)
{
  return FunctionNotImplementedError("ConvertMeshMapToTag: not implemented");
}

Result<void> GetConvertMeshMapToTagInfo(PolygonObject*, BaseTag*, Int32, const MapSyncInfo&, iCustomDataTag*, void*&,
                                        const void*&, BaseArray<Float32>&, MORPHDATATYPE&, Int32&, Int32&)
{
  return FunctionNotImplementedError("GetConvertMeshMapToTagInfo: not implemented");
}

Result<void> ConvertMeshMapToTagImmediate(BaseThread*, const MeshMap&, VariableTag*, const CPolygon*, Int32,
                                          const MeshTranslation&)
{
  return FunctionNotImplementedError("ConvertMeshMapToTagImmediate: not implemented");
}

Result<void> ConvertDisjointCustomData(BaseThread*, const MeshObjectInterface&, const MeshMap*, iCustomDataTag*, UInt32,
                                       const CPolygon*, const MeshTranslation&)
{
  return FunctionNotImplementedError("ConvertDisjointCustomData: not implemented");
}
