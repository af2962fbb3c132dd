/*
 * Keeps one MeshMap together with its element count, and Reset frees the map and sets the count to
 * -1. Init builds a new map from a class given directly or found by id, and stores map and count
 * only after the map's own Init succeeds. Resize, GetMeshMap and GetWritableMeshMap return an
 * error until the container is initialised.
 */
#include "redov/mesh/meshmapcontainer.h"

namespace redov
{

Result<void> MeshMapContainer::Init(const MeshMapClassInterface& meshMapClass, Int64 count, MESHMAPTYPE type)
{
  if (count < 0)
    return IllegalArgumentError(FormatString("MeshMapContainer::Init: invalid count @", count));
  // The map is built in a local first, so a failed Init or a negative count leaves _map and _count
  // as they were.
  MeshMap map;
  RETURN_IF_ERROR(map.Init(meshMapClass, type, count));
  _map = std::move(map);
  _count = count;
  return OK;
}

Result<void> MeshMapContainer::Init(const Id& classId, Int64 count, MESHMAPTYPE type)
{
  const MeshMapClassInterface* meshMapClass = FindMeshMapClass(classId);
  if (!meshMapClass)
    return IllegalArgumentError(FormatString("MeshMapContainer::Init: unknown mesh map class @", classId));
  return Init(*meshMapClass, count, type);
}

Result<void> MeshMapContainer::Resize(Int64 count)
{
  if (!IsInitialized())
    return IllegalStateError("MeshMapContainer::Resize: container not initialised");
  if (count < 0)
    return IllegalArgumentError(FormatString("MeshMapContainer::Resize: invalid count @", count));
  // The count is updated only after the map has resized, so a failed resize keeps the old count.
  RETURN_IF_ERROR(_map.Resize(count));
  _count = count;
  return OK;
}

Result<void> MeshMapContainer::CopyFrom(const MeshMapContainer& source)
{
  // Copying onto itself would make _map copy from itself, so it is skipped.
  if (this == &source)
    return OK;
  RETURN_IF_ERROR(_map.CopyFrom(source._map));
  // The count is copied only after the map copy succeeds.
  _count = source._count;
  return OK;
}

void MeshMapContainer::Reset()
{
  _map.Free();
  _count = -1;
}

Result<MeshMap*> MeshMapContainer::GetWritableMeshMap()
{
  if (!IsInitialized())
    return IllegalStateError("MeshMapContainer: not initialised");
  return &_map;
}

Result<const MeshMap*> MeshMapContainer::GetMeshMap() const
{
  if (!IsInitialized())
    return IllegalStateError("MeshMapContainer: not initialised");
  return static_cast<const MeshMap*>(&_map);
}

} // namespace redov
