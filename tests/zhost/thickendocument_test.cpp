// The thickening document: options become generator parameters, --only groups become links to the
// input's polygon-selection tags, and a missing generator plugin is an error.
#include <gtest/gtest.h>

#include "objreader.h"
#include "res/description/ozoraderogen.h"
#include "support/host/hostfixtures.h"
#include "thickendocument.h"

using namespace zhost;

namespace
{
// Three faces in groups "a", "b" and "a" again (a second tag of that name cannot come from one OBJ
// file, so the test adds one).
PolygonObjectPtr GroupedObject()
{
  // Faces 0 and 1 over four points. Reading makes one polygon-selection tag per group: "a", then
  // "b".
  redov::Result<PolygonObjectPtr> object =
    ReadObjText("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\ng a\nf 1 2 3\ng b\nf 1 3 4\n", "grouped.obj");
  EXPECT_TRUE(object.IsOk());
  // A second "a" tag, inserted last, so the tags run a, b, a.
  BaseTag* extra = BaseTag::Alloc(Tpolygonselection);
  extra->SetName("a");
  object.GetValue()->InsertTagLast(extra);
  return std::move(object).GetValue();
}
} // namespace

TEST(ThickenDocument, GroupsNameTheirTagsInOrder)
{
  PolygonObjectPtr object = GroupedObject();
  const BaseTag* a = object->GetFirstTag();
  const BaseTag* b = a->GetNext();
  const BaseTag* secondA = b->GetNext();
  // Tags come in the order the names are asked for. A name on several tags gives all of them in
  // tag order: b, then both a tags.
  redov::Result<std::vector<BaseTag*>> tags = FindGroupTags(*object, {"b", "a"}, "in.obj");
  ASSERT_TRUE(tags.IsOk());
  EXPECT_EQ(tags.GetValue(),
            (std::vector<BaseTag*>{const_cast<BaseTag*>(b), const_cast<BaseTag*>(a), const_cast<BaseTag*>(secondA)}));
  // No names give no tags and no error.
  EXPECT_TRUE(FindGroupTags(*object, {}, "in.obj").GetValue().empty());
  redov::Result<std::vector<BaseTag*>> missing = FindGroupTags(*object, {"a", "c"}, "in.obj");
  ASSERT_TRUE(missing.IsError());
  EXPECT_EQ(missing.GetError().GetMessage(), "in.obj: no group named 'c'");
  // Group "empty" is opened before any face and closed at once, so its name exists but it holds no
  // face.
  redov::Result<PolygonObjectPtr> withEmpty =
    ReadObjText("v 0 0 0\nv 1 0 0\nv 1 1 0\ng empty\ng a\nf 1 2 3\n", "e.obj");
  ASSERT_TRUE(withEmpty.IsOk());
  redov::Result<std::vector<BaseTag*>> empty = FindGroupTags(*withEmpty.GetValue(), {"a", "empty"}, "e.obj");
  ASSERT_TRUE(empty.IsError());
  EXPECT_EQ(empty.GetError().GetMessage(), "e.obj: group 'empty' has no faces");
  // 102 names of a one-tag group, one above the limit of 101.
  const std::vector<std::string> tooMany(102, "b");
  EXPECT_TRUE(FindGroupTags(*object, tooMany, "in.obj").IsError());
  // Groups of several tags count each tag; a missing group is named before the count.
  std::vector<std::string> manyTags(51, "a");
  redov::Result<std::vector<BaseTag*>> counted = FindGroupTags(*object, manyTags, "in.obj");
  ASSERT_TRUE(counted.IsError());
  EXPECT_EQ(counted.GetError().GetMessage(), "in.obj: 102 groups named, at most 101 can be");
  // An unknown name is reported in place of the count, though the count is still over.
  manyTags.push_back("c");
  EXPECT_EQ(FindGroupTags(*object, manyTags, "in.obj").GetError().GetMessage(), "in.obj: no group named 'c'");
  // 50 names give 100 tags, within the limit, and the result keeps every repeat.
  manyTags.resize(50);
  EXPECT_EQ(FindGroupTags(*object, manyTags, "in.obj").GetValue().size(), 100u);
}

TEST(ThickenDocument, OptionsBecomeGeneratorParametersAndLinks)
{
  PolygonObjectPtr object = GroupedObject();
  const std::vector<BaseTag*> tags = FindGroupTags(*object, {"a"}, "in.obj").GetValue();
  const struct
  {
    const char* name;
    ThickenOptions options;
    std::vector<BaseTag*> tags;
  } rows[] = {
    {"defaults", ThickenOptions{}, {}},
    {"every switch",
     [] {
       ThickenOptions options;
       options.offset = -3.5;
       options.noCaps = options.noOffsetSurface = options.removeSource = true;
       options.parallelBorders = options.parallelExtrude = true;
       return options;
     }(),
     tags},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    // A null object is enough here: the parameters only go into its data container.
    testsupport::HostPtr<BaseObject> generator(BaseObject::Alloc(Onull));
    ASSERT_TRUE(SetGeneratorParameters(*generator, row.options, row.tags).IsOk());
    const BaseContainer& data = *generator->GetDataInstance();
    // The offset key exists only when the option was given.
    EXPECT_EQ(data.GetType(ZORADEROGEN_OFFSET) != VALUETYPE::NONE, row.options.offset.has_value())
      << "without --offset the generator's default stays";
    // An offset that was never set reads back as 0.0.
    EXPECT_EQ(data.GetFloat(ZORADEROGEN_OFFSET), row.options.offset.value_or(0.0));
    // The no-options set their parameter to the negation; the parallel options below pass through
    // unchanged.
    EXPECT_EQ(data.GetBool(ZORADEROGEN_CREATEOFFSETPOLYGONS), !row.options.noOffsetSurface);
    EXPECT_EQ(data.GetBool(ZORADEROGEN_CREATECAPS), !row.options.noCaps);
    EXPECT_EQ(data.GetBool(ZORADEROGEN_KEEPSOURCE), !row.options.removeSource);
    EXPECT_EQ(data.GetBool(ZORADEROGEN_PARALLELEXTRUDE), row.options.parallelExtrude);
    EXPECT_EQ(data.GetBool(ZORADEROGEN_FORCEPARALLELBORDERS), row.options.parallelBorders);
    // The link count is at least 1 even with no tags. Tag i goes to ZORADEROGEN_LINK + i.
    EXPECT_EQ(data.GetInt32(ZORADEROGEN_LINKCOUNT), std::max<Int32>(1, static_cast<Int32>(row.tags.size())));
    for (std::size_t i = 0; i < row.tags.size(); ++i)
      EXPECT_EQ(data.GetLink(ZORADEROGEN_LINK + static_cast<Int32>(i)), row.tags[i]);
  }
}

TEST(ThickenDocument, AnInputWithoutPolygonsIsRefused)
{
  EXPECT_TRUE(CheckThickenInput(*GroupedObject(), "in.obj").IsOk());
  // Two points and no faces read without error; the refusal comes from the check.
  redov::Result<PolygonObjectPtr> points = ReadObjText("v 0 0 0\nv 1 0 0\n", "points.obj");
  ASSERT_TRUE(points.IsOk());
  const redov::Result<void> checked = CheckThickenInput(*points.GetValue(), "points.obj");
  ASSERT_TRUE(checked.IsError());
  EXPECT_EQ(checked.GetError().GetMessage(), "points.obj: no polygons to thicken");
}

TEST(ThickenDocument, AQuadPassingAPointTwiceIsRefusedAsTheObjReaderRefusesSuchAFace)
{
  // A quad may not pass one point at corners that are not neighbours (a and c, or b and d).
  // Neighbouring repeats and a triangle's repeated last corner are taken.
  const struct
  {
    const char* name;
    CPolygon polygon;
    const char* message; // null: taken
  } rows[] = {
    {"corners a and c one point",
     {0, 1, 0, 2},
     "in.vdoc: object \"\": polygon 1 passes point 0 twice, at its corners a and c"},
    {"corners b and d one point",
     {0, 1, 2, 1},
     "in.vdoc: object \"\": polygon 1 passes point 1 twice, at its corners b and d"},
    {"corners one after the other (merged by the reader)", {0, 0, 1, 2}, nullptr},
    {"a triangle repeating its third corner", {0, 1, 2, 2}, nullptr},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    // The polygon under test sits at index 1, after a triangle. The object has no name, hence
    // object "" in the messages.
    const auto object = testsupport::MakePolygonObject({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2, 2}, row.polygon});
    const redov::Result<void> checked = CheckThickenInput(*object, "in.vdoc");
    // An empty string stands for success on both sides of the comparison.
    EXPECT_EQ(checked.IsOk() ? "" : checked.GetError().GetMessage(), row.message ? row.message : "");
  }
}

TEST(ThickenDocument, WithoutTheGeneratorPluginTheDocumentIsRefused)
{
  // No module is loaded in this process, so nothing registered the generator.
  redov::Result<DocumentPtr> document = MakeThickenDocument(GroupedObject(), ThickenOptions{}, {});
  // No module is loaded, so nothing registered the generator. The message is matched by substring
  // only.
  ASSERT_TRUE(document.IsError());
  EXPECT_NE(document.GetError().GetMessage().find("registers no thickening generator"), std::string::npos);
}
