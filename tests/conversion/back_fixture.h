// Fixtures for the way back from a mesh object to a polygon object: a run of the conversion into a
// fresh object, and the outlines of n-gon records and mesh n-gons in a form that compares directed
// outlines up to rotation and holes as a set.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/host/hostfixtures.h"
#include "utils/conversion.h"

namespace backtest
{

using redov::Int32;

// A polygon object written from a mesh, with the state the conversion used.
struct BackRun
{
  testsupport::HostPtr<PolygonObject> object;
  PolyMeshState state;
  redov::Result<void> result;
  bool withBounds = false; // the conversion is asked for the bounding box of the written points
  bool fromMesh = true;    // false: the object's points go into the position map when their count holds
  redov::Vector center;    // the bounding box, when asked for
  redov::Vector halfSize;
};

// Converts mesh into object (a new empty polygon object when null) with a state of flags whose
// mesh is mesh; records may be added to the state, and the run's switches set, by prepare before the
// run. doc (may be null) is the document and thread passed on.
std::unique_ptr<BackRun> ConvertBack(const redov::MeshObjectRef& mesh, SYNCFLAGS flags,
                                     testsupport::HostPtr<PolygonObject> object = nullptr,
                                     const std::function<void(BackRun&)>& prepare = nullptr,
                                     BaseDocument* doc = nullptr, BaseThread* thread = nullptr);

// ConvertBack with the failAt-th allocation of the conversion itself failing (0: none; those of the
// set-up and of prepare do not count); allocations receives the number the conversion made.
std::unique_ptr<BackRun> ConvertBackFailingAt(redov::Int failAt, redov::Int& allocations,
                                              const redov::MeshObjectRef& mesh, SYNCFLAGS flags,
                                              testsupport::HostPtr<PolygonObject> object = nullptr,
                                              const std::function<void(BackRun&)>& prepare = nullptr);

// Appends to the state a record tying mesh map meshMapIndex to tag (type, index); the record.
MapSyncInfo* AppendRecord(BackRun& run, Int32 meshMapIndex, BaseTag* tag, Int32 type, Int32 index = 0);

// Exchanges two maps of a mesh (so that a test can make any map the position map).
void SwapMaps(redov::MeshObjectInterface& mesh, redov::Int a, redov::Int b);

// Outlines as point lists: the hull first, then the holes sorted; each list rotated to start at
// its smallest point, its direction kept.
using Outlines = std::vector<std::vector<Int32>>;

// The outlines of n-gon record index of object.
Outlines RecordOutlines(const PolygonObject& object, Int32 index);

// The outlines of a mesh polygon (points = mesh vertices).
Outlines MeshOutlines(const redov::MeshPolygon& polygon);

// Text of a result's error (empty for success), for assertion messages.
std::string ErrorText(const redov::Result<void>& result);

} // namespace backtest
