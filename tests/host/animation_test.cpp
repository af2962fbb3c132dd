// Point-level animation: the track by its parameter id, keys with point data, clones.
#include <gtest/gtest.h>

#include "support/host/hostfixtures.h"

using testsupport::AddPointAnimation;
using testsupport::HostPtr;
using testsupport::MakeQuadStrip;

namespace
{
// The point data held by a key's parameter, read through a parameter value.
Vector KeyPoint(AnimationKey* key, Int32 index)
{
  // Reads into a fresh value on each call; the key's data comes back as a custom value of kind
  // DTYPE_POINTANIMATION, and that point animation data holds one Tpoint record per point in its
  // point tag.
  ParameterValue value;
  EXPECT_TRUE(key->ReadParameterValue(ParamId{ID_POINTANIMATION_KEYDATA, DTYPE_POINTANIMATION}, value));
  PointAnimationData* data = static_cast<PointAnimationData*>(value.GetCustomData(DTYPE_POINTANIMATION));
  EXPECT_NE(data, nullptr);
  VariableTag* points = GetPointAnimationPointTag(data);
  EXPECT_NE(points, nullptr);
  // index must be below the point tag's element count; this check reports a key holding fewer
  // points than the index asked for.
  EXPECT_GT(points->GetElementCount(), index);
  return points->ReadableData<Tpoint>()[index];
}
} // namespace

TEST(HostPointAnimation, TrackKeysAndData)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  // An object starts without a point animation track; AddPointAnimation adds one, and the lookup
  // by its parameter id with sub id 0 then finds exactly that track.
  EXPECT_EQ(object->FindAnimationTrack(ParamId{ID_POINTANIMATION_TRACK, 0}), nullptr);
  AnimationTrack* track = AddPointAnimation(object.get(), 3);
  EXPECT_EQ(object->FindAnimationTrack(ParamId{ID_POINTANIMATION_TRACK, 0}), track);
  AnimationCurve* curve = track->GetCurve(1, true);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->GetKeyCount(), 3);
  // Keys are numbered from 0, so with three keys index 3 is past the end and answers null.
  EXPECT_EQ(curve->GetKey(3), nullptr);
  // The expectations in this file fit point i of key k holding (i, k, 0): key 2, point 3 gives (3,
  // 2, 0).
  EXPECT_EQ(KeyPoint(curve->GetKey(2), 3), Vector(3, 2, 0));

  // Writing the key parameter back stores a copy.
  ParameterValue value;
  ASSERT_TRUE(curve->GetKey(1)->ReadParameterValue(ParamId{ID_POINTANIMATION_KEYDATA, DTYPE_POINTANIMATION}, value));
  PointAnimationData* data = static_cast<PointAnimationData*>(value.GetCustomData(DTYPE_POINTANIMATION));
  // Changing the value that was read leaves the key alone, as the next check shows, so reading
  // hands out a copy of the data.
  data->GetPointTag()->WritableData<Tpoint>()[0] = Vector(9, 9, 9);
  EXPECT_EQ(KeyPoint(curve->GetKey(1), 0), Vector(0, 1, 0));
  // Only writing the value back replaces the key's data, after which its point 0 reads (9, 9, 9).
  ASSERT_TRUE(curve->GetKey(1)->WriteParameterValue(ParamId{ID_POINTANIMATION_KEYDATA, DTYPE_POINTANIMATION}, value));
  EXPECT_EQ(KeyPoint(curve->GetKey(1), 0), Vector(9, 9, 9));
  EXPECT_NE(GetPointAnimationTangentTag(data), nullptr);
  // Tangents come two per point, so the four points of the one-quad strip give 8.
  EXPECT_EQ(GetPointAnimationTangentTag(data)->GetElementCount(), 8);
}

TEST(HostPointAnimation, CloneIsIndependentAndFreed)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  AnimationTrack* track = AddPointAnimation(object.get(), 2);
  AnimationTrack* copy = static_cast<AnimationTrack*>(track->GetClone(COPYFLAGS::NONE));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetParamId().id, ID_POINTANIMATION_TRACK);
  EXPECT_EQ(copy->GetCurve()->GetKeyCount(), 2);
  EXPECT_EQ(KeyPoint(copy->GetCurve()->GetKey(1), 2), Vector(2, 1, 0));
  // Free takes the pointer by reference and sets it to null, which the next check relies on.
  AnimationTrack::Free(copy);
  EXPECT_EQ(copy, nullptr);

  // Cloning the whole object carries its tracks with it, so the clone answers its own point
  // animation track.
  HostPtr<BaseObject> objectClone(static_cast<BaseObject*>(object->GetClone(COPYFLAGS::NONE)));
  ASSERT_NE(objectClone->FindAnimationTrack(ParamId{ID_POINTANIMATION_TRACK, 0}), nullptr);
}

TEST(HostPointAnimation, MissingPiecesAnswerNull)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  AnimationTrack* track = AddPointAnimation(object.get(), 1);
  ParameterValue value;
  ASSERT_TRUE(
    track->GetCurve()->GetKey(0)->ReadParameterValue(ParamId{ID_POINTANIMATION_KEYDATA, DTYPE_POINTANIMATION}, value));
  PointAnimationData* data = static_cast<PointAnimationData*>(value.GetCustomData(DTYPE_POINTANIMATION));
  // Asking for any other custom kind answers null.
  EXPECT_EQ(value.GetCustomData(DTYPE_POINTANIMATION + 1), nullptr);
  data->DropTag(true);
  // Once the point tag is dropped the getter answers null for it, as it also does for null data.
  EXPECT_EQ(GetPointAnimationPointTag(data), nullptr);
  EXPECT_EQ(GetPointAnimationPointTag(nullptr), nullptr);
  // An unknown parameter id makes the read fail.
  EXPECT_FALSE(track->GetCurve()->GetKey(0)->ReadParameterValue(ParamId{42, 0}, value));
  // With the curve switched off, the track answers null for it.
  track->SetCurveMissing(true);
  EXPECT_EQ(track->GetCurve(), nullptr);
}

TEST(HostPointAnimation, KeysFollowTheObjectsPointCountChanges)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(1); // four points
  AnimationTrack* track = AddPointAnimation(object.get(), 2);
  AnimationKey* key = track->GetCurve()->GetKey(1);
  ParameterValue value;
  ASSERT_TRUE(key->ReadParameterValue(ParamId{ID_POINTANIMATION_KEYDATA, DTYPE_POINTANIMATION}, value));
  VariableTag* tangents =
    GetPointAnimationTangentTag(static_cast<PointAnimationData*>(value.GetCustomData(DTYPE_POINTANIMATION)));
  // Tangents are stored in pairs per point, point p at entries 2p and 2p + 1, so 2 * 3 + 1 = 7 is
  // point 3's second tangent.
  tangents->WritableData<Tpoint>()[2 * 3 + 1] = Vector(5, 5, 5); // second tangent of point 3
  ASSERT_TRUE(key->WriteParameterValue(ParamId{ID_POINTANIMATION_KEYDATA, DTYPE_POINTANIMATION}, value));

  // A resize keeps the first points and zero-fills the new ones.
  ASSERT_TRUE(object->ResizeObject(6, 1));
  // Point 3 keeps its value (3, 1, 0); point 5 is new and reads zero.
  EXPECT_EQ(KeyPoint(key, 3), Vector(3, 1, 0));
  EXPECT_EQ(KeyPoint(key, 5), Vector());

  // A remap moves every point (and its two tangents) to its new place and drops the unmapped ones.
  const Int32 pointMap[6] = {2, -1, 0, 1, -1, -1};
  // pointMap[i] is the new index of old point i, -1 dropping it: old 2 becomes 0, old 3 becomes 1,
  // old 0 becomes 2, and 3 matches the three points kept.
  ASSERT_TRUE(object->RemapElements(pointMap, 3, nullptr, 1));
  EXPECT_EQ(KeyPoint(key, 0), Vector(2, 1, 0));
  EXPECT_EQ(KeyPoint(key, 1), Vector(3, 1, 0));
  EXPECT_EQ(KeyPoint(key, 2), Vector(0, 1, 0));
  // The value read before is a copy taken before the remap, so it is read again.
  ASSERT_TRUE(key->ReadParameterValue(ParamId{ID_POINTANIMATION_KEYDATA, DTYPE_POINTANIMATION}, value));
  tangents = GetPointAnimationTangentTag(static_cast<PointAnimationData*>(value.GetCustomData(DTYPE_POINTANIMATION)));
  ASSERT_EQ(tangents->GetElementCount(), 6);
  // Old point 3's tangents moved to point 1, so its second tangent now sits at 2 * 1 + 1 = 3; the
  // count 6 is two tangents for each of three points.
  EXPECT_EQ(tangents->ReadableData<Tpoint>()[2 * 1 + 1], Vector(5, 5, 5));
}
