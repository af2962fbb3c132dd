// zhost info's counts: the faces it gives are the faces an OBJ file of the object holds (an n-gon
// one face, or its pieces when it has holes), the polygons those the object holds; a count of one
// is singular; names reach the terminal escaped.
#include <gtest/gtest.h>

#include <sstream>

#include "examples.h"
#include "failure.h"
#include "meshinfo.h"
#include "objreader.h"
#include "objwriter.h"
#include "support/tempfolder.h"

using namespace zhost;
using namespace std::string_literals;

namespace
{
// The "f" lines of an OBJ text.
int CountFaceLines(const std::string& text)
{
  // getline splits at '\n' only, and a line counts only when it begins with 'f '.
  std::istringstream lines(text);
  int faces = 0;
  for (std::string line; std::getline(lines, line);)
    faces += line.rfind("f ", 0) == 0 ? 1 : 0;
  return faces;
}
} // namespace

TEST(MeshInfo, FacesAreThoseAnObjFileHolds)
{
  const std::string corpus = std::string(ZORADERO_SOURCE_DIR) + "/tests/data/malformed/";
  // A null counts is checked only against the faces of the written OBJ text. In the merged row, 'f
  // 1 2 2 3 4 5 1' becomes a five-corner n-gon cut into 3 polygons and 'f 1 1 2 3 5' becomes a
  // quad, so 2 faces give 4 polygons.
  const struct
  {
    const char* name;
    std::string text;
    const char* counts;
    // The whole description of the file m.obj, or null.
    const char* description;
  } rows[] = {
    {"prism", MakeExampleText("prism", 0).GetValue(), "18 points, 14 faces (2 n-gons), 20 polygons", nullptr},
    {"sheet", MakeExampleText("sheet", 0).GetValue(), "289 points, 252 faces (0 n-gons), 252 polygons", nullptr},
    {"concave n-gon", testsupport::ReadText(corpus + "face_sawtooth_1001_corners.obj"), nullptr, nullptr},
    {"n-gon and quad whose repeated corners are merged",
     "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0.5 2 0\nv 0 1 0\nf 1 2 2 3 4 5 1\nf 1 1 2 3 5\n",
     "5 points, 2 faces (1 n-gon), 4 polygons", nullptr},
    {"faces of 3 to 1000 corners", testsupport::ReadText(corpus + "faces_3_to_1000_corners.obj"), nullptr, nullptr},
    {"one triangle", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1\n", "3 points, 1 face (0 n-gons), 1 polygon",
     "m.obj: 3 points, 1 face (0 n-gons), 1 polygon\n  uvw: 1 polygon, 96 bytes\n"},
    {"one n-gon", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0.5 2 0\nv 0 1 0\ng top\nf 1 2 3 4 5\n",
     "5 points, 1 face (1 n-gon), 3 polygons",
     "m.obj: 5 points, 1 face (1 n-gon), 3 polygons\n  polygon selection \"top\": 3 of 3 polygons\n"},
    {"group names with control bytes and bytes that are no UTF-8",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\ng a\x1b[31mb\0c\xff"
     "d\xc2\x9b"
     "e\xc3\xa9\nf 1 2 3\ng next\nf 1 3 2\n"s,
     "3 points, 2 faces (0 n-gons), 2 polygons",
     "m.obj: 3 points, 2 faces (0 n-gons), 2 polygons\n"
     "  polygon selection \"a\\x1b[31mb\\x00c\\xffd\\xc2\\x9be\xc3\xa9\": 1 of 2 polygons\n"
     "  polygon selection \"next\": 1 of 2 polygons\n"},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    ASSERT_FALSE(row.text.empty());
    redov::Result<PolygonObjectPtr> object = ReadObjText(row.text, std::string(row.name) + ".obj");
    ASSERT_TRUE(object.IsOk()) << object.GetError().GetMessage();
    const std::string counts = DescribeCounts(*object.GetValue());
    if (row.counts)
    {
      EXPECT_EQ(counts, row.counts);
    }
    redov::Result<std::string> written = WriteObjText(*object.GetValue());
    ASSERT_TRUE(written.IsOk());
    // The count is padded with spaces, so ' 4 faces ' cannot match inside '14 faces' and ' 1 face
    // ' cannot match '1 faces'.
    const std::string faces = " " + FormatPlainCountOf(CountFaceLines(written.GetValue()), "face") + " ";
    EXPECT_NE(counts.find(faces), std::string::npos) << counts << " against" << faces;
    const std::string description = DescribeMesh(*object.GetValue(), "m.obj");
    // The description opens with the file name and the same counts line, and any tag lines follow
    // it.
    EXPECT_EQ(description.rfind("m.obj: " + counts + "\n", 0), 0u);
    if (row.description)
    {
      // In the full descriptions, a one-polygon uvw tag is 96 bytes: four corners of three 8-byte
      // numbers. Group names keep valid UTF-8 such as é, while control bytes and bytes that are no
      // UTF-8 appear as \x escapes.
      EXPECT_EQ(description, row.description);
    }
  }
}
