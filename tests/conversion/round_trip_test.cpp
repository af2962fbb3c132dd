// The round trip object -> mesh -> object with no edit, over small fixtures and the object of every
// carried kind: points, polygons in the order the mesh lists them, n-gons, every tag and selection
// back; its own output converts again to the same object; and the differences the round trip allows.
#include <gtest/gtest.h>

#include <functional>

#include "conversion_fixture.h"
#include "object_snapshot.h"
#include "poly_to_mesh_fixture.h"
#include "redov/core/parallelfor.h"
#include "support/host/tagfixtures.h"
#include "utils/mesh_to_poly.h"
#include "utils/poly_to_mesh.h"

using namespace redov;
using namespace backtest;
using testsupport::HostPtr;

namespace
{

// Float64 tag values pass through Float32 maps.
constexpr double kFloat32Tolerance = 1e-6;

// Value in the unused fourth corner of every triangle's UVW record.
constexpr double kSentinel = 12345.0;

// One fixture: a document holding the object (the document owns it).
struct Fixture
{
  HostPtr<BaseDocument> doc;
  PolygonObject* object = nullptr;
};

Fixture InDocument(HostPtr<PolygonObject> object)
{
  Fixture fixture{testsupport::MakeDocument(), nullptr};
  fixture.object = testsupport::InsertIntoDocument(fixture.doc.get(), std::move(object));
  return fixture;
}

// Puts kSentinel into the fourth UVW corner of every triangle.
void MarkTriangleSlots(PolygonObject& object)
{
  BaseTag* tag = object.GetTag(Tuvw);
  UVWStruct* records = tag ? tag->WritableData<Tuvw>() : nullptr;
  for (Int32 q = 0; records && q < object.GetPolygonCount(); ++q)
    if (object.GetPolygonR()[q].IsTriangle())
      records[q].d = Vector(kSentinel, kSentinel, kSentinel);
}

struct TripCase
{
  const char* name;
  std::function<Fixture()> make;
};

const TripCase kTrips[] = {
  {"strip with a UV seam",
   [] {
     Fixture f = InDocument(testsupport::MakeQuadStrip(3));
     testsupport::AddSeamUVWTag(f.object, 2);
     return f;
   }},
  {"triangle plus quad",
   [] {
     Fixture f = InDocument(testsupport::MakePolygonObject({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {2, 0, 0}},
                                                           {{0, 1, 2, 3}, {1, 4, 2, 2}}));
     testsupport::AddUVWTag(f.object, [](Int32 q, Int32 k, Int32 p) { return Vector(p, q, k); });
     MarkTriangleSlots(*f.object);
     return f;
   }},
  {"pentagon",
   [] {
     HostPtr<PolygonObject> o =
       testsupport::MakePolygonObject({{0, 0, 0}, {2, 0, 0}, {3, 0, 1.5}, {1, 0, 3}, {-1, 0, 1.5}}, {});
     testsupport::AddOutlineNgon(o.get(), {{0, 1, 2, 3, 4}});
     Fixture f = InDocument(std::move(o));
     testsupport::AddUVWTag(f.object, [](Int32, Int32, Int32 p) { return Vector(p, 0.5, 0); });
     MarkTriangleSlots(*f.object);
     return f;
   }},
  {"ring with a hole",
   [] {
     HostPtr<PolygonObject> o = testsupport::MakePolygonObject(
       {{0, 0, 0}, {3, 0, 0}, {3, 0, 3}, {0, 0, 3}, {1, 0, 1}, {2, 0, 1}, {2, 0, 2}, {1, 0, 2}}, {});
     testsupport::AddOutlineNgon(o.get(), {{0, 1, 2, 3}, {4, 7, 6, 5}});
     return InDocument(std::move(o));
   }},
  {"two n-gons sharing an edge",
   [] {
     HostPtr<PolygonObject> o = testsupport::MakePolygonObject(
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {4, 0, 1}},
       {});
     testsupport::AddOutlineNgon(o.get(), {{0, 1, 2, 7, 6, 5}});
     testsupport::AddOutlineNgon(o.get(), {{2, 3, 4, 9, 8, 7}});
     return InDocument(std::move(o));
   }},
  {"all kinds",
   [] {
     testsupport::AllKindsObject all = testsupport::MakeAllKindsObject();
     MarkTriangleSlots(*all.object);
     return Fixture{std::move(all.doc), all.object};
   }},
};

// Objects the first trip normalises (it may drop what is invalid); its output must then be stable.
const TripCase kNormalisedTrips[] = {
  {"n-gon outline drawn only over a member with no area",
   [] {
     // Two quads named without outline edges, and a quad with a repeated corner whose sides walk
     // the triangle 6-7-8 around twice: the mesh n-gon's outline runs along no piece.
     HostPtr<PolygonObject> o = testsupport::MakePolygonObject(
       {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {2, 0, 0}, {2, 0, 1}, {0, 0, 3}, {1, 0, 3}, {0, 0, 4}},
       {{0, 1, 2, 3}, {1, 4, 5, 2}, {6, 6, 7, 8}});
     using conversiontest::NgonCode;
     conversiontest::AddNgonRecord(o.get(), {NgonCode(0, 0, NGONCODE_NOEDGE), NgonCode(1, 0, NGONCODE_NOEDGE),
                                             NgonCode(2, 1), NgonCode(2, 2), NgonCode(2, 3, NGONCODE_OUTLINEEND),
                                             NgonCode(2, 1), NgonCode(2, 2), NgonCode(2, 3, NGONCODE_OUTLINEEND)});
     return InDocument(std::move(o));
   }},
  {"n-gon outline partly along a member with no area",
   [] {
     // The triangle 5-1-7 walked twice over the member with a repeated corner, whose sides 5-7 and
     // 7-1 the quad also has: read back, those would be all the outline left.
     HostPtr<PolygonObject> o = testsupport::MakePolygonObject(
       {{0, 0, 0}, {2, 0, 0}, {1, 0, -1}, {3, 0, 0}, {3, 0, 1}, {0, 0, 2}, {3, 0, 2}, {2, 0, 2}},
       {{0, 2, 1, 2}, {5, 5, 1, 7}, {0, 5, 7, 1}});
     using conversiontest::NgonCode;
     conversiontest::AddNgonRecord(o.get(),
                                   {NgonCode(2, 0, NGONCODE_NOEDGE), NgonCode(1, 1), NgonCode(1, 2), NgonCode(1, 3),
                                    NgonCode(1, 1), NgonCode(1, 2), NgonCode(1, 3), NgonCode(0, 1)});
     return InDocument(std::move(o));
   }},
  {"n-gon walking one triangle as two outlines",
   [] {
     // The quad's first two sides and the triangle's first walk the triangle 0-1-2, each round marked
     // as an outline's end; the stray side of the third member between them parts the two rounds.
     HostPtr<PolygonObject> o = testsupport::MakePolygonObject(
       {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {1, 0, 3}, {-1, 0, 1}, {5, 0, 5}, {6, 0, 5}, {5, 0, 6}},
       {{0, 1, 2, 3}, {2, 0, 4, 4}, {5, 6, 7, 7}});
     using conversiontest::NgonCode;
     conversiontest::AddNgonRecord(o.get(),
                                   {NgonCode(0, 0), NgonCode(0, 1), NgonCode(1, 0, NGONCODE_OUTLINEEND), NgonCode(2, 0),
                                    NgonCode(0, 0), NgonCode(0, 1), NgonCode(1, 0, NGONCODE_OUTLINEEND)});
     return InDocument(std::move(o));
   }},
  {"later n-gon whose outline runs along an earlier n-gon's members",
   [] {
     // The second record names its two triangles and then the pentagon's outline sides, whose
     // polygons the first record took: only the side 2-1 of a triangle would run along that outline
     // once written.
     HostPtr<PolygonObject> o = testsupport::MakePolygonObject(
       {{0, 0, 0}, {2, 0, 0}, {3, 0, 1.5}, {1, 0, 3}, {-1, 0, 1.5}, {4, 0, 0}, {4, 0, 2}},
       {{0, 1, 2, 3}, {0, 3, 4, 4}, {1, 5, 6, 6}, {1, 6, 2, 2}});
     using conversiontest::NgonCode;
     const std::vector<UInt32> pentagon = {NgonCode(0, 0), NgonCode(0, 1), NgonCode(0, 2), NgonCode(1, 1),
                                           NgonCode(1, 3, NGONCODE_OUTLINEEND)};
     conversiontest::AddNgonRecord(o.get(), pentagon);
     std::vector<UInt32> second = {NgonCode(2, 0, NGONCODE_NOEDGE), NgonCode(3, 0, NGONCODE_NOEDGE)};
     second.insert(second.end(), pentagon.begin(), pentagon.end());
     conversiontest::AddNgonRecord(o.get(), second);
     return InDocument(std::move(o));
   }},
};

// One conversion there and back on object; the polygon order the mesh listed.
std::vector<Int32> RoundTrip(BaseDocument* doc, PolygonObject* object)
{
  PolyMeshState state;
  EXPECT_TRUE(state.Init().IsOk());
  state._flags = SYNCFLAGS::SYNCFLAGS_ALL;
  EXPECT_TRUE(state.SetSource(object).IsOk());
  Result<MeshObjectRef> created = MeshObjectRef::Create();
  EXPECT_TRUE(created.IsOk());
  MeshObjectRef mesh = std::move(created).GetValue();
  const Result<void> there = ConvertPolyToMeshObject(doc, object, mesh, state);
  EXPECT_TRUE(there.IsOk()) << ErrorText(there);
  state._object = mesh;
  const std::vector<Int32> order(state._translation._polygonList.begin(), state._translation._polygonList.end());
  const Result<void> back =
    ConvertMeshToPolyObject(doc, nullptr, *mesh, object, state, nullptr, nullptr, 0, true, true);
  EXPECT_TRUE(back.IsOk()) << ErrorText(back);
  return order;
}

// A side of object's polygons that is none of outline's point pairs.
conversiontest::EdgePair InnerEdge(const PolygonObject& object, const std::set<conversiontest::EdgePair>& outline)
{
  for (Int32 q = 0; q < object.GetPolygonCount(); ++q)
  {
    const CPolygon& p = object.GetPolygonR()[q];
    const Int32 corners[4] = {p.a, p.b, p.c, p.d};
    for (Int32 side = 0; side < 4; ++side)
    {
      const conversiontest::EdgePair pair{std::min(corners[side], corners[(side + 1) % 4]),
                                          std::max(corners[side], corners[(side + 1) % 4])};
      if (pair.first != pair.second && !outline.count(pair))
        return pair;
    }
  }
  ADD_FAILURE() << "no inner edge";
  return {};
}

// True when some used value of the snapshot is the sentinel.
bool HoldsSentinel(const ObjectSnapshot& snapshot)
{
  for (const auto& [kind, rows] : snapshot.perPolygon)
    for (const auto& row : rows)
      for (const double value : row)
        if (value == kSentinel)
          return true;
  return false;
}

} // namespace

TEST(RoundTrip, AnUneditedObjectComesBack)
{
  for (const Bool parallel : {true, false})
    for (const TripCase& trip : kTrips)
    {
      SCOPED_TRACE(std::string(trip.name) + (parallel ? " parallel" : " serial"));
      g_enableParallelFor = parallel;
      Fixture fixture = trip.make();
      const ObjectSnapshot before = TakeSnapshot(*fixture.object);
      const std::vector<Int32> order = RoundTrip(fixture.doc.get(), fixture.object);
      const ObjectSnapshot after = TakeSnapshot(*fixture.object);
      g_enableParallelFor = true;
      ExpectSameObject(before, after, order, kFloat32Tolerance);
      EXPECT_FALSE(HoldsSentinel(after));
    }
}

TEST(RoundTrip, ItsOwnOutputConvertsToTheSameObject)
{
  std::vector<TripCase> trips(std::begin(kTrips), std::end(kTrips));
  trips.insert(trips.end(), std::begin(kNormalisedTrips), std::end(kNormalisedTrips));
  for (const TripCase& trip : trips)
  {
    SCOPED_TRACE(trip.name);
    Fixture fixture = trip.make();
    RoundTrip(fixture.doc.get(), fixture.object);
    const ObjectSnapshot first = TakeSnapshot(*fixture.object);
    const std::vector<Int32> order = RoundTrip(fixture.doc.get(), fixture.object);
    EXPECT_EQ(order, Identity(Int32(order.size()))) << "the second trip keeps the order";
    ExpectSameObject(first, TakeSnapshot(*fixture.object), order, 0.0);
    for (Int32 record = 0; record < fixture.object->CountNgons(); ++record)
    {
      const NgonOutline& outline = fixture.object->GetNgonBase()->GetOutlines()[record];
      for (Int32 i = 0; i < outline.count; ++i)
        EXPECT_EQ(outline.edges[i] & NGONCODE_REPEATED, 0u) << "the writer never marks a polygon named before";
    }
  }
}

TEST(RoundTrip, PinsTheDifferencesItAllows)
{
  // Polygon order: the n-gon's members come first.
  {
    HostPtr<PolygonObject> o = testsupport::MakePolygonObject(
      {{-1, 0, 0}, {0, 0, 0}, {2, 0, 0}, {3, 0, 1.5}, {1, 0, 3}, {-1, 0, 1.5}}, {{0, 1, 5, 5}});
    testsupport::AddOutlineNgon(o.get(), {{1, 2, 3, 4, 5}});
    Fixture f = InDocument(std::move(o));
    const std::vector<Int32> order = RoundTrip(f.doc.get(), f.object);
    EXPECT_EQ(order.back(), 0) << "the plain polygon moves behind the n-gon's members";
    EXPECT_EQ(f.object->GetPolygonR()[order.size() - 1].a, 0);
  }
  // Small n-gons: a record of four outline edges is dissolved into its members.
  {
    HostPtr<PolygonObject> o = testsupport::MakePolygonObject({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {});
    testsupport::AddOutlineNgon(o.get(), {{0, 1, 2, 3}});
    Fixture f = InDocument(std::move(o));
    const Int32 members = f.object->GetPolygonCount();
    RoundTrip(f.doc.get(), f.object);
    EXPECT_EQ(f.object->CountNgons(), 0);
    EXPECT_EQ(f.object->GetPolygonCount(), members);
  }
  // A member of no area (a point repeated among its first three corners) leaves its n-gon; the
  // members the record names after it stay.
  {
    HostPtr<PolygonObject> o = testsupport::MakePolygonObject(
      {{0, 0, 0}, {2, 0, 0}, {3, 0, 1.5}, {1, 0, 3}, {-1, 0, 1.5}, {8, 0, 8}, {9, 0, 8}, {8, 0, 9}},
      {{0, 1, 2, 2}, {5, 5, 6, 7}, {0, 2, 3, 4}});
    using conversiontest::NgonCode;
    conversiontest::AddNgonRecord(o.get(), {NgonCode(0, 0), NgonCode(0, 1), NgonCode(1, 0, NGONCODE_NOEDGE),
                                            NgonCode(2, 1), NgonCode(2, 2), NgonCode(2, 3, NGONCODE_OUTLINEEND)});
    Fixture f = InDocument(std::move(o));
    RoundTrip(f.doc.get(), f.object);
    ASSERT_EQ(f.object->GetPolygonCount(), 2);
    EXPECT_EQ(f.object->CountNgons(), 1);
    EXPECT_EQ(f.object->GetPolygonR()[1].d, 4) << "the quad named after the member of no area";
  }
  // Inner n-gon edges: a selected edge inside an n-gon is not selected afterwards.
  {
    HostPtr<PolygonObject> o =
      testsupport::MakePolygonObject({{0, 0, 0}, {2, 0, 0}, {3, 0, 1.5}, {1, 0, 3}, {-1, 0, 1.5}}, {});
    testsupport::AddOutlineNgon(o.get(), {{0, 1, 2, 3, 4}});
    Fixture f = InDocument(std::move(o));
    const conversiontest::EdgePair inner = InnerEdge(*f.object, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 4}});
    conversiontest::SelectEdgePairs(*f.object, *f.object->GetEdgeS(), {{0, 1}, inner});
    ASSERT_EQ(conversiontest::SelectedEdgePairs(*f.object, *f.object->GetEdgeS()).count(inner), 1u);
    RoundTrip(f.doc.get(), f.object);
    const std::set<conversiontest::EdgePair> selected =
      conversiontest::SelectedEdgePairs(*f.object, *f.object->GetEdgeS());
    EXPECT_EQ(selected.count({0, 1}), 1u);
    EXPECT_EQ(selected.count(inner), 0u) << "an inner edge of an n-gon";
  }
  // Float32 rounding: a UVW value passes through a Float32 map.
  {
    Fixture f = InDocument(testsupport::MakeQuadStrip(1));
    testsupport::AddUVWTag(f.object, [](Int32, Int32, Int32) { return Vector(0.1, 0.2, 0.0); });
    RoundTrip(f.doc.get(), f.object);
    EXPECT_EQ(f.object->GetTag(Tuvw)->ReadableData<Tuvw>()[0].a, Vector(Float32(0.1), Float32(0.2), 0.0));
  }
}
