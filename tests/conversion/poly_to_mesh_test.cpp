// Polygon object to mesh object: points, triangles and quads, n-gons with holes, the translation
// tables, and objects whose n-gon records or polygons do not hold together.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "poly_to_mesh_fixture.h"
#include "support/mesh_invariants.h"
#include "utils/poly_to_mesh.h"
#include "veriri/preferences.h"

using namespace redov;
using namespace conversiontest;
using testsupport::HostPtr;
using testsupport::MakePolygonObject;

namespace
{

using Outlines = std::vector<std::vector<MeshValue>>;

// The pentagon as one n-gon of three members made by the host's outline builder.
HostPtr<PolygonObject> BuiltPentagon()
{
  HostPtr<PolygonObject> object = PentagonPoints();
  testsupport::AddOutlineNgon(object.get(), {{0, 1, 2, 3, 4}});
  return object;
}

// The codes of n-gon record r of object.
std::vector<UInt32> RecordCodes(const PolygonObject& object, Int32 r)
{
  const NgonOutline& record = object.GetNgonBase()->GetOutlines()[r];
  return std::vector<UInt32>(record.edges, record.edges + record.count);
}

// Two pentagon n-gons made by the host's outline builder, sharing the edge 3-4.
HostPtr<PolygonObject> TwoPentagonsSharingAnEdge()
{
  HostPtr<PolygonObject> object =
    MakePolygonObject({Vector(0, 0, 0), Vector(0, 0, 2), Vector(2, 0, 2), Vector(3, 0, 1), Vector(2, 0, 0),
                       Vector(4, 0, 3), Vector(5, 0, 1), Vector(4, 0, -1)},
                      {});
  testsupport::AddOutlineNgon(object.get(), {{0, 1, 2, 3, 4}});
  testsupport::AddOutlineNgon(object.get(), {{4, 3, 5, 6, 7}});
  return object;
}

// Everything one row expects of a converted object.
struct GeometryCase
{
  const char* name;
  std::function<HostPtr<PolygonObject>()> make;
  Outlines expectedPolygons; // hull of each mesh polygon in order (hole rows list them below)
  std::vector<Outlines> expectedHoles = {};
  Int32 expectedNgons = 0;
};

const std::vector<GeometryCase>& GeometryCases()
{
  static const std::vector<GeometryCase> cases = {
    {"Empty", [] { return MakePolygonObject({}, {}); }, {}},
    {"PointsWithoutPolygons",
     [] {
       return MakePolygonObject({Vector(), Vector(1, 0, 0)}, {});
     },
     {}},
    {"Triangle",
     [] {
       return MakePolygonObject({Vector(), Vector(0, 0, 1), Vector(1, 0, 0)}, {{0, 1, 2, 2}});
     },
     {{0, 1, 2}}},
    {"QuadStrip", [] { return testsupport::MakeQuadStrip(2); }, {{0, 1, 3, 2}, {2, 3, 5, 4}}},
    {"Pentagon", BuiltPentagon, {{0, 1, 2, 3, 4}}, {{}}, 1},
    {"Ring",
     [] {
       HostPtr<PolygonObject> object =
         MakePolygonObject({Vector(0, 0, 0), Vector(0, 0, 3), Vector(3, 0, 3), Vector(3, 0, 0), Vector(1, 0, 1),
                            Vector(2, 0, 1), Vector(2, 0, 2), Vector(1, 0, 2)},
                           {});
       testsupport::AddOutlineNgon(object.get(), {{0, 1, 2, 3}, {4, 5, 6, 7}});
       return object;
     },
     {{0, 1, 2, 3}},
     {{{4, 5, 6, 7}}},
     1},
    {"TwoNgonsSharingAnEdge", TwoPentagonsSharingAnEdge, {{0, 1, 2, 3, 4}, {3, 5, 6, 7, 4}}, {{}, {}}, 2},
    {"LaterRecordAlsoNamesEarlierMembers",
     [] {
       // The second record walks its own outline, then the first n-gon's: those members stay the
       // first n-gon's, so their sides give the second no outline (a hole) of its own.
       HostPtr<PolygonObject> object = TwoPentagonsSharingAnEdge();
       std::vector<UInt32> codes = RecordCodes(*object, 1);
       const std::vector<UInt32> first = RecordCodes(*object, 0);
       codes.insert(codes.end(), first.begin(), first.end());
       EXPECT_TRUE(object->GetNgonBase()->Remove(1));
       AddNgonRecord(object.get(), codes);
       return object;
     },
     {{0, 1, 2, 3, 4}, {3, 5, 6, 7, 4}},
     {{}, {}},
     2},
    {"TriangleMemberSide3OnOutline", TriangleSide3Pentagon, {{0, 1, 2, 3, 4}}, {{}}, 1},
    {"NgonBeforePlainPolygons",
     [] {
       HostPtr<PolygonObject> object =
         MakePolygonObject({Vector(0, 0, 0), Vector(0, 0, 2), Vector(2, 0, 2), Vector(3, 0, 1), Vector(2, 0, 0),
                            Vector(-1, 0, 0), Vector(-1, 0, 2)},
                           {CPolygon{5, 6, 1, 0}, CPolygon{5, 0, 4, 4}});
       testsupport::AddOutlineNgon(object.get(), {{0, 1, 2, 3, 4}});
       return object;
     },
     {{0, 1, 2, 3, 4}, {0, 5, 6, 1}, {0, 4, 5}},
     {{}, {}, {}},
     1},
    {"SmallNgonDissolved",
     [] {
       HostPtr<PolygonObject> object = MakePolygonObject(
         {Vector(0, 0, 0), Vector(0, 0, 1), Vector(1, 0, 1), Vector(1, 0, 0)}, {{0, 1, 2, 2}, {0, 2, 3, 3}});
       AddNgonRecord(object.get(), {NgonCode(0, 0), NgonCode(0, 1), NgonCode(1, 1), NgonCode(1, 3)});
       return object;
     },
     {{0, 1, 2}, {0, 2, 3}}},
  };
  return cases;
}

// The two point indices of side (0..3) of polygon as an edge entry; a triangle's side 2 closes c-a
// and it has no side 3.
UInt64 ExpectedEdge(const CPolygon& polygon, Int32 side)
{
  const Bool triangle = polygon.c == polygon.d;
  switch (side)
  {
    case 0: return PackEdge(polygon.a, polygon.b);
    case 1: return PackEdge(polygon.b, polygon.c);
    case 2: return triangle ? PackEdge(polygon.c, polygon.a) : PackEdge(polygon.c, polygon.d);
    default: return triangle ? kEdgeNone : PackEdge(polygon.d, polygon.a);
  }
}

// Checks the translation tables of a converted object against the object and the mesh.
void ExpectTablesDescribeConversion(const PolygonObject& object, const Conversion& conversion)
{
  const MeshTranslation& t = conversion.state._translation;
  const MeshObjectInterface& mesh = conversion.Mesh();
  const Int32 P = object.GetPolygonCount();
  ASSERT_EQ(t._polygonTranslate.GetCount(), P);
  ASSERT_EQ(t._polygonSlot.GetCount(), P);
  ASSERT_EQ(t._edgeTranslate.GetCount(), 4 * P);
  ASSERT_EQ(t._polygonListStart.GetCount(), P > 0 ? mesh.GetPolygonCount() : 0);
  EXPECT_EQ(t._meshVertexCount, object.GetPointCount());
  EXPECT_EQ(t._pointCount, object.GetPointCount());
  for (Int32 q = 0; q < P; ++q)
  {
    const UInt32 m = t._polygonTranslate[q];
    ASSERT_LT(m, static_cast<UInt32>(mesh.GetPolygonCount())) << "polygon " << q;
    const Int32 slot = t._polygonSlot[q];
    ASSERT_GE(slot, 0);
    EXPECT_EQ(t._polygonList[slot], static_cast<UInt32>(q));
    const UInt32 end =
      m + 1 < static_cast<UInt32>(mesh.GetPolygonCount()) ? t._polygonListStart[m + 1] : static_cast<UInt32>(P);
    EXPECT_GE(static_cast<UInt32>(slot), t._polygonListStart[m]) << "polygon " << q;
    EXPECT_LT(static_cast<UInt32>(slot), end) << "polygon " << q;
    for (Int32 side = 0; side < 4; ++side)
      EXPECT_EQ(t._edgeTranslate[4 * q + side], ExpectedEdge(object.GetPolygonR()[q], side))
        << "polygon " << q << " side " << side;
  }
}

// Checks that each n-gon's tessellation lists its members' points in slot order.
void ExpectNgonTessellationFromMembers(const PolygonObject& object, const Conversion& conversion)
{
  const MeshTranslation& t = conversion.state._translation;
  const MeshObjectInterface& mesh = conversion.Mesh();
  for (Int m = 0; m < mesh.GetPolygonCount(); ++m)
  {
    const MeshPolygon& polygon = *mesh.GetPolygon(m);
    if (!polygon.IsNgon())
      continue;
    const MeshValue* entries = polygon.GetTessellationPtr();
    const UInt32 end =
      m + 1 < mesh.GetPolygonCount() ? t._polygonListStart[m + 1] : static_cast<UInt32>(object.GetPolygonCount());
    for (UInt32 slot = t._polygonListStart[m], e = 0; slot < end; ++slot, ++e)
    {
      const CPolygon& member = object.GetPolygonR()[t._polygonList[slot]];
      EXPECT_EQ(
        std::vector<MeshValue>(entries + 4 * e, entries + 4 * e + 4),
        (std::vector<MeshValue>{MeshValue(member.a), MeshValue(member.b), MeshValue(member.c), MeshValue(member.d)}))
        << "n-gon " << m << " entry " << e;
    }
  }
}

class PolyToMeshGeometry : public ParallelToggle
{
};

INSTANTIATE_TEST_SUITE_P(Loops, PolyToMeshGeometry, testing::Bool(), ParallelName);

} // namespace

TEST_P(PolyToMeshGeometry, MeshHoldsPointsPolygonsAndTables)
{
  for (const GeometryCase& row : GeometryCases())
  {
    SCOPED_TRACE(row.name);
    HostPtr<PolygonObject> object = row.make();
    std::unique_ptr<Conversion> conversion = ConvertObject(object.get(), SYNCFLAGS::SYNCFLAGS_ALL);
    ASSERT_TRUE(conversion->result.IsOk()) << conversion->Error();
    const MeshObjectInterface& mesh = conversion->Mesh();

    ASSERT_EQ(mesh.GetVertexCount(), object->GetPointCount());
    for (Int32 i = 0; i < object->GetPointCount(); ++i)
      EXPECT_EQ(mesh.GetVertexPosition(i), object->GetPointR()[i]) << "point " << i;

    ASSERT_EQ(mesh.GetPolygonCount(), static_cast<Int>(row.expectedPolygons.size()));
    for (Int m = 0; m < mesh.GetPolygonCount(); ++m)
    {
      const MeshPolygon& polygon = *mesh.GetPolygon(m);
      EXPECT_EQ(polygon.IsNgon(), m < row.expectedNgons) << "mesh polygon " << m;
      Outlines expected = {row.expectedPolygons[m]};
      if (m < static_cast<Int>(row.expectedHoles.size()))
        expected.insert(expected.end(), row.expectedHoles[m].begin(), row.expectedHoles[m].end());
      EXPECT_EQ(NormalisedOutlines(polygon), NormalisedOutlines(expected)) << "mesh polygon " << m;
    }
    EXPECT_EQ(object->CountNgons(), row.expectedNgons);
    ExpectTablesDescribeConversion(*object, *conversion);
    ExpectNgonTessellationFromMembers(*object, *conversion);
    EXPECT_EQ(testsupport::CheckMeshInvariants(mesh), "");
  }
}

namespace
{

// An object whose polygons or n-gon records do not hold together, and what converting it gives.
struct MalformedCase
{
  const char* name;
  std::function<HostPtr<PolygonObject>()> make;
  bool fails;                 // an illegal-state error (else success with every polygon kept)
  Int32 expectedMeshPolygons; // on success
};

// The pentagon of TriangleSide3Members plus extra polygons, with the record codes.
HostPtr<PolygonObject> PentagonWith(std::vector<CPolygon> extra, const std::vector<UInt32>& codes)
{
  std::vector<CPolygon> polygons = TriangleSide3Members();
  polygons.insert(polygons.end(), extra.begin(), extra.end());
  HostPtr<PolygonObject> object = PentagonPoints(polygons);
  AddNgonRecord(object.get(), codes);
  return object;
}

// The pentagon record with flags added to every code.
std::vector<UInt32> TriangleSide3CodesWith(UInt32 flags)
{
  std::vector<UInt32> codes = TriangleSide3Codes();
  for (UInt32& code : codes)
    code |= flags;
  return codes;
}

const std::vector<MalformedCase>& MalformedCases()
{
  static const std::vector<MalformedCase> cases = {
    {"RecordNamesMissingPolygon",
     [] {
       std::vector<UInt32> codes = TriangleSide3Codes();
       codes.push_back(NgonCode(40, 0, NGONCODE_NOEDGE));
       return PentagonWith({}, codes);
     },
     true, 0},
    {"PolygonNamesMissingPoint",
     [] {
       HostPtr<PolygonObject> object = testsupport::MakeQuadStrip(2);
       object->GetPolygonW()[1].d = 6;
       return object;
     },
     true, 0},
    {"PolygonNamesNegativePoint",
     [] {
       HostPtr<PolygonObject> object = testsupport::MakeQuadStrip(2);
       object->GetPolygonW()[0].a = -1;
       return object;
     },
     true, 0},
    {"RecordNamesSide2OfTriangle",
     [] {
       std::vector<UInt32> codes = TriangleSide3Codes();
       codes.push_back(NgonCode(1, 2));
       return PentagonWith({}, codes);
     },
     true, 0},
    {"RecordWithoutCodes", [] { return PentagonWith({}, {}); }, false, 2},
    {"RepeatedMembersWithoutBit31", [] { return PentagonWith({}, TriangleSide3Codes()); }, false, 1},
    {"MembersNamedOnlyWithBit31", [] { return PentagonWith({}, TriangleSide3CodesWith(NGONCODE_REPEATED)); }, false, 1},
    {"PolygonNamedByTwoRecords",
     [] {
       // The second record repeats the first one's members: they stay members of the first n-gon,
       // and the second, left with no outline edge and no member, is dissolved.
       HostPtr<PolygonObject> object = PentagonWith({}, TriangleSide3Codes());
       AddNgonRecord(object.get(), TriangleSide3Codes());
       return object;
     },
     false, 1},
    {"MoreMembersThanRoom",
     [] {
       std::vector<UInt32> codes = TriangleSide3Codes();
       codes.push_back(NgonCode(2, 0, NGONCODE_NOEDGE));
       codes.push_back(NgonCode(3, 0, NGONCODE_NOEDGE));
       return PentagonWith({CPolygon{0, 1, 2, 4}, CPolygon{0, 1, 2, 4}}, codes);
     },
     true, 0},
    {"OutlineMakesPlainPolygon",
     [] {
       // A closed triangle outline and a stray edge pair: five outline edges, one 3-point outline.
       return PentagonWith({CPolygon{0, 1, 3, 3}},
                           {NgonCode(2, 0), NgonCode(2, 1), NgonCode(2, 3), NgonCode(0, 1), NgonCode(1, 0)});
     },
     true, 0},
    {"OutlineWalksOneEdgeThereAndBack", [] { return PentagonWith({}, std::vector<UInt32>(6, NgonCode(0, 0))); }, true,
     0},
    {"OutlineOfZeroLengthSides",
     [] {
       return PentagonWith({CPolygon{0, 1, 2, 0}}, std::vector<UInt32>(5, NgonCode(3, 3)));
     },
     true, 0},
    {"OutlineWithSpike",
     [] {
       // 0 -> 1 -> 2 and straight back to 1, then 0 -> 1 -> 0: three points, no width at 2.
       return PentagonWith(
         {}, {NgonCode(0, 0), NgonCode(0, 1), NgonCode(0, 1), NgonCode(0, 0), NgonCode(0, 0), NgonCode(0, 0)});
     },
     true, 0},
    {"OpenOutline",
     [] {
       std::vector<UInt32> codes = TriangleSide3Codes();
       codes.back() = NgonCode(0, 2); // the inner side 2-4 instead of the closing side 4-0
       return PentagonWith({}, codes);
     },
     true, 0},
  };
  return cases;
}

class PolyToMeshMalformed : public ParallelToggle
{
};

INSTANTIATE_TEST_SUITE_P(Loops, PolyToMeshMalformed, testing::Bool(), ParallelName);

} // namespace

TEST_P(PolyToMeshMalformed, ErrorOrNothingLost)
{
  for (const MalformedCase& row : MalformedCases())
  {
    SCOPED_TRACE(row.name);
    HostPtr<PolygonObject> object = row.make();
    std::unique_ptr<Conversion> conversion = ConvertObject(object.get(), SYNCFLAGS::SYNCFLAGS_ALL);
    if (row.fails)
    {
      ASSERT_TRUE(conversion->result.IsError());
      EXPECT_EQ(conversion->result.GetError().GetType(), ERROR_TYPE::ILLEGAL_STATE) << conversion->Error();
      continue;
    }
    ASSERT_TRUE(conversion->result.IsOk()) << conversion->Error();
    EXPECT_EQ(conversion->Mesh().GetPolygonCount(), row.expectedMeshPolygons);
    ExpectTablesDescribeConversion(*object, *conversion);
    ExpectNgonTessellationFromMembers(*object, *conversion);
  }
}

// Every allocation of a conversion of the all-kinds object failing in turn: the conversion reports
// each failure as running out of memory (never success with something missing), and nothing leaks.
TEST(PolyToMeshAllocation, EveryFailedAllocationIsReported)
{
  g_enableParallelFor = false;
  CustomDataClasses customData;
  testsupport::AllKindsObject all = MakeAllKindsObjectWithCustomData();
  // A fresh state and mesh, then the conversion alone with allocation failAt failing (0: none);
  // allocations counts the conversion's own. The first conversions make a few allocations more
  // than later ones (lookups filled once), so a step whose run made fewer than failAt allocations
  // had nothing fail, and the sweep ends there.
  Int allocations = 0;
  auto convert = [&](Int failAt) {
    auto conversion = std::make_unique<Conversion>();
    EXPECT_TRUE(conversion->state.Init().IsOk());
    conversion->state._flags = SYNCFLAGS::SYNCFLAGS_ALL;
    Result<MeshObjectRef> created = MeshObjectRef::Create();
    EXPECT_TRUE(created.IsOk());
    conversion->mesh = created.GetValue();
    const Int before = GetAllocCount();
    {
      AllocFailureScope failure(failAt);
      conversion->result = ConvertPolyToMeshObject(all.doc.get(), all.object, conversion->mesh, conversion->state);
    }
    allocations = GetAllocCount() - before;
    return conversion;
  };
  ASSERT_TRUE(convert(0)->result.IsOk());
  const Int referenceAllocations = allocations;
  Int failures = 0;
  std::set<std::string> messages;
  for (Int n = 1; n <= referenceAllocations; ++n)
  {
    SCOPED_TRACE(n);
    std::unique_ptr<Conversion> conversion = convert(n);
    if (allocations < n)
    {
      EXPECT_TRUE(conversion->result.IsOk()) << conversion->Error();
      break;
    }
    ++failures;
    ASSERT_TRUE(conversion->result.IsError());
    EXPECT_EQ(conversion->result.GetError().GetType(), ERROR_TYPE::OUT_OF_MEMORY) << conversion->Error();
    messages.insert(conversion->result.GetError().GetMessage());
  }
  EXPECT_GT(failures, referenceAllocations / 2);
  // The records that tie tags to maps and selections say which one could not be made.
  for (const char* message : {"GetConvertTagsToMeshMapsInfo: failed to allocate MapSyncInfo instance",
                              "ConvertTagsToMeshMaps: failed to allocate MapSyncInfo instance",
                              "ConvertSelections: failed to allocate SelSyncInfo instance"})
    EXPECT_EQ(messages.count(message), 1u) << message;
  g_enableParallelFor = true;
}

TEST(PolyToMeshVertices, KeyedPointAnimationAddsTheVertexIndexMap)
{
  for (Int32 keys : {0, 2})
  {
    SCOPED_TRACE(keys);
    HostPtr<PolygonObject> object = testsupport::MakeQuadStrip(2);
    testsupport::AddPointAnimation(object.get(), keys);
    std::unique_ptr<Conversion> conversion = ConvertObject(object.get(), SYNCFLAGS::SYNCFLAGS_ALL);
    ASSERT_TRUE(conversion->result.IsOk()) << conversion->Error();
    const MeshObjectInterface& mesh = conversion->Mesh();
    ASSERT_EQ(mesh.GetMeshMapCount(), keys > 0 ? 2 : 1);
    if (keys == 0)
      continue;
    const MeshMap& indices = *mesh.GetMeshMap(1);
    EXPECT_EQ(indices.GetClass()->GetClassId(), Id(MESHMAPCLASS_VERTEXINDEX));
    for (Int32 v = 0; v < mesh.GetVertexCount(); ++v)
      EXPECT_EQ(*indices.GetJoinedValueAs<Int32>(v), v);
  }
}

TEST(PolyToMeshArguments, MissingPiecesAreIllegalArguments)
{
  HostPtr<PolygonObject> object = testsupport::MakeQuadStrip(1);
  PolyMeshState state;
  ASSERT_TRUE(state.Init().IsOk());
  MeshObjectRef empty;
  const Result<void> noObject = ConvertPolyToMeshObject(nullptr, nullptr, empty, state);
  EXPECT_TRUE(noObject.GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
  EXPECT_EQ(noObject.GetError().GetMessage(), "ConvertPolyToMeshObject: invalid PolygonObject");
  const Result<void> noMesh = ConvertPolyToMeshObject(nullptr, object.get(), empty, state);
  EXPECT_EQ(noMesh.GetError().GetMessage(), "ConvertPolyToMeshObject: invalid MeshObjectRef");

  object->SetArraysMissing(true);
  std::unique_ptr<Conversion> conversion = ConvertObject(object.get(), SYNCFLAGS::SYNCFLAGS_ALL);
  EXPECT_EQ(conversion->result.GetError().GetMessage(), "ConvertVertices: invalid PolygonObject points array");
}

TEST(PolyToMeshSmallNgons, DropSmallNgonsDissolvesOnlyTheSmallOnesAndReportsHostFailures)
{
  // A pentagon record stays; a quad record made of two triangles goes.
  HostPtr<PolygonObject> object =
    PentagonPoints({CPolygon{0, 1, 2, 4}, CPolygon{3, 4, 2, 2}, CPolygon{0, 4, 3, 3}, CPolygon{0, 3, 1, 1}});
  AddNgonRecord(object.get(), TriangleSide3Codes());
  AddNgonRecord(object.get(), {NgonCode(2, 0), NgonCode(2, 1), NgonCode(3, 1), NgonCode(3, 3)});
  object->ClearMessageLog();
  ASSERT_TRUE(DropSmallNgons(object.get()).IsOk());
  EXPECT_EQ(object->CountNgons(), 1);
  EXPECT_EQ(object->GetNgonBase()->GetOutlines()[0].count, 5);
  EXPECT_EQ(object->GetMessageLog().GetCount(), 1);
  EXPECT_EQ(object->GetMessageLog()[0], MSG_UPDATE);

  // A small record before the pentagon's names its members: once it goes, they are the pentagon's.
  HostPtr<PolygonObject> taken = PentagonPoints(TriangleSide3Members());
  AddNgonRecord(taken.get(), {NgonCode(0, 0), NgonCode(0, 1)});
  AddNgonRecord(taken.get(), TriangleSide3Codes());
  ASSERT_TRUE(DropSmallNgons(taken.get()).IsOk());
  EXPECT_EQ(taken->CountNgons(), 1);
  EXPECT_EQ(taken->GetNgonBase()->GetOutlines()[0].count, 5);

  EXPECT_TRUE(DropSmallNgons(nullptr).GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
  object->SetNgonBuildFails(true);
  EXPECT_TRUE(DropSmallNgons(object.get()).GetError().Is(ERROR_TYPE::ILLEGAL_STATE));
}

TEST(PolyToMeshDump, TranslationTablesPrintedWhenSwitchedOn)
{
  HostPtr<PolygonObject> object =
    testsupport::MakePolygonObject({Vector(), Vector(0, 0, 1), Vector(1, 0, 0)}, {CPolygon{0, 1, 2, 2}});
  const std::vector<std::string> lines = ConvertPrintingDumps(object.get(), false, true);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], String(52, '-'));
  EXPECT_EQ(lines[1], "\n(PO>MO) Dump _polygonTranslate and _edgeTranslate tables");
  EXPECT_EQ(lines[2], "- P[0]: 0, E0: (0, 1), E1: (1, 2), E2: (0, 2), E3: (4294967295, 4294967295)");
  EXPECT_EQ(lines[3], "");
}

// Every corner code of every n-gon names one of that n-gon's own members and a corner of it at the
// corner's point (or the side ending there), also where n-gons share points.
TEST(PolyToMeshCorners, NgonCornerCodesNameTheirOwnMembers)
{
  for (const GeometryCase& row : GeometryCases())
  {
    if (row.expectedNgons == 0)
      continue;
    SCOPED_TRACE(row.name);
    HostPtr<PolygonObject> object = row.make();
    PolyMeshState state;
    ASSERT_TRUE(state.Init().IsOk());
    MeshObjectRef mesh = MeshObjectRef::Create().GetValue();
    ASSERT_TRUE(mesh->AppendMeshMap(Id(MESHMAPCLASS_DATA3D), MESHMAPTYPE::VERTEX).IsOk());
    ASSERT_TRUE(ConvertVertices(object.get(), mesh.Get(), state).IsOk());
    BaseArray<MeshValue*> ngonCorners;
    BaseArray<UInt32> plainCorners;
    ASSERT_TRUE(ConvertPolygons(nullptr, object.get(), mesh.Get(), ngonCorners, plainCorners, state).IsOk());
    ASSERT_EQ(ngonCorners.GetCount(), row.expectedNgons);
    for (Int m = 0; m < ngonCorners.GetCount(); ++m)
    {
      const MeshPolygon& polygon = *mesh->GetPolygon(m);
      for (Int32 i = 0; i < polygon.GetAllVertexCount(); ++i)
      {
        const UInt32 code = ngonCorners[m][i];
        const UInt32 s = code & 0x3FFFFFFFu;
        const Int32 k = Int32(code >> 30);
        ASSERT_LT(s, UInt32(object->GetPolygonCount())) << "n-gon " << m << " corner " << i;
        EXPECT_EQ(state._translation._polygonTranslate[s], MeshValue(m)) << "n-gon " << m << " corner " << i;
        const CPolygon& source = object->GetPolygonR()[s];
        const Int32 points[4] = {source.a, source.b, source.c, source.d};
        const MeshValue v = polygon.GetAllVertexPtr()[i];
        EXPECT_TRUE(MeshValue(points[k]) == v || MeshValue(points[(k + 1) & 3]) == v)
          << "n-gon " << m << " corner " << i;
      }
      FreeMemory(ngonCorners[m]);
    }
    for (Int m = 0; m < ngonCorners.GetCount() && m < plainCorners.GetCount(); ++m)
      EXPECT_EQ(plainCorners[m], kTranslateNone) << "n-gon " << m;
  }
}
