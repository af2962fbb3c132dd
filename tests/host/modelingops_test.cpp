// Modeling operations: the geometry they leave and the messages their tags see, in order,
// with the object's counts at each message and a well-formed translation record.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "support/host/hostfixtures.h"
#include "veriri/indextranslation.h"
#include "veriri/modelingops.h"

using testsupport::HostPtr;

namespace
{
// The logging tag is registered under this id for each test and removed afterwards, and
// BaseTag::Alloc creates tags from it.
constexpr Int32 PLUGIN_ID = 1000975;

// What a tag saw: a message and the object's point and polygon counts at that moment (a
// count change already shows the new count of its kind).
struct Seen
{
  // The message type, one of the five ids the tag logs.
  Int32 id = 0;
  Int32 points = 0;
  Int32 polygons = 0;
  // Defaulted equality lets whole logs be compared with EXPECT_EQ on the vectors.
  Bool operator==(const Seen&) const = default;
};

// Expects the record's point map sorted by old index and its by-new view sorted, complete
// and pointing back at records with that new index.
void ExpectWellFormed(const IndexTranslationMaps& maps)
{
  // Neighbouring pairs are compared, so both arrays must be nondecreasing. pointMapByNew is also
  // indexed up to pointMapCount, so it must hold as many entries as pointMap.
  for (Int32 i = 1; i < maps.pointMapCount; ++i)
  {
    EXPECT_LE(maps.pointMap[i - 1].oldIndex, maps.pointMap[i].oldIndex);
    EXPECT_LE(maps.pointMapByNew[i - 1].newIndex, maps.pointMapByNew[i].newIndex);
  }
  for (Int32 i = 0; i < maps.pointMapCount; ++i)
  {
    // mapPosition links each by-new entry back to its record. It must be a valid index into
    // pointMap, and that record must carry the same new index.
    const Int32 position = maps.pointMapByNew[i].mapPosition;
    ASSERT_TRUE(position >= 0 && position < maps.pointMapCount);
    EXPECT_EQ(maps.pointMap[position].newIndex, maps.pointMapByNew[i].newIndex);
  }
  for (Int32 i = 0; i < maps.pointMapCount; ++i)
  {
    const TransMapData& record = maps.pointMap[i];
    // The edge flag is tested first, so a record with both flags is checked against edgeCount. A
    // record with neither flag must have extraIndex 0.
    const Int32 extraCount = (record.flags & TRANSMAP_POINTFLAG_EDGE)      ? maps.edgeCount
                             : (record.flags & TRANSMAP_POINTFLAG_PROJECT) ? maps.projectionCount
                                                                           : 1;
    EXPECT_TRUE(record.extraIndex >= 0 && record.extraIndex < extraCount) << "point map record " << i;
  }
}

// Data object that logs the messages of modeling operations.
class LoggingTagData : public TagData
{
public:
  // Every tag of this type shares this log. It is cleared for each row and in TearDown so entries
  // never carry over.
  static std::vector<Seen> s_seen;

  static NodeData* Alloc() { return HostNew<LoggingTagData>(); }
  Bool Message(BaseList2D* node, Int32 type, void* data) override
  {
    const Int32 ids[] = {MSG_PRETRANSLATE_POLYGONS, MSG_POINTS_CHANGED, MSG_POLYGONS_CHANGED, MSG_TRANSLATE_POLYGONS,
                         MSG_TRANSLATE_POINTS};
    // Any other message is ignored.
    if (std::find(std::begin(ids), std::end(ids), type) == std::end(ids))
      return true;
    // The node is the tag and its object a PolygonObject, so the counts read here are those at the
    // moment of the message.
    const PolygonObject* object = static_cast<const PolygonObject*>(static_cast<BaseTag*>(node)->GetObject());
    s_seen.push_back({type, object->GetPointCount(), object->GetPolygonCount()});
    // Only the two count-change messages are not checked as carrying a translation record; the
    // pre-translate and both translate messages are read as IndexTranslationMaps.
    if (type != MSG_POINTS_CHANGED && type != MSG_POLYGONS_CHANGED)
      ExpectWellFormed(*static_cast<const IndexTranslationMaps*>(data));
    return true;
  }
};
std::vector<Seen> LoggingTagData::s_seen;

class ModelingOperations : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Registering in SetUp and removing in TearDown gives each test the plugin id afresh.
    ASSERT_TRUE(RegisterTagPlugin(PLUGIN_ID, "logging", TAG_VISIBLE, &LoggingTagData::Alloc, "", nullptr, 0));
  }
  void TearDown() override
  {
    RemoveTagPlugin(PLUGIN_ID);
    // The log is static, so it is cleared here to keep one test's messages out of the next.
    LoggingTagData::s_seen.clear();
  }
};

TEST_F(ModelingOperations, GeometryAndMessageOrder)
{
  // Each row runs one operation on a fresh strip and gives the expected polygons in order and the
  // expected log. For split edge 2-3, the new point 6 takes the point count from 6 to 7 before the
  // polygons go from 2 to 4, so the log shows points changed at (7, 2) and then polygons changed
  // at (7, 4).
  struct Row
  {
    const char* name;
    std::function<Bool(PolygonObject*)> operation;
    std::vector<CPolygon> polygons;
    std::vector<Seen> seen;
  };
  // The strip: points 0..5, quads (0, 1, 3, 2) and (2, 3, 5, 4).
  const Row rows[] = {
    {"split edge",
     [](PolygonObject* o) { return SplitEdge(o, 2, 3, 0.25); },
     {{6, 2, 0, 1}, {6, 3, 5, 4}, {3, 6, 1, 1}, {2, 6, 4, 4}},
     {{MSG_PRETRANSLATE_POLYGONS, 6, 2},
      {MSG_POINTS_CHANGED, 7, 2},
      {MSG_POLYGONS_CHANGED, 7, 4},
      {MSG_TRANSLATE_POLYGONS, 7, 4},
      {MSG_TRANSLATE_POINTS, 7, 4}}},
    {"subdivide",
     [](PolygonObject* o) { return SubdividePolygon(o, 0); },
     {{0, 1, 6, 6}, {2, 3, 5, 4}, {1, 3, 6, 6}, {3, 2, 6, 6}, {2, 0, 6, 6}},
     {{MSG_PRETRANSLATE_POLYGONS, 6, 2},
      {MSG_POINTS_CHANGED, 7, 2},
      {MSG_POLYGONS_CHANGED, 7, 5},
      {MSG_TRANSLATE_POLYGONS, 7, 5},
      {MSG_TRANSLATE_POINTS, 7, 5}}},
    {"merge points",
     [](PolygonObject* o) { return MergePoints(o, 2, 3); },
     {{0, 1, 2, 2}, {2, 4, 3, 3}},
     {{MSG_PRETRANSLATE_POLYGONS, 6, 2},
      {MSG_POINTS_CHANGED, 5, 2},
      {MSG_POLYGONS_CHANGED, 5, 2},
      {MSG_TRANSLATE_POLYGONS, 5, 2},
      {MSG_TRANSLATE_POINTS, 5, 2}}},
    {"merge the points of a triangle's side",
     [](PolygonObject* o) { return SplitEdge(o, 2, 3, 0.5) && MergePoints(o, 6, 1); },
     {{5, 1, 0, 0}, {5, 2, 4, 3}, {1, 5, 3, 3}},
     {}},
    {"delete polygons",
     [](PolygonObject* o) {
       // Deleting quad 0 leaves the point count at 6, so this row's log has no points-changed
       // message.
       const Int32 doomed[] = {0};
       return DeletePolygons(o, doomed, 1);
     },
     {{2, 3, 5, 4}},
     {{MSG_PRETRANSLATE_POLYGONS, 6, 2},
      {MSG_POLYGONS_CHANGED, 6, 1},
      {MSG_TRANSLATE_POLYGONS, 6, 1},
      {MSG_TRANSLATE_POINTS, 6, 1}}},
    {"reverse points",
     [](PolygonObject* o) { return ReversePoints(o); },
     {{5, 4, 2, 3}, {3, 2, 0, 1}},
     {{MSG_PRETRANSLATE_POLYGONS, 6, 2},
      {MSG_POINTS_CHANGED, 6, 2},
      {MSG_TRANSLATE_POLYGONS, 6, 2},
      {MSG_TRANSLATE_POINTS, 6, 2}}},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    // Rows share the static log, so each one starts it empty.
    LoggingTagData::s_seen.clear();
    HostPtr<PolygonObject> strip = testsupport::MakeQuadStrip(2);
    // The tag goes on before the operation so that it logs every message the operation sends.
    strip->InsertTagLast(BaseTag::Alloc(PLUGIN_ID));
    ASSERT_TRUE(row.operation(strip.get()));
    // The count is asserted first so the loop never indexes past row.polygons.
    ASSERT_EQ(strip->GetPolygonCount(), static_cast<Int32>(row.polygons.size()));
    for (Int32 p = 0; p < strip->GetPolygonCount(); ++p)
    {
      const CPolygon& c = strip->GetPolygonR()[p];
      const CPolygon& e = row.polygons[p];
      EXPECT_TRUE(c.a == e.a && c.b == e.b && c.c == e.c && c.d == e.d) << "polygon " << p;
    }
    // An empty expected log skips the check. The row that chains SplitEdge and MergePoints would
    // log both sequences.
    if (!row.seen.empty())
    {
      EXPECT_EQ(LoggingTagData::s_seen, row.seen);
    }
  }
}

TEST_F(ModelingOperations, NewPointsSitWhereTheOperationPutsThem)
{
  HostPtr<PolygonObject> strip = testsupport::MakeQuadStrip(2);
  // The split appends point 6, so its position is read at index 6.
  ASSERT_TRUE(SplitEdge(strip.get(), 2, 3, 0.25));
  EXPECT_EQ(strip->GetPointR()[6], Vector(1, 0, 0.25));
  // Subdividing polygon 1 appends point 7 after the split's point 6.
  ASSERT_TRUE(SubdividePolygon(strip.get(), 1));
  EXPECT_EQ(strip->GetPointR()[7], Vector(1.5, 0, 0.5625));
}

} // namespace
