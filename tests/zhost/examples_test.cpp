// The generated examples: the committed files are what the generator writes, and each has the
// features it is there to show.
#include <gtest/gtest.h>

#include "examples.h"
#include "objreader.h"
#include "objwriter.h"
#include "support/host/hostfixtures.h"
#include "support/tempfolder.h"

using namespace zhost;

namespace
{
struct ExampleCase
{
  const char* name;
  int ngons;
  std::vector<std::pair<std::string, int>> groups;
};

const ExampleCase kExamples[] = {
  {"sheet", 0, {{"left", 128}, {"border", 60}, {"right", 124}}},
  {"prism", 2, {{"sides", 12}, {"top", 4}, {"bottom", 4}}},
  {"tube", 0, {{"band", 48}}},
};

} // namespace

TEST(Examples, CommittedFilesMatchTheGeneratorAndShowTheirFeatures)
{
  for (const ExampleCase& example : kExamples)
  {
    SCOPED_TRACE(example.name);
    const redov::Result<std::string> text = MakeExampleText(example.name, 0);
    ASSERT_TRUE(text.IsOk());
    redov::Result<PolygonObjectPtr> object = ReadObjText(text.GetValue(), std::string(example.name) + ".obj");
    ASSERT_TRUE(object.IsOk()) << object.GetError().GetMessage();
    const std::string committed =
      testsupport::ReadText(std::string(ZORADERO_SOURCE_DIR) + "/examples/" + example.name + ".obj");
    EXPECT_EQ(WriteObjText(*object.GetValue()).GetValue(), committed)
      << "regenerate with: zhost example " << example.name << " examples/" << example.name << ".obj";
    EXPECT_EQ(object.GetValue()->CountNgons(), example.ngons);
    EXPECT_EQ(testsupport::PolygonSelectionCounts(*object.GetValue()), example.groups);
    EXPECT_GT(testsupport::CountUvSeamPoints(*object.GetValue()), 0);
  }
}

TEST(Examples, GridHasAboutTheQuadsAsked)
{
  for (int quads : {1, 100, 65536, 1000})
  {
    SCOPED_TRACE(quads);
    redov::Result<PolygonObjectPtr> object = ReadObjText(MakeExampleText("grid", quads).GetValue(), "grid.obj");
    ASSERT_TRUE(object.IsOk());
    EXPECT_LE(object.GetValue()->GetPolygonCount(), quads);
    EXPECT_GT(object.GetValue()->GetPolygonCount(), quads * 0.95);
    EXPECT_NE(object.GetValue()->GetTag(Tuvw), nullptr);
  }
  EXPECT_TRUE(MakeExampleText("cube", 0).IsError());
}
