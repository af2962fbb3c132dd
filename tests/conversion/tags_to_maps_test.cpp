// Tags carried into mesh maps: which items the sync flags let through, and the values each map
// holds per point or per polygon corner.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "poly_to_mesh_fixture.h"
#include "redov/mesh/meshvaluetypes.h"
#include "support/diagnostics.h"
#include "utils/customdatatag.h"
#include "utils/customdatataglib.h"
#include "utils/poly_to_mesh.h"
#include "utils/tags_to_maps.h"
#include "veriri/preferences.h"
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
  // A null value gives an empty list, which Near then rejects against any expected non-empty list.
  if (!value)
    return {};
  // Types are told apart by the address of their DataType descriptor and tested in this order.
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
  // Float64 values, also of the custom data test class's own type.
  if (dataType == &GetDataType<Float64>() || dataType->size == sizeof(Float64))
    return {*static_cast<const Float64*>(value)};
  // Reached only for types whose size differs from a Float64's, because the check above takes any
  // 8-byte type.
  if (dataType == &GetDataType<Vector>())
  {
    const auto* v = static_cast<const Vector*>(value);
    return {v->x, v->y, v->z};
  }
  // An unknown type gives an empty list, which matches only an empty expectation.
  return {};
}

Values FromVector(const Vector& v)
{
  // Each component passes through float, so the expected values carry single precision.
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// True when a and b have the same length and agree within tolerance.
bool Near(const Values& a, const Values& b, double tolerance)
{
  // A length mismatch never counts as near, so an empty actual value fails against a real value.
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
  {
    // Written as a negated <= so that a NaN difference counts as not near.
    if (!(std::fabs(a[i] - b[i]) <= tolerance))
      return false;
  }
  return true;
}

// The point of corner k of polygon.
Int32 CornerPoint(const CPolygon& polygon, Int32 k)
{
  // Entry d is read only for k == 3; callers stop at k < 3 for triangles.
  const Int32 points[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
  return points[k];
}

// Expected value of a per-point kind at point, or of a per-corner kind at corner k of polygon q.
using PointReader = std::function<Values(const MapSyncInfo& record, BaseTag* tag, Int32 point)>;
using CornerReader = std::function<Values(const MapSyncInfo& record, BaseTag* tag, Int32 q, Int32 k)>;

// One carried kind of the all-kinds object: how to recognise its records and read its values.
struct KindRow
{
  // Shown in the SCOPED_TRACE of the all-kinds test.
  const char* name;
  // Picks which conversion records belong to this kind, sometimes also looking at the tag itself.
  std::function<bool(const MapSyncInfo& record, BaseTag* tag)> matches;
  // Exactly one of point and corner is set in each row below, and that choice decides how
  // ExpectMapHoldsTagValues compares.
  PointReader point;   // set for per-point kinds
  CornerReader corner; // set for per-corner kinds
  // Every row below uses 0.0, so values must match exactly.
  double tolerance;
};

bool IsMorph(const MapSyncInfo& record, MORPHDATATYPE type)
{
  // A morph record is known by its tag type together with the MORPHDATATYPE kept as Int32.
  return record.tagType == Tposemorph && record.morphDataType == static_cast<Int32>(type);
}

MorphNode* MorphNodeOf(const MapSyncInfo& record, BaseTag* tag)
{
  PoseMorphTag* morphs = static_cast<PoseMorphTag*>(tag);
  // record.index picks the morph and record.morphNodeIndex picks its node.
  return morphs->GetMorph(record.index)->GetNode(morphs, record.morphNodeIndex);
}

Values CornerVectorOf(const UVWStruct& record, Int32 k)
{
  // Corner k maps to a, b, c, d in that order.
  const Vector* corners[4] = {&record.a, &record.b, &record.c, &record.d};
  return FromVector(*corners[k]);
}

Values Take(Values values, std::size_t count)
{
  // Cuts the value list to count entries; the UV rows use it to keep u and v and drop w.
  values.resize(count);
  return values;
}

const std::vector<KindRow>& KindRows()
{
  // Built on first use and kept for the rest of the run.
  static const std::vector<KindRow> rows = {
    {"UVW", [](const MapSyncInfo& r, BaseTag*) { return r.tagType == Tuvw; }, nullptr,
     [](const MapSyncInfo&, BaseTag* tag, Int32 q, Int32 k) {
       // The UVW tag is compared on its first two coordinates only.
       return Take(CornerVectorOf(tag->ReadableData<Tuvw>()[q], k), 2);
     },
     0.0},
    {"Normals", [](const MapSyncInfo& r, BaseTag*) { return r.tagType == Tnormal; }, nullptr,
     [](const MapSyncInfo&, BaseTag* tag, Int32 q, Int32 k) {
       const NormalStruct& n = tag->ReadableData<Tnormal>()[q];
       // Copies the normal corners into a UVWStruct to reuse the same corner lookup.
       return CornerVectorOf(UVWStruct{n.a, n.b, n.c, n.d}, k);
     },
     0.0},
    {"PointColour",
     [](const MapSyncInfo& r, BaseTag* tag) { return r.tagType == Tvertexcolor && tag->IsVertexColorPerPoint(); },
     [](const MapSyncInfo&, BaseTag* tag, Int32 point) {
       const ColorA32& c = tag->ReadableData<Tvertexcolor>()[point];
       // Expects three components, each scaled by alpha, e.g. {1, 0, 0, 0.5} gives {0.5, 0, 0}.
       return Values{c.r * c.a, c.g * c.a, c.b * c.a};
     },
     nullptr, 0.0},
    {"CornerColour",
     [](const MapSyncInfo& r, BaseTag* tag) { return r.tagType == Tvertexcolor && !tag->IsVertexColorPerPoint(); },
     nullptr,
     [](const MapSyncInfo&, BaseTag* tag, Int32 q, Int32 k) {
       VertexColorStruct colors;
       // A failed read is reported, but the comparison still goes on with whatever colors holds.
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
       // The buffer takes one weight per point of the tag's object, as GetJointWeights is given
       // that count.
       const Int32 count = static_cast<PolygonObject*>(tag->GetObject())->GetPointCount();
       std::vector<Float32> buffer(static_cast<std::size_t>(count));
       // record.index names the joint whose weights are read.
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
       // Edge weights sit four per polygon, so quad corner k reads 4q + k, while triangle corner 2
       // reads 4q + 3; for q = 5 that is entry 23.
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
    {"CustomDataPerPoint",
     [](const MapSyncInfo& r, BaseTag* tag) {
       // Data mode 0 is per point and 1 is per corner; the row below matches mode 1.
       return r.tagType == testsupport::FLOAT_TAG_ID && CustomDataTagLib::GetDataMode(tag) == 0;
     },
     [](const MapSyncInfo&, BaseTag* tag, Int32 point) {
       return Values{*static_cast<const Float64*>(CustomDataTagLib::GetPointValue(tag, point))};
     },
     nullptr, 0.0},
    {"CustomDataPerCorner",
     [](const MapSyncInfo& r, BaseTag* tag) {
       return r.tagType == testsupport::FLOAT_TAG_ID && CustomDataTagLib::GetDataMode(tag) == 1;
     },
     nullptr,
     [](const MapSyncInfo&, BaseTag* tag, Int32 q, Int32 k) {
       return Values{*static_cast<const Float64*>(CustomDataTagLib::GetValue(tag, q, k))};
     },
     0.0},
    {"MorphPoints", [](const MapSyncInfo& r, BaseTag*) { return IsMorph(r, MORPHDATATYPE::POINT); },
     [](const MapSyncInfo& r, BaseTag* tag, Int32 point) {
       const Vector v = MorphNodeOf(r, tag)->GetPoint(point);
       return Values{v.x, v.y, v.z};
     },
     nullptr, 0.0},
    {"MorphUV", [](const MapSyncInfo& r, BaseTag*) { return IsMorph(r, MORPHDATATYPE::UV); }, nullptr,
     [](const MapSyncInfo& r, BaseTag* tag, Int32 q, Int32 k) {
       UVWStruct uv;
       // record.dataIndex selects the UV set; the morph UV is compared on u and v only.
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
       // dataIndex is the weight map and dataSubIndex the joint, as the item list's "weight map 0,
       // joint 1" row shows.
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
  // Several source polygons can translate to one mesh polygon, so one mesh corner may have more
  // than one source value.
  std::vector<Values> candidates;
  const MeshTranslation& t = conversion.state._translation;
  for (Int32 q = 0; q < object.GetPolygonCount(); ++q)
  {
    // _polygonTranslate maps each source polygon index to its mesh polygon; the others are
    // skipped.
    if (t._polygonTranslate[q] != m)
      continue;
    const CPolygon& polygon = object.GetPolygonR()[q];
    // Triangles give three corners, so their unused fourth slot is never read.
    for (Int32 k = 0; k < (polygon.IsTriangle() ? 3 : 4); ++k)
    {
      // Every corner of the polygon that sits on point v adds a candidate, even when two of them
      // repeat.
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
  // The record reaches its tag only through the link, which is resolved on each call.
  BaseTag* tag = static_cast<BaseTag*>(record.tagLink->GetLink());
  const MeshObjectInterface& mesh = conversion.Mesh();
  // meshMapIndex gives the map this record filled; index 0 holds the positions.
  const MeshMap& map = *mesh.GetMeshMap(record.meshMapIndex);
  for (Int32 v = 0; v < mesh.GetVertexCount(); ++v)
  {
    // Per-point kinds must hold one joined value per vertex equal to the tag's value at that
    // point.
    if (row.point)
    {
      const Values actual = AsValues(map.GetDataType(), map.GetVertex(v).GetValue().GetJoinedValue());
      EXPECT_TRUE(Near(actual, row.point(record, tag, v), row.tolerance)) << "point " << v;
      continue;
    }
    // Per-corner kinds check each mesh polygon around v, and a value passes if it matches any
    // source corner that became this corner.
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

// Value-parameterized over a Bool; the instantiation below runs every TEST_P once with false and
// once with true, named by ParallelName.
class TagsToMaps : public ParallelToggle
{
};

INSTANTIATE_TEST_SUITE_P(Loops, TagsToMaps, testing::Bool(), ParallelName);

} // namespace

TEST_P(TagsToMaps, AllKindsObjectMapsHoldTheTagValues)
{
  // Constructed before the object with custom data is made and kept until the end of the test.
  CustomDataClasses customData;
  testsupport::AllKindsObject all = MakeAllKindsObjectWithCustomData();
  // With every flag set, every kind of the object is carried.
  std::unique_ptr<Conversion> conversion = ConvertObject(all.object, SYNCFLAGS::SYNCFLAGS_ALL, all.doc.get());
  ASSERT_TRUE(conversion->result.IsOk()) << conversion->Error();
  for (const KindRow& row : KindRows())
  {
    SCOPED_TRACE(row.name);
    Int32 found = 0;
    // Every record is offered to every row, so one row can check several records, e.g. the two
    // joint records.
    for (MapSyncInfo* record : conversion->state._mapSyncInfo)
    {
      BaseTag* tag = static_cast<BaseTag*>(record->tagLink->GetLink());
      if (!row.matches(*record, tag))
        continue;
      ++found;
      ExpectMapHoldsTagValues(row, *record, *all.object, *conversion);
    }
    // Each kind must show up in at least one record.
    EXPECT_GE(found, 1);
  }
}

namespace
{

// One item of the all-kinds object: its record as "tagType/index/morphDataType/dataIndex/subIndex",
// the flag that carries it and whether it comes through the document.
struct GatedItem
{
  // The text must equal RecordText of the record, field for field.
  const char* record;
  // An item is carried when the flags share any bit with this gate, so a gate of DATA_V | DATA_PV
  // passes with either flag.
  SYNCFLAGS gate;
  // True for the pose morph items, which are expected only when a document is passed to the
  // conversion.
  bool throughDocument;
};

const std::vector<GatedItem>& AllKindsItems()
{
  // Listed in the order the conversion is expected to emit its records, since the test compares
  // the whole list with order; texts may repeat.
  static const std::vector<GatedItem> items = {
    {"5671/0/0/-1/-1", SYNCFLAGS::DATA_PV, false},                        // UVW
    {"5711/0/0/-1/-1", SYNCFLAGS::DATA_PV, false},                        // normals
    {"431000045/0/0/-1/-1", SYNCFLAGS::DATA_V, false},                    // vertex colour per point
    {"431000045/0/0/-1/-1", SYNCFLAGS::DATA_PV, false},                   // vertex colour per corner
    {"5682/0/0/-1/-1", SYNCFLAGS::DATA_V, false},                         // vertex map
    {"1016641/0/0/-1/-1", SYNCFLAGS::DATA_V, false},                      // soft selection
    {"1019365/0/0/-1/-1", SYNCFLAGS::DATA_V, false},                      // joint 0
    {"1019365/2/0/-1/-1", SYNCFLAGS::DATA_V, false},                      // joint 2 (joint 1 has no weights)
    {"1007579/0/0/-1/-1", SYNCFLAGS::DATA_V, false},                      // subdivision point weights
    {"1007579/1/0/-1/-1", SYNCFLAGS::DATA_PE, false},                     // subdivision edge weights
    {"5690/0/0/-1/-1", SYNCFLAGS::DATA_PV, false},                        // stick texture: corner data only
    {"1000901/0/0/-1/-1", SYNCFLAGS::DATA_V | SYNCFLAGS::DATA_PV, false}, // custom data per point
    {"1000901/0/0/-1/-1", SYNCFLAGS::DATA_V | SYNCFLAGS::DATA_PV, false}, // custom data per corner
    {"1024237/0/4/0/-1", SYNCFLAGS::DATA_PV, true},                       // morph UV set 0
    {"1024237/0/1/-1/-1", SYNCFLAGS::DATA_V, true},                       // morph points
    {"1024237/0/2/0/-1", SYNCFLAGS::DATA_V, true},                        // morph vertex map 0
    {"1024237/0/3/0/1", SYNCFLAGS::DATA_V, true},                         // morph weight map 0, joint 1
  };
  return items;
}

// Position of tag in object's tag list, -1 when it is not there.
Int32 ObjectTagIndex(const PolygonObject& object, const BaseTag* tag)
{
  // Counts every tag in the list, so the result is the position of tag among all the object's
  // tags.
  Int32 index = 0;
  for (const BaseTag* t = object.FirstTag(); t; t = t->GetNext(), ++index)
  {
    if (t == tag)
      return index;
  }
  return -1;
}

std::string RecordText(const MapSyncInfo& record)
{
  // Each @ takes the next argument in turn, giving for example "1024237/0/3/0/1".
  return FormatString("@/@/@/@/@", record.tagType, record.index, record.morphDataType, record.dataIndex,
                      record.dataSubIndex);
}

} // namespace

TEST_P(TagsToMaps, SyncFlagsAndDocumentChooseTheItems)
{
  // NONE carries nothing; each single DATA flag picks its own subset; SYNCFLAGS_ALL carries
  // everything.
  const SYNCFLAGS flagRows[] = {SYNCFLAGS::NONE, SYNCFLAGS::DATA_V, SYNCFLAGS::DATA_PV, SYNCFLAGS::DATA_PE,
                                SYNCFLAGS::SYNCFLAGS_ALL};
  for (SYNCFLAGS flags : flagRows)
  {
    for (bool withDocument : {true, false})
    {
      SCOPED_TRACE(FormatString("flags @, document @", static_cast<Int32>(flags), withDocument));
      CustomDataClasses customData;
      testsupport::AllKindsObject all = MakeAllKindsObjectWithCustomData();
      // Without a document the morph items must drop out while the others stay.
      std::unique_ptr<Conversion> conversion = ConvertObject(all.object, flags, withDocument ? all.doc.get() : nullptr);
      ASSERT_TRUE(conversion->result.IsOk()) << conversion->Error();

      std::vector<std::string> expected;
      for (const GatedItem& item : AllKindsItems())
      {
        // For example DATA_V without a document keeps the point colour, vertex map, soft
        // selection, both joints, subdivision points and both custom rows, but no morph item.
        if (HasAnyFlag(flags, item.gate) && (withDocument || !item.throughDocument))
          expected.push_back(item.record);
      }
      std::vector<std::string> actual;
      // Maps must be numbered 1, 2, 3 and so on in record order.
      Int32 mapIndex = 1; // map 0 holds the positions
      for (const MapSyncInfo* record : conversion->state._mapSyncInfo)
      {
        actual.push_back(RecordText(*record));
        EXPECT_EQ(record->meshMapIndex, mapIndex++);
        BaseTag* tag = static_cast<BaseTag*>(record->tagLink->GetLink());
        ASSERT_NE(tag, nullptr);
        // Pose morph records carry tag index -1; every other record holds its tag's position in
        // the object's tag list.
        EXPECT_EQ(record->tagIndex, record->tagType == Tposemorph ? -1 : ObjectTagIndex(*all.object, tag));
      }
      EXPECT_EQ(actual, expected);
      // After the loop mapIndex is one past the last record's map, which is the position map plus
      // one map per record.
      EXPECT_EQ(conversion->Mesh().GetMeshMapCount(), mapIndex);

      // The pose morph tag leaves its edit mode and stores its morph once, and only when carried.
      const bool morphCarried = std::any_of(expected.begin(), expected.end(),
                                            [](const std::string& text) { return text.starts_with("1024237"); });
      PoseMorphTag* morphs = static_cast<PoseMorphTag*>(all.object->GetTag(Tposemorph));
      // A carried morph leads to one logged call on the tag and two stores on morph 0; an
      // uncarried one leads to none.
      EXPECT_EQ(morphs->GetCallLog().GetCount(), morphCarried ? 1 : 0);
      EXPECT_EQ(morphs->GetMorph(0)->GetStoreLog().GetCount(), morphCarried ? 2 : 0);
    }
  }
}

namespace
{

// The map of the first record of tagType.
const MeshMap* MapOfTag(const Conversion& conversion, Int32 tagType)
{
  // Returns the first match only, so later records of the same tag type are not reached.
  for (const MapSyncInfo* record : conversion.state._mapSyncInfo)
  {
    if (record->tagType == tagType)
      return conversion.Mesh().GetMeshMap(record->meshMapIndex);
  }
  return nullptr;
}

// Per entry of vertex v's slot: its u value and whether it is joined; empty for a joined slot.
std::vector<std::pair<float, bool>> BlockOf(const MeshMap& map, Int32 v)
{
  std::vector<std::pair<float, bool>> entries;
  // A joined slot has no entries, so the list comes back empty.
  const ConstGenericVertex slot = map.GetVertex(v).GetValue();
  for (Int e = 0; e < slot.GetEntryCount(); ++e)
  {
    const Values value = AsValues(map.GetDataType(), slot.GetPolyDataValueAtIndex(e));
    // An entry without a readable value is listed as 0.
    entries.emplace_back(static_cast<float>(value.empty() ? 0.0 : value[0]), slot.GetJoined(e));
  }
  return entries;
}

} // namespace

TEST_P(TagsToMaps, CornerValuesJoinWhereTheyAgreeAndSplitAtSeams)
{
  // All-kinds geometry with its own UVW tag: u is the point's x, shifted at the seam (polygon 1)
  // and again on the triangle (polygon 3) alone.
  testsupport::AllKindsObject all = testsupport::MakeAllKindsObject();
  // FirstTag is read again after each free, so the loop ends once the list is empty and only the
  // tags added below remain.
  for (BaseTag* tag = all.object->FirstTag(); tag; tag = all.object->FirstTag())
    BaseTag::Free(tag);
  const Vector* points = all.object->GetPointR();
  testsupport::AddUVWTag(all.object, [points](Int32 polygon, Int32, Int32 point) {
    // Polygon 0 gets no shift, polygons 1 and 2 and any beyond get 10, polygon 3 gets 110, so a
    // point with x = 3 reads 3, 13 or 113.
    const double shift = (polygon >= 1 ? 10.0 : 0.0) + (polygon == 3 ? 100.0 : 0.0);
    return Vector(points[point].x + shift, points[point].z, 0.0);
  });
  testsupport::AddUpNormalTag(all.object);
  // No document is passed, so the pose morph is left out of this conversion.
  std::unique_ptr<Conversion> conversion = ConvertObject(all.object, SYNCFLAGS::SYNCFLAGS_ALL);
  ASSERT_TRUE(conversion->result.IsOk()) << conversion->Error();
  const MeshMap& uv = *MapOfTag(*conversion, Tuvw);
  const MeshMap& normals = *MapOfTag(*conversion, Tnormal);

  // Point 2 lies on the seam between polygons 0 and 1: two groups.
  EXPECT_EQ(BlockOf(uv, 2), (std::vector<std::pair<float, bool>>{{1.0f, false}, {11.0f, false}}));
  // Point 4 lies inside the shifted side: one joined value.
  EXPECT_FALSE(uv.GetVertex(4).GetValue().IsDisjoint());
  // 12 is the point's x of 2 plus the shift of 10 from the polygons around it.
  EXPECT_EQ(AsValues(uv.GetDataType(), uv.GetJoinedValueAs<VertexUV>(4)), (Values{12.0, 0.0}));
  // Point 7: quad 2 and the n-gon agree, the triangle differs: sorted by value, the equal run joined.
  EXPECT_EQ(BlockOf(uv, 7), (std::vector<std::pair<float, bool>>{{13.0f, false}, {13.0f, true}, {113.0f, false}}));
  // Normals that agree still keep one unjoined entry per polygon.
  EXPECT_EQ(BlockOf(normals, 7), (std::vector<std::pair<float, bool>>{{0.0f, false}, {0.0f, false}, {0.0f, false}}));
}

TEST_P(TagsToMaps, VertexWithoutPolygonsGetsNoCornerValue)
{
  // The single polygon repeats point 2 as its fourth corner, making it a triangle, and point 3
  // belongs to no polygon.
  HostPtr<PolygonObject> object = testsupport::MakePolygonObject(
    {Vector(0, 0, 0), Vector(0, 0, 1), Vector(1, 0, 0), Vector(5, 0, 5)}, {CPolygon{0, 1, 2, 2}});
  // u is the corner number k, so corners 0, 1 and 2 read 0, 1 and 2.
  testsupport::AddUVWTag(object.get(), [](Int32, Int32 k, Int32) { return Vector(k, 1, 0); });
  testsupport::AddUpNormalTag(object.get());
  testsupport::AddSubdivisionWeightTag(
    object.get(), [](Int32) { return 0.5f; }, [](Int32, Int32 side) { return 0.25f * static_cast<Float32>(side); });
  std::unique_ptr<Conversion> conversion = ConvertObject(object.get(), SYNCFLAGS::SYNCFLAGS_ALL);
  ASSERT_TRUE(conversion->result.IsOk()) << conversion->Error();
  const ConstGenericVertex uv = MapOfTag(*conversion, Tuvw)->GetVertex(3).GetValue();
  EXPECT_FALSE(uv.IsDisjoint());
  // The unused point still holds a joined UV value of the default zero.
  EXPECT_EQ(AsValues(&GetDataType<VertexUV>(), uv.GetJoinedValue()), (Values{0.0, 0.0}));
  // For normals the unused point gets a disjoint slot with no entries at all.
  EXPECT_TRUE(MapOfTag(*conversion, Tnormal)->GetVertex(3).GetValue().IsDisjoint());
  EXPECT_EQ(MapOfTag(*conversion, Tnormal)->GetVertex(3).GetValue().GetEntryCount(), 0);
  // The edge map: a block at every vertex, the triangle's corner c holding the c-a side's weight.
  const MeshMap* edges = nullptr;
  for (const MapSyncInfo* record : conversion->state._mapSyncInfo)
  {
    if (record->tagType == Tsds && record->index == 1)
      edges = conversion->Mesh().GetMeshMap(record->meshMapIndex);
  }
  ASSERT_NE(edges, nullptr);
  EXPECT_EQ(edges->GetType(), MESHMAPTYPE::EDGE);
  // Point 2 is the triangle's corner c, which reads side 3: 0.25 × 3 = 0.75.
  EXPECT_EQ(BlockOf(*edges, 2), (std::vector<std::pair<float, bool>>{{0.75f, false}}));
  // No polygon touches point 3, so its block stays empty.
  EXPECT_EQ(edges->GetVertex(3).GetValue().GetEntryCount(), 0);
}

TEST_P(TagsToMaps, TriangleMemberReadsItsThirdCornerWhereItsClosingSideBegins)
{
  // The triangle's fourth slot holds a value that must never be read.
  HostPtr<PolygonObject> object = TriangleSide3Pentagon();
  testsupport::AddUVWTag(object.get(), [](Int32 polygon, Int32 corner, Int32 point) {
    // Every corner holds u equal to its point number, except polygon 1's fourth slot, which holds
    // 99.
    return polygon == 1 && corner == 3 ? Vector(99, 99, 0) : Vector(point, 0, 0);
  });
  std::unique_ptr<Conversion> conversion = ConvertObject(object.get(), SYNCFLAGS::SYNCFLAGS_ALL);
  ASSERT_TRUE(conversion->result.IsOk()) << conversion->Error();
  const MeshMap& uv = *MapOfTag(*conversion, Tuvw);
  // Each point's joined u must equal its own index, so the 99 never reaches the map.
  for (Int32 v = 0; v < 5; ++v)
    EXPECT_EQ(AsValues(uv.GetDataType(), uv.GetJoinedValueAs<VertexUV>(v)), (Values{double(v), 0.0})) << "point " << v;
}

namespace
{

// A tag that does not cover the object, or values that do not compare: the conversion succeeds,
// reads nothing outside the tag, and the check holds.
struct OddTagCase
{
  // Shown in the SCOPED_TRACE of the test that runs these cases.
  const char* name;
  // Adds and then shortens or alters the tags on a fresh three-quad strip.
  std::function<void(PolygonObject* object)> addTags;
  // Runs after a conversion that has succeeded.
  std::function<void(const Conversion& conversion)> check;
};

// The value vertex v holds in the map of tagType as plain numbers (joined slots only).
Values JoinedValue(const Conversion& conversion, Int32 tagType, Int32 v)
{
  // Dereferences the found map without a check, so the tag type must have a record.
  const MeshMap& map = *MapOfTag(conversion, tagType);
  return AsValues(map.GetDataType(), map.GetVertex(v).GetValue().GetJoinedValue());
}

// A quiet NaN, used where tag values must not compare equal to anything.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

const std::vector<OddTagCase>& OddTagCases()
{
  // All on a strip of three quads: polygon i has the points 2i, 2i + 1, 2i + 3, 2i + 2.
  static const std::vector<OddTagCase> cases = {
    {"UVWTagShorterThanPolygons",
     [](PolygonObject* object) {
       VariableTag* tag = testsupport::AddUVWTag(object, [](Int32, Int32, Int32 point) { return Vector(point, 0, 0); });
       // The tag keeps values for polygon 0 only, so polygons 1 and 2 have nothing to read.
       ASSERT_TRUE(tag->Resize(1));
     },
     [](const Conversion& conversion) {
       // Point 2 is in polygons 0 and 1, and only polygon 0 has a value, u = 2.
       EXPECT_EQ(JoinedValue(conversion, Tuvw, 2), (Values{2.0, 0.0})); // polygon 0 only
       // Point 4 lies in polygons 1 and 2, neither of which has a value.
       EXPECT_EQ(JoinedValue(conversion, Tuvw, 4), (Values{0.0, 0.0})); // no value: the default
     }},
    {"PointColourTagShorterThanPoints",
     [](PolygonObject* object) {
       VariableTag* tag = testsupport::AddPointColorTag(object, [](Int32 point) {
         return ColorA32{1.0f, 0.0f, 0.0f, point == 0 ? 1.0f : 0.5f};
       });
       // Only points 0 and 1 keep a colour; point 1's alpha of 0.5 makes the map RGBA.
       ASSERT_TRUE(tag->Resize(2));
     },
     [](const Conversion& conversion) {
       EXPECT_EQ(MapOfTag(conversion, Tvertexcolor)->GetClass()->GetClassId(), Id(MESHMAPCLASS_RGBA));
       EXPECT_EQ(JoinedValue(conversion, Tvertexcolor, 1), (Values{1.0, 0.0, 0.0, 0.5}));
       // Point 5 is past the tag's two entries and reads all zeros.
       EXPECT_EQ(JoinedValue(conversion, Tvertexcolor, 5), (Values{0.0, 0.0, 0.0, 0.0}));
     }},
    {"CornerColourTagShorterThanPolygons",
     [](PolygonObject* object) {
       VariableTag* tag = testsupport::AddCornerColorTag(object, [](Int32, Int32, Int32) {
         return ColorA32{0.5f, 0.5f, 0.5f, 1.0f};
       });
       // Only polygon 0 keeps corner colours, all opaque, so the map stays RGB.
       ASSERT_TRUE(tag->Resize(1));
     },
     [](const Conversion& conversion) {
       EXPECT_EQ(MapOfTag(conversion, Tvertexcolor)->GetClass()->GetClassId(), Id(MESHMAPCLASS_RGB));
       // Point 3 is in polygons 0 and 1 and takes polygon 0's colour.
       EXPECT_EQ(JoinedValue(conversion, Tvertexcolor, 3), (Values{0.5, 0.5, 0.5}));
     }},
    {"VertexMapShorterThanPoints",
     [](PolygonObject* object) {
       VariableTag* tag = testsupport::AddVertexMapTag(object, [](Int32) { return 0.75f; });
       // Points 0 and 1 keep 0.75; point 2 and later read the default 0.
       ASSERT_TRUE(tag->Resize(2));
     },
     [](const Conversion& conversion) {
       EXPECT_EQ(JoinedValue(conversion, Tvertexmap, 1), (Values{0.75}));
       EXPECT_EQ(JoinedValue(conversion, Tvertexmap, 2), (Values{0.0}));
     }},
    {"SoftSelectionWithoutData",
     [](PolygonObject* object) {
       // With the last argument false the tag must give no record at all.
       testsupport::AddSoftSelectionTag(
         object, [](Int32) { return 1.0f; }, false);
     },
     [](const Conversion& conversion) { EXPECT_EQ(conversion.state._mapSyncInfo.GetCount(), 0); }},
    {"SubdivisionPointCountDiffers",
     [](PolygonObject* object) {
       SubdivisionWeightTag* tag = testsupport::AddSubdivisionWeightTag(
         object, [](Int32) { return 1.0f; }, [](Int32, Int32) { return 0.5f; });
       // One point weight more than the object has points: the point-weights record is dropped and
       // only the edge record, index 1, remains.
       ASSERT_TRUE(tag->Resize(object->GetPointCount() + 1, object->GetPolygonCount()));
     },
     [](const Conversion& conversion) {
       ASSERT_EQ(conversion.state._mapSyncInfo.GetCount(), 1);
       EXPECT_EQ(conversion.state._mapSyncInfo[0]->index, 1);
     }},
    {"NaNCornerValuesStayApart",
     [](PolygonObject* object) {
       // Only polygon 1 has a number for u, 2.0; every other polygon holds NaN.
       testsupport::AddUVWTag(
         object, [](Int32 polygon, Int32, Int32 point) { return Vector(polygon == 1 ? 2.0 : kNaN, point, 0); });
     },
     [](const Conversion& conversion) {
       const MeshMap& map = *MapOfTag(conversion, Tuvw);
       // Point 2: a number and a NaN, sorted with the number first, not joined.
       std::vector<std::pair<float, bool>> block = BlockOf(map, 2);
       ASSERT_EQ(block.size(), 2u);
       // Point 2 is in polygons 0 (NaN) and 1 (2.0): the number sorts first and neither entry is
       // joined.
       EXPECT_EQ(block[0], (std::pair<float, bool>{2.0f, false}));
       EXPECT_TRUE(std::isnan(block[1].first));
       EXPECT_FALSE(block[1].second);
       // Point 7: the NaNs of polygon 2 alone, a single corner kept as it is.
       EXPECT_TRUE(std::isnan(JoinedValue(conversion, Tuvw, 7)[0]));
     }},
  };
  return cases;
}

} // namespace

TEST_P(TagsToMaps, TagsThatDoNotCoverTheObjectAreReadWithinTheirCounts)
{
  // Each case gets its own strip and conversion, so no tags carry over between cases.
  for (const OddTagCase& row : OddTagCases())
  {
    SCOPED_TRACE(row.name);
    HostPtr<PolygonObject> object = testsupport::MakeQuadStrip(3);
    row.addTags(object.get());
    std::unique_ptr<Conversion> conversion = ConvertObject(object.get(), SYNCFLAGS::SYNCFLAGS_ALL);
    ASSERT_TRUE(conversion->result.IsOk()) << conversion->Error();
    row.check(*conversion);
  }
}

// UV sets and colours choose their class from all their values.
TEST_P(TagsToMaps, ClassFollowsTheValues)
{
  struct ClassCase
  {
    const char* name;
    std::function<void(PolygonObject*)> addTag;
    const char* expectedClass;
  };
  // A single non-zero or NaN third coordinate anywhere makes the map UVW, and a single alpha below
  // 1 anywhere makes it RGBA.
  const ClassCase cases[] = {
    {"FlatUVW",
     [](PolygonObject* o) { testsupport::AddUVWTag(o, [](Int32, Int32, Int32) { return Vector(1, 2, 0); }); },
     MESHMAPCLASS_UV},
    {"OneThirdCoordinate",
     [](PolygonObject* o) {
       testsupport::AddUVWTag(o, [](Int32 p, Int32 k, Int32) { return Vector(1, 2, p == 2 && k == 3 ? 1e-3 : 0.0); });
     },
     MESHMAPCLASS_UVW},
    {"NaNThirdCoordinate",
     [](PolygonObject* o) {
       testsupport::AddUVWTag(o, [](Int32 p, Int32, Int32) { return Vector(1, 2, p == 1 ? kNaN : 0.0); });
     },
     MESHMAPCLASS_UVW},
    {"OpaquePointColours",
     [](PolygonObject* o) { testsupport::AddPointColorTag(o, [](Int32) {
                              return ColorA32{1, 1, 1, 1};
                            }); },
     MESHMAPCLASS_RGB},
    {"OneTranslucentPointColour",
     [](PolygonObject* o) {
       testsupport::AddPointColorTag(o, [](Int32 i) { return ColorA32{1, 1, 1, i == 5 ? 0.999f : 1.0f}; });
     },
     MESHMAPCLASS_RGBA},
    {"OneTranslucentCornerColour",
     [](PolygonObject* o) {
       testsupport::AddCornerColorTag(o, [](Int32 p, Int32 k, Int32) {
         return ColorA32{1, 1, 1, p == 2 && k == 1 ? 0.999f : 1.0f};
       });
     },
     MESHMAPCLASS_RGBA},
  };
  for (const ClassCase& row : cases)
  {
    SCOPED_TRACE(row.name);
    HostPtr<PolygonObject> object = testsupport::MakeQuadStrip(3);
    row.addTag(object.get());
    std::unique_ptr<Conversion> conversion = ConvertObject(object.get(), SYNCFLAGS::SYNCFLAGS_ALL);
    ASSERT_TRUE(conversion->result.IsOk()) << conversion->Error();
    // With exactly one record, map 1 is the map of the tag just added.
    ASSERT_EQ(conversion->state._mapSyncInfo.GetCount(), 1);
    EXPECT_EQ(conversion->Mesh().GetMeshMap(1)->GetClass()->GetClassId(), Id(row.expectedClass));
  }
}

// A pose morph tag at the bottom of a very deep hierarchy is still found.
TEST_P(TagsToMaps, MorphWalkReachesTheBottomOfADeepHierarchy)
{
  // The tag sits on the deepest of 100000 nested null objects, away from the converted object.
  constexpr Int32 kDepth = 100000;
  testsupport::HostPtr<BaseDocument> doc = testsupport::MakeDocument();
  PolygonObject* object = testsupport::InsertIntoDocument(doc.get(), testsupport::MakeQuadStrip(1));
  std::vector<BaseObject*> chain;
  BaseObject* parent = nullptr;
  for (Int32 i = 0; i < kDepth; ++i)
  {
    BaseObject* child = BaseObject::Alloc(Onull);
    ASSERT_NE(child, nullptr);
    if (parent)
      child->InsertUnderLast(parent);
    else
      doc->InsertObjectLast(child);
    // Kept in build order so the chain can be freed from the bottom up below.
    chain.push_back(child);
    parent = child;
  }
  testsupport::PoseMorphContent content;
  // No UV sets, vertex maps or weight map joints, so the morph gives only its points record.
  content.uvSets = 0;
  content.vertexMaps = 0;
  content.weightMapJoints = 0;
  testsupport::AddPoseMorphTag(parent, object, content);

  std::unique_ptr<Conversion> conversion = ConvertObject(object, SYNCFLAGS::SYNCFLAGS_ALL, doc.get());
  ASSERT_TRUE(conversion->result.IsOk()) << conversion->Error();
  ASSERT_EQ(conversion->state._mapSyncInfo.GetCount(), 1);
  EXPECT_EQ(RecordText(*conversion->state._mapSyncInfo[0]), "1024237/0/1/-1/-1");
  // The host frees hierarchies recursively: take the chain apart from the bottom first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    BaseObject::Free(*it);
}

// Pose morph content and switches decide which items a morph gives, and whether it is touched.
TEST_P(TagsToMaps, MorphItemsFollowTheTagSwitchesAndTheNodeTarget)
{
  struct MorphCase
  {
    const char* name;
    testsupport::PoseMorphContent content;
    bool targetsOther;
    std::vector<std::string> expected;
  };
  testsupport::PoseMorphContent noSwitches;
  // All three use switches off: nothing is carried and the tag is never called.
  noSwitches.usePoints = noSwitches.useMaps = noSwitches.useUVs = false;
  testsupport::PoseMorphContent weightsOnly;
  // Only weight maps remain, used by joints 0 and 1, giving one record per joint.
  weightsOnly.points = false;
  weightsOnly.uvSets = 0;
  weightsOnly.vertexMaps = 0;
  weightsOnly.usedJoints = {0, 1};
  testsupport::PoseMorphContent weightsWithoutJoints = weightsOnly;
  // Weight maps without any joints give no record.
  weightsWithoutJoints.weightMapJoints = 0;
  const MorphCase cases[] = {
    {"Everything", {}, false, {"1024237/0/4/0/-1", "1024237/0/1/-1/-1", "1024237/0/2/0/-1", "1024237/0/3/0/1"}},
    {"NoSwitches", noSwitches, false, {}},
    {"NodeDeformsAnotherObject", {}, true, {}},
    {"WeightMapsOnly", weightsOnly, false, {"1024237/0/3/0/0", "1024237/0/3/0/1"}},
    {"WeightMapWithoutJoints", weightsWithoutJoints, false, {}},
  };
  for (const MorphCase& row : cases)
  {
    SCOPED_TRACE(row.name);
    testsupport::HostPtr<BaseDocument> doc = testsupport::MakeDocument();
    PolygonObject* object = testsupport::InsertIntoDocument(doc.get(), testsupport::MakeQuadStrip(2));
    PolygonObject* other = testsupport::InsertIntoDocument(doc.get(), testsupport::MakeQuadStrip(2));
    // With targetsOther the node deforms the second strip, so nothing is carried from it.
    PoseMorphTag* tag = testsupport::AddPoseMorphTag(object, row.targetsOther ? other : object, row.content);
    std::unique_ptr<Conversion> conversion = ConvertObject(object, SYNCFLAGS::SYNCFLAGS_ALL, doc.get());
    ASSERT_TRUE(conversion->result.IsOk()) << conversion->Error();
    std::vector<std::string> actual;
    for (const MapSyncInfo* record : conversion->state._mapSyncInfo)
      actual.push_back(RecordText(*record));
    EXPECT_EQ(actual, row.expected);
    // The tag is called once when it gives any item, never otherwise.
    EXPECT_EQ(tag->GetCallLog().GetCount(), row.expected.empty() ? 0 : 1);
  }
}

TEST(TagsToMapsDump, RecordsPrintedWhenSwitchedOn)
{
  CustomDataClasses customData;
  HostPtr<PolygonObject> object = testsupport::MakeQuadStrip(1);
  testsupport::AddVertexMapTag(object.get(), [](Int32) { return 1.0f; });
  testsupport::AddJointWeightTag(object.get(), 2, {1}, [](Int32) { return 0.5f; });
  AddCustomPointTag(object.get(), [](Int32) { return 1.0; });
  // The dump is a 52-dash line, a header with the record count, and one line per record, five
  // lines for three records.
  const std::vector<std::string> lines = ConvertPrintingDumps(object.get(), true, false);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], String(52, '-'));
  EXPECT_EQ(lines[1], "Dumping 3 MapSyncInfo instances");
  EXPECT_EQ(lines[2], "mapSyncInfo[0], tagType: unknown type, index (unused): 0, Morph node index: -1, data index: "
                      "-1, data subIndex: -1");
  EXPECT_EQ(lines[3], "mapSyncInfo[1], tagType: Tweights, Joint index: 1, Morph node index: -1, data index: -1, "
                      "data subIndex: -1");
  EXPECT_EQ(lines[4], "mapSyncInfo[2], tagType: Tmeshattrbute, index (unused): 0, Morph node index: -1, data index: "
                      "-1, data subIndex: -1");
}

TEST_P(TagsToMaps, ObjectWithoutPolygonsKeepsItsCornerTags)
{
  // Two points and no polygons; the UVW and normal tags must still get their records.
  HostPtr<PolygonObject> object = testsupport::MakePolygonObject({Vector(), Vector(1, 0, 0)}, {});
  testsupport::AddUVWTag(object.get(), [](Int32, Int32, Int32) { return Vector(); });
  testsupport::AddUpNormalTag(object.get());
  std::unique_ptr<Conversion> conversion = ConvertObject(object.get(), SYNCFLAGS::SYNCFLAGS_ALL);
  ASSERT_TRUE(conversion->result.IsOk()) << conversion->Error();
  ASSERT_EQ(conversion->state._mapSyncInfo.GetCount(), 2);
  // Three maps: the positions plus one map for each of the two records.
  EXPECT_EQ(conversion->Mesh().GetMeshMapCount(), 3);
}

TEST(TagsToMapsErrors, GoneTagAndUnknownTypeAreIllegalArguments)
{
  HostPtr<PolygonObject> object = testsupport::MakeQuadStrip(1);
  BaseTag* uvw = testsupport::AddUVWTag(object.get(), [](Int32, Int32, Int32) { return Vector(); });
  std::unique_ptr<Conversion> conversion = ConvertObject(object.get(), SYNCFLAGS::SYNCFLAGS_ALL);
  ASSERT_TRUE(conversion->result.IsOk()) << conversion->Error();
  MapSyncInfo& record = *conversion->state._mapSyncInfo[0];

  const void* none = nullptr;
  Int32 components = 3;
  Bool perVertex = true;
  BaseArray<Float32> weights;
  Int32 morphType = 0, dataIndex = -1, subIndex = -1;
  // Tpoint is not among the handled tag types, so the call fails with its number in the message.
  const Result<void> unknown =
    GetConvertTagToMeshMapInfo(object.get(), uvw, Tpoint, conversion->Mesh().GetMeshMap(1), record, nullptr, none,
                               components, perVertex, weights, morphType, dataIndex, subIndex);
  EXPECT_TRUE(unknown.GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
  EXPECT_EQ(unknown.GetError().GetMessage(), "GetConvertTagToMeshMapInfo: invalid tag type (5600)");

  // Freeing the tag leaves the record's link resolving to nothing, which ConvertTagToMeshMap
  // reports as an illegal argument.
  BaseTag::Free(uvw);
  BaseArray<MeshValue*> ngonCorners;
  BaseArray<UInt32> plainCorners;
  const Result<void> gone =
    ConvertTagToMeshMap(object.get(), conversion->mesh.Get(), ngonCorners, plainCorners, record);
  EXPECT_TRUE(gone.GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
  EXPECT_EQ(gone.GetError().GetMessage(), "ConvertTagToMeshMap: invalid BaseTag reference");
}

namespace
{

// The Float64 values of vertex v's slot in map: the joined value, or one per block entry (a joined
// entry repeats its group's value) with its joined mark.
std::vector<std::pair<double, bool>> CustomSlot(const MeshMap& map, Int32 v)
{
  const ConstGenericVertex slot = map.GetVertex(v).GetValue();
  // A joined slot gives one value marked false.
  if (!slot.IsDisjoint())
    return {{*static_cast<const Float64*>(slot.GetJoinedValue()), false}};
  std::vector<std::pair<double, bool>> entries;
  for (Int e = 0; e < slot.GetEntryCount(); ++e)
  {
    // Each entry reads its group's starting value, so every member of a joined group shows the
    // same number.
    const void* value = slot.GetPolyDataValueAtIndex(slot.GetGroupStart(e));
    entries.emplace_back(*static_cast<const Float64*>(value), slot.GetJoined(e));
  }
  return entries;
}

} // namespace

TEST_P(TagsToMaps, CustomDataCornersJoinWhereTheyAgree)
{
  CustomDataClasses customData;
  testsupport::AllKindsObject all = MakeAllKindsObjectWithCustomData();
  // Only DATA_PV is set; both custom data tags pass their DATA_V | DATA_PV gate.
  std::unique_ptr<Conversion> conversion = ConvertObject(all.object, SYNCFLAGS::DATA_PV);
  ASSERT_TRUE(conversion->result.IsOk()) << conversion->Error();
  const MeshMap& perPoint = *MapOfTag(*conversion, testsupport::FLOAT_TAG_ID);
  // The per-point tag comes first; the per-corner one is the last record.
  const MapSyncInfo& cornerRecord = *conversion->state._mapSyncInfo[conversion->state._mapSyncInfo.GetCount() - 1];
  const MeshMap& corners = *conversion->Mesh().GetMeshMap(cornerRecord.meshMapIndex);
  EXPECT_EQ(CustomSlot(perPoint, 0), (std::vector<std::pair<double, bool>>{{1.0, false}}));
  // Point 5: polygon 1 gives 5, polygon 2 gives 105.
  EXPECT_EQ(CustomSlot(corners, 5), (std::vector<std::pair<double, bool>>{{5.0, false}, {105.0, false}}));
  // Point 7: quad 2, the triangle and the n-gon all give 107.
  EXPECT_EQ(CustomSlot(corners, 7), (std::vector<std::pair<double, bool>>{{107.0, false}}));
  // Point 2: polygons 0 and 1 agree.
  EXPECT_EQ(CustomSlot(corners, 2), (std::vector<std::pair<double, bool>>{{2.0, false}}));
}

TEST_P(TagsToMaps, CustomDataOddCases)
{
  CustomDataClasses customData;
  // A per-corner tag covering only polygon 0 of three: the others have no value (no entry).
  {
    HostPtr<PolygonObject> object = testsupport::MakeQuadStrip(3);
    BaseTag* tag = AddCustomCornerTag(object.get(), [](Int32 polygon, Int32, Int32) { return 10.0 * polygon; });
    // One element: only polygon 0 keeps its values, 10 × 0 = 0.
    ASSERT_TRUE(CustomDataTagLib::SetElementCount(tag, 1).IsOk());
    std::unique_ptr<Conversion> conversion = ConvertObject(object.get(), SYNCFLAGS::SYNCFLAGS_ALL);
    ASSERT_TRUE(conversion->result.IsOk()) << conversion->Error();
    const MeshMap& map = *MapOfTag(*conversion, testsupport::FLOAT_TAG_ID);
    // Point 2 is in polygons 0 and 1 and takes polygon 0's value, 0.
    EXPECT_EQ(CustomSlot(map, 2), (std::vector<std::pair<double, bool>>{{0.0, false}}));
    // Point 4 lies only in polygons 1 and 2, which have no values, so it holds FLOAT_DEFAULT.
    EXPECT_EQ(CustomSlot(map, 4), (std::vector<std::pair<double, bool>>{{testsupport::FLOAT_DEFAULT, false}}));
  }
  // A triangle member's third corner is read where its closing side begins, as for host data.
  {
    HostPtr<PolygonObject> object = TriangleSide3Pentagon();
    AddCustomCornerTag(object.get(), [](Int32 polygon, Int32 corner, Int32 point) {
      // Polygon 1's fourth slot holds 99, which must not be read; every other corner holds its
      // point number.
      return polygon == 1 && corner == 3 ? 99.0 : double(point);
    });
    std::unique_ptr<Conversion> conversion = ConvertObject(object.get(), SYNCFLAGS::SYNCFLAGS_ALL);
    ASSERT_TRUE(conversion->result.IsOk()) << conversion->Error();
    const MeshMap& map = *MapOfTag(*conversion, testsupport::FLOAT_TAG_ID);
    for (Int32 v = 0; v < 5; ++v)
      EXPECT_EQ(CustomSlot(map, v), (std::vector<std::pair<double, bool>>{{double(v), false}})) << "point " << v;
  }
  // A tag that lost its class between collection and transfer: an illegal-state error.
  {
    HostPtr<PolygonObject> object = testsupport::MakeQuadStrip(1);
    BaseTag* tag = AddCustomPointTag(object.get(), [](Int32 point) { return double(point); });
    std::unique_ptr<Conversion> conversion = ConvertObject(object.get(), SYNCFLAGS::SYNCFLAGS_ALL);
    ASSERT_TRUE(conversion->result.IsOk()) << conversion->Error();
    // The reset comes after the conversion, so the record was collected while the tag still had
    // its class.
    dynamic_cast<CustomDataTagData*>(tag->GetNodeData())->Reset();
    BaseArray<MeshValue*> ngonCorners;
    BaseArray<UInt32> plainCorners;
    const Result<void> classless = ConvertTagToMeshMap(object.get(), conversion->mesh.Get(), ngonCorners, plainCorners,
                                                       *conversion->state._mapSyncInfo[0]);
    // The transfer must then fail with an illegal state, and the error text is streamed when it
    // does not.
    EXPECT_TRUE(classless.GetError().Is(ERROR_TYPE::ILLEGAL_STATE)) << classless.GetError().ToString();
  }
}
