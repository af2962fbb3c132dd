// Tags carried into mesh maps: which items the sync flags let through, and the values each map
// holds per point or per polygon corner.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "poly_to_mesh_fixture.h"
#include "redov/mesh/meshvaluetypes.h"
#include "support/diagnostics.h"
#include "utils/poly_to_mesh.h"
#include "veriri/sdstag.h"

using namespace redov;
using namespace conversiontest;
using testsupport::HostPtr;

namespace
{

using Values = std::vector<double>;

// The value at address of a map of dataType as plain numbers (empty for an unknown type).
Values AsValues(const DataType* dataType, const void* value)
{
  if (!value)
    return {};
  if (dataType == &GetDataType<VertexUV>())
  {
    const auto* v = static_cast<const VertexUV*>(value);
    return {v->u, v->v};
  }
  if (dataType == &GetDataType<VertexUVW>())
  {
    const auto* v = static_cast<const VertexUVW*>(value);
    return {v->u, v->v, v->w};
  }
  if (dataType == &GetDataType<VertexNormal>())
  {
    const auto* v = static_cast<const VertexNormal*>(value);
    return {v->x, v->y, v->z};
  }
  if (dataType == &GetDataType<VertexRGB>())
  {
    const auto* v = static_cast<const VertexRGB*>(value);
    return {v->r, v->g, v->b};
  }
  if (dataType == &GetDataType<VertexRGBA>())
  {
    const auto* v = static_cast<const VertexRGBA*>(value);
    return {v->r, v->g, v->b, v->a};
  }
  if (dataType == &GetDataType<VertexWeight>())
    return {static_cast<const VertexWeight*>(value)->value};
  if (dataType == &GetDataType<Vector>())
  {
    const auto* v = static_cast<const Vector*>(value);
    return {v->x, v->y, v->z};
  }
  return {};
}

Values FromVector(const Vector& v)
{
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// True when a and b have the same length and agree within tolerance.
bool Near(const Values& a, const Values& b, double tolerance)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
  {
    if (!(std::fabs(a[i] - b[i]) <= tolerance))
      return false;
  }
  return true;
}

// The point of corner k of polygon.
Int32 CornerPoint(const CPolygon& polygon, Int32 k)
{
  const Int32 points[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
  return points[k];
}

// Expected value of a per-point kind at point, or of a per-corner kind at corner k of polygon q.
using PointReader = std::function<Values(const MapSyncInfo& record, BaseTag* tag, Int32 point)>;
using CornerReader = std::function<Values(const MapSyncInfo& record, BaseTag* tag, Int32 q, Int32 k)>;

// One carried kind of the all-kinds object: how to recognise its records and read its values.
struct KindRow
{
  const char* name;
  std::function<bool(const MapSyncInfo& record, BaseTag* tag)> matches;
  PointReader point;   // set for per-point kinds
  CornerReader corner; // set for per-corner kinds
  double tolerance;
};

bool IsMorph(const MapSyncInfo& record, MORPHDATATYPE type)
{
  return record.tagType == Tposemorph && record.morphDataType == static_cast<Int32>(type);
}

MorphNode* MorphNodeOf(const MapSyncInfo& record, BaseTag* tag)
{
  PoseMorphTag* morphs = static_cast<PoseMorphTag*>(tag);
  return morphs->GetMorph(record.index)->GetNode(morphs, record.morphNodeIndex);
}

Values CornerVectorOf(const UVWStruct& record, Int32 k)
{
  const Vector* corners[4] = {&record.a, &record.b, &record.c, &record.d};
  return FromVector(*corners[k]);
}

Values Take(Values values, std::size_t count)
{
  values.resize(count);
  return values;
}

const std::vector<KindRow>& KindRows()
{
  static const std::vector<KindRow> rows = {
    {"UVW", [](const MapSyncInfo& r, BaseTag*) { return r.tagType == Tuvw; }, nullptr,
     [](const MapSyncInfo&, BaseTag* tag, Int32 q, Int32 k) {
       return Take(CornerVectorOf(tag->ReadableData<Tuvw>()[q], k), 2);
     },
     0.0},
    {"Normals", [](const MapSyncInfo& r, BaseTag*) { return r.tagType == Tnormal; }, nullptr,
     [](const MapSyncInfo&, BaseTag* tag, Int32 q, Int32 k) {
       const NormalStruct& n = tag->ReadableData<Tnormal>()[q];
       return CornerVectorOf(UVWStruct{n.a, n.b, n.c, n.d}, k);
     },
     0.0},
    {"PointColour",
     [](const MapSyncInfo& r, BaseTag* tag) { return r.tagType == Tvertexcolor && tag->IsVertexColorPerPoint(); },
     [](const MapSyncInfo&, BaseTag* tag, Int32 point) {
       const ColorA32& c = tag->ReadableData<Tvertexcolor>()[point];
       return Values{c.r * c.a, c.g * c.a, c.b * c.a};
     },
     nullptr, 0.0},
    {"CornerColour",
     [](const MapSyncInfo& r, BaseTag* tag) { return r.tagType == Tvertexcolor && !tag->IsVertexColorPerPoint(); },
     nullptr,
     [](const MapSyncInfo&, BaseTag* tag, Int32 q, Int32 k) {
       VertexColorStruct colors;
       EXPECT_TRUE(static_cast<VariableTag*>(tag)->GetPolygonColors(q, colors));
       const ColorA32* c[4] = {&colors.a, &colors.b, &colors.c, &colors.d};
       return Values{c[k]->r, c[k]->g, c[k]->b, c[k]->a};
     },
     0.0},
    {"VertexMap", [](const MapSyncInfo& r, BaseTag*) { return r.tagType == Tvertexmap; },
     [](const MapSyncInfo&, BaseTag* tag, Int32 point) { return Values{tag->ReadableData<Tvertexmap>()[point]}; },
     nullptr, 0.0},
    {"SoftSelection", [](const MapSyncInfo& r, BaseTag*) { return r.tagType == Tsoftselection; },
     [](const MapSyncInfo&, BaseTag* tag, Int32 point) { return Values{tag->ReadableData<Tsoftselection>()[point]}; },
     nullptr, 0.0},
    {"JointWeights", [](const MapSyncInfo& r, BaseTag*) { return r.tagType == Tweights; },
     [](const MapSyncInfo& r, BaseTag* tag, Int32 point) {
       WeightTag* weights = static_cast<WeightTag*>(tag);
       const Int32 count = static_cast<PolygonObject*>(tag->GetObject())->GetPointCount();
       std::vector<Float32> buffer(static_cast<std::size_t>(count));
       EXPECT_TRUE(weights->GetJointWeights(r.index, buffer.data(), count));
       return Values{buffer[static_cast<std::size_t>(point)]};
     },
     nullptr, 0.0},
    {"SubdivisionPoints", [](const MapSyncInfo& r, BaseTag*) { return r.tagType == Tsds && r.index == 0; },
     [](const MapSyncInfo&, BaseTag* tag, Int32 point) {
       return Values{static_cast<SubdivisionWeightTag*>(tag)->GetPointWeights()[point]};
     },
     nullptr, 0.0},
    {"SubdivisionEdges", [](const MapSyncInfo& r, BaseTag*) { return r.tagType == Tsds && r.index == 1; }, nullptr,
     [](const MapSyncInfo&, BaseTag* tag, Int32 q, Int32 k) {
       // The weight of the side that starts at the corner; a triangle's corner c starts side 3.
       const CPolygon& polygon = static_cast<PolygonObject*>(tag->GetObject())->GetPolygonR()[q];
       const Int32 side = polygon.IsTriangle() && k == 2 ? 3 : k;
       return Values{static_cast<SubdivisionWeightTag*>(tag)->GetEdgeWeights()[4 * q + side]};
     },
     0.0},
    {"StickTexture", [](const MapSyncInfo& r, BaseTag*) { return r.tagType == Tsticktexture; },
     [](const MapSyncInfo&, BaseTag* tag, Int32 point) {
       const Vector& v = tag->ReadableData<Tsticktexture>()[point];
       return Values{v.x, v.y, v.z};
     },
     nullptr, 0.0},
    {"MorphPoints", [](const MapSyncInfo& r, BaseTag*) { return IsMorph(r, MORPHDATATYPE::POINT); },
     [](const MapSyncInfo& r, BaseTag* tag, Int32 point) {
       const Vector v = MorphNodeOf(r, tag)->GetPoint(point);
       return Values{v.x, v.y, v.z};
     },
     nullptr, 0.0},
    {"MorphUV", [](const MapSyncInfo& r, BaseTag*) { return IsMorph(r, MORPHDATATYPE::UV); }, nullptr,
     [](const MapSyncInfo& r, BaseTag* tag, Int32 q, Int32 k) {
       UVWStruct uv;
       EXPECT_TRUE(MorphNodeOf(r, tag)->GetUV(r.dataIndex, q, uv));
       return Take(CornerVectorOf(uv, k), 2);
     },
     0.0},
    {"MorphVertexMap", [](const MapSyncInfo& r, BaseTag*) { return IsMorph(r, MORPHDATATYPE::VERTEXMAP); },
     [](const MapSyncInfo& r, BaseTag* tag, Int32 point) {
       return Values{MorphNodeOf(r, tag)->GetVertexMapValue(r.dataIndex, point)};
     },
     nullptr, 0.0},
    {"MorphWeight", [](const MapSyncInfo& r, BaseTag*) { return IsMorph(r, MORPHDATATYPE::WEIGHT); },
     [](const MapSyncInfo& r, BaseTag* tag, Int32 point) {
       return Values{MorphNodeOf(r, tag)->GetWeightMapValue(r.dataIndex, r.dataSubIndex, point)};
     },
     nullptr, 0.0},
  };
  return rows;
}

// The values that corner v of mesh polygon m may hold: the reader's value at every corner of a source
// polygon of m whose point is v.
std::vector<Values> CandidateValues(const KindRow& row, const MapSyncInfo& record, BaseTag* tag,
                                    const PolygonObject& object, const Conversion& conversion, MeshValue m, Int32 v)
{
  std::vector<Values> candidates;
  const MeshTranslation& t = conversion.state._translation;
  for (Int32 q = 0; q < object.GetPolygonCount(); ++q)
  {
    if (t._polygonTranslate[q] != m)
      continue;
    const CPolygon& polygon = object.GetPolygonR()[q];
    for (Int32 k = 0; k < (polygon.IsTriangle() ? 3 : 4); ++k)
    {
      if (CornerPoint(polygon, k) == v)
        candidates.push_back(row.corner(record, tag, q, k));
    }
  }
  return candidates;
}

// Checks every value of one record's map against the row's reader.
void ExpectMapHoldsTagValues(const KindRow& row, const MapSyncInfo& record, const PolygonObject& object,
                             const Conversion& conversion)
{
  BaseTag* tag = static_cast<BaseTag*>(record.tagLink->GetLink());
  const MeshObjectInterface& mesh = conversion.Mesh();
  const MeshMap& map = *mesh.GetMeshMap(record.meshMapIndex);
  for (Int32 v = 0; v < mesh.GetVertexCount(); ++v)
  {
    if (row.point)
    {
      const Values actual = AsValues(map.GetDataType(), map.GetVertex(v).GetValue().GetJoinedValue());
      EXPECT_TRUE(Near(actual, row.point(record, tag, v), row.tolerance)) << "point " << v;
      continue;
    }
    for (MeshValue m : mesh.GetVertexPolygons(v))
    {
      const Values actual = AsValues(map.GetDataType(), map.GetValueAtPolygon(v, m));
      bool matched = false;
      for (const Values& candidate : CandidateValues(row, record, tag, object, conversion, m, v))
        matched = matched || Near(actual, candidate, row.tolerance);
      EXPECT_TRUE(matched) << "vertex " << v << " polygon " << m;
    }
  }
}

class TagsToMaps : public ParallelToggle
{
};

INSTANTIATE_TEST_SUITE_P(Loops, TagsToMaps, testing::Bool(), ParallelName);

} // namespace

TEST_P(TagsToMaps, AllKindsObjectMapsHoldTheTagValues)
{
  testsupport::AllKindsObject all = testsupport::MakeAllKindsObject();
  std::unique_ptr<Conversion> conversion = ConvertObject(all.object, SYNCFLAGS::SYNCFLAGS_ALL, all.doc.get());
  ASSERT_TRUE(conversion->result.IsOk()) << conversion->Error();
  for (const KindRow& row : KindRows())
  {
    SCOPED_TRACE(row.name);
    Int32 found = 0;
    for (MapSyncInfo* record : conversion->state._mapSyncInfo)
    {
      BaseTag* tag = static_cast<BaseTag*>(record->tagLink->GetLink());
      if (!row.matches(*record, tag))
        continue;
      ++found;
      ExpectMapHoldsTagValues(row, *record, *all.object, *conversion);
    }
    EXPECT_GE(found, 1);
  }
}
