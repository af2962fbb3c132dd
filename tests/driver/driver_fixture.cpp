#include "driver_fixture.h"

#include <limits>

#include "support/host/tagfixtures.h"
#include "tools/zoradero.h"
#include "utils/meshobject_sync.h"
#include "veriri/selectiontag.h"
#include "veriri/variabletag.h"

namespace drivertest
{

namespace
{

TagCopy CopyTag(const BaseTag& tag)
{
  TagCopy copy;
  copy.type = tag.GetType();
  copy.count = tag.GetElementCount();
  if (const auto* variable = dynamic_cast<const VariableTag*>(&tag))
  {
    const auto* data = static_cast<const unsigned char*>(variable->GetLowlevelDataAddressR());
    const size_t size = static_cast<size_t>(variable->GetElementSize()) * static_cast<size_t>(copy.count);
    if (data)
      copy.bytes.assign(data, data + size);
  }
  if (const auto* selection = dynamic_cast<const SelectionTag*>(&tag))
    copy.selected = SelectedIndices(*selection->GetBaseSelect());
  return copy;
}

} // namespace

std::vector<Int32> SelectedIndices(const BaseSelect& select)
{
  std::vector<Int32> indices;
  for (Int32 segment = 0; segment < select.GetSegments(); ++segment)
  {
    Int32 first = 0;
    Int32 last = 0;
    if (!select.GetRange(segment, std::numeric_limits<Int32>::max(), &first, &last))
      continue;
    for (Int32 index = first; index <= last; ++index)
      indices.push_back(index);
  }
  return indices;
}

ObjectCopy CopyObject(const PolygonObject& object)
{
  ObjectCopy copy;
  const redov::Vector* points = object.GetPointR();
  for (Int32 i = 0; points && i < object.GetPointCount(); ++i)
    copy.points.push_back(points[i]);
  const CPolygon* polygons = object.GetPolygonR();
  for (Int32 i = 0; polygons && i < object.GetPolygonCount(); ++i)
    copy.polygons.push_back({polygons[i].a, polygons[i].b, polygons[i].c, polygons[i].d});
  copy.ngonCount = object.CountNgons();
  for (Int32 set = 0; set < static_cast<Int32>(SELECTIONSET::COUNT); ++set)
  {
    const BaseSelect* select = object.GetSelection(static_cast<SELECTIONSET>(set));
    copy.sets.push_back(select ? SelectedIndices(*select) : std::vector<Int32>{-1});
  }
  for (const BaseTag* tag = object.GetFirstTag(); tag; tag = tag->GetNext())
    copy.tags.push_back(CopyTag(*tag));
  return copy;
}

testsupport::HostPtr<PolygonObject> PolygonObjectFromMesh(const redov::MeshObjectInterface& mesh)
{
  std::vector<CPolygon> plain;
  std::vector<std::vector<std::vector<Int32>>> ngons;
  for (redov::Int p = 0; p < mesh.GetPolygonCount(); ++p)
  {
    const redov::MeshPolygon& polygon = *mesh.GetPolygon(p);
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
        outlines.emplace_back(vertices, vertices + polygon.GetOutlineVertexCount(outline));
      }
      ngons.push_back(outlines);
    }
  }
  const Int32 pointCount = Int32(mesh.GetVertexCount());
  testsupport::HostPtr<PolygonObject> object(PolygonObject::Alloc(pointCount, Int32(plain.size())));
  EXPECT_NE(object, nullptr);
  if (!object)
    return object;
  for (Int32 v = 0; v < pointCount; ++v)
    object->GetPointW()[v] = mesh.GetVertexPosition(v);
  for (size_t p = 0; p < plain.size(); ++p)
    object->GetPolygonW()[p] = plain[p];
  for (const auto& outlines : ngons)
    testsupport::AddOutlineNgon(object.get(), outlines);
  return object;
}

testsupport::ShellReport ObjectShell(PolygonObject& object)
{
  constexpr SYNCFLAGS flags = SYNCFLAGS::SYNCFLAGS_ALL | SYNCFLAGS::STATE_IMMEDIATE;
  redov::Result<PolyMeshState*> state = GetPolyMeshState(nullptr, &object, true, true, flags);
  EXPECT_TRUE(state.IsOk()) << (state.IsError() ? state.GetError().ToString() : std::string());
  if (state.IsError())
    return {};
  PolyMeshState* converted = *state;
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

Subject AllKinds()
{
  testsupport::AllKindsObject allKinds = testsupport::MakeAllKindsObject();
  return Subject{std::move(allKinds.doc), allKinds.object};
}

} // namespace drivertest
