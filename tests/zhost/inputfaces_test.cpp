// The input's faces as its user knows them, named in the messages of a run that made a shell of it:
// those along an edge whose uses do not pair up, and the one a face that would not read back came from.
#include <gtest/gtest.h>

#include <vector>

#include "inputfaces.h"
#include "meshfile.h"
#include "objreader.h"
#include "support/host/hostfixtures.h"
#include "support/tempfolder.h"

using namespace zhost;

namespace
{
// Two hexagons side by side (points 1 to 6 and 7 to 12), the second in group "far", and a quad
// (points 13 to 16) between them in the file: the hexagons' faces are on lines 18 and 21.
const std::string kTwoHexagons = "v 2 0 0\nv 1 1.7 0\nv -1 1.7 0\nv -2 0 0\nv -1 -1.7 0\nv 1 -1.7 0\n"
                                 "v 12 0 0\nv 11 1.7 0\nv 9 1.7 0\nv 8 0 0\nv 9 -1.7 0\nv 11 -1.7 0\n"
                                 "v 4 0 0\nv 6 0 0\nv 6 1 0\nv 4 1 0\n"
                                 "# the faces\nf 1 2 3 4 5 6\nf 13 14 15 16\ng far\nf 7 8 9 10 11 12\n";

// A shell of the two hexagons as the runs make it: the input's 16 points, then 16 more (the offsets,
// 10 units up); n-gons over the given outlines in order. The points of the n-gon collapsed are all
// put on its first, so that its outline has no area.
PolygonObjectPtr HexagonShell(const std::vector<std::vector<Int32>>& ngons, Int32 collapsed)
{
  PolygonObjectPtr input = ReadObjText(kTwoHexagons, "in.obj").GetValue();
  PolygonObjectPtr shell(PolygonObject::Alloc(32, 0));
  for (Int32 p = 0; p < 32; ++p)
    shell->GetPointW()[p] = input->GetPointR()[p % 16] + Vector(0, 0, p < 16 ? 0 : 10);
  for (const std::vector<Int32>& outline : ngons)
    testsupport::AddOutlineNgon(shell.get(), {outline});
  for (const Int32 point : ngons[collapsed])
    shell->GetPointW()[point] = shell->GetPointR()[ngons[collapsed][0]];
  return shell;
}
} // namespace

TEST(InputFaces, TheFacesAlongAnUnpairedEdgeAreNamedByLineOrNumber)
{
  testsupport::TempFolder folder;
  const std::string points = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 -1 0\nv 1 -1 0\nv 0 0 1\nv 1 0 1\n";
  const struct
  {
    const char* name;
    std::string text;
    Int32 low;
    Int32 high;
    std::string message; // "" when the faces along the edge pair up
  } rows[] = {
    {"two faces the same way", points + "f 1 2 3 4\n# next\nf 1 2 6 5\n", 0, 1,
     ":11: face runs from vertex 1 to vertex 2 as the face on line 9 does (one of them is wound against the other), "
     "so the shell would not be closed"},
    {"two faces the same way, the other way round", points + "f 2 1 4 3\nf 2 1 5 6\n", 0, 1,
     ":10: face runs from vertex 2 to vertex 1 as the face on line 9 does (one of them is wound against the other), "
     "so the shell would not be closed"},
    {"three faces: the third's line", points + "f 1 2 3 4\nf 2 1 5 6\nf 1 2 8 7\n", 0, 1,
     ":11: edge from vertex 1 to vertex 2 is a side of 3 faces (lines 9, 10 and 11), so the shell would not be "
     "closed"},
    {"seven faces: five named", points + "f 1 2 3\nf 1 2 4\nf 1 2 5\nf 1 2 6\nf 1 2 7\nf 1 2 8\nf 2 1 3\n", 0, 1,
     ":11: edge from vertex 1 to vertex 2 is a side of 7 faces (lines 9, 10, 11, 12, 13 and 2 more), so the shell "
     "would not be closed"},
    {"repeated corners merged first", points + "f 1 1 2 3 4\nf 1 2 2 6 5\n", 0, 1,
     ":10: face runs from vertex 1 to vertex 2 as the face on line 9 does (one of them is wound against the other), "
     "so the shell would not be closed"},
    {"two faces running opposite ways pair up", points + "f 1 2 3 4\nf 2 1 5 6\n", 0, 1, ""},
    {"four faces in two opposite pairs", points + "f 1 2 3\nf 2 1 4\nf 1 2 5\nf 2 1 6\n", 0, 1, ""},
    {"a border of one face", points + "f 1 2 3 4\n", 0, 1, ""},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const std::string input = folder.Write("in.obj", row.text);
    const redov::Result<std::string> words = DescribeUnpairedInputEdge(input, row.low, row.high);
    ASSERT_TRUE(words.IsOk()) << words.GetError().GetMessage();
    EXPECT_EQ(words.GetValue(), row.message.empty() ? "" : input + row.message);
  }
  // A document's polygons and points by their numbers from 0.
  // Points of a plate whose two quads share the edge 0-1; a third point off it for a third polygon.
  const auto wound = testsupport::MakePolygonObject(
    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, -1, 0}, {1, -1, 0}}, {{0, 1, 2, 3}, {0, 1, 5, 4}});
  wound->SetName("plate");
  const std::string document = folder.Path("in.vdoc");
  ASSERT_TRUE(WriteMeshFile(*wound, document).IsOk());
  const redov::Result<std::string> words = DescribeUnpairedInputEdge(document, 0, 1);
  ASSERT_TRUE(words.IsOk()) << words.GetError().GetMessage();
  EXPECT_EQ(words.GetValue(), document +
                                ": object \"plate\": polygon 1 runs from point 0 to point 1 as polygon 0 does (one of "
                                "them is wound against the other), so the shell would not be closed");
  const auto three =
    testsupport::MakePolygonObject({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {1, 0, 1}},
                                   {{0, 1, 2, 3}, {1, 0, 4, 4}, {0, 1, 5, 6}});
  three->SetName("plate");
  ASSERT_TRUE(WriteMeshFile(*three, document).IsOk());
  const redov::Result<std::string> many = DescribeUnpairedInputEdge(document, 0, 1);
  ASSERT_TRUE(many.IsOk());
  EXPECT_EQ(many.GetValue(), document +
                               ": object \"plate\": edge from point 0 to point 1 is a side of 3 polygons (0, 1 "
                               "and 2), so the shell would not be closed");
}

TEST(InputFaces, AFaceThatWouldNotReadBackIsNamedByTheInputsFaceItCameFrom)
{
  testsupport::TempFolder folder;
  ThickenOptions options;
  options.input = folder.Write("in.obj", kTwoHexagons);
  options.output = folder.Path("out.obj");
  const std::vector<Int32> first = {0, 1, 2, 3, 4, 5};
  const std::vector<Int32> second = {6, 7, 8, 9, 10, 11};
  const std::vector<Int32> firstOffset = {16, 17, 18, 19, 20, 21};
  const std::vector<Int32> secondOffset = {22, 23, 24, 25, 26, 27};
  const redov::Error refused =
    redov::IllegalArgumentError(options.output + ": face 4 would not read back (the hull has no area)");
  const std::string offsetWords = "'s offset would not read back from " + options.output + " (the hull has no area)";
  const std::string sourceWords = " would not read back from " + options.output + " (the hull has no area)";
  const struct
  {
    const char* name;
    std::vector<std::string> only;
    bool removeSource;
    std::vector<std::vector<Int32>> ngons;
    Int32 collapsed;
    std::string message; // "" when the writer's words stay
  } rows[] = {
    {"offset of the second hexagon",
     {},
     false,
     {first, second, firstOffset, secondOffset},
     3,
     options.input + ":21: the face" + offsetWords},
    {"offset of the first hexagon",
     {},
     false,
     {first, second, firstOffset, secondOffset},
     2,
     options.input + ":18: the face" + offsetWords},
    {"a hexagon of the source",
     {},
     false,
     {first, second, firstOffset, secondOffset},
     1,
     options.input + ":21: the face" + sourceWords},
    {"the group's hexagon thickened, its source removed",
     {"far"},
     true,
     {first, secondOffset},
     1,
     options.input + ":21: the face" + offsetWords},
    {"the group's hexagon thickened, the other's source kept",
     {"far"},
     false,
     {first, second, secondOffset},
     0,
     options.input + ":18: the face" + sourceWords},
    {"an n-gon of other corners than the input's in its place: the writer's words",
     {},
     false,
     {first, second, {16, 17, 18, 19, 20}, secondOffset},
     2,
     ""},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    ThickenOptions run = options;
    run.only = row.only;
    run.removeSource = row.removeSource;
    const PolygonObjectPtr shell = HexagonShell(row.ngons, row.collapsed);
    const redov::Error named = NameShellFaceByInput(refused, *shell, run);
    EXPECT_EQ(named.GetMessage(), row.message.empty() ? refused.GetMessage() : row.message);
    EXPECT_TRUE(named.Is(redov::ERROR_TYPE::ILLEGAL_ARGUMENT));
  }
  // Another failure of the write keeps its words.
  const PolygonObjectPtr shell = HexagonShell({first, second, firstOffset, secondOffset}, 3);
  const redov::Error full = redov::IllegalArgumentError(options.output + ": cannot write (No space left on device)");
  EXPECT_EQ(NameShellFaceByInput(full, *shell, options).GetMessage(), full.GetMessage());
}

TEST(InputFaces, ADocumentsNgonsAreNamedByNumber)
{
  testsupport::TempFolder folder;
  PolygonObjectPtr object = ReadObjText(kTwoHexagons, "hexagons.obj").GetValue();
  const std::string document = folder.Path("in.vdoc");
  ASSERT_TRUE(WriteMeshFile(*object, document).IsOk());
  const redov::Result<std::vector<InputNgon>> listed = ListInputNgons(document, {"far"});
  ASSERT_TRUE(listed.IsOk()) << listed.GetError().GetMessage();
  ASSERT_EQ(listed.GetValue().size(), 2u);
  EXPECT_EQ(listed.GetValue()[0].place, document + ": object \"hexagons\": n-gon 0");
  EXPECT_EQ(listed.GetValue()[1].place, document + ": object \"hexagons\": n-gon 1");
  EXPECT_EQ(listed.GetValue()[0].corners, 6);
  EXPECT_FALSE(listed.GetValue()[0].selected);
  EXPECT_TRUE(listed.GetValue()[1].selected);
}
