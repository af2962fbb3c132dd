// The generated examples: the committed files are what the generator writes, and each has the
// features it is there to show.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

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

// Every face of object as its corners' positions and UVs, starting at its smallest corner (the
// winding kept), the faces sorted: the mesh whatever order its points and faces come in.
std::vector<std::vector<std::array<double, 5>>> FaceShapes(const PolygonObject& object)
{
  const CPolygon* polygons = object.GetPolygonR();
  const Vector* points = object.GetPointR();
  const UVWStruct* uvs = static_cast<const UVWStruct*>(object.GetTag(Tuvw)->GetLowlevelDataAddressR());
  std::vector<std::vector<std::array<double, 5>>> shapes;
  for (Int32 q = 0; q < object.GetPolygonCount(); ++q)
  {
    const Int32 corners[4] = {polygons[q].a, polygons[q].b, polygons[q].c, polygons[q].d};
    const Vector* cornerUvs[4] = {&uvs[q].a, &uvs[q].b, &uvs[q].c, &uvs[q].d};
    std::vector<std::array<double, 5>> shape;
    for (int k = 0; k < 4; ++k)
    {
      const Vector& p = points[corners[k]];
      shape.push_back({p.x, p.y, p.z, cornerUvs[k]->x, cornerUvs[k]->y});
    }
    std::rotate(shape.begin(), std::min_element(shape.begin(), shape.end()), shape.end());
    shapes.push_back(shape);
  }
  std::sort(shapes.begin(), shapes.end());
  return shapes;
}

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

TEST(Examples, GridHasTheQuadsAskedOrTheNearestGridAbove)
{
  // Quads asked, and the columns and rows made: the long side at most twice the short one.
  const struct
  {
    int quads;
    int columns;
    int rows;
  } rows[] = {
    {1, 1, 1},      {2, 1, 2},         {3, 2, 2},          {7, 2, 4},         {100, 10, 10},         {1000, 25, 40},
    {1021, 31, 33}, {65536, 256, 256}, {100000, 250, 400}, {99999, 271, 369}, {1 << 26, 8192, 8192},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.quads);
    const GridShape shape = GetGridShape(row.quads);
    EXPECT_EQ(shape.columns, row.columns);
    EXPECT_EQ(shape.rows, row.rows);
    if (row.quads > 65536)
      continue;
    redov::Result<PolygonObjectPtr> object = ReadObjText(MakeExampleText("grid", row.quads).GetValue(), "grid.obj");
    ASSERT_TRUE(object.IsOk());
    EXPECT_EQ(object.GetValue()->GetPolygonCount(), row.columns * row.rows);
    EXPECT_EQ(object.GetValue()->GetPointCount(), (row.columns + 1) * (row.rows + 1));
    EXPECT_NE(object.GetValue()->GetTag(Tuvw), nullptr);
  }
  EXPECT_TRUE(MakeExampleText("cube", 0).IsError());
}

namespace
{
// True when the polygons of object come in rows: each polygon's first point follows the previous one's.
bool FacesInRows(const PolygonObject& object)
{
  const CPolygon* polygons = object.GetPolygonR();
  for (Int32 q = 1; q < object.GetPolygonCount(); ++q)
  {
    if (polygons[q].a <= polygons[q - 1].a)
      return false;
  }
  return true;
}
} // namespace

TEST(Examples, GridWithoutSeedKeepsItsFacesInRows)
{
  for (const unsigned seed : {0u, 7u})
  {
    SCOPED_TRACE(seed);
    redov::Result<PolygonObjectPtr> object = ReadObjText(MakeExampleText("grid", 4096, seed).GetValue(), "grid.obj");
    ASSERT_TRUE(object.IsOk());
    EXPECT_EQ(FacesInRows(*object.GetValue()), seed == 0);
  }
}

TEST(Examples, ShuffledGridIsTheSameMeshInAnotherOrder)
{
  for (int quads : {1, 100, 4096})
  {
    SCOPED_TRACE(quads);
    redov::Result<PolygonObjectPtr> ordered = ReadObjText(MakeExampleText("grid", quads).GetValue(), "grid.obj");
    redov::Result<PolygonObjectPtr> shuffled =
      ReadObjText(MakeExampleText("grid", quads, 7).GetValue(), "grid-shuffled.obj");
    ASSERT_TRUE(ordered.IsOk() && shuffled.IsOk());
    EXPECT_EQ(shuffled.GetValue()->GetPointCount(), ordered.GetValue()->GetPointCount());
    EXPECT_EQ(FaceShapes(*shuffled.GetValue()), FaceShapes(*ordered.GetValue()));
    const Bool reordered =
      quads == 1 || WriteObjText(*shuffled.GetValue()).GetValue() != WriteObjText(*ordered.GetValue()).GetValue();
    EXPECT_TRUE(reordered);
  }
  EXPECT_EQ(MakeExampleText("grid", 100, 7).GetValue(), MakeExampleText("grid", 100, 7).GetValue());
}

// UV islands cut the grid's UV map along seams and change nothing else: as many points and faces,
// seam points only with more than one island, the same mesh whatever the order.
TEST(Examples, GridUvIslandsAddSeamsOnly)
{
  redov::Result<PolygonObjectPtr> plain = ReadObjText(MakeExampleText("grid", 4096).GetValue(), "grid.obj");
  ASSERT_TRUE(plain.IsOk());
  EXPECT_EQ(testsupport::CountUvSeamPoints(*plain.GetValue()), 0);
  EXPECT_EQ(MakeExampleText("grid", 4096, 0, 1).GetValue(), MakeExampleText("grid", 4096).GetValue());
  redov::Result<PolygonObjectPtr> inRows =
    ReadObjText(MakeExampleText("grid", 4096, 0, 4).GetValue(), "grid-islands.obj");
  ASSERT_TRUE(inRows.IsOk());
  for (const unsigned seed : {0u, 7u})
  {
    SCOPED_TRACE(seed);
    redov::Result<PolygonObjectPtr> islands =
      ReadObjText(MakeExampleText("grid", 4096, seed, 4).GetValue(), "grid-islands.obj");
    ASSERT_TRUE(islands.IsOk());
    EXPECT_EQ(islands.GetValue()->GetPointCount(), plain.GetValue()->GetPointCount());
    EXPECT_EQ(islands.GetValue()->GetPolygonCount(), plain.GetValue()->GetPolygonCount());
    EXPECT_EQ(FaceShapes(*islands.GetValue()), FaceShapes(*inRows.GetValue()));
    // Three seam lines each way across a 64 x 64 grid: 65 points on each line, the crossings once.
    EXPECT_EQ(testsupport::CountUvSeamPoints(*islands.GetValue()), 6 * 65 - 9);
  }
}
