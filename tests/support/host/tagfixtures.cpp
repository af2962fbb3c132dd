// Tag fixture builders.
#include "support/host/tagfixtures.h"

#include <gtest/gtest.h>

namespace testsupport
{

namespace
{

// A new tag of type with count elements put last on object; a test failure when it cannot be made.
template <typename TAG>
TAG* AppendDataTag(PolygonObject* object, Int32 type, Int32 count)
{
  // A null object or a failed creation gives null plus a test failure naming the type. The cast is
  // not checked, so TAG must match the tag that type creates.
  BaseTag* tag = object ? object->CreateDataTag(type, count, object->GetLastTag()) : nullptr;
  EXPECT_NE(tag, nullptr) << "tag type " << type;
  return static_cast<TAG*>(tag);
}

// The point of corner k (0..3 = a, b, c, d) of polygon.
Int32 CornerPoint(const CPolygon& polygon, Int32 k)
{
  const Int32 points[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
  // Masking maps any k into 0..3; for example, 5 selects corner b.
  return points[k & 3];
}

// Calls fill(polygon, corner, point, slot) for the four corner slots of every polygon's record.
template <typename RECORD, typename FILL>
void FillCorners(const PolygonObject* object, RECORD* records, FILL&& fill)
{
  const CPolygon* polygons = object->GetPolygonR();
  for (Int32 p = 0; records && p < object->GetPolygonCount(); ++p)
  {
    // Pointers to the record's four members let one loop fill them by corner index; null records
    // skip every polygon.
    decltype(records[p].a)* slots[4] = {&records[p].a, &records[p].b, &records[p].c, &records[p].d};
    for (Int32 k = 0; k < 4; ++k)
      fill(p, k, CornerPoint(polygons[p], k), *slots[k]);
  }
}

// A variable tag of type with one element per point, element i = value(i).
template <Int32 TYPE, typename VALUE>
VariableTag* AddPointTag(PolygonObject* object, const VALUE& value)
{
  // The tag has one element per point, and value is called for points 0, 1, 2… in order only when
  // both the tag and its data exist.
  VariableTag* tag = AppendDataTag<VariableTag>(object, TYPE, object ? object->GetPointCount() : 0);
  auto* data = tag ? tag->WritableData<TYPE>() : nullptr;
  for (Int32 i = 0; data && i < object->GetPointCount(); ++i)
    data[i] = value(i);
  return tag;
}

// A variable tag of type with one four-vector record per polygon, corner slots = value(...).
template <Int32 TYPE>
VariableTag* AddCornerVectorTag(PolygonObject* object, const CornerVector& value)
{
  // One four-corner record per polygon, where each corner slot receives value(polygon, corner, the
  // corner's point).
  VariableTag* tag = AppendDataTag<VariableTag>(object, TYPE, object ? object->GetPolygonCount() : 0);
  if (tag)
    FillCorners(object, tag->WritableData<TYPE>(),
                [&](Int32 p, Int32 k, Int32 point, Vector& slot) { slot = value(p, k, point); });
  return tag;
}

} // namespace

VariableTag* AddUVWTag(PolygonObject* object, const CornerVector& value)
{
  return AddCornerVectorTag<Tuvw>(object, value);
}

VariableTag* AddSeamUVWTag(PolygonObject* object, Int32 seamPolygon)
{
  const Vector* points = object->GetPointR();
  return AddUVWTag(object, [points, seamPolygon](Int32 polygon, Int32, Int32 point) {
    // Example with seamPolygon 1: point 2 at (1, 0, 0) gives uv (1, 0, 0) in polygon 0 but (11, 0,
    // 0) in polygon 1, so point 2 carries two values.
    const Float64 shift = polygon >= seamPolygon ? 10.0 : 0.0;
    return Vector(points[point].x + shift, points[point].z, 0.0);
  });
}

VariableTag* AddNormalTag(PolygonObject* object, const CornerVector& value)
{
  return AddCornerVectorTag<Tnormal>(object, value);
}

VariableTag* AddUpNormalTag(PolygonObject* object)
{
  return AddNormalTag(object, [](Int32, Int32, Int32) { return Vector(0.0, 1.0, 0.0); });
}

VariableTag* AddPointColorTag(PolygonObject* object, const PointColor& value)
{
  return AddPointTag<Tvertexcolor>(object, value);
}

VariableTag* AddCornerColorTag(PolygonObject* object, const CornerColor& value)
{
  // The tag is sized by point count and then taken out of per-point mode before SetPolygonColors
  // writes four colours per polygon. A triangle's d colour is computed with corner 3 and its
  // repeated point.
  VariableTag* tag = AppendDataTag<VariableTag>(object, Tvertexcolor, object ? object->GetPointCount() : 0);
  if (!tag)
    return nullptr;
  EXPECT_TRUE(tag->SetPerPointMode(false));
  for (Int32 p = 0; p < object->GetPolygonCount(); ++p)
  {
    const CPolygon& polygon = object->GetPolygonR()[p];
    VertexColorStruct colors{value(p, 0, polygon.a), value(p, 1, polygon.b), value(p, 2, polygon.c),
                             value(p, 3, polygon.d)};
    EXPECT_TRUE(tag->SetPolygonColors(p, colors));
  }
  return tag;
}

VariableTag* AddVertexMapTag(PolygonObject* object, const PointScalar& value)
{
  return AddPointTag<Tvertexmap>(object, value);
}

VariableTag* AddSoftSelectionTag(PolygonObject* object, const PointScalar& value, Bool withData)
{
  VariableTag* tag = AddPointTag<Tsoftselection>(object, value);
  // The values are written first and then dropped, so withData false leaves a tag of this type
  // with no data.
  if (tag && !withData)
    tag->DropData();
  return tag;
}

VariableTag* AddStickTextureTag(PolygonObject* object, const PointVector& value)
{
  return AddPointTag<Tsticktexture>(object, value);
}

WeightTag* AddJointWeightTag(PolygonObject* object, Int32 joints, const std::vector<Int32>& usedJoints,
                             const PointScalar& weight)
{
  WeightTag* tag = AddWeightTag(object, joints);
  if (!tag)
    return nullptr;
  // One buffer is reused per joint and fully overwritten each time. For example, with weight 0.1 ×
  // (i + 1), joint 2 gives point 0 the weight 2.1; joints outside usedJoints are never written.
  std::vector<Float32> weights(static_cast<std::size_t>(object->GetPointCount()));
  for (Int32 joint : usedJoints)
  {
    for (Int32 i = 0; i < object->GetPointCount(); ++i)
      weights[static_cast<std::size_t>(i)] = weight(i) + static_cast<Float32>(joint);
    EXPECT_TRUE(tag->SetJointWeights(joint, weights.data(), object->GetPointCount()));
  }
  return tag;
}

SubdivisionWeightTag* AddSubdivisionWeightTag(PolygonObject* object, const PointScalar& pointWeight,
                                              const SideScalar& sideWeight)
{
  // Count 0 is passed, so both loops take their sizes from the tag itself. Side weights are stored
  // four per polygon at index 4p + side, so polygon 1 side 2 lands at index 6.
  SubdivisionWeightTag* tag = AppendDataTag<SubdivisionWeightTag>(object, Tsds, 0);
  if (!tag)
    return nullptr;
  Float32* points = tag->GetPointWeights();
  for (Int32 i = 0; points && i < tag->GetElementCount(); ++i)
    points[i] = pointWeight(i);
  Float32* sides = tag->GetEdgeWeights();
  for (Int32 p = 0; sides && p < tag->GetPolygonCount(); ++p)
  {
    for (Int32 side = 0; side < 4; ++side)
      sides[4 * p + side] = sideWeight(p, side);
  }
  return tag;
}

SelectionTag* AddSelectionTag(PolygonObject* object, Int32 type, const std::vector<Int32>& indices)
{
  // If creation failed, the indices are skipped; the failure has already been recorded.
  SelectionTag* tag = AppendDataTag<SelectionTag>(object, type, 0);
  for (Int32 index : indices)
  {
    if (tag)
    {
      EXPECT_TRUE(tag->GetBaseSelect()->Select(index));
    }
  }
  return tag;
}

SelectionTag* AddPolygonSelectionTag(PolygonObject* object, const std::vector<Int32>& polygons)
{
  return AddSelectionTag(object, Tpolygonselection, polygons);
}

PoseMorphTag* AddPoseMorphTag(BaseObject* holder, PolygonObject* target, const PoseMorphContent& content)
{
  // Holder and target may differ. The chain stops at the first null, and a missing node returns
  // the tag, possibly null, with nothing filled.
  BaseTag* created = holder ? holder->CreateDataTag(Tposemorph, 0, holder->GetLastTag()) : nullptr;
  EXPECT_NE(created, nullptr);
  PoseMorphTag* tag = static_cast<PoseMorphTag*>(created);
  PoseMorph* morph = tag ? tag->AddMorph() : nullptr;
  MorphNode* node = morph ? morph->AddNode(target) : nullptr;
  EXPECT_NE(node, nullptr);
  if (!node)
    return tag;
  BaseContainer* data = tag->GetDataInstance();
  // The three switches are written as given, independent of which data the content adds below.
  EXPECT_TRUE(data->SetBool(POSEMORPHTAG_USEPOINTS, content.usePoints).IsOk());
  EXPECT_TRUE(data->SetBool(POSEMORPHTAG_USEMAPS, content.useMaps).IsOk());
  EXPECT_TRUE(data->SetBool(POSEMORPHTAG_USEUVS, content.useUVs).IsOk());
  const Int32 pointCount = target->GetPointCount();
  const Int32 polygonCount = target->GetPolygonCount();
  if (content.points)
  {
    EXPECT_TRUE(node->InitPoints(pointCount));
    // For example, point 2 at (1, 0, 0) becomes (1, 3, 0).
    for (Int32 i = 0; i < pointCount; ++i)
      EXPECT_TRUE(node->SetPoint(i, target->GetPointR()[i] + Vector(0.0, 1.0 + i, 0.0)));
  }
  for (Int32 s = 0; s < content.uvSets; ++s)
  {
    EXPECT_TRUE(node->AddUVSet(polygonCount));
    for (Int32 p = 0; p < polygonCount; ++p)
    {
      // Dividing by 10 and then zeroing w gives corner k of polygon p (p / 10, k / 10, 0) in every
      // set; for p = 3 and k = 2 that is (0.3, 0.2, 0).
      UVWStruct uv{Vector(p, 0, s) / 10.0, Vector(p, 1, s) / 10.0, Vector(p, 2, s) / 10.0, Vector(p, 3, s) / 10.0};
      uv.a.z = uv.b.z = uv.c.z = uv.d.z = 0.0;
      EXPECT_TRUE(node->SetUV(s, p, uv));
    }
  }
  for (Int32 m = 0; m < content.vertexMaps; ++m)
  {
    EXPECT_TRUE(node->AddVertexMap(pointCount));
    for (Int32 i = 0; i < pointCount; ++i)
      EXPECT_TRUE(node->SetVertexMapValue(m, i, 0.1f * static_cast<Float32>(i + 1) + static_cast<Float32>(m)));
  }
  if (content.weightMapJoints > 0)
  {
    // The used joints are copied into a BaseArray for AddWeightMap, and values are written only
    // into weight map 0.
    redov::BaseArray<Int32> used;
    for (Int32 joint : content.usedJoints)
      EXPECT_TRUE(used.Append(joint).IsOk());
    EXPECT_TRUE(node->AddWeightMap(content.weightMapJoints, used, pointCount));
    for (Int32 joint : content.usedJoints)
    {
      for (Int32 i = 0; i < pointCount; ++i)
        EXPECT_TRUE(
          node->SetWeightMapValue(0, joint, i, 0.01f * static_cast<Float32>(i + 1) + static_cast<Float32>(joint)));
    }
  }
  return tag;
}

PolygonObject* InsertIntoDocument(BaseDocument* doc, HostPtr<PolygonObject> object)
{
  // Ownership is released before insertion so the document frees the object; doc must not be null.
  PolygonObject* raw = object.release();
  doc->InsertObjectLast(raw);
  return raw;
}

AllKindsObject MakeAllKindsObject()
{
  AllKindsObject result;
  result.doc = MakeDocument();
  // Points 0 to 7 form the three quads, point 8 is the triangle tip, and points 9 to 11 exist only
  // for the n-gon. The triangle repeats point 8 as its d corner.
  HostPtr<PolygonObject> owned = MakePolygonObject(
    {Vector(0, 0, 0), Vector(0, 0, 1), Vector(1, 0, 0), Vector(1, 0, 1), Vector(2, 0, 0), Vector(2, 0, 1),
     Vector(3, 0, 0), Vector(3, 0, 1), Vector(4, 0, 0.5), Vector(5, 0, 1), Vector(4.5, 0, 2), Vector(3.5, 0, 2)},
    {CPolygon{0, 1, 3, 2}, CPolygon{2, 3, 5, 4}, CPolygon{4, 5, 7, 6}, CPolygon{6, 7, 8, 8}});
  // On allocation failure the partial result is returned, with object left null.
  if (!owned || !result.doc)
    return result;
  PolygonObject* object = InsertIntoDocument(result.doc.get(), std::move(owned));
  result.object = object;
  // The outline starts 8, 7, so the n-gon shares the triangle's edge between points 7 and 8.
  AddOutlineNgon(object, {{8, 7, 11, 10, 9}});

  // Each builder puts its tag after the current last tag, so the order of these calls is the tag
  // order tests compare against.
  AddSeamUVWTag(object, 1);
  AddNormalTag(object, [](Int32 polygon, Int32, Int32) { return Vector(0.1 * polygon, 1.0, 0.0); });
  AddPointColorTag(object, [](Int32 i) {
    return ColorA32{0.1f * static_cast<Float32>(i), 0.05f * static_cast<Float32>(i), 1.0f, 1.0f};
  });
  AddCornerColorTag(object, [](Int32 polygon, Int32 corner, Int32 point) {
    return ColorA32{0.1f * static_cast<Float32>(point), 0.1f * static_cast<Float32>(polygon), 0.25f,
                    0.5f + 0.1f * static_cast<Float32>(corner)};
  });
  AddVertexMapTag(object, [](Int32 i) { return 0.05f * static_cast<Float32>(i + 1); });
  AddSoftSelectionTag(object, [](Int32 i) { return 1.0f - 0.05f * static_cast<Float32>(i); });
  // Joint 0 point i gets 0.1 × (i + 1), joint 2 gets the same plus 2, and joint 1 stays unset.
  AddJointWeightTag(object, 3, {0, 2}, [](Int32 i) { return 0.1f * static_cast<Float32>(i + 1); });
  AddSubdivisionWeightTag(
    object, [](Int32 i) { return 0.01f + 0.02f * static_cast<Float32>(i); },
    [](Int32 polygon, Int32 side) {
      return 0.005f + 0.1f * static_cast<Float32>(polygon) + 0.01f * static_cast<Float32>(side);
    });
  AddStickTextureTag(object, [](Int32 i) { return Vector(i, -i, 0.5 * i); });
  AddPolygonSelectionTag(object, {0, 3});
  // Holder and target are the same object, so the pose morph tag comes last and deforms its own
  // carrier.
  AddPoseMorphTag(object, object, PoseMorphContent{});
  return result;
}

} // namespace testsupport
