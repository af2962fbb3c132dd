// Point-level animation on the way back: each key's points follow the vertex-index map, within
// both keys' points, and the saved copy of the track never outlives the conversion.
#include <gtest/gtest.h>

#include "back_fixture.h"
#include "redov/core/alloc.h"
#include "redov/core/parallelfor.h"
#include "redov/mesh/meshvaluetypes.h"
#include "support/host/tagfixtures.h"
#include "support/mesh_builder.h"
#include "utils/mesh_to_poly.h"
#include "utils/mesh_to_poly_animation.h"

using namespace redov;
using namespace backtest;
using testsupport::HostPtr;
using testsupport::MeshBuilder;

namespace
{

constexpr ParamId kKeyData{ID_POINTANIMATION_KEYDATA, DTYPE_POINTANIMATION};

// The points of key k of object's point-level animation.
std::vector<Vector> KeyPoints(const PolygonObject& object, Int32 k)
{
  AnimationTrack* track = object.FindAnimationTrack(ParamId{ID_POINTANIMATION_TRACK, 0});
  ParameterValue value;
  EXPECT_TRUE(track && track->GetCurve()->GetKey(k)->ReadParameterValue(kKeyData, value));
  VariableTag* points =
    GetPointAnimationPointTag(static_cast<PointAnimationData*>(value.GetCustomData(DTYPE_POINTANIMATION)));
  const Vector* data = points ? points->ReadableData<Tpoint>() : nullptr;
  return data ? std::vector<Vector>(data, data + points->GetElementCount()) : std::vector<Vector>();
}

// A strip of two quads (six vertices) whose map 1, of classId, holds source[v] per vertex.
MeshObjectRef StripWithSources(const char* classId, std::vector<Int32> source)
{
  MeshBuilder builder;
  builder.Grid(2, 1).JoinedMapOf<Int32>(classId, [source](MeshValue v) { return source[v]; });
  Result<MeshObjectRef> mesh = builder.Build();
  EXPECT_TRUE(mesh.IsOk()) << ErrorText(mesh);
  return std::move(mesh).GetValue();
}

// A four-point object with two point-level animation keys (point i of key k at (i, k, 0)).
HostPtr<PolygonObject> AnimatedObject()
{
  HostPtr<PolygonObject> object = testsupport::MakeQuadStrip(1);
  testsupport::AddPointAnimation(object.get(), 2);
  return object;
}

} // namespace

TEST(MeshToPolyAnimation, KeysTakeThePositionsOfThePointsTheirVerticesCameFrom)
{
  const auto run = ConvertBack(StripWithSources(MESHMAPCLASS_VERTEXINDEX, {2, 3, 0, 1, -1, 100}),
                               SYNCFLAGS::SYNCFLAGS_ALL, AnimatedObject());
  ASSERT_TRUE(run->result.IsOk()) << ErrorText(run->result);
  for (Int32 k = 0; k < 2; ++k)
  {
    SCOPED_TRACE("key " + std::to_string(k));
    // Vertices 4 (made by the engine) and 5 (naming a point the saved key lacks) keep what the
    // resized key holds.
    const std::vector<Vector> expected = {Vector(2, k, 0), Vector(3, k, 0), Vector(0, k, 0),
                                          Vector(1, k, 0), Vector(),        Vector()};
    EXPECT_EQ(KeyPoints(*run->object, k), expected);
  }
}

TEST(MeshToPolyAnimation, OnlyAVertexIndexMapRemapsKeys)
{
  MeshBuilder builder;
  builder.Grid(2, 1).JoinedMapOf<VertexWeight>(MESHMAPCLASS_WEIGHT,
                                               [](MeshValue v) { return VertexWeight{Float64(v)}; });
  const auto plain = ConvertBack(builder.Build().GetValue(), SYNCFLAGS::SYNCFLAGS_ALL, AnimatedObject());
  ASSERT_TRUE(plain->result.IsOk()) << ErrorText(plain->result);
  const std::vector<Vector> resized = {Vector(0, 1, 0), Vector(1, 1, 0), Vector(2, 1, 0),
                                       Vector(3, 1, 0), Vector(),        Vector()};
  EXPECT_EQ(KeyPoints(*plain->object, 1), resized);
}

TEST(MeshToPolyAnimation, KeysAreReadAndWrittenOnlyWithinTheirPoints)
{
  // The object keeps its four points while the mesh has six vertices naming points up to 100.
  HostPtr<PolygonObject> object = AnimatedObject();
  AnimationTrack* track = object->FindAnimationTrack(ParamId{ID_POINTANIMATION_TRACK, 0});
  AnimationTrackHandle saved(static_cast<AnimationTrack*>(track->GetClone(COPYFLAGS::NONE)));
  const MeshObjectRef mesh = StripWithSources(MESHMAPCLASS_VERTEXINDEX, {100, 0, -1, 2, 1, 3});
  ASSERT_TRUE(RemapPointAnimation(*mesh, object.get(), std::move(saved)).IsOk());
  const std::vector<Vector> expected = {Vector(0, 1, 0), Vector(0, 1, 0), Vector(2, 1, 0), Vector(2, 1, 0)};
  EXPECT_EQ(KeyPoints(*object, 1), expected);
}

TEST(MeshToPolyAnimation, KeyCountsThatDifferAreAnIllegalState)
{
  HostPtr<PolygonObject> object = AnimatedObject();
  HostPtr<PolygonObject> other = testsupport::MakeQuadStrip(1);
  const AnimationTrack* threeKeys = testsupport::AddPointAnimation(other.get(), 3);
  AnimationTrackHandle saved(static_cast<AnimationTrack*>(threeKeys->GetClone(COPYFLAGS::NONE)));
  const MeshObjectRef mesh = StripWithSources(MESHMAPCLASS_VERTEXINDEX, {0, 1, 2, 3, -1, -1});
  const Result<void> result = RemapPointAnimation(*mesh, object.get(), std::move(saved));
  ASSERT_TRUE(result.IsError());
  EXPECT_EQ(result.GetError().GetType(), ERROR_TYPE::ILLEGAL_STATE);
}

TEST(MeshToPolyAnimation, TheSavedTrackIsFreedWhenTheConversionFails)
{
  // A record whose tag is gone fails the conversion after the track was saved: once the run and its
  // object are gone, every block the run took has been given back, the saved copy of the track among
  // them. A first run fills what the process keeps for later runs.
  const auto failWithGoneTag = [] {
    const auto failed = ConvertBack(StripWithSources(MESHMAPCLASS_VERTEXINDEX, {0, 1, 2, 3, -1, -1}),
                                    SYNCFLAGS::SYNCFLAGS_ALL, AnimatedObject(), [](BackRun& r) {
                                      BaseTag* tag = r.object->CreateDataTag(Tvertexmap, 4);
                                      AppendRecord(r, 1, tag, Tvertexmap);
                                      BaseTag::Free(tag);
                                    });
    ASSERT_TRUE(failed->result.IsError());
    EXPECT_EQ(failed->result.GetError().GetMessage(), "ConvertMeshMapToTag: invalid BaseTag reference");
  };
  failWithGoneTag();
  Int live = GetLiveBlockCount();
  failWithGoneTag();
  EXPECT_EQ(GetLiveBlockCount(), live) << "a block of the failed run was kept";

  // Every allocation of a conversion fails in turn, serially so that they come in one order: each
  // failure is injected and leaves no block behind. It ends the conversion as running out of memory,
  // or, once the keys are being remapped, as a key that cannot be read or written; or it is one the
  // host absorbs (its log of messages) and the keys are remapped.
  Int allocations = 0;
  const auto convert = [&](Int failAt) {
    HostPtr<PolygonObject> object = AnimatedObject();
    const MeshObjectRef mesh = StripWithSources(MESHMAPCLASS_VERTEXINDEX, {3, 2, 1, 0, -1, -1});
    return ConvertBackFailingAt(failAt, allocations, mesh, SYNCFLAGS::SYNCFLAGS_ALL, std::move(object));
  };
  g_enableParallelFor = false;
  {
    const auto remapped = convert(0);
    ASSERT_TRUE(remapped->result.IsOk()) << ErrorText(remapped->result);
    EXPECT_EQ(KeyPoints(*remapped->object, 1)[0], Vector(3, 1, 0));
  }
  const Int reference = allocations;
  Int outOfMemory = 0;
  Int unreadKeys = 0;
  for (Int nth = 1; nth <= reference; ++nth)
  {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    live = GetLiveBlockCount();
    {
      const auto run = convert(nth);
      ASSERT_GE(allocations, nth) << "no allocation failed";
      if (run->result.IsOk())
      {
        EXPECT_EQ(KeyPoints(*run->object, 1)[0], Vector(3, 1, 0));
      }
      else if (run->result.GetError().GetType() == ERROR_TYPE::OUT_OF_MEMORY)
      {
        ++outOfMemory;
      }
      else
      {
        ++unreadKeys;
        EXPECT_EQ(run->result.GetError().GetType(), ERROR_TYPE::ILLEGAL_STATE) << ErrorText(run->result);
        EXPECT_EQ(run->result.GetError().GetMessage().rfind("RemapPointAnimation: point-level animation key", 0), 0u)
          << ErrorText(run->result);
      }
    }
    EXPECT_EQ(GetLiveBlockCount(), live) << "a block of the run was kept";
  }
  g_enableParallelFor = true;
  EXPECT_GT(outOfMemory, 0);
  EXPECT_GT(unreadKeys, 0);
}
