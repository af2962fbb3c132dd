// zhost info's counts: the faces it gives are the faces an OBJ file of the object holds (an n-gon
// one face, or its pieces when it has holes), the polygons those the object holds.
#include <gtest/gtest.h>

#include <sstream>

#include "examples.h"
#include "meshinfo.h"
#include "objreader.h"
#include "objwriter.h"
#include "support/tempfolder.h"

using namespace zhost;

namespace
{
// The "f" lines of an OBJ text.
int CountFaceLines(const std::string& text)
{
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
  const struct
  {
    const char* name;
    std::string text;
    const char* counts;
  } rows[] = {
    {"prism", MakeExampleText("prism", 0).GetValue(), "18 points, 14 faces (2 n-gons), 20 polygons"},
    {"sheet", MakeExampleText("sheet", 0).GetValue(), "289 points, 252 faces (0 n-gons), 252 polygons"},
    {"n-gon with a bridged hole", testsupport::ReadText(corpus + "ngon_hole_bridged.obj"), nullptr},
    {"n-gon whose hole touches its hull", testsupport::ReadText(corpus + "ngon_hole_touching_hull.obj"), nullptr},
    {"faces of 3 to 1000 corners", testsupport::ReadText(corpus + "faces_3_to_1000_corners.obj"), nullptr},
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
    const std::string faces = " " + std::to_string(CountFaceLines(written.GetValue())) + " faces ";
    EXPECT_NE(counts.find(faces), std::string::npos) << counts << " against" << faces;
    EXPECT_EQ(DescribeMesh(*object.GetValue(), "m.obj").rfind("m.obj: " + counts + "\n", 0), 0u);
  }
}
