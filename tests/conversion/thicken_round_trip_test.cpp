// Thickening between the two conversions: the offset surface carries every corner value of its
// source (UV seams kept), the caps carry none, and point-level animation follows the source points.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "back_fixture.h"
#include "redov/core/parallelfor.h"
#include "support/host/tagfixtures.h"
#include "tools/zoradero_thicken.h"
#include "utils/mesh_to_poly.h"
#include "utils/poly_to_mesh.h"

using namespace redov;
using namespace backtest;
using testsupport::HostPtr;

namespace
{

constexpr Float64 kOffset = 0.5;

// The UV a strip corner carries: its point's x and z, shifted by 10 in u from polygon 2 on (a seam).
Vector StripUV(const Vector& point, Int32 polygon)
{
  return Vector(point.x + (polygon >= 2 ? 10.0 : 0.0), point.z, 0.0);
}

// Thickens object in place: converted, thickened with caps and the source kept, written back.
void Thicken(BaseDocument* doc, PolygonObject* object)
{
  PolyMeshState state;
  ASSERT_TRUE(state.Init().IsOk());
  state._flags = SYNCFLAGS::SYNCFLAGS_ALL;
  ASSERT_TRUE(state.SetSource(object).IsOk());
  MeshObjectRef mesh = MeshObjectRef::Create().GetValue();
  ASSERT_TRUE(ConvertPolyToMeshObject(doc, object, mesh, state).IsOk());
  state._object = mesh;
  ZoraderoSettings settings;
  settings.offset = kOffset;
  const Result<void> thickened = ThickenMesh(mesh, settings, SelectionIndexList());
  ASSERT_TRUE(thickened.IsOk()) << ErrorText(thickened);
  mesh->SetChangeFlags(MESHCHANGEFLAGS::GEOMETRY);
  const Result<void> back =
    ConvertMeshToPolyObject(doc, nullptr, *mesh, object, state, nullptr, nullptr, 0, true, true);
  ASSERT_TRUE(back.IsOk()) << ErrorText(back);
}

} // namespace

TEST(ThickenRoundTrip, OffsetPolygonsCarryTheirSourcesCornerValuesAndCapsNone)
{
  for (const Bool parallel : {true, false})
  {
    SCOPED_TRACE(parallel ? "parallel" : "serial");
    g_enableParallelFor = parallel;
    HostPtr<BaseDocument> doc = testsupport::MakeDocument();
    PolygonObject* object = testsupport::InsertIntoDocument(doc.get(), testsupport::MakeQuadStrip(3));
    const Int32 sourcePoints = object->GetPointCount();
    const Int32 sourcePolygons = object->GetPolygonCount();
    testsupport::AddSeamUVWTag(object, 2);
    testsupport::AddPointAnimation(object, 2);
    Thicken(doc.get(), object);
    g_enableParallelFor = true;
    ASSERT_GT(object->GetPolygonCount(), 2 * sourcePolygons);

    // Every corner of a polygon lying in one surface carries the UV its source corner had.
    const Vector* points = object->GetPointR();
    const UVWStruct* uvs = object->GetTag(Tuvw)->ReadableData<Tuvw>();
    Int32 offsetPolygons = 0, caps = 0;
    for (Int32 q = 0; q < object->GetPolygonCount(); ++q)
    {
      const CPolygon& polygon = object->GetPolygonR()[q];
      const Int32 corners[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
      const Vector values[4] = {uvs[q].a, uvs[q].b, uvs[q].c, uvs[q].d};
      Int32 lifted = 0;
      for (const Int32 p : corners)
        lifted += std::abs(points[p].y) > 0.25;
      if (lifted != 0 && lifted != 4)
      {
        // A cap has no values of its own: where its point's source corners agree it reads their
        // joined value, at the seam (x = 2) it reads none.
        ++caps;
        for (Int32 j = 0; j < 4; ++j)
        {
          const Vector& point = points[corners[j]];
          EXPECT_EQ(values[j], point.x == 2.0 ? Vector() : StripUV(point, point.x > 2.0 ? 2 : 0))
            << "cap " << q << " corner " << j;
        }
        continue;
      }
      offsetPolygons += lifted == 4;
      // The source polygon is the strip's quad under the polygon's centre.
      const Int32 source = Int32(std::floor((points[polygon.a].x + points[polygon.c].x) / 2.0));
      for (Int32 j = 0; j < 4; ++j)
        EXPECT_EQ(values[j], StripUV(points[corners[j]], source)) << "polygon " << q << " corner " << j;
    }
    EXPECT_EQ(offsetPolygons, sourcePolygons);
    EXPECT_GT(caps, 0);

    // Point-level animation: source points keep their keyed positions, engine-made points get none.
    AnimationTrack* track = object->FindAnimationTrack(ParamId{ID_POINTANIMATION_TRACK, 0});
    ParameterValue value;
    ASSERT_TRUE(track->GetCurve()->GetKey(1)->ReadParameterValue(
      ParamId{ID_POINTANIMATION_KEYDATA, DTYPE_POINTANIMATION}, value));
    const VariableTag* keyPoints =
      GetPointAnimationPointTag(static_cast<PointAnimationData*>(value.GetCustomData(DTYPE_POINTANIMATION)));
    ASSERT_EQ(keyPoints->GetElementCount(), object->GetPointCount());
    for (Int32 p = 0; p < object->GetPointCount(); ++p)
      EXPECT_EQ(keyPoints->ReadableData<Tpoint>()[p], p < sourcePoints ? Vector(p, 1, 0) : Vector()) << "point " << p;
  }
}
