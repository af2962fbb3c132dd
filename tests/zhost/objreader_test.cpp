// Reading OBJ text: counts, n-gons, corner tags and groups, and one clear line per bad input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "objreader.h"
#include "support/host/hostfixtures.h"
#include "support/tempfolder.h"

using namespace zhost;

namespace
{
// Four points of a unit square and a fifth above it.
constexpr const char* kSquarePoints = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 0.5 1\n";
// A hexagon in z = 0.
constexpr const char* kHexagonPoints = "v 2 0 0\nv 1 1.7 0\nv -1 1.7 0\nv -2 0 0\nv -1 -1.7 0\nv 1 -1.7 0\n";

struct ReadCase
{
  const char* name;
  std::string text;
  int points;
  int polygons;
  int ngons;
  bool uvs;
  bool normals;
  std::vector<std::pair<std::string, int>> groups;
};

const std::vector<ReadCase>& ReadCases()
{
  static const std::vector<ReadCase> cases = {
    {"triangle and quad", std::string(kSquarePoints) + "f 1 2 5\nf 1 2 3 4\n", 5, 2, 0, false, false, {}},
    {"negative indices", std::string(kSquarePoints) + "f -5 -4 -3 -2\n", 5, 1, 0, false, false, {}},
    {"points named before they are listed", "f 1 2 3\n" + std::string(kSquarePoints), 5, 1, 0, false, false, {}},
    {"hexagon kept as an n-gon", std::string(kHexagonPoints) + "f 1 2 3 4 5 6\n", 6, 4, 1, false, false, {}},
    {"uvs and normals per corner",
     std::string(kSquarePoints) + "vt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/3/1\nf 1//1 3//1 4//1\n",
     5,
     2,
     0,
     true,
     true,
     {}},
    {"groups, overlapping and ended",
     std::string(kSquarePoints) + "g a\nf 1 2 5\ng a b\nf 2 3 5\ng \nf 3 4 5\ng b\nf 4 1 5\n",
     5,
     4,
     0,
     false,
     false,
     {{"a", 2}, {"b", 2}}},
    {"groups around an n-gon",
     std::string(kHexagonPoints) + "g hex\nf 1 2 3 4 5 6\ng tri\nf 1 2 3\n",
     6,
     5,
     1,
     false,
     false,
     {{"hex", 4}, {"tri", 1}}},
  };
  return cases;
}
} // namespace

TEST(ObjReader, CountsNgonsCornerTagsAndGroups)
{
  for (const ReadCase& row : ReadCases())
  {
    SCOPED_TRACE(row.name);
    redov::Result<PolygonObjectPtr> read = ReadObjText(row.text, "mesh.obj");
    ASSERT_TRUE(read.IsOk()) << read.GetError().GetMessage();
    const PolygonObject& object = *read.GetValue();
    EXPECT_EQ(object.GetPointCount(), row.points);
    EXPECT_EQ(object.GetPolygonCount(), row.polygons);
    EXPECT_EQ(object.CountNgons(), row.ngons);
    EXPECT_EQ(object.GetTag(Tuvw) != nullptr, row.uvs);
    EXPECT_EQ(object.GetTag(Tnormal) != nullptr, row.normals);
    EXPECT_EQ(testsupport::PolygonSelectionCounts(object), row.groups);
    EXPECT_EQ(object.GetName(), "mesh");
  }
}

TEST(ObjReader, CornerValuesKeepSeamsAndTrianglesRepeatTheirThirdCorner)
{
  // Two quads sharing the edge 2-5; their uvs differ along it (a seam). The values are exact in
  // binary and in the parser's decimal conversion, which may be off in the last bit otherwise.
  const std::string text = "o strip\nv 0 0 0\nv 1 0 0\nv 2 0 0\nv 0 1 0\nv 1 1 0\nv 2 1 0\n"
                           "vt 0 0\nvt 0.5 0\nvt 0.5 1\nvt 0 1\nvt 2 0\nvt 3 0\nvt 3 1\nvt 2 1\n"
                           "f 1/1 2/2 5/3 4/4\nf 2/5 3/6 6/7 5/8\nf 1/1 2/2 4/4\n";
  redov::Result<PolygonObjectPtr> read = ReadObjText(text, "strip.obj");
  ASSERT_TRUE(read.IsOk()) << read.GetError().GetMessage();
  const PolygonObject& object = *read.GetValue();
  EXPECT_EQ(object.GetName(), "strip");
  const UVWStruct* uvs = object.GetTag(Tuvw)->ReadableData<Tuvw>();
  EXPECT_EQ(uvs[0].b, Vector(0.5, 0, 0));
  EXPECT_EQ(uvs[1].a, Vector(2, 0, 0));
  EXPECT_EQ(uvs[1].d, Vector(2, 1, 0));
  EXPECT_TRUE(object.GetPolygonR()[2].IsTriangle());
  EXPECT_EQ(uvs[2].d, uvs[2].c);
}

TEST(ObjReader, NgonMembersTakeTheUvsOfTheirOutlineCorners)
{
  std::string text = kHexagonPoints;
  for (int k = 0; k < 6; ++k)
    text += "vt " + std::to_string(k) + " 0\n";
  text += "f 1/1 2/2 3/3 4/4 5/5 6/6\n";
  redov::Result<PolygonObjectPtr> read = ReadObjText(text, "hexagon.obj");
  ASSERT_TRUE(read.IsOk()) << read.GetError().GetMessage();
  const PolygonObject& object = *read.GetValue();
  const UVWStruct* uvs = object.GetTag(Tuvw)->ReadableData<Tuvw>();
  for (Int32 p = 0; p < object.GetPolygonCount(); ++p)
  {
    const CPolygon& polygon = object.GetPolygonR()[p];
    EXPECT_EQ(uvs[p].a.x, polygon.a);
    EXPECT_EQ(uvs[p].b.x, polygon.b);
    EXPECT_EQ(uvs[p].c.x, polygon.c);
  }
}

TEST(ObjReader, BadInputNamesTheFileLineAndProblem)
{
  const std::string points = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
  const struct
  {
    const char* name;
    std::string text;
    const char* message;
  } rows[] = {
    {"vertex beyond the last", points + "f 1 2 3\nf 1 2 9\n", "mesh.obj:6: face names vertex 9 of 4"},
    {"negative vertex before the first", points + "f 1 2 -9\n", "mesh.obj:5: face names vertex -9 of 4"},
    {"vertex 0", points + "f 0 1 2\n", "mesh.obj:5: face names vertex 0 of 4"},
    {"missing texture coordinate", points + "vt 0 0\nf 1/1 2/7 3/1\n",
     "mesh.obj:6: face names texture coordinate 7 of 1"},
    {"missing normal", points + "vn 0 0 1\n\n# note\nf 1//1 2//1 3//3\n", "mesh.obj:8: face names normal 3 of 1"},
    {"two corners", points + "f 1 2\n", "mesh.obj:5: face has only 2 corners"},
    {"nan coordinate", "v 0 0 0\nv nan 0 0\n", "mesh.obj:2: coordinate 'nan' is not a finite number"},
    {"infinite texture coordinate", points + "vt 0 -inf\n", "mesh.obj:5: coordinate '-inf' is not a finite number"},
    {"overflowing coordinate", points + "v 0 1e999 0\n", "mesh.obj:5: coordinate is not a finite number"},
    {"n-gon without area", "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\nf 1 2 3 4 5\n",
     "mesh.obj:6: face cannot be cut into polygons (the hull has no area)"},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    redov::Result<PolygonObjectPtr> read = ReadObjText(row.text, "mesh.obj");
    ASSERT_TRUE(read.IsError());
    EXPECT_EQ(read.GetError().GetMessage(), row.message);
  }
}

TEST(ObjReader, CoordinatesAreTheNearestDoublesOfTheirDigits)
{
  // Words as the writer's 15 digits give them and as other programs write them: each must read as
  // the double nearest to it, so that a value written and read again is the value written.
  const char* words[] = {
    "74.6287825165263",  "-99.9647955555319", "0.1", "-74.6287825165262", "1.5e308", "4.9e-324", "+1.5", ".5", "-.25",
    "123456789012345678"};
  for (const char* word : words)
  {
    SCOPED_TRACE(word);
    const std::string text = std::string("v ") + word + " 1 " + word + "\nvt " + word + " 0\nvn 0 " + word + " 0\n";
    redov::Result<PolygonObjectPtr> read = ReadObjText(text, "mesh.obj");
    ASSERT_TRUE(read.IsOk()) << read.GetError().GetMessage();
    const double expected = std::strtod(word, nullptr);
    EXPECT_EQ(read.GetValue()->GetPointR()[0], Vector(expected, 1.0, expected));
  }
}

TEST(ObjReader, UnreadableFilesNameThePath)
{
  testsupport::TempFolder folder;
  const std::string missing = folder.Path("missing.obj");
  redov::Result<PolygonObjectPtr> read = ReadObjFile(missing);
  ASSERT_TRUE(read.IsError());
  EXPECT_EQ(read.GetError().GetMessage(), missing + ": cannot read (No such file or directory)");
  read = ReadObjFile(folder.Path(""));
  ASSERT_TRUE(read.IsError());
  EXPECT_NE(read.GetError().GetMessage().find("is a directory"), std::string::npos);
}
