// Values through modeling operations: the host's operations on a strip of quads with per-corner
// and per-point values, hand-built translation records for cases no operation reaches, and
// malformed records that must be refused without touching the tag.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "customdata_fixture.h"
#include "redov/core/alloc.h"
#include "veriri/indextranslation.h"
#include "veriri/modelingops.h"

namespace customdatatest
{
namespace
{
using TransferTest = CustomDataTest;

// Tag modes passed to AttachTag. Per point gives one entry per point. Per corner gives four
// entries per polygon, with corner k of polygon p at entry p * 4 + k, the layout FillPerPoint
// writes.
constexpr Int32 PER_POINT = 0;
constexpr Int32 PER_CORNER = 1;
// An expected value meaning "the class's default value".
constexpr Float64 CLASS_DEFAULT = -1000.0;
// Every table test runs once per kind, so scalar and vector storage go through the same cases.
constexpr VALUEKIND KINDS[] = {VALUEKIND::FLOAT, VALUEKIND::VECTOR};

// The value standing for scalar s: s itself, or the vector (s, -s, 2s).
TestValue ValueOf(VALUEKIND kind, Float64 s)
{
  TestValue value;
  if (kind == VALUEKIND::FLOAT)
    std::memcpy(value.bytes, &s, sizeof(s));
  else
  {
    // The x component equals s, which lets ScalarsOf and the failure text read x back as the
    // scalar. For example, s = 12.5 gives (12.5, -12.5, 25).
    const Vector v(s, -s, 2.0 * s);
    std::memcpy(value.bytes, &v, sizeof(v));
  }
  return value;
}

void SetScalar(BaseTag* tag, VALUEKIND kind, Int32 entry, Float64 s)
{
  CustomDataTagLib::SetPointValue(tag, ValueOf(kind, s).bytes, entry);
}

// Expects tag's entries to stand for expected (CLASS_DEFAULT: the class's default value).
void ExpectScalars(BaseTag* tag, VALUEKIND kind, const std::vector<Float64>& expected)
{
  ASSERT_EQ(EntryCount(tag), static_cast<Int64>(expected.size()));
  const redov::CustomDataTagClassInterface& dataClass = *DataOf(tag)->GetDataClass();
  for (Int32 i = 0; i < static_cast<Int32>(expected.size()); ++i)
  {
    const void* actual = CustomDataTagLib::GetPointValue(tag, i);
    ASSERT_NE(actual, nullptr) << "entry " << i;
    TestValue wanted = ValueOf(kind, expected[i]);
    // For CLASS_DEFAULT, the value built from -1000 is overwritten with the class's default, so
    // only that default can match. Every entry is compared through the data type's own equality,
    // not by the number shown.
    if (expected[i] == CLASS_DEFAULT)
    {
      ASSERT_TRUE(dataClass.GetDefaultValue(wanted.bytes).IsOk());
    }
    const Vector* v = static_cast<const Vector*>(actual);
    // This is used only for the failure message; a vector shows its x, which ValueOf set to the
    // scalar.
    const Float64 shown = kind == VALUEKIND::FLOAT ? *static_cast<const Float64*>(actual) : v->x;
    EXPECT_TRUE(dataClass.GetDataType()->equal(actual, wanted.bytes))
      << "entry " << i << " holds " << shown << ", expected " << expected[i];
  }
}

// Every entry i gets 10 + i.
void FillScalars(BaseTag* tag, VALUEKIND kind)
{
  // Per corner, the strip starts with 10..17 in entries 0..7. Per point, points 0..5 hold 10..15.
  for (Int32 i = 0; i < EntryCount(tag); ++i)
    SetScalar(tag, kind, i, 10.0 + i);
}

// Every corner gets 10 + its point.
void FillPerPoint(BaseTag* tag, VALUEKIND kind, const PolygonObject& object)
{
  for (Int32 p = 0; p < object.GetPolygonCount(); ++p)
  {
    const CPolygon& c = object.GetPolygonR()[p];
    // For example, quad (0, 1, 3, 2) fills entries 0..3 with 10, 11, 13, 12, and quad (2, 3, 5, 4)
    // fills entries 4..7 with 12, 13, 15, 14.
    const Int32 points[4] = {c.a, c.b, c.c, c.d};
    for (Int32 k = 0; k < 4; ++k)
      SetScalar(tag, kind, p * 4 + k, 10.0 + points[k]);
  }
}

std::vector<Float64> ScalarsOf(BaseTag* tag, VALUEKIND kind)
{
  // Takes a snapshot of one scalar per entry (x for vectors), so values can be compared after a
  // message or a refused record.
  std::vector<Float64> values;
  for (Int32 i = 0; i < EntryCount(tag); ++i)
  {
    const void* value = CustomDataTagLib::GetPointValue(tag, i);
    values.push_back(kind == VALUEKIND::FLOAT ? *static_cast<const Float64*>(value)
                                              : static_cast<const Vector*>(value)->x);
  }
  return values;
}

// A translation record over arrays the test owns.
struct Record
{
  std::vector<TransMapData> pointMap;
  std::vector<TransMapData> polygonMap;
  std::vector<TransPolygonGroup> polygonGroups;
  std::vector<TransPointGroup> pointGroups;
  std::vector<TransPolygonSource> polygonSources;
  std::vector<TransEdge> edges;
  std::vector<TransProjection> projections;
  // Built by Build with one entry per point map row, pairing the row's new index with its position
  // in pointMap, sorted by new index.
  std::vector<TransNewIndex> byNew;
  // Holds pointers into the vectors above. The Record must outlive every use of maps, and Build
  // must run again after any vector changes.
  IndexTranslationMaps maps;

  // Points maps at the arrays (point map given sorted by old index) for oldPolygonCount.
  IndexTranslationMaps& Build(Int32 oldPolygonCount)
  {
    // Cleared first so that calling Build again, as one bad-record row does, does not pile up
    // stale entries.
    byNew.clear();
    for (Int32 i = 0; i < static_cast<Int32>(pointMap.size()); ++i)
      byNew.push_back({pointMap[i].newIndex, i});
    // A stable sort keeps rows that share a new index, such as two averaged points both landing on
    // 0, in point map order.
    std::stable_sort(byNew.begin(), byNew.end(), [](auto& x, auto& y) { return x.newIndex < y.newIndex; });
    maps.oldPolygonCount = oldPolygonCount;
    maps.pointTransfer = 1;
    maps.pointMapCount = static_cast<Int32>(pointMap.size());
    maps.polygonMapCount = static_cast<Int32>(polygonMap.size());
    maps.polygonGroupCount = static_cast<Int32>(polygonGroups.size());
    maps.pointGroupCount = static_cast<Int32>(pointGroups.size());
    maps.polygonSourceCount = static_cast<Int32>(polygonSources.size());
    maps.edgeCount = static_cast<Int32>(edges.size());
    maps.projectionCount = static_cast<Int32>(projections.size());
    // Empty arrays are passed as null pointers with a matching count of 0.
    maps.pointMap = pointMap.empty() ? nullptr : pointMap.data();
    maps.polygonMap = polygonMap.empty() ? nullptr : polygonMap.data();
    maps.polygonGroups = polygonGroups.empty() ? nullptr : polygonGroups.data();
    maps.pointGroups = pointGroups.empty() ? nullptr : pointGroups.data();
    maps.polygonSources = polygonSources.empty() ? nullptr : polygonSources.data();
    maps.edges = edges.empty() ? nullptr : edges.data();
    maps.projections = projections.empty() ? nullptr : projections.data();
    maps.pointMapByNew = byNew.empty() ? nullptr : byNew.data();
    return maps;
  }
};

TEST_F(TransferTest, ValuesFollowTheHostsOperations)
{
  // Worked rows, per point: the split adds point 6 at 12 + 0.25 * (13 - 12) = 12.25, and
  // subdivision adds point 6 at the mean of 10..13, which is 11.5. Per corner, merging 3 into 2
  // averages the corner pairs (12, 13) and (14, 15) to 12.5 and 14.5, and each quad turned
  // triangle repeats its third corner in the fourth. Deleting quad 0 leaves corners 14..17 but all
  // six points. Reversing reorders point values but not corner values.
  struct Row
  {
    const char* name;
    Int32 mode;
    std::function<Bool(PolygonObject*)> operation;
    // Entries afterwards, given as the scalars they stand for; the strip of two quads starts
    // with 10 + entry in every entry.
    std::vector<Float64> expected;
  };
  // The strip: points 0..5, quads (0, 1, 3, 2) and (2, 3, 5, 4).
  const Row rows[] = {
    {"split the shared edge at 0.25, per corner",
     PER_CORNER,
     [](PolygonObject* o) { return SplitEdge(o, 2, 3, 0.25); },
     {12.75, 13, 10, 11, 14.25, 15, 16, 17, 12, 12.75, 11, 11, 14, 14.25, 17, 17}},
    {"split the shared edge at 0.25, per point",
     PER_POINT,
     [](PolygonObject* o) { return SplitEdge(o, 2, 3, 0.25); },
     {10, 11, 12, 13, 14, 15, 12.25}},
    {"subdivide the first quad, per corner",
     PER_CORNER,
     [](PolygonObject* o) { return SubdividePolygon(o, 0); },
     {10, 11, 11.5, 11.5, 14, 15, 16, 17, 11, 12, 11.5, 11.5, 12, 13, 11.5, 11.5, 13, 10, 11.5, 11.5}},
    {"subdivide the first quad, per point",
     PER_POINT,
     [](PolygonObject* o) { return SubdividePolygon(o, 0); },
     {10, 11, 12, 13, 14, 15, 11.5}},
    {"merge point 3 into point 2, per corner",
     PER_CORNER,
     [](PolygonObject* o) { return MergePoints(o, 2, 3); },
     {10, 11, 12.5, 12.5, 14.5, 16, 17, 17}},
    {"merge point 3 into point 2, per point",
     PER_POINT,
     [](PolygonObject* o) { return MergePoints(o, 2, 3); },
     {10, 11, 12, 14, 15}},
    {"delete the first quad, per corner",
     PER_CORNER,
     [](PolygonObject* o) {
       const Int32 doomed[] = {0};
       return DeletePolygons(o, doomed, 1);
     },
     {14, 15, 16, 17}},
    {"delete the first quad, per point",
     PER_POINT,
     [](PolygonObject* o) {
       const Int32 doomed[] = {0};
       return DeletePolygons(o, doomed, 1);
     },
     {10, 11, 12, 13, 14, 15}},
    {"reverse the points, per corner",
     PER_CORNER,
     [](PolygonObject* o) { return ReversePoints(o); },
     {10, 11, 12, 13, 14, 15, 16, 17}},
    {"reverse the points, per point",
     PER_POINT,
     [](PolygonObject* o) { return ReversePoints(o); },
     {15, 14, 13, 12, 11, 10}},
  };
  for (const Row& row : rows)
  {
    for (VALUEKIND kind : KINDS)
    {
      SCOPED_TRACE(std::string(row.name) + ", " + NameOf(kind));
      // Each row and kind gets a fresh strip and tag, so no operation's result carries into the
      // next case.
      HostPtr<PolygonObject> strip = testsupport::MakeQuadStrip(2);
      BaseTag* tag = AttachTag(strip.get(), kind, row.mode);
      FillScalars(tag, kind);
      // Values are checked only after the operation reports success; a false return ends this
      // case.
      ASSERT_TRUE(row.operation(strip.get()));
      ExpectScalars(tag, kind, row.expected);
    }
  }
}

TEST_F(TransferTest, OperationsRefuseBadArguments)
{
  HostPtr<PolygonObject> strip = testsupport::MakeQuadStrip(2);
  BaseTag* tag = AttachTag(strip.get(), VALUEKIND::FLOAT, PER_CORNER);
  FillScalars(tag, VALUEKIND::FLOAT);
  // Polygon 2 is one past the strip's two quads.
  const Int32 outside[] = {2};
  // Point 9 is past the strip's six points.
  EXPECT_FALSE(SplitEdge(strip.get(), 0, 9, 0.5));
  EXPECT_FALSE(SplitEdge(strip.get(), 0, 4, 0.5)); // no polygon has this edge
  // A NaN factor must be refused rather than interpolated.
  EXPECT_FALSE(SplitEdge(strip.get(), 2, 3, std::nan("")));
  EXPECT_FALSE(SubdividePolygon(strip.get(), 2));
  // Merging a point into itself must be refused.
  EXPECT_FALSE(MergePoints(strip.get(), 1, 1));
  EXPECT_FALSE(DeletePolygons(strip.get(), outside, 1));
  EXPECT_FALSE(ReversePoints(nullptr));
  // None of the refused calls may change the counts or the per-corner values 10..17.
  EXPECT_EQ(strip->GetPointCount(), 6);
  EXPECT_EQ(strip->GetPolygonCount(), 2);
  ExpectScalars(tag, VALUEKIND::FLOAT, {10, 11, 12, 13, 14, 15, 16, 17});
}

// A record that moves point 0 of the first quad from where it is along direction.
std::function<void(Record&)> ProjectFirstCorner(Vector direction)
{
  return [direction](Record& r) {
    // Point 0 keeps index 0 with the project flag and projection record 0. That record pairs the
    // origin with the given direction, and the single polygon map row keeps quad 0 in place so
    // that its corners are translated.
    r.pointMap = {{0, 0, TRANSMAP_POINTFLAG_PROJECT, 0}};
    r.projections = {{Vector(0, 0, 0), direction}};
    r.polygonMap = {{0, 0, 0, 0}};
  };
}

// A per-corner tag with 10 + point in every corner of the strip, sent a hand-built record
// before and after an operation that changed nothing.
TEST_F(TransferTest, HandBuiltCornerRecords)
{
  struct Row
  {
    const char* name;
    Int32 quads;
    std::function<void(Record&)> build;
    // Corner entries to set before (entry, scalar), and the expected scalars afterwards of
    // the entries listed (entry, scalar).
    std::vector<std::pair<Int32, Float64>> before;
    std::vector<std::pair<Int32, Float64>> after;
  };
  // Quad 0 (0, 1, 3, 2) starts at 10, 11, 13, 12, and quad 1 (2, 3, 5, 4) at 12, 13, 15, 14.
  // Projecting towards the centre gives (10 + 11 + 13 + 12) / 4 = 11.5, and averaging points 0 and
  // 1 gives 10.5. The edge factor 0.25 from point 0 to point 3 gives 10 + 0.25 * (13 - 10) =
  // 10.75, while infinity counts as 0 and leaves 10.
  const Row rows[] = {
    {"zero projection direction keeps the old point's value",
     1,
     ProjectFirstCorner(Vector(0, 0, 0)),
     {},
     {{0, 10}, {1, 11}, {2, 13}, {3, 12}}},
    {"projection onto the centre takes the polygon's mean",
     1,
     ProjectFirstCorner(Vector(0.5, 0, 0.5)),
     {},
     {{0, 11.5}, {1, 11}, {2, 13}, {3, 12}}},
    {"averaged point is the mean of its contributions",
     1,
     [](Record& r) {
       r.pointMap = {{0, 0, TRANSMAP_POINTFLAG_AVERAGE, 0}, {1, 0, TRANSMAP_POINTFLAG_AVERAGE, 0}};
       r.polygonMap = {{0, 0, 0, 0}};
     },
     {},
     {{0, 10.5}, {1, 11}, {2, 13}, {3, 12}}},
    {"edge factor interpolates between recorded corners",
     1,
     [](Record& r) {
       r.pointMap = {{1, 1, TRANSMAP_POINTFLAG_EDGE | TRANSMAP_POINTFLAG_NOTRANSLATE, 0}};
       r.edges = {{0, 3, 0.25}};
       r.polygonMap = {{0, 0, 0, 0}};
     },
     {},
     {{0, 10}, {1, 10.75}, {2, 13}, {3, 12}}},
    {"non-finite edge factor counts as 0",
     1,
     [](Record& r) {
       r.pointMap = {{1, 1, TRANSMAP_POINTFLAG_EDGE | TRANSMAP_POINTFLAG_NOTRANSLATE, 0}};
       r.edges = {{0, 3, std::numeric_limits<Float64>::infinity()}};
       r.polygonMap = {{0, 0, 0, 0}};
     },
     {},
     {{0, 10}, {1, 10}, {2, 13}, {3, 12}}},
    {"group records translate their points once",
     2,
     [](Record& r) {
       // Points 2 and 3 swap, so corners 4 and 5 go from 12, 13 to 13, 12. Applying the swap a
       // second time would restore them, which the expected values rule out.
       r.pointMap = {{2, 3, 0, 0}, {3, 2, 0, 0}};
       r.polygonMap = {{-1, 1, 0, 0}};
       r.polygonSources = {{1, 1}};
     },
     {},
     {{4, 13}, {5, 12}, {6, 15}, {7, 14}}},
    {"a skipped group record has no centre to blend towards",
     2,
     [](Record& r) {
       // Corners 4..7 start at 0. The corners of points 2 and 3 take 12 and 13, while corners 6
       // and 7, including the projected point 5, stay 0.
       r.pointMap = {{5, 5, TRANSMAP_POINTFLAG_PROJECT, 0}};
       r.projections = {{Vector(0, 0, 0), Vector(1, 0, 0)}};
       r.polygonMap = {{0, 1, 0, 0}};
       r.polygonSources = {{-1, 1}};
     },
     {{4, 0}, {5, 0}, {6, 0}, {7, 0}},
     {{4, 12}, {5, 13}, {6, 0}, {7, 0}}},
    {"missing corners come from the polygon's group",
     3,
     [](Record& r) {
       // The zeroed corners 4..7 end at 12, 13, 15, 14, the per-point values of quad 1's points 2,
       // 3, 5, 4.
       r.polygonMap = {{0, 1, 0, 0}};
       r.polygonGroups = {{0, 7, 0, 0}};
       r.polygonSources = {{-1, 7}, {2, 7}, {0, 8}};
     },
     {{4, 0}, {5, 0}, {6, 0}, {7, 0}},
     {{4, 12}, {5, 13}, {6, 15}, {7, 14}}},
    {"deleted and new polygons are left alone",
     2,
     [](Record& r) {
       // Rows flagged deleted or new must leave the zeroed corners 4 and 5 at 0.
       r.polygonMap = {{0, 1, TRANSMAP_POLYFLAG_DELETED, 0}, {0, 1, TRANSMAP_POLYFLAG_NEW, 0}};
     },
     {{4, 0}, {5, 0}},
     {{4, 0}, {5, 0}}},
    {"alternative new index",
     2,
     [](Record& r) {
       // With the alternative flag, the zeroed corners 4 and 5 of quad 1 get their points' values
       // 12 and 13, while corner 0 keeps 10.
       r.polygonMap = {{0, 0, TRANSMAP_POLYFLAG_ALTERNATIVE, 1}};
     },
     {{4, 0}, {5, 0}},
     {{4, 12}, {5, 13}, {0, 10}}},
  };
  for (const Row& row : rows)
  {
    for (VALUEKIND kind : KINDS)
    {
      SCOPED_TRACE(std::string(row.name) + ", " + NameOf(kind));
      HostPtr<PolygonObject> strip = testsupport::MakeQuadStrip(row.quads);
      BaseTag* tag = AttachTag(strip.get(), kind, PER_CORNER);
      FillPerPoint(tag, kind, *strip);
      // Before values overwrite the per-point fill, so any change to them has to come from the
      // translation.
      for (const auto& [entry, s] : row.before)
        SetScalar(tag, kind, entry, s);
      Record record;
      row.build(record);
      // Sized by the current polygon count, because these records change no geometry.
      IndexTranslationMaps& maps = record.Build(strip->GetPolygonCount());
      // Prepare goes first and apply second; both must succeed before values are read.
      ASSERT_TRUE(tag->Message(MSG_PRETRANSLATE_POLYGONS, &maps));
      ASSERT_TRUE(tag->Message(MSG_TRANSLATE_POLYGONS, &maps));
      const std::vector<Float64> values = ScalarsOf(tag, kind);
      // Only the listed entries are checked.
      for (const auto& [entry, s] : row.after)
        EXPECT_EQ(values[entry], s) << "entry " << entry;
    }
  }
}

TEST_F(TransferTest, TriangleCornerThreeRepeatsCornerTwo)
{
  HostPtr<PolygonObject> object = MakeTriangleAndQuad();
  BaseTag* tag = AttachTag(object.get(), VALUEKIND::FLOAT, PER_CORNER);
  FillPerPoint(tag, VALUEKIND::FLOAT, *object);
  // Corner 3 of the triangle is set to 99; afterwards it must hold 12, a copy of corner 2, while
  // the quad's corners 4..7 keep 11, 13, 14, 12.
  SetScalar(tag, VALUEKIND::FLOAT, 3, 99);
  Record record;
  record.polygonMap = {{0, 0, 0, 0}};
  IndexTranslationMaps& maps = record.Build(2);
  ASSERT_TRUE(tag->Message(MSG_PRETRANSLATE_POLYGONS, &maps));
  ASSERT_TRUE(tag->Message(MSG_TRANSLATE_POLYGONS, &maps));
  ExpectScalars(tag, VALUEKIND::FLOAT, {10, 11, 12, 12, 11, 13, 14, 12});
}

TEST_F(TransferTest, NgonWithMoreCornersThanABlock)
{
  // An n-gon around a strip of 300 quads: its member triangles give far more than 1024
  // corners, recorded between two ordinary polygons.
  HostPtr<PolygonObject> strip = testsupport::MakeQuadStrip(300);
  // The outline runs along points 0, 2, ..., 600 and back through 601, 599, ..., 1, covering all
  // 602 points of the strip.
  std::vector<Int32> hull;
  for (Int32 i = 0; i <= 300; ++i)
    hull.push_back(2 * i);
  for (Int32 i = 300; i >= 0; --i)
    hull.push_back(2 * i + 1);
  testsupport::AddOutlineNgon(strip.get(), {hull});
  ASSERT_EQ(strip->CountNgons(), 1);
  BaseTag* tag = AttachTag(strip.get(), VALUEKIND::VECTOR, PER_CORNER);
  FillPerPoint(tag, VALUEKIND::VECTOR, *strip);
  // Zeroes the corners of quad 1 (entries 4..7) and quad 299 (entries 1196..1199), the two targets
  // of the rows that use the n-gon's index.
  for (Int32 entry : {4, 5, 6, 7, 1196, 1197, 1198, 1199})
    SetScalar(tag, VALUEKIND::VECTOR, entry, 0);
  Record record;
  // The polygon count is used as the old index of the n-gon rows in the record below.
  const Int32 ngon = strip->GetPolygonCount();
  record.polygonMap = {{0, 0, 0, 0}, {ngon, 1, 0, 0}, {ngon, 299, 0, 0}, {2, 2, 0, 0}};
  IndexTranslationMaps& maps = record.Build(strip->GetPolygonCount());
  ASSERT_TRUE(tag->Message(MSG_PRETRANSLATE_POLYGONS, &maps));
  ASSERT_TRUE(tag->Message(MSG_TRANSLATE_POLYGONS, &maps));
  const std::vector<Float64> values = ScalarsOf(tag, VALUEKIND::VECTOR);
  // Quad 1 regains 12, 13, 15, 14, and quad 299 (points 598, 599, 601, 600) gets 608, 609, 611,
  // 610. Entries 0, 3 and 8 of quads 0 and 2 keep their fill.
  const std::pair<Int32, Float64> expected[] = {{0, 10}, {3, 12},     {4, 12},     {5, 13},     {6, 15},    {7, 14},
                                                {8, 14}, {1196, 608}, {1197, 609}, {1198, 611}, {1199, 610}};
  for (const auto& [entry, s] : expected)
    EXPECT_EQ(values[entry], s) << "entry " << entry;
}

// A per-point tag on the strip (10 + point), sent a hand-built point record.
TEST_F(TransferTest, HandBuiltPointRecords)
{
  struct Row
  {
    const char* name;
    std::function<void(Record&)> build;
    std::vector<Float64> expected;
  };
  // Points start at 10..15. The edge point 5 between points 0 and 4 at 0.75 is 10 + 0.75 * (14 -
  // 10) = 13. In the group row, target 0 averages points 1 and 4 to (11 + 14) / 2 = 12.5 without
  // counting its -1 entry, and target 3, with only a -1 entry, gets the class default.
  const Row rows[] = {
    // A point that moved from old index 2 to new index 0 carries its value there; the old
    // slot is left to whatever else moves into it.
    {"moved point carries its value to its new index",
     [](Record& r) {
       r.pointMap = {{2, 0, 0, 0}};
     },
     {12, 11, 12, 13, 14, 15}},
    {"points swapping places read the values from before",
     [](Record& r) {
       // Point 1 gets 14 and point 4 gets 11, both read from before the swap.
       r.pointMap = {{1, 4, 0, 0}, {4, 1, 0, 0}};
     },
     {10, 14, 12, 13, 11, 15}},
    {"new point gets the class default",
     [](Record& r) {
       r.pointMap = {{5, 5, TRANSMAP_POINTFLAG_NEW, 0}};
     },
     {10, 11, 12, 13, 14, CLASS_DEFAULT}},
    {"edge point between two points",
     [](Record& r) {
       r.pointMap = {{5, 5, TRANSMAP_POINTFLAG_EDGE, 0}};
       r.edges = {{0, 4, 0.75}};
     },
     {10, 11, 12, 13, 14, 13}},
    {"group target is the mean of its sources, without the default",
     [](Record& r) {
       // The moved record for point 5 leaves it at 15.
       r.pointMap = {{5, 5, TRANSMAP_POINTFLAG_MOVED, 0}};
       r.pointGroups = {{1, 0}, {-1, 0}, {4, 0}, {-1, 3}};
     },
     {12.5, 11, 12, CLASS_DEFAULT, 14, 15}},
    {"records marked moved are left alone",
     [](Record& r) {
       r.pointMap = {{2, 0, TRANSMAP_POINTFLAG_MOVED, 0}};
     },
     {10, 11, 12, 13, 14, 15}},
  };
  for (const Row& row : rows)
  {
    for (VALUEKIND kind : KINDS)
    {
      SCOPED_TRACE(std::string(row.name) + ", " + NameOf(kind));
      HostPtr<PolygonObject> strip = testsupport::MakeQuadStrip(2);
      BaseTag* tag = AttachTag(strip.get(), kind, PER_POINT);
      FillScalars(tag, kind);
      Record record;
      row.build(record);
      // Only the point message is sent; point records need no prepare.
      IndexTranslationMaps& maps = record.Build(2);
      ASSERT_TRUE(tag->Message(MSG_TRANSLATE_POINTS, &maps));
      ExpectScalars(tag, kind, row.expected);
    }
  }
}

// Malformed records and out-of-order messages: refused (or harmless), tag unchanged.
TEST_F(TransferTest, BadRecordsLeaveTheTagUnchanged)
{
  struct Row
  {
    const char* name;
    Int32 mode;
    // Sends the messages; returns whether every answer was as expected.
    std::function<Bool(BaseTag*, Record&)> run;
  };
  // Passes the address of maps as the message data.
  auto send = [](BaseTag* tag, Int32 id, IndexTranslationMaps& maps) { return tag->Message(id, &maps); };
  const Row rows[] = {
    {"negative polygon map count", PER_CORNER,
     [&](BaseTag* tag, Record& r) {
       r.polygonMap = {{0, 0, 0, 0}};
       IndexTranslationMaps& maps = r.Build(2);
       // The count is broken after Build, so the arrays are valid but the count is negative. The
       // prepare must refuse, and the following apply finds nothing prepared and answers true.
       maps.polygonMapCount = -1;
       return !send(tag, MSG_PRETRANSLATE_POLYGONS, maps) && send(tag, MSG_TRANSLATE_POLYGONS, maps);
     }},
    {"negative source count", PER_CORNER,
     [&](BaseTag* tag, Record& r) {
       r.polygonMap = {{0, 1, 0, 0}};
       IndexTranslationMaps& maps = r.Build(2);
       // A negative source count gets the same treatment: prepare refuses and the apply is
       // harmless.
       maps.polygonSourceCount = -4;
       return !send(tag, MSG_PRETRANSLATE_POLYGONS, maps) && send(tag, MSG_TRANSLATE_POLYGONS, maps);
     }},
    {"source polygon outside the object", PER_CORNER,
     [&](BaseTag* tag, Record& r) {
       r.polygonMap = {{0, 0, 0, 0}};
       // Source polygon 7 is within the 9 old polygons claimed by the record but outside the
       // two-quad strip.
       r.polygonSources = {{7, 0}};
       IndexTranslationMaps& maps = r.Build(9);
       return !send(tag, MSG_PRETRANSLATE_POLYGONS, maps) && send(tag, MSG_TRANSLATE_POLYGONS, maps);
     }},
    {"n-gon that does not exist", PER_CORNER,
     [&](BaseTag* tag, Record& r) {
       // Old index 3 is past the two quads, and the strip has no n-gon for it to name.
       r.polygonMap = {{3, 0, 0, 0}};
       IndexTranslationMaps& maps = r.Build(2);
       return !send(tag, MSG_PRETRANSLATE_POLYGONS, maps) && send(tag, MSG_TRANSLATE_POLYGONS, maps);
     }},
    {"target polygon outside the storage", PER_CORNER,
     [&](BaseTag* tag, Record& r) {
       // Target polygon 5 passes the prepare, but the apply must refuse it.
       r.polygonMap = {{0, 5, 0, 0}};
       IndexTranslationMaps& maps = r.Build(2);
       return send(tag, MSG_PRETRANSLATE_POLYGONS, maps) && !send(tag, MSG_TRANSLATE_POLYGONS, maps);
     }},
    {"edge and projection records outside their arrays", PER_CORNER,
     [&](BaseTag* tag, Record& r) {
       // Edge record 3 lies past the single edge, and projection record 1 lies past the empty
       // projection array.
       r.pointMap = {{0, 0, TRANSMAP_POINTFLAG_EDGE, 3}, {1, 1, TRANSMAP_POINTFLAG_PROJECT, 1}};
       r.edges = {{0, 1, 0.5}};
       r.polygonMap = {{0, 0, 0, 0}};
       IndexTranslationMaps& maps = r.Build(2);
       return send(tag, MSG_PRETRANSLATE_POLYGONS, maps) && !send(tag, MSG_TRANSLATE_POLYGONS, maps);
     }},
    {"apply with more rows than were recorded", PER_CORNER,
     [&](BaseTag* tag, Record& r) {
       r.polygonMap = {{0, 0, 0, 0}};
       IndexTranslationMaps& maps = r.Build(2);
       if (!send(tag, MSG_PRETRANSLATE_POLYGONS, maps))
         return false;
       // Rebuilding points maps at two polygon rows, one more than was prepared, and the apply
       // must refuse.
       r.polygonMap = {{0, 0, 0, 0}, {0, 1, 0, 0}};
       return !send(tag, MSG_TRANSLATE_POLYGONS, r.Build(2));
     }},
    {"apply without prepare", PER_CORNER,
     [&](BaseTag* tag, Record& r) {
       r.polygonMap = {{0, 1, 0, 0}};
       // With nothing prepared, the apply answers true and changes nothing.
       return send(tag, MSG_TRANSLATE_POLYGONS, r.Build(2));
     }},
    {"stale prepare then apply", PER_CORNER,
     [&](BaseTag* tag, Record& r) {
       r.polygonMap = {{0, 1, 0, 0}};
       IndexTranslationMaps& maps = r.Build(2);
       // A default-constructed record is sent as a second prepare; the first record's row 0 to 1
       // must not be applied afterwards.
       IndexTranslationMaps withoutPolygons;
       return send(tag, MSG_PRETRANSLATE_POLYGONS, maps) && send(tag, MSG_PRETRANSLATE_POLYGONS, withoutPolygons) &&
              send(tag, MSG_TRANSLATE_POLYGONS, maps);
     }},
    {"point record outside the storage", PER_POINT,
     [&](BaseTag* tag, Record& r) {
       // Old point 9 and new point 40 both lie past the six points.
       r.pointMap = {{9, 0, 0, 0}, {10, 40, TRANSMAP_POINTFLAG_NEW, 0}};
       return !send(tag, MSG_TRANSLATE_POINTS, r.Build(2));
     }},
    {"point group and edge outside the storage", PER_POINT,
     [&](BaseTag* tag, Record& r) {
       r.pointMap = {{5, 5, TRANSMAP_POINTFLAG_EDGE, 0}, {6, 6, TRANSMAP_POINTFLAG_EDGE, 1}};
       r.edges = {{0, 17, 0.5}};
       // Group source 12, group target 8 and edge end 17 lie past the six points, and edge record
       // 1 lies past the single edge.
       r.pointGroups = {{12, 0}, {1, 8}};
       return !send(tag, MSG_TRANSLATE_POINTS, r.Build(2));
     }},
    {"negative point group count", PER_POINT,
     [&](BaseTag* tag, Record& r) {
       r.pointMap = {{2, 0, 0, 0}};
       IndexTranslationMaps& maps = r.Build(2);
       maps.pointGroupCount = -1;
       return !send(tag, MSG_TRANSLATE_POINTS, maps);
     }},
  };
  for (const Row& row : rows)
  {
    for (VALUEKIND kind : KINDS)
    {
      SCOPED_TRACE(std::string(row.name) + ", " + NameOf(kind));
      HostPtr<PolygonObject> strip = testsupport::MakeQuadStrip(2);
      BaseTag* tag = AttachTag(strip.get(), kind, row.mode);
      FillScalars(tag, kind);
      // Every row must leave exactly these values behind.
      const std::vector<Float64> before = ScalarsOf(tag, kind);
      Record record;
      EXPECT_TRUE(row.run(tag, record));
      ExpectScalars(tag, kind, before);
    }
  }
}

TEST_F(TransferTest, PrepareRunningOutOfMemoryLeavesNothingBehind)
{
  HostPtr<PolygonObject> strip = testsupport::MakeQuadStrip(2);
  BaseTag* tag = AttachTag(strip.get(), VALUEKIND::VECTOR, PER_CORNER);
  FillScalars(tag, VALUEKIND::VECTOR);
  const std::vector<Float64> before = ScalarsOf(tag, VALUEKIND::VECTOR);
  Record record;
  // The two quads swap places, so a successful prepare followed by an apply would change values.
  record.polygonMap = {{0, 1, 0, 0}, {1, 0, 0, 0}};
  IndexTranslationMaps& maps = record.Build(2);
  Int32 failures = 0;
  // Allocation failures are tried at increasing positions up to 40; later positions may let the
  // prepare succeed.
  for (Int nth = 1; nth <= 40; ++nth)
  {
    SCOPED_TRACE(nth);
    Bool prepared = true;
    {
      // The failure scope ends with this block, so the apply below runs with allocation working
      // again.
      redov::AllocFailureScope failure(nth);
      prepared = tag->Message(MSG_PRETRANSLATE_POLYGONS, &maps);
    }
    failures += prepared ? 0 : 1;
    // A failed prepare leaves nothing for the apply to use.
    if (!prepared)
    {
      // After a failed prepare, the apply answers true and leaves every value as before.
      EXPECT_TRUE(tag->Message(MSG_TRANSLATE_POLYGONS, &maps));
      ExpectScalars(tag, VALUEKIND::VECTOR, before);
    }
  }
  // At least one position must have hit an allocation the prepare needed.
  EXPECT_GT(failures, 0);
}

TEST_F(TransferTest, ApplyWithoutPolygonObjectKeepsTheRecordUntilTheNextPrepare)
{
  HostPtr<PolygonObject> strip = testsupport::MakeQuadStrip(2);
  BaseTag* tag = AttachTag(strip.get(), VALUEKIND::FLOAT, PER_CORNER);
  FillPerPoint(tag, VALUEKIND::FLOAT, *strip);
  Record record;
  record.polygonMap = {{0, 1, 0, 0}};
  IndexTranslationMaps& maps = record.Build(2);
  ASSERT_TRUE(tag->Message(MSG_PRETRANSLATE_POLYGONS, &maps));
  // Removing the tag detaches it from the strip; loose owns it from here on.
  tag->Remove();
  HostPtr<BaseTag> loose(tag);
  // Without an object the apply refuses, but it keeps the prepared record.
  EXPECT_FALSE(tag->Message(MSG_TRANSLATE_POLYGONS, &maps));
  // Back on its object the kept record still applies: polygon 1 takes the shared points' values.
  strip->InsertTagLast(loose.release());
  // Entry 4 is the corner of point 2 in quad 1, so the apply must bring it from 0 back to 12.
  SetScalar(tag, VALUEKIND::FLOAT, 4, 0);
  EXPECT_TRUE(tag->Message(MSG_TRANSLATE_POLYGONS, &maps));
  EXPECT_EQ(ScalarsOf(tag, VALUEKIND::FLOAT)[4], 12);
  // Freeing the tag while it holds a record releases the record.
  ASSERT_TRUE(tag->Message(MSG_PRETRANSLATE_POLYGONS, &maps));
}
} // namespace
} // namespace customdatatest
