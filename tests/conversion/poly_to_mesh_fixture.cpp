#include "poly_to_mesh_fixture.h"

#include <algorithm>

#include "utils/poly_to_mesh.h"

namespace conversiontest
{

std::unique_ptr<Conversion> ConvertObject(PolygonObject* object, SYNCFLAGS flags, BaseDocument* doc)
{
  auto conversion = std::make_unique<Conversion>();
  EXPECT_TRUE(conversion->state.Init().IsOk());
  conversion->state._flags = flags;
  redov::Result<redov::MeshObjectRef> created = redov::MeshObjectRef::Create();
  EXPECT_TRUE(created.IsOk());
  if (created.IsOk())
    conversion->mesh = created.GetValue();
  conversion->result = redov::ConvertPolyToMeshObject(doc, object, conversion->mesh, conversion->state);
  return conversion;
}

std::vector<std::vector<redov::MeshValue>> NormalisedOutlines(std::vector<std::vector<redov::MeshValue>> outlines)
{
  for (std::vector<redov::MeshValue>& outline : outlines)
    std::rotate(outline.begin(), std::min_element(outline.begin(), outline.end()), outline.end());
  return outlines;
}

std::vector<std::vector<redov::MeshValue>> NormalisedOutlines(const redov::MeshPolygon& polygon)
{
  std::vector<std::vector<redov::MeshValue>> outlines;
  for (redov::Int32 o = 0; o < polygon.GetOutlineCount(); ++o)
  {
    const redov::MeshValue* first = polygon.GetOutlineVertexPtr(o);
    outlines.emplace_back(first, first + polygon.GetOutlineVertexCount(o));
  }
  return NormalisedOutlines(std::move(outlines));
}

} // namespace conversiontest
