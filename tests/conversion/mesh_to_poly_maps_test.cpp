// Mesh maps written back into their tags: a table of tag kinds, each with its map, record and
// reader, on a mesh of two quads and a triangle whose corner values differ per polygon.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <mutex>
#include <set>
#include <string>

#include "back_fixture.h"
#include "redov/core/alloc.h"
#include "redov/core/parallelfor.h"
#include "redov/core/profiling.h"
#include "redov/mesh/meshvaluetypes.h"
#include "support/host/tagfixtures.h"
#include "support/mesh_builder.h"
#include "utils/mesh_to_poly_maps.h"
#include "utils/syncinfo.h"
#include "veriri/preferences.h"

using namespace redov;
using namespace backtest;
using testsupport::HostPtr;
using testsupport::MeshBuilder;

namespace
{

// Old tag contents, which corners and points without a map value keep.
constexpr Float32 kOld = -7.0f;

// Two quads (0 1 4 3), (1 2 5 4) and a triangle (2 6 5).
void BaseMesh(MeshBuilder& builder) { builder.Grid(2, 1).Point({3, 0, 0}).Triangle(2, 6, 5); }

// The polygon object of BaseMesh, as the forward conversion would have left it.
HostPtr<PolygonObject> StripObject()
{
  // The triangle is given with its third point repeated as the fourth index. Points 0 to 5 are the
  // grid and point 6 is the triangle's extra point.
  return testsupport::MakePolygonObject({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}},
                                        {{0, 1, 4, 3}, {1, 2, 5, 4}, {2, 6, 5, 5}});
}

// Corner values: differ per polygon at every shared vertex (a seam everywhere), and per point.
Vector CornerValue(MeshValue vertex, MeshValue polygon)
{
  // For example, vertex 4 gives (4, 4, 2) in polygon 0 and (14, 4, 2) in polygon 1, so every
  // shared vertex shows a seam.
  return Vector(vertex + 10.0 * polygon, vertex, 0.5 * vertex);
}
// Vertex 2 gives 2.25. Tests compare this value, narrowed to Float32, with what the tags hold.
Float64 PointValue(MeshValue vertex) { return 0.25 + vertex; }

// The point at corner j of a polygon.
Int32 Corner(const CPolygon& polygon, Int32 j)
{
  const Int32 points[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
  // j must be from 0 to 3. For a triangle built like StripObject's, j = 3 would return the
  // repeated third point.
  return points[j];
}

// Calls check(q, j, point) for every used corner of every polygon of object.
void ForEachCorner(const PolygonObject& object, const std::function<void(Int32, Int32, Int32)>& check)
{
  for (Int32 q = 0; q < object.GetPolygonCount(); ++q)
  {
    const CPolygon& polygon = object.GetPolygonR()[q];
    // Triangles give three corners, so their fourth slot is never passed to check.
    for (Int32 j = 0; j < (polygon.IsTriangle() ? 3 : 4); ++j)
    {
      SCOPED_TRACE("polygon " + std::to_string(q) + " corner " + std::to_string(j));
      check(q, j, Corner(polygon, j));
    }
  }
}

// Adds a map of class whose corner values are CornerValue, narrowed to T by convert.
template <typename T>
std::function<void(MeshBuilder&)> CornerMapOf(const char* classId, std::function<T(const Vector&)> convert)
{
  // convert is captured by value, because the returned builder step runs after this call has
  // returned.
  return [=](MeshBuilder& b) {
    b.CornerMapOf<T>(classId, [convert](MeshValue v, MeshValue p) { return convert(CornerValue(v, p)); });
  };
}

// Adds a weight map holding PointValue at every vertex.
void PointWeightMap(MeshBuilder& b)
{
  // Joined means one value per vertex, not per corner. Rows using this map expect the same value
  // at a point whatever polygon it is in.
  b.JoinedMapOf<VertexWeight>(MESHMAPCLASS_WEIGHT, [](MeshValue v) { return VertexWeight{PointValue(v)}; });
}

VertexUV ToUV(const Vector& v) { return VertexUV{Float32(v.x), Float32(v.y)}; }
VertexNormal ToNormal(const Vector& v) { return VertexNormal{Float32(v.x), Float32(v.y), Float32(v.z)}; }
// Alpha is fixed at 0.75, so the checks can tell a value written from an RGBA map from the tags'
// old alpha of 0.5.
VertexRGBA ToRGBA(const Vector& v) { return VertexRGBA{Float32(v.x), Float32(v.y), Float32(v.z), 0.75f}; }
VertexRGB ToRGB(const Vector& v) { return VertexRGB{Float32(v.x), Float32(v.y), Float32(v.z)}; }

// Expected vector at a corner written from CornerValue (UV maps drop the third component).
Vector ExpectedCorner(Int32 point, Int32 polygon, Bool uv)
{
  const Vector v = CornerValue(MeshValue(point), MeshValue(polygon));
  // For example, point 4 in polygon 1 gives (14, 4, 2), which a UV map stores as (14, 4, 0).
  return uv ? Vector(v.x, v.y, 0.0) : v;
}

Vector CornerOf(const UVWStruct& record, Int32 j)
{
  const Vector corners[4] = {record.a, record.b, record.c, record.d};
  return corners[j];
}

ColorA32 CornerOf(const VertexColorStruct& record, Int32 j)
{
  const ColorA32 corners[4] = {record.a, record.b, record.c, record.d};
  return corners[j];
}

// One tag kind. map, tag and record run in this order to set up a conversion, and check then reads
// the finished object.
struct TagRow
{
  const char* name;
  std::function<void(MeshBuilder&)> map;               // appends map 1
  std::function<BaseTag*(PolygonObject*)> tag;         // puts the tag on the object
  std::function<void(MapSyncInfo&, BaseTag*)> record;  // fills the record of map 1
  std::function<void(PolygonObject&, BaseTag*)> check; // reads the tag back
};

// A record of an ordinary tag for map 1.
std::function<void(MapSyncInfo&, BaseTag*)> Plain(Int32 type, Int32 index = 0)
{
  // index selects which part of the tag the record writes. Rows pass 0 or 1 for the subdivision
  // tag's point or edge weights, and 1 for joint 1 of the weight tag.
  return [=](MapSyncInfo& record, BaseTag* tag) { ASSERT_TRUE(record.Set(1, tag, 0, type, index).IsOk()); };
}

// A record of a pose morph item for map 1.
std::function<void(MapSyncInfo&, BaseTag*)> Morph(MORPHDATATYPE type, Int32 dataIndex, Int32 dataSubIndex)
{
  return [=](MapSyncInfo& record, BaseTag* tag) {
    // The three numbers after the map index pick the morph data kind and its item. Every other
    // argument is the same for all morph rows.
    ASSERT_TRUE(record.SetMorph(1, tag, Tposemorph, 0, 0, Int32(type), dataIndex, dataSubIndex).IsOk());
  };
}

// The first morph node of a pose morph tag.
MorphNode* NodeOf(BaseTag* tag)
{
  PoseMorphTag* morphTag = static_cast<PoseMorphTag*>(tag);
  // Every morph row reads node 0 of morph 0, the node the record is expected to fill.
  return morphTag->GetMorph(0)->GetNode(morphTag, 0);
}

PoseMorphTag* AddMorphTag(PolygonObject* object)
{
  // The fixture is given two weight map joints and marks only joint 1 as used. The joint weights
  // row writes joint 1.
  testsupport::PoseMorphContent content;
  content.weightMapJoints = 2;
  content.usedJoints = {1};
  return testsupport::AddPoseMorphTag(object, object, content);
}

// Every corner of the UVW and normal tags starts at (kOld, kOld, kOld), so any value that is not
// written stays visible.
const std::function<Vector(Int32, Int32, Int32)> kOldVector = [](Int32, Int32, Int32) {
  return Vector(kOld, kOld, kOld);
};
const testsupport::PointScalar kOldScalar = [](Int32) { return kOld; };

const TagRow kTagRows[] = {
  {"UVW tag from a UV map", CornerMapOf<VertexUV>(MESHMAPCLASS_UV, ToUV),
   [](PolygonObject* o) { return testsupport::AddUVWTag(o, kOldVector); }, Plain(Tuvw),
   [](PolygonObject& o, BaseTag* tag) {
     const UVWStruct* data = tag->ReadableData<Tuvw>();
     ForEachCorner(o, [&](Int32 q, Int32 j, Int32 p) { EXPECT_EQ(CornerOf(data[q], j), ExpectedCorner(p, q, true)); });
     // data[2] is the triangle, and the fourth corner of a triangle is never written.
     EXPECT_EQ(data[2].d, Vector(kOld, kOld, kOld)) << "a triangle's fourth corner is never written";
   }},
  {"UVW tag from a UVW map",
   CornerMapOf<VertexUVW>(MESHMAPCLASS_UVW,
                          [](const Vector& v) {
                            return VertexUVW{Float32(v.x), Float32(v.y), Float32(v.z)};
                          }),
   [](PolygonObject* o) { return testsupport::AddUVWTag(o, kOldVector); }, Plain(Tuvw),
   [](PolygonObject& o, BaseTag* tag) {
     const UVWStruct* data = tag->ReadableData<Tuvw>();
     ForEachCorner(o, [&](Int32 q, Int32 j, Int32 p) { EXPECT_EQ(CornerOf(data[q], j), ExpectedCorner(p, q, false)); });
   }},
  {"normal tag", CornerMapOf<VertexNormal>(MESHMAPCLASS_NORMAL, ToNormal),
   [](PolygonObject* o) { return testsupport::AddNormalTag(o, kOldVector); }, Plain(Tnormal),
   [](PolygonObject& o, BaseTag* tag) {
     const NormalStruct* data = tag->ReadableData<Tnormal>();
     ForEachCorner(o, [&](Int32 q, Int32 j, Int32 p) {
       const Vector corners[4] = {data[q].a, data[q].b, data[q].c, data[q].d};
       EXPECT_EQ(corners[j], ExpectedCorner(p, q, false));
     });
   }},
  {"vertex map", PointWeightMap, [](PolygonObject* o) { return testsupport::AddVertexMapTag(o, kOldScalar); },
   Plain(Tvertexmap),
   [](PolygonObject& o, BaseTag* tag) {
     // Point tags are checked point by point over all seven points, including point 6, which only
     // the triangle uses.
     for (Int32 p = 0; p < o.GetPointCount(); ++p)
       EXPECT_EQ(tag->ReadableData<Tvertexmap>()[p], Float32(PointValue(p)));
   }},
  {"soft selection", PointWeightMap, [](PolygonObject* o) { return testsupport::AddSoftSelectionTag(o, kOldScalar); },
   Plain(Tsoftselection),
   [](PolygonObject& o, BaseTag* tag) {
     for (Int32 p = 0; p < o.GetPointCount(); ++p)
       EXPECT_EQ(tag->ReadableData<Tsoftselection>()[p], Float32(PointValue(p)));
   }},
  {"stick texture",
   [](MeshBuilder& b) { b.JoinedMapOf<Vector>(MESHMAPCLASS_DATA3D, [](MeshValue v) { return CornerValue(v, 0); }); },
   [](PolygonObject* o) { return testsupport::AddStickTextureTag(o, [](Int32) { return Vector(kOld, 0, 0); }); },
   Plain(Tsticktexture),
   [](PolygonObject& o, BaseTag* tag) {
     for (Int32 p = 0; p < o.GetPointCount(); ++p)
       EXPECT_EQ(tag->ReadableData<Tsticktexture>()[p], CornerValue(MeshValue(p), 0));
   }},
  {"subdivision point weights", PointWeightMap,
   [](PolygonObject* o) {
     return testsupport::AddSubdivisionWeightTag(o, kOldScalar, [](Int32, Int32) { return kOld; });
   },
   Plain(Tsds, 0),
   [](PolygonObject& o, BaseTag* tag) {
     // Point weights come from the map, while edge weight 0 must still be kOld, because a record
     // with index 0 writes only point weights.
     const Float32* weights = static_cast<SubdivisionWeightTag*>(tag)->GetPointWeights();
     for (Int32 p = 0; p < o.GetPointCount(); ++p)
       EXPECT_EQ(weights[p], Float32(PointValue(p)));
     EXPECT_EQ(static_cast<SubdivisionWeightTag*>(tag)->GetEdgeWeights()[0], kOld);
   }},
  {"subdivision edge weights",
   [](MeshBuilder& b) {
     // Per-corner weights from the x component, vertex + 10·polygon. For example, corner 2 of the
     // triangle is point 5, which gives 25.
     b.CornerMapOf<VertexWeight>(MESHMAPCLASS_WEIGHT,
                                 [](MeshValue v, MeshValue p) { return VertexWeight{CornerValue(v, p).x}; });
   },
   [](PolygonObject* o) {
     return testsupport::AddSubdivisionWeightTag(o, kOldScalar, [](Int32, Int32) { return kOld; });
   },
   Plain(Tsds, 1),
   [](PolygonObject& o, BaseTag* tag) {
     const Float32* weights = static_cast<SubdivisionWeightTag*>(tag)->GetEdgeWeights();
     // Edge weights are laid out four per polygon, so corner j of polygon q is at index 4·q + j.
     ForEachCorner(
       o, [&](Int32 q, Int32 j, Int32 p) { EXPECT_EQ(weights[4 * q + j], Float32(ExpectedCorner(p, q, true).x)); });
     // Index 11 is the triangle's missing fourth side. It must repeat index 10, the value 25 at
     // corner c (point 5).
     EXPECT_EQ(weights[4 * 2 + 3], weights[4 * 2 + 2]) << "a triangle's side c-a carries corner c";
     EXPECT_EQ(static_cast<SubdivisionWeightTag*>(tag)->GetPointWeights()[0], kOld);
   }},
  {"joint weights", PointWeightMap,
   [](PolygonObject* o) {
     // Three joints with joints 1 and 2 used. The record with index 1 writes joint 1 only.
     return testsupport::AddJointWeightTag(o, 3, {1, 2}, kOldScalar);
   },
   Plain(Tweights, 1),
   [](PolygonObject& o, BaseTag* tag) {
     std::vector<Float32> joint1(o.GetPointCount()), joint2(o.GetPointCount());
     static_cast<WeightTag*>(tag)->GetJointWeights(1, joint1.data(), o.GetPointCount());
     static_cast<WeightTag*>(tag)->GetJointWeights(2, joint2.data(), o.GetPointCount());
     for (Int32 p = 0; p < o.GetPointCount(); ++p)
     {
       EXPECT_EQ(joint1[p], Float32(PointValue(p)));
       // Joint 2 is expected to keep its starting value from the fixture, kOld + 2, which is -5.
       EXPECT_EQ(joint2[p], kOld + 2) << "other joints keep their weights";
     }
   }},
  {"point colours from RGB",
   [](MeshBuilder& b) {
     b.JoinedMapOf<VertexRGB>(MESHMAPCLASS_RGB, [](MeshValue v) { return ToRGB(CornerValue(v, 0)); });
   },
   [](PolygonObject* o) {
     return testsupport::AddPointColorTag(o, [](Int32) { return ColorA32{kOld, kOld, kOld, 0.5f}; });
   },
   Plain(Tvertexcolor),
   [](PolygonObject& o, BaseTag* tag) {
     // Joined values keep the colour tag storing per point. The per-corner row further down checks
     // the opposite case.
     ASSERT_TRUE(tag->IsVertexColorPerPoint());
     for (Int32 p = 0; p < o.GetPointCount(); ++p)
     {
       const ColorA32 c = tag->ReadableData<Tvertexcolor>()[p];
       EXPECT_EQ(Vector(c.r, c.g, c.b), CornerValue(MeshValue(p), 0));
       // An RGB map has no alpha, so the point colours get alpha 1, not the old 0.5.
       EXPECT_EQ(c.a, 1.0f) << "an RGB map sets alpha 1";
     }
   }},
  {"point colours from RGBA",
   [](MeshBuilder& b) {
     b.JoinedMapOf<VertexRGBA>(MESHMAPCLASS_RGBA, [](MeshValue v) { return ToRGBA(CornerValue(v, 0)); });
   },
   [](PolygonObject* o) {
     return testsupport::AddPointColorTag(o, [](Int32) { return ColorA32{kOld, kOld, kOld, 0.5f}; });
   },
   Plain(Tvertexcolor),
   [](PolygonObject& o, BaseTag* tag) {
     for (Int32 p = 0; p < o.GetPointCount(); ++p)
       EXPECT_EQ(tag->ReadableData<Tvertexcolor>()[p].a, 0.75f);
   }},
  {"corner colours from RGB", CornerMapOf<VertexRGB>(MESHMAPCLASS_RGB, ToRGB),
   [](PolygonObject* o) {
     return testsupport::AddCornerColorTag(o, [](Int32, Int32, Int32) { return ColorA32{kOld, kOld, kOld, 0.5f}; });
   },
   Plain(Tvertexcolor),
   [](PolygonObject& o, BaseTag* tag) {
     VariableTag* colors = static_cast<VariableTag*>(tag);
     ForEachCorner(o, [&](Int32 q, Int32 j, Int32 p) {
       VertexColorStruct record;
       ASSERT_TRUE(colors->GetPolygonColors(q, record));
       const ColorA32 c = CornerOf(record, j);
       EXPECT_EQ(Vector(c.r, c.g, c.b), ExpectedCorner(p, q, false));
       // Unlike the point colours above, per-corner colours from an RGB map keep the tag's old
       // alpha of 0.5.
       EXPECT_EQ(c.a, 0.5f) << "an RGB map keeps the alpha";
     });
   }},
  {"point colours from per-corner values switch to per-corner storage",
   CornerMapOf<VertexRGBA>(MESHMAPCLASS_RGBA, ToRGBA),
   [](PolygonObject* o) {
     return testsupport::AddPointColorTag(o, [](Int32) { return ColorA32{kOld, kOld, kOld, 0.5f}; });
   },
   Plain(Tvertexcolor),
   [](PolygonObject& o, BaseTag* tag) {
     // Per-corner values make a per-point tag switch to per-corner storage. The alpha then comes
     // from ToRGBA's 0.75.
     ASSERT_FALSE(tag->IsVertexColorPerPoint());
     VariableTag* colors = static_cast<VariableTag*>(tag);
     ForEachCorner(o, [&](Int32 q, Int32 j, Int32 p) {
       VertexColorStruct record;
       ASSERT_TRUE(colors->GetPolygonColors(q, record));
       const ColorA32 c = CornerOf(record, j);
       EXPECT_EQ(Vector(c.r, c.g, c.b), ExpectedCorner(p, q, false));
       EXPECT_EQ(c.a, 0.75f);
     });
   }},
  {"pose morph points",
   [](MeshBuilder& b) { b.JoinedMapOf<Vector>(MESHMAPCLASS_DATA3D, [](MeshValue v) { return CornerValue(v, 0); }); },
   [](PolygonObject* o) { return AddMorphTag(o); }, Morph(MORPHDATATYPE::POINT, -1, -1),
   [](PolygonObject& o, BaseTag* tag) {
     for (Int32 p = 0; p < o.GetPointCount(); ++p)
       EXPECT_EQ(NodeOf(tag)->GetPoint(p), CornerValue(MeshValue(p), 0));
   }},
  {"pose morph vertex map", PointWeightMap, [](PolygonObject* o) { return AddMorphTag(o); },
   Morph(MORPHDATATYPE::VERTEXMAP, 0, -1),
   [](PolygonObject& o, BaseTag* tag) {
     for (Int32 p = 0; p < o.GetPointCount(); ++p)
       EXPECT_EQ(NodeOf(tag)->GetVertexMapValue(0, p), Float32(PointValue(p)));
   }},
  {"pose morph joint weights", PointWeightMap, [](PolygonObject* o) { return AddMorphTag(o); },
   Morph(MORPHDATATYPE::WEIGHT, 0, 1),
   [](PolygonObject& o, BaseTag* tag) {
     for (Int32 p = 0; p < o.GetPointCount(); ++p)
       EXPECT_EQ(NodeOf(tag)->GetWeightMapValue(0, 1, p), Float32(PointValue(p)));
   }},
  {"pose morph UVs", CornerMapOf<VertexUV>(MESHMAPCLASS_UV, ToUV), [](PolygonObject* o) { return AddMorphTag(o); },
   Morph(MORPHDATATYPE::UV, 0, -1),
   [](PolygonObject& o, BaseTag* tag) {
     ForEachCorner(o, [&](Int32 q, Int32 j, Int32 p) {
       UVWStruct uv;
       // GetUV must return true for every polygon. A false result stops the corner's check without
       // reading uv.
       ASSERT_TRUE(NodeOf(tag)->GetUV(0, q, uv));
       EXPECT_EQ(CornerOf(uv, j), ExpectedCorner(p, q, true));
     });
   }},
};

// Converts BaseMesh with the row's map back into an object carrying the row's tag.
void RunRow(const TagRow& row, Bool parallel)
{
  // The global switch is set back below, before the assertions, because a failing ASSERT returns
  // from this function.
  g_enableParallelFor = parallel;
  MeshBuilder builder;
  BaseMesh(builder);
  row.map(builder);
  Result<MeshObjectRef> mesh = builder.Build();
  ASSERT_TRUE(mesh.IsOk()) << ErrorText(mesh);
  BaseTag* tag = nullptr;
  // tag is captured from inside the prepare step, so check can read the same tag after the run.
  const auto run = ConvertBack(mesh.GetValue(), SYNCFLAGS::SYNCFLAGS_ALL, StripObject(), [&](BackRun& r) {
    tag = row.tag(r.object.get());
    MapSyncInfo* record = AllocMapSyncInfo();
    ASSERT_NE(record, nullptr);
    // The record is appended to the run's state before row.record fills it. An ASSERT in this
    // lambda only leaves the lambda.
    ASSERT_TRUE(r.state._mapSyncInfo.Append(record).IsOk());
    row.record(*record, tag);
  });
  g_enableParallelFor = true;
  ASSERT_TRUE(run->result.IsOk()) << ErrorText(run->result);
  row.check(*run->object, tag);
}

} // namespace

TEST(MeshToPolyMaps, EveryTagKindReceivesItsMapsValues)
{
  // Every tag kind runs both parallel and serial, and both must read back the same values.
  for (const TagRow& row : kTagRows)
    for (const Bool parallel : {true, false})
    {
      SCOPED_TRACE(std::string(row.name) + (parallel ? " parallel" : " serial"));
      RunRow(row, parallel);
    }
}

TEST(MeshToPolyMaps, PoseMorphsAreWrittenInsideTheirTagsBracket)
{
  MeshBuilder builder;
  BaseMesh(builder);
  // Two joined weight maps, which become maps 1 and 2.
  PointWeightMap(builder);
  PointWeightMap(builder);
  Result<MeshObjectRef> mesh = builder.Build();
  ASSERT_TRUE(mesh.IsOk());
  // A document is passed to the conversion. The tag's call log is checked against it below.
  testsupport::HostPtr<BaseDocument> doc = testsupport::MakeDocument();
  PoseMorphTag* tag = nullptr;
  const auto run = ConvertBack(
    mesh.GetValue(), SYNCFLAGS::SYNCFLAGS_ALL, StripObject(),
    [&](BackRun& r) {
      tag = AddMorphTag(r.object.get());
      // Two records of one morph: the tag and the morph enter the bracket once.
      for (const Int32 map : {1, 2})
      {
        MapSyncInfo* record = AllocMapSyncInfo();
        ASSERT_TRUE(r.state._mapSyncInfo.Append(record).IsOk());
        Morph(MORPHDATATYPE::VERTEXMAP, 0, -1)(*record, tag);
        // Morph sets the map index to 1. Replacing it here points the second record at map 2 while
        // keeping the same tag, morph and item.
        record->meshMapIndex = map;
      }
    },
    doc.get());
  ASSERT_TRUE(run->result.IsOk()) << ErrorText(run->result);
  // Only two entries, even though there are two records, which shows the tag's bracket was entered
  // once.
  ASSERT_EQ(tag->GetCallLog().GetCount(), 2);
  EXPECT_EQ(tag->GetCallLog()[0], "leave");
  EXPECT_EQ(tag->GetCallLog()[1], "refresh");
  const BaseArray<Int32>& stores = tag->GetMorph(0)->GetStoreLog();
  ASSERT_EQ(stores.GetCount(), 4);
  // The morph's store log is compared as a whole: four values in this order.
  EXPECT_EQ(std::vector<Int32>(stores.begin(), stores.end()), std::vector<Int32>({5103, 0, 3055, -1}));
}

TEST(MeshToPolyMaps, JointWeightsThatCannotBeStoredAreAnOutOfMemoryError)
{
  // The joints hold fewer weights than the object has points: they grow with the object's points, and
  // the record reads and writes the joint through a buffer of the object's point count. Every
  // allocation of the conversion fails in turn, serially so that they come in one order. Each failure
  // is injected and ends the conversion as running out of memory, the joints that cannot grow and the
  // buffer that cannot be had among them, and then no weight of the map is stored; or it is one the
  // host absorbs (its log of messages) and every weight is stored.
  Int allocations = 0;
  Int recordStart = -1; // allocations made when the record's conversion began
  // Kept outside convert so that storedWeights reads the tag of the most recent run.
  WeightTag* tag = nullptr;
  const auto convert = [&](Int failAt) {
    MeshBuilder builder;
    BaseMesh(builder);
    PointWeightMap(builder);
    Result<MeshObjectRef> mesh = builder.Build();
    EXPECT_TRUE(mesh.IsOk());
    Int start = 0; // the conversion's first allocation is the one after start
    recordStart = -1;
    // On entry to ConvertMeshMapToTag this stores how many of the conversion's allocations had
    // already happened. The previous recorder is restored once the run is over.
    const ProfilingRecorder previous = SetProfilingRecorder([&](const ProfilingPoint& point, std::string_view) {
      if (point.GetKind() == PROFILING_POINT_KIND::ENTRY && std::string(point.GetFunction()) == "ConvertMeshMapToTag")
        recordStart = GetAllocCount() - start;
    });
    auto run = ConvertBackFailingAt(failAt, allocations, mesh.GetValue(), SYNCFLAGS::SYNCFLAGS_ALL, StripObject(),
                                    [&](BackRun& r) {
                                      tag = testsupport::AddJointWeightTag(r.object.get(), 2, {1}, kOldScalar);
                                      // InitJoints must succeed, or the joints this test depends
                                      // on are not set up and the run tests nothing.
                                      ASSERT_TRUE(tag->InitJoints(2, 2));
                                      MapSyncInfo* record = AllocMapSyncInfo();
                                      ASSERT_TRUE(r.state._mapSyncInfo.Append(record).IsOk());
                                      Plain(Tweights, 1)(*record, tag);
                                      // start is read last in prepare, so the fixture's own
                                      // allocations are not part of the numbers compared with
                                      // failAt.
                                      start = GetAllocCount();
                                    });
    SetProfilingRecorder(previous);
    return run;
  };
  const auto storedWeights = [&] {
    // Seven points, as in StripObject. A point counts as stored only when its joint 1 weight
    // equals PointValue exactly.
    std::vector<Float32> weights(7);
    EXPECT_TRUE(tag->GetJointWeights(1, weights.data(), 7));
    Int32 stored = 0;
    for (Int32 p = 0; p < 7; ++p)
      stored += weights[p] == Float32(PointValue(p));
    return stored;
  };
  // Serial, so that the nth allocation is the same one in every run.
  g_enableParallelFor = false;
  {
    const auto stored = convert(0);
    ASSERT_TRUE(stored->result.IsOk()) << ErrorText(stored->result);
    EXPECT_EQ(storedWeights(), 7) << "a conversion that succeeds has stored every weight";
  }
  const Int reference = allocations;
  const Int recordFrom = recordStart;
  // At least one conversion allocation comes before the record's. Failures with nth above
  // recordFrom then fall inside the record's conversion.
  ASSERT_GT(recordFrom, 0);
  std::set<std::string> messages;
  Int recordFailures = 0;
  for (Int nth = 1; nth <= reference; ++nth)
  {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    const auto run = convert(nth);
    ASSERT_GE(allocations, nth) << "no allocation failed";
    if (run->result.IsOk())
    {
      EXPECT_EQ(storedWeights(), 7) << "a conversion that succeeds has stored every weight";
      continue;
    }
    EXPECT_EQ(run->result.GetError().GetType(), ERROR_TYPE::OUT_OF_MEMORY) << ErrorText(run->result);
    // A failed conversion must leave no weight of the map in joint 1, not some of them.
    EXPECT_EQ(storedWeights(), 0);
    messages.insert(run->result.GetError().GetMessage());
    // Counts failures that happened inside the record's conversion. At least one of them must give
    // an out-of-memory error.
    recordFailures += nth > recordFrom;
  }
  g_enableParallelFor = true;
  EXPECT_EQ(messages.count("ConvertMeshToPolyObject: call to ResizeObject failed"), 1u);
  EXPECT_GT(recordFailures, 0);
}

TEST(MeshToPolyMaps, RecordsThatNameNoStorageWriteNothing)
{
  MeshBuilder builder;
  BaseMesh(builder);
  PointWeightMap(builder);
  Result<MeshObjectRef> mesh = builder.Build();
  ASSERT_TRUE(mesh.IsOk());
  WeightTag* weights = nullptr;
  SubdivisionWeightTag* sds = nullptr;
  PoseMorphTag* morphs = nullptr;
  const auto run = ConvertBack(mesh.GetValue(), SYNCFLAGS::SYNCFLAGS_ALL, StripObject(), [&](BackRun& r) {
    // Three joints with only joint 0 used. The record below asks for index 5, which is not one of
    // those joints.
    weights = testsupport::AddJointWeightTag(r.object.get(), 3, {0}, kOldScalar);
    sds = testsupport::AddSubdivisionWeightTag(r.object.get(), kOldScalar, [](Int32, Int32) { return kOld; });
    morphs = AddMorphTag(r.object.get());
    VariableTag* soft = testsupport::AddSoftSelectionTag(r.object.get(), kOldScalar, false);
    AppendRecord(r, 1, weights, Tweights, 5);
    // Index 2, while the subdivision rows above use only 0 and 1.
    AppendRecord(r, 1, sds, Tsds, 2);
    AppendRecord(r, 1, soft, Tsoftselection);
    MapSyncInfo* record = AllocMapSyncInfo();
    ASSERT_TRUE(r.state._mapSyncInfo.Append(record).IsOk());
    // The item number 3 is the only difference from the Morph helper's arguments.
    ASSERT_TRUE(record->SetMorph(1, morphs, Tposemorph, 3, 0, Int32(MORPHDATATYPE::VERTEXMAP), 0, -1).IsOk());
  });
  ASSERT_TRUE(run->result.IsOk()) << ErrorText(run->result);
  std::vector<Float32> joint(7);
  weights->GetJointWeights(0, joint.data(), 7);
  // Point 3 would get PointValue(3) = 3.25 if anything were written. Every tag must still hold
  // what it had before.
  EXPECT_EQ(joint[3], kOld);
  EXPECT_EQ(sds->GetPointWeights()[3], kOld);
  EXPECT_EQ(sds->GetEdgeWeights()[3], kOld);
  // The morph node must keep the value the fixture gave it, not 3.25.
  EXPECT_EQ(NodeOf(morphs)->GetVertexMapValue(0, 3), 0.1f * 4);
}

TEST(MeshToPolyMaps, AnObjectWithoutPolygonsReceivesOnlyItsPointData)
{
  MeshBuilder builder;
  // Three points and no polygons. Map 1 holds weights and map 2 holds vectors (v, v, v).
  builder.Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  PointWeightMap(builder);
  builder.JoinedMapOf<Vector>(MESHMAPCLASS_DATA3D, [](MeshValue v) { return Vector(v, v, v); });
  Result<MeshObjectRef> mesh = builder.Build();
  ASSERT_TRUE(mesh.IsOk());
  VariableTag* vertexMap = nullptr;
  VariableTag* stick = nullptr;
  const auto run =
    ConvertBack(mesh.GetValue(), SYNCFLAGS::SYNCFLAGS_ALL,
                testsupport::MakePolygonObject({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {}), [&](BackRun& r) {
                  vertexMap = testsupport::AddVertexMapTag(r.object.get(), kOldScalar);
                  stick = testsupport::AddStickTextureTag(r.object.get(), [](Int32) { return Vector(kOld, 0, 0); });
                  AppendRecord(r, 1, vertexMap, Tvertexmap);
                  AppendRecord(r, 2, stick, Tsticktexture);
                });
  ASSERT_TRUE(run->result.IsOk()) << ErrorText(run->result);
  // PointValue(2) = 2.25 reaches the vertex map.
  EXPECT_EQ(vertexMap->ReadableData<Tvertexmap>()[2], Float32(PointValue(2)));
  // The stick texture must keep its old value, even though map 2 holds (2, 2, 2) at point 2.
  EXPECT_EQ(stick->ReadableData<Tsticktexture>()[2], Vector(kOld, 0, 0));
}

namespace
{

// A record's way through the write-back: its map, its tag and what marks the tag kept its old values.
struct WayRow
{
  const char* name;
  SYNCFLAGS flags;
  std::function<void(MeshBuilder&)> map;
  std::function<BaseTag*(PolygonObject*)> tag;
  Int32 type;
  // Returns true when every value the tag holds is still the old one.
  std::function<Bool(BaseTag*)> untouched;
};

VariableTag* OldUVWTag(PolygonObject* o) { return testsupport::AddUVWTag(o, kOldVector); }

Bool UVWsUntouched(BaseTag* tag)
{
  const UVWStruct* data = tag->ReadableData<Tuvw>();
  // All four corners of every element are checked, triangles' unused corners included.
  for (Int32 q = 0; q < tag->GetElementCount(); ++q)
    for (Int32 j = 0; j < 4; ++j)
      if (CornerOf(data[q], j) != Vector(kOld, kOld, kOld))
        return false;
  return true;
}

// The order matters: the expected labels in the steps test are matched to these rows by position.
const WayRow kWayRows[] = {
  {"UVs", SYNCFLAGS::SYNCFLAGS_ALL, CornerMapOf<VertexUV>(MESHMAPCLASS_UV, ToUV), OldUVWTag, Tuvw, UVWsUntouched},
  {"immediate UVs", SYNCFLAGS::SYNCFLAGS_ALL | SYNCFLAGS::STATE_IMMEDIATE, CornerMapOf<VertexUV>(MESHMAPCLASS_UV, ToUV),
   OldUVWTag, Tuvw, UVWsUntouched},
  {"corner colours", SYNCFLAGS::SYNCFLAGS_ALL, CornerMapOf<VertexRGB>(MESHMAPCLASS_RGB, ToRGB),
   [](PolygonObject* o) {
     return testsupport::AddCornerColorTag(o, [](Int32, Int32, Int32) { return ColorA32{kOld, kOld, kOld, 0.5f}; });
   },
   Tvertexcolor,
   [](BaseTag* tag) {
     // Three polygons, as in StripObject. Only the red channel is compared with kOld.
     for (Int32 q = 0; q < 3; ++q)
     {
       VertexColorStruct record;
       if (!static_cast<VariableTag*>(tag)->GetPolygonColors(q, record))
         return false;
       for (Int32 j = 0; j < 4; ++j)
         if (CornerOf(record, j).r != kOld)
           return false;
     }
     return true;
   }},
  {"vertex map", SYNCFLAGS::SYNCFLAGS_ALL, PointWeightMap,
   [](PolygonObject* o) { return testsupport::AddVertexMapTag(o, kOldScalar); }, Tvertexmap,
   [](BaseTag* tag) {
     for (Int32 p = 0; p < tag->GetElementCount(); ++p)
       if (tag->ReadableData<Tvertexmap>()[p] != kOld)
         return false;
     return true;
   }},
};

// BaseMesh with the row's map 1, written back into StripObject; the tag and its record are added
// afterwards, so that the record can be written again on its own.
struct WrittenWay
{
  // The mesh is kept alive so that ConvertMeshMapsToTags can read it again after the first
  // conversion.
  MeshObjectRef mesh;
  std::unique_ptr<BackRun> run;
  BaseTag* tag = nullptr;
};

WrittenWay WriteWay(const WayRow& row)
{
  WrittenWay way;
  MeshBuilder builder;
  BaseMesh(builder);
  row.map(builder);
  Result<MeshObjectRef> mesh = builder.Build();
  EXPECT_TRUE(mesh.IsOk()) << ErrorText(mesh);
  way.mesh = std::move(mesh).GetValue();
  // This first conversion has no prepare step. So nothing writes the tag, which is only added
  // afterwards.
  way.run = ConvertBack(way.mesh, row.flags, StripObject());
  EXPECT_TRUE(way.run->result.IsOk()) << ErrorText(way.run->result);
  way.tag = row.tag(way.run->object.get());
  // The record is appended after the conversion, so the next call to ConvertMeshMapsToTags handles
  // this record and no other.
  AppendRecord(*way.run, 1, way.tag, row.type);
  return way;
}

} // namespace

TEST(MeshToPolyMaps, EachWayMarksItsStepsAndTheDumpPrintsTheMap)
{
  // Each way through a record marks its steps in order; with the dump of tag records switched on the
  // map's text follows a rule of 52 minus signs, once per record.
  const std::vector<std::string> plain = {"preparation", "after get data types", "after first loops",
                                          "after second loops"};
  // Expected labels, one list per row of kWayRows by position. Immediate UVs take the "parallel
  // conversion" way, and the vertex map ends after "after get data types".
  const std::vector<std::vector<std::string>> expected = {
    plain, {"preparation", "parallel conversion"}, plain, {"preparation", "after get data types"}};
  ASSERT_EQ(std::size(kWayRows), expected.size());
  for (const Bool dump : {false, true})
    for (Int i = 0; i < Int(std::size(kWayRows)); ++i)
    {
      const WayRow& row = kWayRows[i];
      SCOPED_TRACE(std::string(row.name) + (dump ? " with the dump" : ""));
      const WrittenWay way = WriteWay(row);
      std::vector<std::string> labels;
      // The recorder may be called from parallel workers, so labels is filled under a lock.
      std::mutex labelsMutex;
      // The console is cleared before the run, so only the lines this record prints are compared.
      ClearConsole();
      testsupport::SetDebugPreferences(dump, true, false);
      const ProfilingRecorder previous = SetProfilingRecorder([&](const ProfilingPoint& point, std::string_view) {
        if (point.GetKind() != PROFILING_POINT_KIND::INNER || std::string(point.GetFunction()) != "ConvertMeshMapToTag")
          return;
        const std::lock_guard<std::mutex> lock(labelsMutex);
        labels.push_back(point.GetLabel());
      });
      const Result<void> written =
        ConvertMeshMapsToTags(nullptr, nullptr, *way.mesh, way.run->object.get(), way.run->state);
      SetProfilingRecorder(previous);
      testsupport::ClearDebugPreferences();
      const std::vector<std::string> console(GetConsoleLines().begin(), GetConsoleLines().end());
      ClearConsole();
      ASSERT_TRUE(written.IsOk()) << ErrorText(written);
      // Must be false: this run wrote the record, so the tag no longer holds only old values.
      EXPECT_FALSE(row.untouched(way.tag));

      std::vector<std::string> expectedLabels = expected[i];
      std::vector<std::string> expectedConsole;
      if (dump)
      {
        // With the dump on, "debug traces" comes straight after "preparation".
        expectedLabels.insert(expectedLabels.begin() + 1, "debug traces");
        // One record gives one rule of 52 minus signs followed by map 1's text.
        expectedConsole = {std::string(52, '-'), std::string(way.mesh->GetMeshMap(1)->ToString())};
      }
      EXPECT_EQ(labels, expectedLabels);
      EXPECT_EQ(console, expectedConsole);
    }
}

TEST(MeshToPolyMaps, WaysThatReadThePolygonsFailWithoutThemAndWriteNothing)
{
  for (const WayRow& row : kWayRows)
  {
    SCOPED_TRACE(row.name);
    if (row.type == Tvertexmap)
      continue; // written point by point, without the polygons
    const WrittenWay way = WriteWay(row);
    // The first conversion had no record, so the tag must start out untouched. That is what makes
    // the check at the end mean something.
    ASSERT_TRUE(row.untouched(way.tag));
    way.run->object->SetPolygonArrayMissing(true);
    const Result<void> written =
      ConvertMeshMapsToTags(nullptr, nullptr, *way.mesh, way.run->object.get(), way.run->state);
    // The switch is turned off again before the assertions, so that a failed ASSERT does not leave
    // it set.
    way.run->object->SetPolygonArrayMissing(false);
    ASSERT_TRUE(written.IsError());
    EXPECT_EQ(written.GetError().GetType(), ERROR_TYPE::UNKNOWN);
    EXPECT_EQ(written.GetError().GetMessage(), "ConvertMeshMapToTag: call to GetPolygonR failed");
    EXPECT_TRUE(row.untouched(way.tag));
  }
}
