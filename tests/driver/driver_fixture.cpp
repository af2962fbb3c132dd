/*
 * Tests compare the host driver with the engine by turning an engine mesh into a host polygon
 * object and a host object back into a checked shell. PolygonObjectFromMesh collects triangles and
 * quads first and allocates the object with just those. It then appends the n-gons through
 * testsupport, so an object's polygon array holds only the mesh's plain polygons. ObjectShell
 * fetches a conversion state, reports on its mesh and releases the state, so a caller's cache
 * count is unchanged after it.
 */
#include "driver_fixture.h"

#include "tools/zoradero.h"
#include "utils/meshobject_sync.h"

namespace drivertest
{

testsupport::HostPtr<PolygonObject> PolygonObjectFromMesh(const redov::MeshObjectInterface& mesh)
{
  // Plain polygons are gathered before allocating because Alloc needs their count. N-gons are kept
  // apart and added only once the object exists.
  std::vector<CPolygon> plain;
  std::vector<std::vector<std::vector<Int32>>> ngons;
  for (redov::Int p = 0; p < mesh.GetPolygonCount(); ++p)
  {
    const redov::MeshPolygon& polygon = *mesh.GetPolygon(p);
    // A triangle fills the fourth slot with its third index, e.g. 0, 1, 2 is stored as 0, 1, 2, 2.
    // A polygon that is none of triangle, quad or n-gon is skipped.
    if (polygon.IsTriangle())
      plain.push_back(CPolygon{Int32(polygon[0]), Int32(polygon[1]), Int32(polygon[2]), Int32(polygon[2])});
    else if (polygon.IsQuad())
      plain.push_back(CPolygon{Int32(polygon[0]), Int32(polygon[1]), Int32(polygon[2]), Int32(polygon[3])});
    else if (polygon.IsNgon())
    {
      std::vector<std::vector<Int32>> outlines;
      for (Int32 outline = 0; outline < polygon.GetOutlineCount(); ++outline)
      {
        const redov::MeshValue* vertices = polygon.GetOutlineVertexPtr(outline);
        // Copies each outline's vertex values into an Int32 list, one list per outline, so holes
        // stay separate outlines.
        outlines.emplace_back(vertices, vertices + polygon.GetOutlineVertexCount(outline));
      }
      ngons.push_back(outlines);
    }
  }
  const Int32 pointCount = Int32(mesh.GetVertexCount());
  // The point count is the mesh's vertex count, so plain-polygon indices can be copied unchanged.
  testsupport::HostPtr<PolygonObject> object(PolygonObject::Alloc(pointCount, Int32(plain.size())));
  EXPECT_NE(object, nullptr);
  // When allocation fails, the recorded test failure stands and the null pointer is returned for
  // the caller to check.
  if (!object)
    return object;
  for (Int32 v = 0; v < pointCount; ++v)
    object->GetPointW()[v] = mesh.GetVertexPosition(v);
  for (size_t p = 0; p < plain.size(); ++p)
    object->GetPolygonW()[p] = plain[p];
  // N-gons go in only after the points and plain polygons are written.
  for (const auto& outlines : ngons)
    testsupport::AddOutlineNgon(object.get(), outlines);
  return object;
}

testsupport::ShellReport ObjectShell(PolygonObject& object)
{
  constexpr SYNCFLAGS flags = SYNCFLAGS::SYNCFLAGS_ALL | SYNCFLAGS::STATE_IMMEDIATE;
  redov::Result<PolyMeshState*> state = GetPolyMeshState(nullptr, &object, true, true, flags);
  EXPECT_TRUE(state.IsOk()) << (state.IsError() ? state.GetError().ToString() : std::string());
  // On error, an empty default report is returned and its checks fail in the caller.
  if (state.IsError())
    return {};
  PolyMeshState* converted = *state;
  // The report is taken before the release below, since converted is not touched after it.
  const testsupport::ShellReport report = testsupport::CheckShell(*converted->_object);
  EXPECT_TRUE(ReleasePolyMeshState(converted, true).IsOk());
  return report;
}

Int32 CountUpdates(const BaseList2D& object)
{
  Int32 count = 0;
  for (const Int32 id : object.GetMessageLog())
    count += id == MSG_UPDATE ? 1 : 0;
  return count;
}

ZoraderoSettings SettingsWithOffset(redov::Float64 offset)
{
  ZoraderoSettings settings;
  settings.offset = offset;
  return settings;
}

} // namespace drivertest
