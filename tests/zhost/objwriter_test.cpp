// Writing OBJ text: what is read back equals what was written, n-gons stay one face, numbers, names
// and normals read back as they were meant, the text does not depend on the thread count, and a
// failed write leaves the target as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "chunkedtext.h"
#include "examples.h"
#include "fileio.h"
#include "objreader.h"
#include "objwriter.h"
#include "redov/core/jobsystem.h"
#include "redov/core/parallelfor.h"
#include "support/host/hostfixtures.h"
#include "support/tempfolder.h"

using namespace zhost;

namespace
{
struct RoundTripCase
{
  const char* name;
  std::string text;
};

const RoundTripCase kRoundTrips[] = {
  {"plain triangles and quads", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nf 1 2 3 4\nf 2 5 3\n"},
  {"uv seam and normals",
   "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 0 1 0\nv 1 1 0\nv 2 1 0\nvt 0 0\nvt 0.5 0\nvt 0.5 1\nvt 0 1\nvt 2 0\n"
   "vt 3 0\nvt 3 1\nvt 2 1 0.5\nvn 0 0 1\nvn 0 0.5 0.5\nf 1/1/1 2/2/1 5/3/2 4/4/1\nf 2/5/1 3/6/1 6/7/2 5/8/2\n"},
  {"hexagon n-gon with uvs and a group",
   "v 2 0 0\nv 1 1.5 0\nv -1 1.5 0\nv -2 0 0\nv -1 -1.5 0\nv 1 -1.5 0\nv 0 0 3\nvt 0 0\nvt 1 0\nvt 2 0\n"
   "vt 3 0\nvt 4 0\nvt 5 0\ng cap\nf 1/1 2/2 3/3 4/4 5/5 6/6\ng side top\nf 1/1 7/2 2/3\ng \nf 2 7 3\n"},
  {"groups coming back between n-gons and taking turns",
   "v 2 0 0\nv 1 1.5 0\nv -1 1.5 0\nv -2 0 0\nv -1 -1.5 0\nv 1 -1.5 0\nv 0 0 3\ng a b\nf 1 2 3 4 5 6\nf 1 7 2\n"
   "g b\nf 2 7 3\nf 3 4 5 6 1 2\ng a\nf 3 7 4\ng b\nf 4 7 5\ng \nf 5 7 6\ng a\nf 6 7 1\n"},
};

// Reads text, failing the test on error.
PolygonObjectPtr Read(const std::string& text)
{
  redov::Result<PolygonObjectPtr> read = ReadObjText(text, "mesh.obj");
  EXPECT_TRUE(read.IsOk()) << read.GetError().GetMessage();
  return read.IsOk() ? std::move(read).GetValue() : PolygonObjectPtr();
}

// The corner values of a per-corner tag in a comparable list (empty when the tag is missing).
template <Int32 TYPE>
std::vector<Vector> CornerValues(const PolygonObject& object)
{
  std::vector<Vector> values;
  const BaseTag* tag = object.GetTag(TYPE);
  if (!tag)
    return values;
  for (Int32 p = 0; p < object.GetPolygonCount(); ++p)
  {
    const auto& corners = tag->ReadableData<TYPE>()[p];
    values.insert(values.end(), {corners.a, corners.b, corners.c});
    if (!object.GetPolygonR()[p].IsTriangle())
      values.push_back(corners.d);
  }
  return values;
}

// The UV records one walk over the corners in polygon order gives: a corner starts one when its
// value differs from that of the last record at its point.
Int UvRecordsOfOneWalk(const PolygonObject& object)
{
  const std::vector<Vector> values = CornerValues<Tuvw>(object);
  std::vector<Int> lastAtPoint(std::size_t(object.GetPointCount()), -1);
  Int records = 0;
  std::size_t k = 0;
  for (Int32 p = 0; p < object.GetPolygonCount(); ++p)
  {
    const CPolygon& polygon = object.GetPolygonR()[p];
    const Int32 points[] = {polygon.a, polygon.b, polygon.c, polygon.d};
    for (Int32 corner = 0; corner < (polygon.IsTriangle() ? 3 : 4); ++corner, ++k)
    {
      Int& last = lastAtPoint[std::size_t(points[corner])];
      if (last < 0 || values[std::size_t(last)] != values[k])
      {
        last = Int(k);
        ++records;
      }
    }
  }
  return records;
}

// The polygon-selection tags as (name, selected count), sorted: faces are written in polygon
// order, where n-gons follow the other faces, so groups may come back in another order.
std::vector<std::pair<std::string, int>> Groups(const PolygonObject& object)
{
  std::vector<std::pair<std::string, int>> groups = testsupport::PolygonSelectionCounts(object);
  std::sort(groups.begin(), groups.end());
  return groups;
}
} // namespace

TEST(ObjWriter, WhatIsReadBackEqualsWhatWasWritten)
{
  for (const RoundTripCase& row : kRoundTrips)
  {
    SCOPED_TRACE(row.name);
    PolygonObjectPtr first = Read(row.text);
    ASSERT_TRUE(first);
    redov::Result<std::string> written = WriteObjText(*first);
    ASSERT_TRUE(written.IsOk());
    PolygonObjectPtr second = Read(written.GetValue());
    ASSERT_TRUE(second);
    ASSERT_EQ(second->GetPointCount(), first->GetPointCount());
    for (Int32 i = 0; i < first->GetPointCount(); ++i)
      EXPECT_EQ(second->GetPointR()[i], first->GetPointR()[i]);
    EXPECT_EQ(second->GetPolygonCount(), first->GetPolygonCount());
    EXPECT_EQ(second->CountNgons(), first->CountNgons());
    EXPECT_EQ(CornerValues<Tuvw>(*second), CornerValues<Tuvw>(*first));
    EXPECT_EQ(CornerValues<Tnormal>(*second), CornerValues<Tnormal>(*first));
    EXPECT_EQ(Groups(*second), Groups(*first));
    // Written twice, the text is the same: nothing drifts.
    redov::Result<std::string> again = WriteObjText(*second);
    ASSERT_TRUE(again.IsOk());
    EXPECT_EQ(again.GetValue(), written.GetValue());
  }
}

TEST(ObjWriter, NgonIsOneFaceAlongItsOutlineAndEqualCornerValuesAreWrittenOnce)
{
  PolygonObjectPtr object = Read(kRoundTrips[2].text);
  ASSERT_TRUE(object);
  const std::string text = WriteObjText(*object).GetValue();
  const std::size_t cap = text.find("g cap\nf ");
  ASSERT_NE(cap, std::string::npos) << text;
  const std::string face = text.substr(cap + 6, text.find('\n', cap + 6) - cap - 6);
  EXPECT_EQ(std::count(face.begin(), face.end(), ' '), 6) << face;

  // Two quads sharing an edge with the same uvs along it: six uv records, not eight.
  PolygonObjectPtr strip = Read("v 0 0 0\nv 1 0 0\nv 2 0 0\nv 0 1 0\nv 1 1 0\nv 2 1 0\nvt 0 0\nvt 1 0\nvt 2 0\n"
                                "vt 0 1\nvt 1 1\nvt 2 1\nf 1/1 2/2 5/5 4/4\nf 2/2 3/3 6/6 5/5\n");
  ASSERT_TRUE(strip);
  const std::string stripText = WriteObjText(*strip).GetValue();
  std::size_t uvRecords = 0;
  for (std::size_t at = stripText.find("vt "); at != std::string::npos; at = stripText.find("vt ", at + 1))
    ++uvRecords;
  EXPECT_EQ(uvRecords, 6u) << stripText;
}

TEST(ObjWriter, AGroupLineComesWhereTheGroupsChange)
{
  // Faces in polygon order: the plain ones, then the two n-gons, each under its groups.
  PolygonObjectPtr object = Read(kRoundTrips[3].text);
  ASSERT_TRUE(object);
  const std::string text = WriteObjText(*object).GetValue();
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
  {
    if (line[0] == 'g' || line[0] == 'f')
      lines.push_back(line[0] == 'f' ? "f" : line);
  }
  const std::vector<std::string> expected = {"g a b", "f", "g b", "f", "g a",   "f", "g b", "f",
                                             "g ",    "f", "g a", "f", "g a b", "f", "g b", "f"};
  EXPECT_EQ(lines, expected) << text;
}

TEST(ObjWriter, FileAppearsOnlyWhenTheWriteSucceeds)
{
  testsupport::TempFolder folder;
  PolygonObjectPtr object = Read(kRoundTrips[0].text);
  ASSERT_TRUE(object);
  const std::string target = folder.Write("out.obj", "old content");
  {
    OutputFile file;
    ASSERT_TRUE(file.Open(target).IsOk());
    ASSERT_TRUE(file.Write("partial").IsOk());
    // Dropped without Commit: a failed run.
  }
  EXPECT_EQ(testsupport::ReadText(target), "old content");
  EXPECT_EQ(folder.List(), "out.obj") << "no temporary file is left behind";

  ASSERT_TRUE(WriteObjFile(*object, target).IsOk());
  EXPECT_EQ(testsupport::ReadText(target), WriteObjText(*object).GetValue());
  EXPECT_EQ(folder.List(), "out.obj");

  const std::string unreachable = folder.Path("missing/out.obj");
  redov::Result<void> failed = WriteObjFile(*object, unreachable);
  ASSERT_TRUE(failed.IsError());
  EXPECT_EQ(failed.GetError().GetMessage(), unreachable + ": cannot write (No such file or directory)");
}

namespace
{
// A hexagon n-gon (one face of six corners) with its points moved after it was made, and what
// writing it gives.
struct UnreadableCase
{
  const char* name;
  // Moves the hexagon's points (six, around the origin in the xy plane) after the n-gon is made.
  std::function<void(Vector* points)> squash;
  // The writer's failure, or null when the face reads back.
  const char* message;
  // Adds corner tags to the object, when set.
  std::function<void(PolygonObject& object)> addTags = {};
};

// Adds a corner tag of TYPE (Tuvw or Tnormal) whose first polygon's first corner is value.
template <Int32 TYPE>
void AddCornerValue(PolygonObject& object, const Vector& value)
{
  BaseTag* tag = object.CreateDataTag(TYPE, object.GetPolygonCount());
  ASSERT_NE(tag, nullptr);
  tag->WritableData<TYPE>()[0].a = value;
}

const UnreadableCase kUnreadable[] = {
  {"hexagon as made", [](Vector*) {}, nullptr},
  {"all corners on one spot",
   [](Vector* points) {
     for (Int32 i = 0; i < 6; ++i)
       points[i] = Vector(1.0, 2.0, 3.0);
   },
   "face 1 would not read back (the hull has no area)"},
  {"a hexagon a few last bits high, every bit written",
   [](Vector* points) {
     for (Int32 i = 0; i < 6; ++i)
       points[i].y = 1.0 + points[i].y * 1.0e-15;
   },
   nullptr},
  {"corners on one line",
   [](Vector* points) {
     for (Int32 i = 0; i < 6; ++i)
       points[i] = Vector(i, 1.0, 0.0);
   },
   "face 1 would not read back (the hull has no area)"},
  {"a triangle walked round twice, each corner a point of its own",
   [](Vector* points) {
     for (Int32 i = 0; i < 6; ++i)
       points[i] = Vector(i % 3 == 0 ? 0.0 : 1.0, i % 3 == 2 ? 1.0 : 0.0, 0.0);
   },
   "face 1 would not read back (the outlines cannot be cut into triangles)"},
  {"a corner at infinity", [](Vector* points) { points[3].y = HUGE_VAL; },
   "point 4 would not read back (not a finite number)"},
  {"a texture coordinate at infinity", [](Vector*) {},
   "texture coordinate 1 would not read back (not a number a 32-bit float can hold)",
   [](PolygonObject& object) { AddCornerValue<Tuvw>(object, Vector(0.5, -HUGE_VAL, 0)); }},
  {"a normal beyond a 32-bit float", [](Vector*) {},
   "normal 1 would not read back (not a number a 32-bit float can hold)",
   [](PolygonObject& object) { AddCornerValue<Tnormal>(object, Vector(0, 0, 1e39)); }},
  {"a texture coordinate at the edge of a 32-bit float", [](Vector*) {}, nullptr,
   [](PolygonObject& object) { AddCornerValue<Tuvw>(object, Vector(3.4028234663852886e38, 0, 0)); }},
};
} // namespace

TEST(ObjWriter, RefusesWhatTheReaderWouldRefuse)
{
  for (const UnreadableCase& row : kUnreadable)
  {
    SCOPED_TRACE(row.name);
    testsupport::HostPtr<PolygonObject> object =
      testsupport::MakePolygonObject({Vector(2, 0, 0), Vector(1, 1.5, 0), Vector(-1, 1.5, 0), Vector(-2, 0, 0),
                                      Vector(-1, -1.5, 0), Vector(1, -1.5, 0)},
                                     {});
    testsupport::AddOutlineNgon(object.get(), {{0, 1, 2, 3, 4, 5}});
    row.squash(object->GetPointW());
    if (row.addTags)
      row.addTags(*object);
    const redov::Result<std::string> text = WriteObjText(*object);
    testsupport::TempFolder folder;
    const std::string target = folder.Path("out.obj");
    const redov::Result<void> file = WriteObjFile(*object, target);
    if (!row.message)
    {
      ASSERT_TRUE(text.IsOk()) << text.GetError().GetMessage();
      EXPECT_TRUE(file.IsOk());
      EXPECT_TRUE(ReadObjText(text.GetValue(), "out.obj").IsOk());
      continue;
    }
    ASSERT_TRUE(text.IsError());
    EXPECT_EQ(text.GetError().GetMessage(), row.message);
    ASSERT_TRUE(file.IsError());
    EXPECT_EQ(file.GetError().GetMessage(), target + ": " + row.message);
    EXPECT_EQ(folder.List(), "") << "nothing is written";
  }
}

TEST(ObjWriter, NumbersAreTheShortestTextThatReadsBackToTheStoredValue)
{
  PolygonObjectPtr object = Read("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 0 0\nvt 0 0\nvn 0 0 1\n"
                                 "f 1/1/1 2/2/1 3/3/1\n");
  ASSERT_TRUE(object);
  Vector* points = object->GetPointW();
  points[0] = Vector(0.1, -0.0, 1.0 / 3.0);
  points[1] = Vector(1e300, 2.0, -2.5);
  // Texture coordinates as the mesh kernel hands them back (Float32 values), and as read (doubles).
  UVWStruct& uv = object->GetTag(Tuvw)->WritableData<Tuvw>()[0];
  uv.a = Vector(static_cast<Float32>(0.870622), 0.1, 0.0);
  uv.b = Vector(-0.0, static_cast<Float32>(1.0 / 3.0), 0.5);
  uv.c = Vector(static_cast<Float32>(-0.7), 0.25, 0.0);
  const redov::Result<std::string> written = WriteObjText(*object);
  ASSERT_TRUE(written.IsOk());
  const std::string& text = written.GetValue();
  for (const char* line : {"v 0.1 0 0.3333333333333333\n", "v 1e+300 2 -2.5\n", "vt 0.870622 0.1\n",
                           "vt 0 0.33333334 0.5\n", "vt -0.7 0.25\n", "vn 0 0 1\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  EXPECT_EQ(text.find("-0 "), std::string::npos) << text;

  PolygonObjectPtr back = Read(text);
  ASSERT_TRUE(back);
  for (Int32 i = 0; i < 3; ++i)
    EXPECT_EQ(back->GetPointR()[i], object->GetPointR()[i]) << "point " << i;
  const UVWStruct& backUv = back->GetTag(Tuvw)->ReadableData<Tuvw>()[0];
  const Vector* read[3] = {&backUv.a, &backUv.b, &backUv.c};
  const Vector* stored[3] = {&uv.a, &uv.b, &uv.c};
  for (int k = 0; k < 3; ++k)
  {
    SCOPED_TRACE(k);
    EXPECT_EQ(static_cast<Float32>(read[k]->x), static_cast<Float32>(stored[k]->x));
    EXPECT_EQ(static_cast<Float32>(read[k]->y), static_cast<Float32>(stored[k]->y));
    EXPECT_EQ(static_cast<Float32>(read[k]->z), static_cast<Float32>(stored[k]->z));
  }
  EXPECT_EQ(backUv.a.y, 0.1) << "a value no Float32 holds keeps every bit of its double";
}

TEST(ObjWriter, CornersWithoutNormalsGetNoneAndNoZeroNormalIsWritten)
{
  // Three quads; the second's corners carry no normal (zero), one corner of the third neither.
  PolygonObjectPtr object = Read("v 0 0 0\nv 1 0 0\nv 2 0 0\nv 0 1 0\nv 1 1 0\nv 2 1 0\nv 0 2 0\nv 1 2 0\n"
                                 "vn 0 0 1\nf 1//1 2//1 5//1 4//1\nf 2 3 6 5\nf 4//1 5//1 8//1 7//1\n");
  ASSERT_TRUE(object);
  object->GetTag(Tnormal)->WritableData<Tnormal>()[2].c = Vector();
  const redov::Result<std::string> written = WriteObjText(*object);
  ASSERT_TRUE(written.IsOk());
  EXPECT_EQ(written.GetValue().find("vn 0 0 0"), std::string::npos) << written.GetValue();
  EXPECT_NE(written.GetValue().find("\nf 1//1 2//2 5//3 4//4\nf 2 3 6 5\nf 4 5 8 7\n"), std::string::npos)
    << "a face has normals at every corner or at none\n"
    << written.GetValue();
}

TEST(ObjWriter, EachNameReadsBackAsOneName)
{
  const struct
  {
    const char* name;
    const char* written;
  } rows[] = {
    {"prism\nv 9 9 9", "prism_v_9_9_9"}, {"two words", "two_words"},   {"tab\there", "tab_here"},
    {"cr\rlf", "cr_lf"},                 {"# not a comment", "__not_a_comment"}, {"ends\\", "ends_"},
    {"plain-name.1", "plain-name.1"},    {"ünïcode", "ünïcode"},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.written);
    PolygonObjectPtr object = Read(kRoundTrips[2].text);
    ASSERT_TRUE(object);
    object->SetName(row.name);
    for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext())
    {
      if (tag->GetType() == Tpolygonselection && tag->GetName() == "cap")
        tag->SetName(row.name);
    }
    const redov::Result<std::string> written = WriteObjText(*object);
    ASSERT_TRUE(written.IsOk());
    PolygonObjectPtr back = Read(written.GetValue());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetName(), row.written);
    EXPECT_EQ(back->GetPointCount(), object->GetPointCount()) << "no line was injected";
    EXPECT_EQ(back->GetPolygonCount(), object->GetPolygonCount());
    const std::vector<std::pair<std::string, int>> groups = Groups(*back);
    EXPECT_NE(std::find(groups.begin(), groups.end(), std::pair<std::string, int>(row.written, 4)), groups.end())
      << written.GetValue();
    EXPECT_EQ(groups.size(), 3u) << "the name stays one group";
  }
}

// Bytes of the chunks a long text is written in.
constexpr std::size_t kSmallChunkBytes = 1024;

TEST(ObjWriter, TheTextIsTheSameWhateverTheThreadCount)
{
  // A wavy grid with UV seams, large enough that points, records and faces each take many small
  // chunks and several waves of them, with groups and a hexagon n-gon added.
  const ChunkBytesScope smallChunks(kSmallChunkBytes);
  const redov::Result<std::string> grid = MakeExampleText("grid", 4000, 5);
  ASSERT_TRUE(grid.IsOk());
  PolygonObjectPtr object = Read(grid.GetValue() +
                                 "v 2 0 0\nv 1 1.5 0\nv -1 1.5 0\nv -2 0 0\nv -1 -1.5 0\nv 1 -1.5 0\ng hexagon\n"
                                 "f -6 -5 -4 -3 -2 -1\n");
  ASSERT_TRUE(object);
  std::string serial;
  {
    redov::g_enableParallelFor = false;
    const redov::Result<std::string> written = WriteObjText(*object);
    redov::g_enableParallelFor = true;
    ASSERT_TRUE(written.IsOk());
    serial = written.GetValue();
  }
  ASSERT_GT(serial.size(), 3 * kChunksPerWave * kSmallChunkBytes) << "several waves of chunks";
  // Its UV records are those of one walk over the corners, and every corner reads back its value.
  Int uvRecords = 0;
  for (std::size_t at = serial.find("\nvt "); at != std::string::npos; at = serial.find("\nvt ", at + 1))
    ++uvRecords;
  EXPECT_EQ(uvRecords, UvRecordsOfOneWalk(*object));
  EXPECT_LT(uvRecords, Int(CornerValues<Tuvw>(*object).size())) << "corners share records";
  PolygonObjectPtr back = Read(serial);
  ASSERT_TRUE(back);
  EXPECT_EQ(CornerValues<Tuvw>(*back), CornerValues<Tuvw>(*object));
  for (Int threads : {1, 2, 8})
  {
    SCOPED_TRACE(threads);
    ASSERT_TRUE(redov::SetJobSystemSize(threads).IsOk());
    const redov::Result<std::string> written = WriteObjText(*object);
    ASSERT_TRUE(written.IsOk());
    EXPECT_TRUE(written.GetValue() == serial) << "the text differs from the one written on one thread";
  }
  ASSERT_TRUE(redov::SetJobSystemSize(0).IsOk());
}
