/*
 * Helpers for polygon-to-mesh tests: ConvertObject runs the conversion on a freshly initialised
 * state and mesh and keeps both with the result, and ConvertPrintingDumps wraps it with debug
 * preferences to capture the console output. NormalisedOutlines rotates outlines so that polygons
 * compare regardless of start vertex. CustomDataClasses registers the custom data tags for a
 * scope, which the Float64 tag builders and MakeAllKindsObjectWithCustomData need. The remaining
 * functions build pentagon objects whose n-gon records are written from raw codes.
 */
#include "poly_to_mesh_fixture.h"

#include <algorithm>

#include "support/host/hostfixtures.h"
#include "utils/customdatatag.h"
#include "utils/customdatatag_registration.h"
#include "utils/customdatataglib.h"
#include "utils/poly_to_mesh.h"
#include "veriri/preferences.h"

namespace conversiontest
{

std::unique_ptr<Conversion> ConvertObject(PolygonObject* object, SYNCFLAGS flags, BaseDocument* doc)
{
  auto conversion = std::make_unique<Conversion>();
  EXPECT_TRUE(conversion->state.Init().IsOk());
  conversion->state._flags = flags;
  redov::Result<redov::MeshObjectRef> created = redov::MeshObjectRef::Create();
  EXPECT_TRUE(created.IsOk());
  // If the mesh cannot be created, the conversion still runs with a default reference and reports
  // through result.
  if (created.IsOk())
    conversion->mesh = created.GetValue();
  conversion->result = redov::ConvertPolyToMeshObject(doc, object, conversion->mesh, conversion->state);
  return conversion;
}

std::vector<std::string> ConvertPrintingDumps(PolygonObject* object, bool tags, bool translation)
{
  // Clearing first means the returned lines come from this conversion only.
  ClearConsole();
  testsupport::SetDebugPreferences(true, tags, translation);
  std::unique_ptr<Conversion> conversion = ConvertObject(object, SYNCFLAGS::SYNCFLAGS_ALL);
  // Preferences are reset before the result check, so a failed check does not leave the dump
  // switches on.
  testsupport::ClearDebugPreferences();
  EXPECT_TRUE(conversion->result.IsOk()) << conversion->Error();
  // The lines are copied before the console is cleared again.
  std::vector<std::string> lines(GetConsoleLines().begin(), GetConsoleLines().end());
  ClearConsole();
  return lines;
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
    // Relies on each outline's vertices lying contiguously from GetOutlineVertexPtr.
    outlines.emplace_back(first, first + polygon.GetOutlineVertexCount(o));
  }
  return NormalisedOutlines(std::move(outlines));
}

CustomDataClasses::CustomDataClasses()
{
  EXPECT_TRUE(testsupport::RegisterTestCustomDataClasses().IsOk());
  EXPECT_TRUE(RegisterCustomDataTagDescription());
  EXPECT_TRUE(RegisterCustomDataTags().IsOk());
  EXPECT_TRUE(InstallCustomDataTagLib());
}

CustomDataClasses::~CustomDataClasses()
{
  // Tag registrations are freed before the test classes they refer to are unregistered.
  FreeCustomDataTagRegistrations();
  testsupport::UnregisterTestCustomDataClasses();
}

namespace
{

// A new Float64 custom data tag last on object, its storage made for mode (0 points, 1 polygons).
BaseTag* AttachFloatTag(PolygonObject* object, redov::Int32 mode)
{
  BaseTag* tag = BaseTag::Alloc(testsupport::FLOAT_TAG_ID);
  EXPECT_NE(tag, nullptr);
  if (!tag)
    return nullptr;
  // The tag is put on the object before InitData, and storage is sized from the point count for
  // mode 0 and from the polygon count otherwise.
  object->InsertTagLast(tag);
  CustomDataTagData* data = dynamic_cast<CustomDataTagData*>(tag->GetNodeData());
  const redov::Int64 count = mode == 0 ? object->GetPointCount() : object->GetPolygonCount();
  EXPECT_TRUE(data && data->InitData(tag, redov::Id(testsupport::FLOAT_CLASS_ID), count, mode).IsOk());
  return tag;
}

} // namespace

BaseTag* AddCustomPointTag(PolygonObject* object, const std::function<redov::Float64(redov::Int32 point)>& value)
{
  BaseTag* tag = AttachFloatTag(object, 0);
  // A null tag skips the loop, so the caller simply gets null back.
  for (redov::Int32 i = 0; tag && i < object->GetPointCount(); ++i)
  {
    const redov::Float64 v = value(i);
    CustomDataTagLib::SetPointValue(tag, &v, i);
  }
  return tag;
}

BaseTag* AddCustomCornerTag(
  PolygonObject* object,
  const std::function<redov::Float64(redov::Int32 polygon, redov::Int32 corner, redov::Int32 point)>& value)
{
  BaseTag* tag = AttachFloatTag(object, 1);
  for (redov::Int32 p = 0; tag && p < object->GetPolygonCount(); ++p)
  {
    const CPolygon& polygon = object->GetPolygonR()[p];
    const redov::Int32 points[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
    // All four corners are written, a triangle's d included, each with the point it names.
    for (redov::Int32 k = 0; k < 4; ++k)
    {
      const redov::Float64 v = value(p, k, points[k]);
      CustomDataTagLib::SetValue(tag, &v, p, k);
    }
  }
  return tag;
}

testsupport::AllKindsObject MakeAllKindsObjectWithCustomData()
{
  testsupport::AllKindsObject all = testsupport::MakeAllKindsObject();
  AddCustomPointTag(all.object, [](redov::Int32 point) { return 0.25 * point + 1.0; });
  AddCustomCornerTag(all.object, [](redov::Int32 polygon, redov::Int32, redov::Int32 point) {
    // Polygon 3 with a corner at point 5 gets 105; polygons 0 and 1 just get the point.
    return point + (polygon >= 2 ? 100.0 : 0.0);
  });
  return all;
}

redov::UInt32 NgonCode(redov::Int32 polygon, redov::Int32 side, redov::UInt32 flags)
{
  // Side sits in the low two bits and the polygon index above them: NgonCode(1, 3) is 4 | 3 = 7. A
  // side above 3 would spill into the polygon bits.
  return static_cast<redov::UInt32>(polygon) << 2 | static_cast<redov::UInt32>(side) | flags;
}

void AddNgonRecord(PolygonObject* object, const std::vector<redov::UInt32>& codes)
{
  // ASSERT returns early, so no record is created when the n-gon base cannot be built.
  ASSERT_NE(object->GetAndBuildNgon(), nullptr);
  ASSERT_TRUE(object->GetNgonBase()->Create(codes.data(), static_cast<redov::Int32>(codes.size())));
}

testsupport::HostPtr<PolygonObject> PentagonPoints(const std::vector<CPolygon>& polygons)
{
  testsupport::HostPtr<PolygonObject> object =
    testsupport::MakePolygonObject({redov::Vector(0, 0, 0), redov::Vector(0, 0, 2), redov::Vector(2, 0, 2),
                                    redov::Vector(3, 0, 1), redov::Vector(2, 0, 0)},
                                   {});
  // The object starts with points and no polygons and is resized before the polygons are copied
  // in.
  EXPECT_TRUE(object->ResizeObject(5, static_cast<redov::Int32>(polygons.size())));
  std::copy(polygons.begin(), polygons.end(), object->GetPolygonW());
  return object;
}

std::vector<CPolygon> TriangleSide3Members() { return {CPolygon{0, 1, 2, 4}, CPolygon{3, 4, 2, 2}}; }

std::vector<redov::UInt32> TriangleSide3Codes()
{
  // Walks the outline: polygon 0 side 0 (0-1), side 1 (1-2), triangle side 3 (2-3), triangle side
  // 0 (3-4), polygon 0 side 3 (4-0).
  return {NgonCode(0, 0), NgonCode(0, 1), NgonCode(1, 3), NgonCode(1, 0), NgonCode(0, 3)};
}

testsupport::HostPtr<PolygonObject> TriangleSide3Pentagon()
{
  testsupport::HostPtr<PolygonObject> object = PentagonPoints(TriangleSide3Members());
  // The record is added only after the polygons it names exist.
  AddNgonRecord(object.get(), TriangleSide3Codes());
  return object;
}

} // namespace conversiontest
