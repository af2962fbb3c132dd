// Reading OBJ text: counts, n-gons, corner tags and groups, and one clear line per bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "chunkedtext.h"
#include "objreader.h"
#include "redov/core/alloc.h"
#include "redov/core/jobsystem.h"
#include "support/host/hostfixtures.h"
#include "support/tempfolder.h"

using namespace zhost;

namespace
{
// Four points of a unit square and a fifth above it.
constexpr const char* kSquarePoints = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 0.5 1\n";
// A hexagon in z = 0.
constexpr const char* kHexagonPoints = "v 2 0 0\nv 1 1.7 0\nv -1 1.7 0\nv -2 0 0\nv -1 -1.7 0\nv 1 -1.7 0\n";
// Faces of the hexagon's points whose groups come back between n-gons: plain faces become polygons
// 0 to 2 in file order, the two n-gons 3 to 6 and 7 to 10 after them.
constexpr const char* kInterleavedGroups =
  "g a a b\nf 1 2 3 4 5 6\nf 1 2 3\ng b\nf 1 3 4\nf 2 3 4 5 6 1\ng a\nf 1 2 4\n";

// Expected counts for one OBJ text read as mesh.obj. Polygons are counted after n-gons are cut
// into pieces, so a six-corner n-gon adds 4.
struct ReadCase
{
  const char* name;
  std::string text;
  int points;
  int polygons;
  int ngons;
  bool uvs;
  bool normals;
  // Polygon selection names, each with how many polygons it selects, in tag order.
  std::vector<std::pair<std::string, int>> groups;
};

// An empty 'g ' line ends the current groups. In 'groups, overlapping and ended' the third face is
// in no group, so a and b each select two polygons.
const std::vector<ReadCase>& ReadCases()
{
  // Built once, on first use. In the interleaved row the three plain faces are polygons 0 to 2 and
  // each hexagon n-gon adds 4, giving 11. 'a' selects 0, 2 and the first n-gon (6); 'b' selects 0,
  // 1 and both n-gons (10); 'a' named twice on one g line makes one selection.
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
    {"groups coming back between n-gons, a name given twice",
     std::string(kHexagonPoints) + kInterleavedGroups,
     6,
     11,
     2,
     false,
     false,
     {{"a", 6}, {"b", 10}}},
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
    // A uvw or normal tag is expected only in the row whose faces name vt or vn indices.
    EXPECT_EQ(object.GetTag(Tuvw) != nullptr, row.uvs);
    EXPECT_EQ(object.GetTag(Tnormal) != nullptr, row.normals);
    EXPECT_EQ(testsupport::PolygonSelectionCounts(object), row.groups);
    // With no o line, the object takes the file name without its extension.
    EXPECT_EQ(object.GetName(), "mesh");
  }
}

// Lists polygon indices, not just counts, to show that a selection is kept when its group comes
// back. In the second row 'a' and 'b' alternate, and the last quad, under 'g a b', is in both.
TEST(ObjReader, GroupsSelectThePolygonsOfTheirFaces)
{
  const struct
  {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, std::vector<Int32>>> groups;
  } rows[] = {
    {"groups coming back between n-gons",
     std::string(kHexagonPoints) + kInterleavedGroups,
     {{"a", {0, 2, 3, 4, 5, 6}}, {"b", {0, 1, 3, 4, 5, 6, 7, 8, 9, 10}}}},
    {"two groups taking turns",
     std::string(kSquarePoints) + "g a\nf 1 2 5\ng b\nf 2 3 5\ng a\nf 3 4 5\ng b\nf 4 1 5\ng a b\nf 1 2 3 4\n",
     {{"a", {0, 2, 4}}, {"b", {1, 3, 4}}}},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    redov::Result<PolygonObjectPtr> read = ReadObjText(row.text, "mesh.obj");
    ASSERT_TRUE(read.IsOk()) << read.GetError().GetMessage();
    const PolygonObject& object = *read.GetValue();
    std::vector<std::pair<std::string, std::vector<Int32>>> groups;
    // Tags are walked in order, skipping any tag that is not a polygon selection.
    for (const BaseTag* tag = object.GetFirstTag(); tag; tag = tag->GetNext())
    {
      if (tag->GetType() != Tpolygonselection)
        continue;
      std::vector<Int32> polygons;
      for (Int32 p = 0; p < object.GetPolygonCount(); ++p)
      {
        if (static_cast<const SelectionTag*>(tag)->GetBaseSelect()->IsSelected(p))
          polygons.push_back(p);
      }
      groups.emplace_back(tag->GetName(), polygons);
    }
    EXPECT_EQ(groups, row.groups);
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
  // uvw values are per polygon corner, so a seam is two values for one point. Point 2 is (0.5, 0)
  // in quad 0 and (2, 0) in quad 1, and two-number vt lines read with z 0.
  const UVWStruct* uvs = object.GetTag(Tuvw)->ReadableData<Tuvw>();
  EXPECT_EQ(uvs[0].b, Vector(0.5, 0, 0));
  EXPECT_EQ(uvs[1].a, Vector(2, 0, 0));
  EXPECT_EQ(uvs[1].d, Vector(2, 1, 0));
  // A triangle repeats its third corner as d, and its uvw d repeats c the same way.
  EXPECT_TRUE(object.GetPolygonR()[2].IsTriangle());
  EXPECT_EQ(uvs[2].d, uvs[2].c);
}

TEST(ObjReader, NgonMembersTakeTheUvsOfTheirOutlineCorners)
{
  // vt k+1 holds u = k, so each hexagon corner's u is its own 0-based point index. Each piece cut
  // from the n-gon must then carry the u of the points it uses.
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

namespace
{
// The object as text: name, points, polygons, n-gon count, corner UVs and normals, groups.
std::string Describe(const PolygonObject& object)
{
  std::ostringstream text;
  // 17 significant digits tell any two doubles apart, so a one-bit difference shows up in the
  // string.
  text.precision(17);
  text << "o " << object.GetName() << "\n";
  for (Int32 i = 0; i < object.GetPointCount(); ++i)
  {
    const Vector& p = object.GetPointR()[i];
    text << "v " << p.x << ' ' << p.y << ' ' << p.z << "\n";
  }
  for (Int32 i = 0; i < object.GetPolygonCount(); ++i)
  {
    const CPolygon& p = object.GetPolygonR()[i];
    text << "f " << p.a << ' ' << p.b << ' ' << p.c << ' ' << p.d << "\n";
  }
  text << "ngons " << object.CountNgons() << "\n";
  // Prints all four corners even for triangles; a null values pointer prints nothing.
  auto corners = [&](const char* label, const auto* values) {
    for (Int32 i = 0; values && i < object.GetPolygonCount(); ++i)
    {
      for (const Vector& v : {values[i].a, values[i].b, values[i].c, values[i].d})
        text << label << ' ' << v.x << ' ' << v.y << ' ' << v.z << "\n";
    }
  };
  corners("vt", object.GetTag(Tuvw) ? object.GetTag(Tuvw)->ReadableData<Tuvw>() : nullptr);
  corners("vn", object.GetTag(Tnormal) ? object.GetTag(Tnormal)->ReadableData<Tnormal>() : nullptr);
  for (const auto& [name, count] : testsupport::PolygonSelectionCounts(object))
    text << "g " << name << ' ' << count << "\n";
  return text.str();
}

// The description of text read as mesh.obj, or its error message.
std::string ReadAndDescribe(const std::string& text)
{
  // A success and an error both become one string, so one EXPECT_EQ covers either outcome.
  redov::Result<PolygonObjectPtr> read = ReadObjText(text, "mesh.obj");
  return read.IsOk() ? Describe(*read.GetValue()) : read.GetError().GetMessage();
}

// One OBJ text and what it reads as: the same object as a plain text (reads), or the message
// that refuses it (a text that must not read).
struct ObjTextRow
{
  const char* name;
  std::string text;
  // Empty for a row that must fail.
  std::string readsAs;
  // Null for a row that must read; the whole expected message otherwise.
  const char* message;
};

const std::string kQuad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n";
const std::string kPoints = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
// Three vt and one vn follow the four points, so the relative vt indices -3 to -1 name vt 1 to 3.
const std::string kTextured = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\n";

const std::vector<ObjTextRow>& ObjTextRows()
{
  // Relative indices count back from the records read so far. In 'relative negative indices', 'f
  // -3 -2 -1' comes after three points (1 2 3) and 'f -4 -2 -1' after a fourth (1 3 4). 'f 1 2 3
  // -4' with four points makes -4 the first corner again, which is merged away to leave a
  // triangle.
  static const std::vector<ObjTextRow> rows = {
    // What exports contain, read as the plain text says.
    {"byte-order mark", "\xEF\xBB\xBF" + kQuad, kQuad, nullptr},
    {"CRLF lines", "v 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nv 0 1 0\r\nf 1 2 3 4\r\n", kQuad, nullptr},
    {"CR lines", "v 0 0 0\rv 1 0 0\rv 1 1 0\rv 0 1 0\rf 1 2 3 4", kQuad, nullptr},
    {"mixed line ends and blank lines", "v 0 0 0\r\n\r\rv 1 0 0\n\nv 1 1 0\rv 0 1 0\r\n\nf 1 2 3 4\n", kQuad, nullptr},
    {"tabs and runs of blanks", "\tv\t0  0\t0 \nv 1 0 0\nv 1 1 0\nv 0 1 0\n  f 1\t2  3 4\t\n", kQuad, nullptr},
    {"comments after records", "v 0 0 0 # origin\nv 1 0 0\nv 1 1 0\t# tab\nv 0 1 0\n# points above\nf 1 2 3 4 # c\n",
     kQuad, nullptr},
    {"comments glued to the last token", "v 0 0 0#origin\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4#c\ng a#b\n",
     kQuad + "g a\n", nullptr},
    {"texture coordinates and normals at the edge of a 32-bit float",
     kTextured + "vt -3.4028235e38 3.40282350e+38\nvn 0 0 3.4028235e38\nf 1/4/2 2/2/1 3/3/1\n",
     kTextured + "vt -3.4028235e38 3.4028235e38\nvn 0 0 3.4028235e38\nf 1/4/2 2/2/1 3/3/1\n", nullptr},
    {"relative negative indices", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf -3 -2 -1\nv 0 1 0\nf -4 -2 -1\n",
     "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\nv 0 1 0\nf 1 3 4\n", nullptr},
    {"v/vt and v//vn corners", kTextured + "f 1/1 2/2 3/3\nf 1//1 3//1 4//1\n",
     kTextured + "f 1/-3 2/-2 3/-1\nf 1//-1 3//-1 4//-1\n", nullptr},
    {"v/vt/vn corners with relative indices", kTextured + "f 1/-3/-1 2/-2/-1 3/-1/-1\n",
     kTextured + "f 1/1/1 2/2/1 3/3/1\n", nullptr},
    {"w and vertex colours", "v 0 0 0 1\nv 1 0 0 0.5 0.5 0.5\nv 1 1 0\nv 0 1 0 1 0 0\nf 1 2 3 4\n", kQuad, nullptr},
    // Corners repeated one after the other are merged, the first of them kept with its values.
    {"first corner repeated at the end", kPoints + "f 1 2 3 4 1\n", kQuad, nullptr},
    {"every corner written twice", kPoints + "f 1 1 2 2 3 3 4 4 1\n", kQuad, nullptr},
    {"repeats that leave a quad of a face of five corners", kPoints + "f 1 2 2 3 4\n", kQuad, nullptr},
    {"relative index repeating the first corner at the end", kPoints + "f 1 2 3 -4\n",
     "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\n", nullptr},
    {"the first repeat's texture coordinate and normal kept", kTextured + "f 1/1/1 2/2/1 2/3 3/3/1 1/2\n",
     kTextured + "f 1/1/1 2/2/1 3/3/1\n", nullptr},
    {"a face left with two corners or one makes no polygon, its group stays",
     kQuad + "g a\nf 1 1 2\nf 3 3 3\nf 4 1 4\ng b\nf 1 2 3\n", kQuad + "g a\ng b\nf 1 2 3\n", nullptr},
    {"an n-gon whose repeats are merged", std::string(kHexagonPoints) + "f 1 2 3 3 4 5 6 6 1\n",
     std::string(kHexagonPoints) + "f 1 2 3 4 5 6\n", nullptr},
    {"o, s, usemtl, mtllib, l and p",
     "mtllib a.mtl\no my part\n" + kPoints + "s 1\nusemtl red\nl 1 2\np 3\nf 1 2 3 4\ns off\n", "o my part\n" + kQuad,
     nullptr},
    {"signs, exponents and tiny numbers", "v +0 0e5 .0\nv 1e0 1e-400 0\nv 1 +1 0\nv 0.0 0.1e1 0\nf 1 2 3 4\n", kQuad,
     nullptr},
    // What must not read: the first bad line, its true number and its token.
    {"comma as decimal point", "v 1,5 0 0\n", "", "mesh.obj:1: expected a coordinate (a finite number), '1,5'"},
    {"dashes for a coordinate", "v 0 0 0\nv -- 0 0\n", "", "mesh.obj:2: expected a coordinate (a finite number), '--'"},
    {"nan after a lone CR", "# x\rv nan 7 7\n", "", "mesh.obj:2: expected a coordinate (a finite number), 'nan'"},
    {"infinite texture coordinate", kPoints + "vt 0 -inf\n", "",
     "mesh.obj:5: expected a coordinate (a finite number), '-inf'"},
    {"texture coordinate beyond a 32-bit float", kPoints + "vt 1e39 0\n", "",
     "mesh.obj:5: expected a coordinate a 32-bit float can hold (between -3.4028235e38 and 3.4028235e38), '1e39'"},
    {"normal beyond a 32-bit float", kPoints + "vn 0 0 -3.5e38 # far\n", "",
     "mesh.obj:5: expected a coordinate a 32-bit float can hold (between -3.4028235e38 and 3.4028235e38), '-3.5e38'"},
    {"overflowing coordinate", kPoints + "v 0 1e999 0\n", "",
     "mesh.obj:5: expected a coordinate (a finite number), '1e999'"},
    {"control byte in a token", "v 1\x01 0 0\n", "", "mesh.obj:1: expected a coordinate (a finite number), '1\\x01'"},
    {"bad coordinate after a byte-order mark", "\xEF\xBB\xBFv x 0 0\n", "",
     "mesh.obj:1: expected a coordinate (a finite number), 'x'"},
    {"byte-order mark inside the text",
     kPoints + "\xEF\xBB\xBF"
               "f 1 2 3\n",
     "", "mesh.obj:5: expected a record such as v, vt, vn, f, g or o, '\\u{feff}f'"},
    {"no-break space inside a number",
     "v 1\xC2\xA0"
     "5 0 0\n",
     "", "mesh.obj:1: expected a coordinate (a finite number), '1\\u{00a0}5'"},
    {"too few coordinates", "v 1 2\n", "", "mesh.obj:1: expected x y z, x y z w or x y z r g b, 'v 1 2'"},
    {"five coordinates", "v 1 2 3 4 5\n", "", "mesh.obj:1: expected x y z, x y z w or x y z r g b, 'v 1 2 3 4 5'"},
    {"normal of two coordinates", "vn 0 1\n", "", "mesh.obj:1: expected x y z, 'vn 0 1'"},
    {"unknown record", kPoints + "V 1 2 3\n", "", "mesh.obj:5: expected a record such as v, vt, vn, f, g or o, 'V'"},
    {"vertex beyond the last", kPoints + "f 1 2 3\nf 1 2 9\n", "", "mesh.obj:6: face names vertex 9 of 4"},
    {"negative vertex before the first", kPoints + "f 1 2 -9\n", "", "mesh.obj:5: face names vertex -9 of 4"},
    {"vertex 0", kPoints + "f 0 1 2\n", "", "mesh.obj:5: face names vertex 0 of 4"},
    {"vertex -0", kPoints + "f 1 2 -0\n", "", "mesh.obj:5: face names vertex -0 of 4"},
    {"index beyond 64 bits", kPoints + "f 1 2 99999999999999999999\n", "",
     "mesh.obj:5: face names vertex 99999999999999999999 of 4"},
    {"index beyond 32 bits", kPoints + "f 1 2 4294967298\n", "", "mesh.obj:5: face names vertex 4294967298 of 4"},
    {"negative index beyond 64 bits", kPoints + "f 1 2 -99999999999999999999\n", "",
     "mesh.obj:5: face names vertex -99999999999999999999 of 4"},
    {"missing texture coordinate", kPoints + "vt 0 0\nf 1/1 2/7 3/1\n", "",
     "mesh.obj:6: face names texture coordinate 7 of 1"},
    {"missing normal", kPoints + "vn 0 0 1\n\n# note\nf 1//1 2//1 3//3\n", "", "mesh.obj:8: face names normal 3 of 1"},
    {"letters for corners", kPoints + "f a b c\n", "",
     "mesh.obj:5: expected a face corner v, v/vt, v//vn or v/vt/vn of whole numbers, 'a'"},
    {"corner of four parts", kPoints + "f 1/1/1/1 2 3\n", "",
     "mesh.obj:5: expected a face corner v, v/vt, v//vn or v/vt/vn of whole numbers, '1/1/1/1'"},
    {"corner ending in a slash", kTextured + "f 1/1/ 2/2 3/3\n", "",
     "mesh.obj:9: expected a face corner v, v/vt, v//vn or v/vt/vn of whole numbers, '1/1/'"},
    {"corner with a plus sign", kPoints + "f +1 2 3\n", "",
     "mesh.obj:5: expected a face corner v, v/vt, v//vn or v/vt/vn of whole numbers, '+1'"},
    {"empty face line before a bad face", kPoints + "f\nf 1 2 9\n", "", "mesh.obj:5: face has only 0 corners"},
    {"blank and comment lines before a bad face", kPoints + "\n# c\n\r\nf 1 2 9\n", "",
     "mesh.obj:8: face names vertex 9 of 4"},
    {"two corners", kPoints + "f 1 2\n", "", "mesh.obj:5: face has only 2 corners"},
    {"vertex passed twice", std::string(kSquarePoints) + "f 1 2 3 1 4 5\n", "",
     "mesh.obj:6: face passes vertex 1 twice, at corners 1 and 4"},
    {"face twice round its corners", kPoints + "f 1 2 3 4 1 2 3 4\n", "",
     "mesh.obj:5: face passes vertex 1 twice, at corners 1 and 5"},
    {"vertex passed twice after merged repeats", kPoints + "f 1 1 2 2 3 1 4\n", "",
     "mesh.obj:5: face passes vertex 1 twice, at corners 1 and 6"},
    {"long face passing vertices twice: the first to come back is named",
     std::string(kHexagonPoints) + "f 1 2 3 4 5 6 2 1 3\n", "",
     "mesh.obj:7: face passes vertex 2 twice, at corners 2 and 7"},
    {"relative and absolute indices of one vertex", kPoints + "f 1 2 -4 3\n", "",
     "mesh.obj:5: face passes vertex 1 twice, at corners 1 and 3"},
    {"continued line", kPoints + "f 1 2 \\\n3 4\n", "",
     "mesh.obj:5: a line continued with '\\' is not read (join it with the next line), '\\'"},
    {"CR-only file with a bad face", "v 0 0 0\rv 1 0 0\rv 1 1 0\rf 1 2 9\r", "",
     "mesh.obj:4: face names vertex 9 of 3"},
    {"n-gon without area", "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\nf 1 2 3 4 5\n", "",
     "mesh.obj:6: face cannot be cut into polygons (the hull has no area)"},
    {"n-gon without area, CR lines after a byte-order mark",
     "\xEF\xBB\xBF\rv 0 0 0\rv 1 0 0\rv 2 0 0\rv 3 0 0\rv 4 0 0\rf 1 2 3 4 5\r", "",
     "mesh.obj:7: face cannot be cut into polygons (the hull has no area)"},
  };
  return rows;
}
} // namespace

TEST(ObjReader, TextsReadAsTheirPlainFormOrNameTheLineAndToken)
{
  // Corner numbers in the messages count the corners as written, before repeats merge: in 'f 1 1 2
  // 2 3 1 4', vertex 1 comes back as the sixth written corner. 4294967298 is 2^32 + 2, and it must
  // be reported as written, not wrapped to 2.
  for (const ObjTextRow& row : ObjTextRows())
  {
    SCOPED_TRACE(row.name);
    const std::string read = ReadAndDescribe(row.text);
    if (row.message)
      EXPECT_EQ(read, row.message);
    else
    {
      // The plain form is read the same way and must itself read without error; otherwise two
      // identical messages would pass the comparison.
      const std::string plain = ReadAndDescribe(row.readsAs);
      ASSERT_EQ(plain.find("mesh.obj:"), std::string::npos) << plain;
      EXPECT_EQ(read, plain);
    }
    // Neither a description nor a message may carry a CR from the input's line ends.
    EXPECT_EQ(read.find('\r'), std::string::npos);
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
    // strtod gives the reference nearest double for each word.
    const double expected = std::strtod(word, nullptr);
    // Texture coordinates and normals are read as numbers a 32-bit float holds.
    const std::string corner = std::isfinite(static_cast<float>(expected)) ? word : "0";
    const std::string text = std::string("v ") + word + " 1 " + word + "\nvt " + corner + " 0\nvn 0 " + corner + " 0\n";
    redov::Result<PolygonObjectPtr> read = ReadObjText(text, "mesh.obj");
    ASSERT_TRUE(read.IsOk()) << read.GetError().GetMessage();
    // Compared exactly: the point must equal the nearest double, not a value one bit away.
    EXPECT_EQ(read.GetValue()->GetPointR()[0], Vector(expected, 1.0, expected));
  }
}

// The message is the path followed by the system's reason the file could not be read.
TEST(ObjReader, UnreadableFilesNameThePath)
{
  testsupport::TempFolder folder;
  const std::string missing = folder.Path("missing.obj");
  redov::Result<PolygonObjectPtr> read = ReadObjFile(missing);
  ASSERT_TRUE(read.IsError());
  EXPECT_EQ(read.GetError().GetMessage(), missing + ": cannot read (No such file or directory)");
  // An empty name gives the folder's own path, which cannot be read as a file; only the reason is
  // checked.
  read = ReadObjFile(folder.Path(""));
  ASSERT_TRUE(read.IsError());
  EXPECT_NE(read.GetError().GetMessage().find("is a directory"), std::string::npos);
}

namespace
{
// The lines of a strip of quads, long enough to be read in many chunks of kSmallChunkBytes: each
// quad comes after its points, named by relative indices or by absolute ones, with a group line
// every 1000 quads.
std::vector<std::string> LongStripLines(int quads, bool relative)
{
  std::vector<std::string> lines = {"v 0 0 0", "v 0 1 0"};
  for (int i = 0; i < quads; ++i)
  {
    // Groups change every 1000 quads, cycling band0, band1 and band2, with 'even' added every
    // 2000, so selections cross many chunk borders.
    if (i % 1000 == 0)
      lines.push_back("g band" + std::to_string(i / 1000 % 3) + (i % 2000 == 0 ? " even" : ""));
    lines.push_back("v " + std::to_string(i + 1) + " 0 0");
    lines.push_back("v " + std::to_string(i + 1) + " 1 0");
    // Once the two new points are pushed, -4 and -3 are the previous pair and -2 and -1 the new
    // one. 'f -4 -2 -1 -3' therefore names the same corners, 2i+1, 2i+3, 2i+4 and 2i+2, as the
    // absolute form.
    lines.push_back(relative ? std::string("f -4 -2 -1 -3")
                             : "f " + std::to_string(2 * i + 1) + " " + std::to_string(2 * i + 3) + " " +
                                 std::to_string(2 * i + 4) + " " + std::to_string(2 * i + 2));
  }
  return lines;
}

// Bytes of the chunks the long texts are read in.
constexpr std::size_t kSmallChunkBytes = 1024;

// lines joined by line ends that take turns: LF, CRLF, CR.
std::string JoinLines(const std::vector<std::string>& lines)
{
  // Each of LF, CRLF and CR counts as one line end, so a line's number stays its index plus one.
  static const char* const ends[] = {"\n", "\r\n", "\r"};
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i)
    text += lines[i] + ends[i % 3];
  return text;
}

// The bytes of the points and polygons and the group counts of text read with threads threads,
// or its message.
std::string ReadWithThreads(const std::string& text, Int threads)
{
  // The thread count is set back to 0 before the result is looked at, whatever the read returned.
  EXPECT_TRUE(redov::SetJobSystemSize(threads).IsOk());
  redov::Result<PolygonObjectPtr> read = ReadObjText(text, "mesh.obj");
  EXPECT_TRUE(redov::SetJobSystemSize(0).IsOk());
  if (read.IsError())
    return read.GetError().GetMessage();
  const PolygonObject& object = *read.GetValue();
  // Raw bytes make the comparison exact to the bit, across points, polygons and group counts.
  std::string bytes(reinterpret_cast<const char*>(object.GetPointR()), sizeof(Vector) * object.GetPointCount());
  bytes.append(reinterpret_cast<const char*>(object.GetPolygonR()), sizeof(CPolygon) * object.GetPolygonCount());
  for (const auto& [name, count] : testsupport::PolygonSelectionCounts(object))
    bytes += "g " + name + " " + std::to_string(count) + "\n";
  return bytes;
}
} // namespace

TEST(ObjReader, LongTextsReadTheSameWhateverTheThreadsAndReportTheirFirstProblem)
{
  // Small chunks: a text of a few thousand quads spans a hundred of them, more than one batch
  // between two progress reports.
  const ChunkBytesScope smallChunks(kSmallChunkBytes);
  const std::vector<std::string> lines = LongStripLines(4000, true);
  const std::string text = JoinLines(lines);
  ASSERT_GT(text.size(), 100 * kSmallChunkBytes); // many chunks
  const std::string serial = ReadWithThreads(text, 1);
  ASSERT_EQ(serial.find("mesh.obj:"), std::string::npos) << serial;
  // Eight threads, and absolute indices, must both give the exact bytes of the single-threaded
  // relative read.
  EXPECT_EQ(ReadWithThreads(text, 8), serial);
  EXPECT_EQ(ReadWithThreads(JoinLines(LongStripLines(4000, false)), 8), serial);

  // A bad line far down, then one before it: the earlier one is reported, with its true number.
  std::vector<std::string> bad = lines;
  // late is the last 'v ' line at or before the tenth line from the end, and early is the first 'f
  // ' line from the middle on, so early comes before late.
  std::size_t late = bad.size() - 10;
  while (bad[late].rfind("v ", 0) != 0)
    --late;
  std::size_t early = bad.size() / 2;
  while (bad[early].rfind("f ", 0) != 0)
    ++early;
  // A comma makes that point unreadable, and with no other bad line it is the one reported.
  bad[late] = "v 1,5 0 0";
  // Line numbers are the vector index plus one.
  const std::string lateMessage = "mesh.obj:" + std::to_string(late + 1) + ": expected a coordinate (a finite number), '1,5'";
  for (Int threads : {1, 8})
    EXPECT_EQ(ReadWithThreads(JoinLines(bad), threads), lateMessage);
  // An earlier bad face then becomes the one reported, with any thread count, even though a later
  // line also fails.
  bad[early] = "f -4 -2 -1 x";
  const std::string earlyMessage = "mesh.obj:" + std::to_string(early + 1) +
                                   ": expected a face corner v, v/vt, v//vn or v/vt/vn of whole numbers, 'x'";
  for (Int threads : {1, 8})
    EXPECT_EQ(ReadWithThreads(JoinLines(bad), threads), earlyMessage);
}

TEST(ObjReader, EveryFailedAllocationIsOutOfMemory)
{
  std::string text = "o part\n" + std::string(kHexagonPoints);
  for (int k = 0; k < 6; ++k)
    text += "vt " + std::to_string(k) + " 0\n";
  text += "vn 0 0 1\ng a\nf 1/1/1 2/2/1 3/3/1 4/4/1 5/5/1 6/6/1\ng a b\nf 1/1 2/2 3/3\n";
  Int failures = 0;
  // nth counts up until the read needs fewer than nth allocations and succeeds, so each allocation
  // of the read is failed once.
  for (Int nth = 1;; ++nth)
  {
    // The lambda ends the failure scope before the result is checked.
    redov::Result<PolygonObjectPtr> read = [&] {
      redov::AllocFailureScope failure(nth);
      return ReadObjText(text, "mesh.obj");
    }();
    if (read.IsOk())
      break;
    ++failures;
    EXPECT_TRUE(read.GetError().Is(redov::ERROR_TYPE::OUT_OF_MEMORY)) << nth << ": " << read.GetError().GetMessage();
  }
  // The text, with n-gons, uvs, normals and two groups, takes more than ten allocations to read.
  EXPECT_GT(failures, 10);
}
