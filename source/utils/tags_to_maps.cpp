#include "utils/tags_to_maps.h"

namespace redov
{

Result<void> BuildSupportedTagKinds(SupportedTagKinds&)
{
  return FunctionNotImplementedError("BuildSupportedTagKinds: not implemented yet");
}

Result<void> ConvertTagsToMeshMaps(BaseDocument*, PolygonObject*, MeshObjectInterface*, BaseArray<MeshValue*>&,
                                   BaseArray<UInt32>&, PolyMeshState&)
{
  return FunctionNotImplementedError("ConvertTagsToMeshMaps: not implemented yet");
}

Result<void> GetConvertTagsToMeshMapsInfo(PolyMeshState&, PolygonObject*, MeshObjectInterface*,
                                          const SupportedTagKinds&, BaseTag*&)
{
  return FunctionNotImplementedError("GetConvertTagsToMeshMapsInfo: not implemented yet");
}

Result<void> ConvertTagToMeshMap(PolygonObject*, MeshObjectInterface*, BaseArray<MeshValue*>&, BaseArray<UInt32>&,
                                 MapSyncInfo&)
{
  return FunctionNotImplementedError("ConvertTagToMeshMap: not implemented yet");
}

Result<void> GetConvertTagToMeshMapInfo(PolygonObject*, BaseTag*, Int32, MeshMap*, const MapSyncInfo&, BaseTag*,
                                        const void*&, Int32&, Bool&, BaseArray<Float32>&, Int32&, Int32&, Int32&)
{
  return FunctionNotImplementedError("GetConvertTagToMeshMapInfo: not implemented yet");
}

} // namespace redov
