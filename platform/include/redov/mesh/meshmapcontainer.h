// MeshMapContainer: a free-standing mesh map with its entry count (-1 after Reset: not initialised).
#pragma once

#include "redov/mesh/meshmap.h"

namespace redov
{

class MeshMapContainer
{
public:
  MeshMapContainer() = default;
  MeshMapContainer(MeshMapContainer&&) noexcept = default;
  MeshMapContainer& operator=(MeshMapContainer&&) noexcept = default;

  // Makes the map of meshMapClass with count entries holding the class default.
  Result<void> Init(const MeshMapClassInterface& meshMapClass, Int64 count, MESHMAPTYPE type);
  // Makes the map of the class registered under classId.
  Result<void> Init(const Id& classId, Int64 count, MESHMAPTYPE type);
  // Sets the entry count; a failure keeps the old count and entries. Fails when not initialised.
  Result<void> Resize(Int64 count);
  // Deep copy of another container, count included.
  Result<void> CopyFrom(const MeshMapContainer& source);
  // Frees the map; the count becomes -1.
  void Reset();

  // Entry count: 0 in a new container, -1 after Reset.
  Int64 GetCount() const { return _count; }
  // True once Init has succeeded (and until Reset).
  Bool IsInitialized() const { return _map.GetClass() != nullptr; }
  // The map for writing; an error when not initialised.
  Result<MeshMap*> GetWritableMeshMap();
  // The map for reading; an error when not initialised.
  Result<const MeshMap*> GetMeshMap() const;

private:
  MeshMap _map;
  Int64 _count = 0;
};

} // namespace redov
