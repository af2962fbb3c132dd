/*
 * Runs the mesh-to-polygon conversion on a PolyMeshState set up as the conversion expects, and
 * reads outlines back from n-gon records and mesh polygons in one form for comparison. ConvertBack
 * prepares the state in a fixed order: Init, then the mesh and flags, then SetSource on the target
 * object, then the caller's prepare, then ConvertMeshToPolyObject. ConvertBackFailingAt puts its
 * allocation counting and failure injection at the end of prepare, so only the conversion's own
 * allocations are counted. AppendRecord adds to the state's record list and SwapMaps exchanges two
 * mesh maps, changing what a later run reads.
 */
#include "back_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "redov/core/alloc.h"
#include "utils/mesh_to_poly.h"

using namespace redov;

namespace backtest
{

namespace
{

// Rotates an outline to start at its smallest point.
std::vector<Int32> Canonical(std::vector<Int32> outline)
{
  // Rotation only, with the direction kept: {5, 2, 7} becomes {2, 7, 5}, so an outline walked the
  // other way still differs; an empty outline stays empty.
  if (!outline.empty())
    std::rotate(outline.begin(), std::min_element(outline.begin(), outline.end()), outline.end());
  return outline;
}

// Hull kept first, holes sorted.
Outlines Sorted(Outlines outlines)
{
  for (std::vector<Int32>& outline : outlines)
    outline = Canonical(std::move(outline));
  // Entry 0 is the hull and stays in place; holes carry no order, so they are sorted after each is
  // rotated.
  if (outlines.size() > 1)
    std::sort(outlines.begin() + 1, outlines.end());
  return outlines;
}

} // namespace

std::unique_ptr<BackRun> ConvertBack(const MeshObjectRef& mesh, SYNCFLAGS flags,
                                     testsupport::HostPtr<PolygonObject> object,
                                     const std::function<void(BackRun&)>& prepare, BaseDocument* doc,
                                     BaseThread* thread)
{
  auto run = std::make_unique<BackRun>();
  run->object = object ? std::move(object) : testsupport::HostPtr<PolygonObject>(PolygonObject::Alloc(0, 0));
  EXPECT_TRUE(run->state.Init().IsOk());
  run->state._object = mesh;
  run->state._flags = flags;
  EXPECT_TRUE(run->state.SetSource(run->object.get()).IsOk());
  // prepare runs after SetSource and before the conversion, so records and switches it sets are
  // seen by the run.
  if (prepare)
    prepare(*run);
  run->result = ConvertMeshToPolyObject(doc, thread, *mesh, run->object.get(), run->state,
                                        run->withBounds ? &run->center : nullptr,
                                        run->withBounds ? &run->halfSize : nullptr, 0, run->fromMesh, true);
  return run;
}

std::unique_ptr<BackRun> ConvertBackFailingAt(Int failAt, Int& allocations, const MeshObjectRef& mesh, SYNCFLAGS flags,
                                              testsupport::HostPtr<PolygonObject> object,
                                              const std::function<void(BackRun&)>& prepare)
{
  Int start = 0;
  auto run = ConvertBack(mesh, flags, std::move(object), [&](BackRun& r) {
    if (prepare)
      prepare(r);
    // Counting starts after the caller's prepare and the failure is armed last, so neither set-up
    // nor prepare allocations count.
    start = GetAllocCount();
    InjectAllocFailure(failAt);
  });
  allocations = GetAllocCount() - start;
  ClearAllocFailure();
  return run;
}

MapSyncInfo* AppendRecord(BackRun& run, Int32 meshMapIndex, BaseTag* tag, Int32 type, Int32 index)
{
  MapSyncInfo* record = AllocMapSyncInfo();
  EXPECT_NE(record, nullptr);
  if (!record)
    return nullptr;
  EXPECT_TRUE(run.state._mapSyncInfo.Append(record).IsOk());
  EXPECT_TRUE(record->Set(meshMapIndex, tag, -1, type, index).IsOk());
  return record;
}

void SwapMaps(MeshObjectInterface& mesh, Int a, Int b)
{
  MeshMap kept(std::move(*mesh.GetMeshMap(a)));
  *mesh.GetMeshMap(a) = std::move(*mesh.GetMeshMap(b));
  *mesh.GetMeshMap(b) = std::move(kept);
}

Outlines RecordOutlines(const PolygonObject& object, Int32 index)
{
  Outlines outlines;
  // No n-gon base, or no record at index, gives no outlines.
  const BaseArray<Int32>* points = object.GetNgonBase() ? object.GetNgonBase()->GetOutlinePoints(index) : nullptr;
  if (!points)
    return outlines;
  std::vector<Int32> current;
  for (const Int32 point : *points)
  {
    // NOTOK ends an outline: {0, 1, 2, 3, NOTOK, 4, 7, 6, 5} gives the hull 0 to 3 and the hole 4
    // to 7; a last outline without NOTOK is kept too.
    if (point != NOTOK)
    {
      current.push_back(point);
      continue;
    }
    outlines.push_back(current);
    current.clear();
  }
  if (!current.empty())
    outlines.push_back(current);
  return Sorted(std::move(outlines));
}

Outlines MeshOutlines(const MeshPolygon& polygon)
{
  Outlines outlines;
  for (Int32 o = 0; o < polygon.GetOutlineCount(); ++o)
  {
    const MeshValue* vertices = polygon.GetOutlineVertexPtr(o);
    outlines.emplace_back(vertices, vertices + polygon.GetOutlineVertexCount(o));
  }
  return Sorted(std::move(outlines));
}

std::string ErrorText(const Result<void>& result)
{
  return result.IsOk() ? std::string() : std::string(result.GetError().ToString().c_str());
}

} // namespace backtest
