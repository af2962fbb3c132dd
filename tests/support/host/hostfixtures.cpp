// Fixture builders on the host layer.
#include "support/host/hostfixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace testsupport
{

// Allocates exactly as many points and polygons as the lists hold, then copies them in list order,
// so element i of each list becomes point or polygon i. If allocation fails, it records a test
// failure and returns an empty pointer so the caller can stop.
HostPtr<PolygonObject> MakePolygonObject(std::initializer_list<Vector> points, std::initializer_list<CPolygon> polygons,
                                         Int32 type)
{
  PolygonObject* object =
    PolygonObject::Alloc(static_cast<Int32>(points.size()), static_cast<Int32>(polygons.size()), type);
  EXPECT_NE(object, nullptr);
  if (!object)
    return nullptr;
  // The one index serves both copy loops, so it must be reset between them.
  Int32 i = 0;
  for (const Vector& point : points)
    object->GetPointW()[i++] = point;
  i = 0;
  for (const CPolygon& polygon : polygons)
    object->GetPolygonW()[i++] = polygon;
  return HostPtr<PolygonObject>(object);
}

HostPtr<PolygonObject> MakeQuadStrip(Int32 count)
{
  // A strip of count quads needs count + 1 columns of two points each; for example, count 2 gives
  // 6 points and 2 polygons, and count 0 gives 2 points and no polygons.
  PolygonObject* object = PolygonObject::Alloc(2 * count + 2, count);
  EXPECT_NE(object, nullptr);
  if (!object)
    return nullptr;
  Vector* points = object->GetPointW();
  for (Int32 i = 0; i <= count; ++i)
  {
    // Column i holds point 2i at z 0 and point 2i + 1 at z 1; for i = 1 these are (1, 0, 0) and
    // (1, 0, 1).
    points[2 * i] = Vector(i, 0.0, 0.0);
    points[2 * i + 1] = Vector(i, 0.0, 1.0);
  }
  CPolygon* polygons = object->GetPolygonW();
  // Quad i runs from column i bottom to top, then column i + 1 top to bottom; for i = 1 that is 2,
  // 3, 5, 4.
  for (Int32 i = 0; i < count; ++i)
    polygons[i] = CPolygon{2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2};
  return HostPtr<PolygonObject>(object);
}

Int32 AddOutlineNgon(PolygonObject* object, const std::vector<std::vector<Int32>>& outlines)
{
  // The list is resized first so each lists[i] exists before points are appended to it; outline
  // order, hull first, is kept.
  redov::BaseArray<redov::BaseArray<Int32>> lists;
  EXPECT_TRUE(lists.Resize(static_cast<Int>(outlines.size())).IsOk());
  for (std::size_t i = 0; i < outlines.size(); ++i)
  {
    for (Int32 point : outlines[i])
      EXPECT_TRUE(lists[static_cast<Int>(i)].Append(point).IsOk());
  }
  redov::Result<Int32> first = AddNgonFromOutlines(object, lists);
  EXPECT_TRUE(first.IsOk()) << first.GetError().GetMessage();
  // After the failure is recorded with the helper's message, NOTOK stands in place of a polygon
  // index.
  return first.IsOk() ? first.GetValue() : NOTOK;
}

std::vector<std::pair<std::string, int>> PolygonSelectionCounts(const PolygonObject& object)
{
  std::vector<std::pair<std::string, int>> groups;
  // Walks the tag list from the first tag, so the result follows tag order; two tags with the same
  // name give two entries.
  for (BaseTag* tag = object.GetFirstTag(); tag; tag = tag->GetNext())
  {
    if (tag->GetType() == Tpolygonselection)
      groups.emplace_back(tag->GetName(), static_cast<SelectionTag*>(tag)->GetBaseSelect()->GetCount());
  }
  return groups;
}

int CountUvSeamPoints(const PolygonObject& object)
{
  const BaseTag* tag = object.GetTag(Tuvw);
  if (!tag)
    return 0;
  // For each point, collects the distinct UV values its corners carry across all polygons. The d
  // slot is read even when it repeats point c, as in a triangle, so its value is compared under
  // that point. For example, a two-quad strip with a seam at polygon 1 gives points 2 and 3 the u
  // values 1 and 11, for a count of 2.
  std::vector<std::vector<Vector>> uvsAtPoint(object.GetPointCount());
  const UVWStruct* uvs = tag->ReadableData<Tuvw>();
  for (Int32 p = 0; p < object.GetPolygonCount(); ++p)
  {
    const CPolygon& polygon = object.GetPolygonR()[p];
    const std::pair<Int32, Vector> corners[] = {
      {polygon.a, uvs[p].a}, {polygon.b, uvs[p].b}, {polygon.c, uvs[p].c}, {polygon.d, uvs[p].d}};
    for (const auto& [point, uv] : corners)
    {
      std::vector<Vector>& seen = uvsAtPoint[point];
      // Vectors are compared exactly, so values that differ only by rounding still count as two.
      if (std::find(seen.begin(), seen.end(), uv) == seen.end())
        seen.push_back(uv);
    }
  }
  return static_cast<int>(
    std::count_if(uvsAtPoint.begin(), uvsAtPoint.end(), [](const auto& seen) { return seen.size() > 1; }));
}

HostPtr<BaseDocument> MakeDocument()
{
  BaseDocument* doc = BaseDocument::Alloc();
  EXPECT_NE(doc, nullptr);
  return HostPtr<BaseDocument>(doc);
}

BaseObject* InsertNestedNulls(BaseDocument& doc, Int32 levels)
{
  BaseObject* parent = nullptr;
  for (Int32 depth = 0; depth < levels; ++depth)
  {
    BaseObject* object = BaseObject::Alloc(Onull);
    EXPECT_NE(object, nullptr);
    // On allocation failure it returns the deepest null made so far, or nullptr if none was made;
    // levels 0 inserts nothing and returns nullptr.
    if (!object)
      return parent;
    // The first null goes last among the document's top-level objects, and each later one goes
    // last under the one before, making a chain levels deep.
    if (parent)
      object->InsertUnderLast(parent);
    else
      doc.InsertObjectLast(object);
    parent = object;
  }
  return parent;
}

Int32 CountChildren(const BaseObject* object)
{
  Int32 count = 0;
  // Counts only direct children by following the sibling chain from the first child; grandchildren
  // are not counted, and object must not be null.
  for (const BaseObject* child = object->GetDown(); child; child = child->GetNext())
    ++count;
  return count;
}

void SetDebugPreferences(Bool enable, Bool tags, Bool translation)
{
  // Builds a new container holding only these three switches and stores it under PREFS_DEBUG;
  // ClearDebugPreferences removes that entry again.
  BaseContainer debug(PREFS_DEBUG);
  EXPECT_TRUE(debug.SetBool(PREFS_DEBUG_ENABLE, enable).IsOk());
  EXPECT_TRUE(debug.SetBool(PREFS_DEBUG_TAGS, tags).IsOk());
  EXPECT_TRUE(debug.SetBool(PREFS_DEBUG_TRANSLATION, translation).IsOk());
  EXPECT_TRUE(GetPreferencesContainer()->SetContainer(PREFS_DEBUG, debug).IsOk());
}

void ClearDebugPreferences() { GetPreferencesContainer()->RemoveData(PREFS_DEBUG); }

AnimationTrack* AddPointAnimation(BaseObject* object, Int32 keyCount)
{
  AnimationTrack* track = AnimationTrack::Alloc(ParamId{ID_POINTANIMATION_TRACK, 0});
  EXPECT_NE(track, nullptr);
  if (!track)
    return nullptr;
  // The point count is read once, and objects that are not point objects get key data for zero
  // points.
  const Int32 pointCount = object->IsInstanceOf(Opoint) ? static_cast<PointObject*>(object)->GetPointCount() : 0;
  for (Int32 k = 0; k < keyCount; ++k)
  {
    // Key k sits at time k with its own point data, where point i is (i, k, 0); for example, key 2
    // gives point 3 the value (3, 2, 0).
    AnimationKey* key = track->GetCurve()->AddKey(static_cast<Float>(k));
    PointAnimationData* data = PointAnimationData::Alloc(pointCount);
    EXPECT_TRUE(key && data);
    // On the first failed allocation the loop stops, but the track is still inserted with the keys
    // made so far.
    if (!key || !data)
      break;
    Vector* points = data->GetPointTag()->WritableData<Tpoint>();
    for (Int32 i = 0; i < pointCount; ++i)
      points[i] = Vector(i, k, 0.0);
    ParameterValue value;
    value.SetCustomData(data);
    EXPECT_TRUE(key->WriteParameterValue(ParamId{ID_POINTANIMATION_KEYDATA, DTYPE_POINTANIMATION}, value));
  }
  object->InsertTrackLast(track);
  return track;
}

WeightTag* AddWeightTag(PolygonObject* object, Int32 joints)
{
  // The tag is created after the current last tag with count 0, and InitJoints then sizes it for
  // joints joints and the object's point count.
  WeightTag* tag = static_cast<WeightTag*>(object->CreateDataTag(Tweights, 0, object->GetLastTag()));
  EXPECT_NE(tag, nullptr);
  if (tag)
  {
    EXPECT_TRUE(tag->InitJoints(joints, object->GetPointCount()));
  }
  return tag;
}

} // namespace testsupport
