// ModelingContext: the queue of one editing step (polygons and vertices waiting for removal).
#pragma once

#include "redov/core/indexset.h"

namespace redov
{

class MeshObjectInterface;

// Made per step on the stack. MeshObjectInterface::RemovePolygons only queues into it;
// MeshObjectInterface::Compact applies and empties the queue. The destructor asserts that nothing
// is left queued.
class ModelingContext
{
public:
  ModelingContext() = default;
  ~ModelingContext();
  ModelingContext(const ModelingContext&) = delete;
  ModelingContext& operator=(const ModelingContext&) = delete;

  // True when removals are waiting for Compact.
  Bool HasQueuedRemovals() const { return !_removedPolygons.IsEmpty() || !_vertexCandidates.IsEmpty(); }
  // The mesh the queue belongs to (null while nothing is queued).
  const MeshObjectInterface* GetMesh() const { return _mesh; }

private:
  friend class MeshObjectInterface;
  // Empties the queue.
  void Clear();

  const MeshObjectInterface* _mesh = nullptr;
  // Polygons queued for removal.
  IndexSet _removedPolygons;
  // Vertices of removed polygons queued for removal when no remaining polygon uses them.
  IndexSet _vertexCandidates;
};

} // namespace redov
