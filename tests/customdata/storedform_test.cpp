// The tag's stored form: round trips over shapes, modes and value kinds, and damaged streams
// that must leave the reading tag as it was.
#include <limits>

#include "customdata_fixture.h"
#include "redov/core/alloc.h"
#include "veriri/documentfile.h"

namespace customdatatest
{
namespace
{
// Written straight after the tag's own bytes, so reading it back proves that ReadTagData consumed
// exactly what WriteTagData wrote, neither stopping short nor reading past.
constexpr Int32 SENTINEL = 0x5e771e;

// One round-trip case: a mesh factory, the storage mode (0 per point, 1 per corner) and the entry
// count the stored header must carry for that mesh and mode.
struct Shape
{
  const char* name;
  HostPtr<PolygonObject> (*make)();
  Int32 mode;
  Int64 entries;
};

// The counts follow from the meshes. The cube has 8 points and 6 quads, giving 8 per point and 6 ×
// 4 = 24 per corner. The triangle and quad has 5 points and 2 polygons, giving 5 per point and 2 ×
// 4 = 8 per corner, so the triangle takes four corner slots as well.
const Shape SHAPES[] = {
  {"cube per point", &MakeCube, 0, 8},
  {"cube per corner", &MakeCube, 1, 24},
  {"triangle and quad per corner", &MakeTriangleAndQuad, 1, 8},
  {"triangle and quad per point", &MakeTriangleAndQuad, 0, 5},
};
// Every shape runs with each of these kinds, giving twelve combinations in each round-trip test.
const VALUEKIND KINDS[] = {VALUEKIND::FLOAT, VALUEKIND::INT, VALUEKIND::VECTOR};

using StoredFormTest = CustomDataTest;

// The stored form begins with an Int32 mode, an Int64 entry count and the class id string. The
// test reads that header back by hand before a fresh tag of the same type reads the whole stream.
TEST_F(StoredFormTest, RoundTripKeepsModeCountValuesAndStreamPosition)
{
  for (const Shape& shape : SHAPES)
  {
    for (VALUEKIND kind : KINDS)
    {
      SCOPED_TRACE(std::string(shape.name) + " / " + NameOf(kind));
      HostPtr<PolygonObject> object = shape.make();
      BaseTag* tag = AttachTag(object.get(), kind, shape.mode);
      FillValues(tag, kind, 3);

      FileStream stream;
      ASSERT_TRUE(tag->WriteTagData(stream));
      ASSERT_TRUE(stream.WriteInt32(SENTINEL));

      // The header as stored: mode, entry count, class id.
      stream.Seek(0);
      Int32 mode = -1;
      Int64 entries = -1;
      String classId;
      ASSERT_TRUE(stream.ReadInt32(&mode) && stream.ReadInt64(&entries) && stream.ReadString(&classId));
      EXPECT_EQ(mode, shape.mode);
      // The count is the number of entries, points or corners, not of polygons: 24 for the cube
      // per corner.
      EXPECT_EQ(entries, shape.entries);
      EXPECT_EQ(classId, ClassIdOf(kind));

      // Rewound so the copy reads from the header, the same bytes just checked by hand.
      stream.Seek(0);
      HostPtr<BaseTag> copy(BaseTag::Alloc(TagTypeOf(kind)));
      // The copy is read at the disk level the source reports, so writer and reader agree on the
      // layout.
      ASSERT_TRUE(copy->ReadTagData(stream, tag->GetTagDiskLevel()));
      Int32 sentinel = 0;
      EXPECT_TRUE(stream.ReadInt32(&sentinel));
      EXPECT_EQ(sentinel, SENTINEL);
      EXPECT_EQ(DataOf(copy.get())->GetMode(), shape.mode);
      EXPECT_EQ(EntryCount(copy.get()), shape.entries);
      EXPECT_EQ(DataOf(copy.get())->GetElementCount(), DataOf(tag)->GetElementCount());
      // The same seed must reproduce, entry by entry, the values FillValues wrote into the source.
      ExpectValues(copy.get(), kind, 3);
    }
  }
}

TEST_F(StoredFormTest, SavedAndReloadedDocumentKeepsTheTags)
{
  for (const Shape& shape : SHAPES)
  {
    for (VALUEKIND kind : KINDS)
    {
      SCOPED_TRACE(std::string(shape.name) + " / " + NameOf(kind));
      HostPtr<BaseDocument> doc = testsupport::MakeDocument();
      // Released from the HostPtr because the document holds the object after InsertObjectLast.
      // The tag is attached afterwards through the same raw pointer.
      PolygonObject* object = shape.make().release();
      doc->InsertObjectLast(object);
      BaseTag* tag = AttachTag(object, kind, shape.mode);
      FillValues(tag, kind, 4);
      FileStream stream;
      // The whole document is written, so the tag travels inside the document's own framing rather
      // than on its own.
      ASSERT_TRUE(WriteDocument(*doc, stream).IsOk());

      stream.Seek(0);
      redov::Result<BaseDocument*> loaded = ReadDocument(stream);
      ASSERT_TRUE(loaded.IsOk()) << loaded.GetError().GetMessage();
      // The loaded document goes into a HostPtr so it is freed at the end of each pass.
      HostPtr<BaseDocument> reloaded(loaded.GetValue());
      ASSERT_NE(reloaded->GetFirstObject(), nullptr);
      // The tag is found again by its type on the first object, the only one inserted.
      BaseTag* copy = reloaded->GetFirstObject()->GetTag(TagTypeOf(kind));
      ASSERT_NE(copy, nullptr);
      EXPECT_TRUE(copy->IsInstanceOf(Tcustomdatabase));
      EXPECT_EQ(DataOf(copy)->GetMode(), shape.mode);
      EXPECT_EQ(EntryCount(copy), shape.entries);
      ExpectValues(copy, kind, 4);

      // A document cut short fails to load as a whole.
      FileStream cut;
      // Copies all but the final 9 bytes. Losing the end of the document must fail the whole load
      // rather than yield a partial document.
      ASSERT_TRUE(cut.SetBytes(stream.GetBytes(), stream.GetSize() - 9));
      EXPECT_TRUE(ReadDocument(cut).IsError());
    }
  }
}

// A document holding the tag read while each allocation in turn fails: the tag answers only false,
// yet the load fails as memory that ran out, never as a damaged file.
TEST_F(StoredFormTest, DocumentReadWithoutMemoryFailsAsMemoryNotAsDamage)
{
  HostPtr<BaseDocument> doc = testsupport::MakeDocument();
  PolygonObject* object = MakeCube().release();
  doc->InsertObjectLast(object);
  FillValues(AttachTag(object, VALUEKIND::VECTOR, 1), VALUEKIND::VECTOR, 2);
  FileStream stream;
  ASSERT_TRUE(WriteDocument(*doc, stream).IsOk());
  // Counts passes whose load failed. The loop ends only at the first pass that loads, each pass
  // failing a later allocation than the one before.
  Int failures = 0;
  for (Int step = 1;; ++step)
  {
    SCOPED_TRACE(step);
    stream.Seek(0);
    // Starts as an out-of-memory error so the Result holds a value before the load inside the
    // scope overwrites it.
    redov::Result<BaseDocument*> loaded = redov::OutOfMemoryError();
    {
      // Scoped to the load alone, so the checks below allocate normally.
      redov::AllocFailureScope failure(step);
      loaded = ReadDocument(stream);
    }
    if (loaded.IsOk())
    {
      HostPtr<BaseDocument> reloaded(loaded.GetValue());
      // On the first successful pass the tag's values must be intact.
      ExpectValues(reloaded->GetFirstObject()->GetTag(TagTypeOf(VALUEKIND::VECTOR)), VALUEKIND::VECTOR, 2);
      break;
    }
    ++failures;
    EXPECT_TRUE(loaded.GetError().Is(redov::ERROR_TYPE::OUT_OF_MEMORY)) << loaded.GetError().GetMessage();
  }
  // Without at least one failed pass the scope never reached the load, and the test would prove
  // nothing.
  EXPECT_GT(failures, 0) << "the failures were injected";
}

TEST_F(StoredFormTest, CloneCarriesModeClassAndValues)
{
  for (VALUEKIND kind : KINDS)
  {
    SCOPED_TRACE(NameOf(kind));
    HostPtr<PolygonObject> object = MakeCube();
    BaseTag* tag = AttachTag(object.get(), kind, 1);
    FillValues(tag, kind, 7);
    // GetClone returns the base node type, hence the cast; the HostPtr owns the clone.
    HostPtr<BaseTag> clone(static_cast<BaseTag*>(tag->GetClone(COPYFLAGS::NONE)));
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->IsInstanceOf(Tcustomdatabase));
    EXPECT_EQ(DataOf(clone.get())->GetMode(), 1);
    EXPECT_EQ(DataOf(clone.get())->GetDataClass(), DataOf(tag)->GetDataClass());
    ExpectValues(clone.get(), kind, 7);
    // The source is left as it was.
    ExpectValues(tag, kind, 7);
  }
}

// A stream of the given header followed by valueCount Float64 values.
void WriteStream(FileStream& stream, Int32 mode, Int64 entries, const char* classId, Int32 valueCount)
{
  // Header fields in stored order, then the values 100.0, 101.0, and so on, whatever the class id
  // says, so the header can be made to disagree with the values. An ASSERT here returns only from
  // this helper.
  ASSERT_TRUE(stream.WriteInt32(mode) && stream.WriteInt64(entries) && stream.WriteString(classId));
  for (Int32 i = 0; i < valueCount; ++i)
    ASSERT_TRUE(stream.WriteFloat64(100.0 + i));
  // Rewound so the reading tag starts at the mode field.
  stream.Seek(0);
}

// Writes a per-corner tag of kind on the cube, values from seed 1.
void WriteCubeTag(VALUEKIND kind, FileStream& stream)
{
  HostPtr<PolygonObject> cube = MakeCube();
  BaseTag* source = AttachTag(cube.get(), kind, 1);
  FillValues(source, kind, 1);
  // Writes only the tag data and leaves the stream at its end; callers either cut it or rewind it.
  ASSERT_TRUE(source->WriteTagData(stream));
}

// The reading tag: an Int32 tag per point on a triangle and a quad, values from seed 40.
struct ReadTarget
{
  // Declaration order matters: object is initialised before tag, which attaches to it.
  HostPtr<PolygonObject> object = MakeTriangleAndQuad();
  BaseTag* tag = AttachTag(object.get(), VALUEKIND::INT, 0);

  // Filled in the constructor so every target starts from the same known values.
  ReadTarget() { FillValues(tag, VALUEKIND::INT, 40); }

  void ExpectUnchanged()
  {
    // The reading tag holds 5 Int32 entries per point. Any of these four checks catching a change
    // means a failed read left part of its work behind.
    EXPECT_EQ(DataOf(tag)->GetMode(), 0);
    EXPECT_EQ(EntryCount(tag), 5);
    EXPECT_EQ(DataOf(tag)->GetDataClass()->GetClassId(), redov::Id(testsupport::INT_CLASS_ID));
    ExpectValues(tag, VALUEKIND::INT, 40);
  }
};

TEST_F(StoredFormTest, DamagedStreamsFailAndLeaveTheTagUnchanged)
{
  struct Row
  {
    const char* name;
    Int32 mode;
    Int64 entries;
    const char* classId;
    Int32 valueCount;
  };
  // Each row pairs a header with values that cannot form a valid tag. The rows cover counts that
  // are negative, beyond Int32 or near the Int64 limit, a count far above the values present,
  // modes other than 0 and 1, an unknown or empty class id, too few values, and Float64 values
  // under the Int32 class. Mode 2 fails here even though SetMode maps it to per corner.
  const Row rows[] = {
    {"negative count", 0, -1, testsupport::FLOAT_CLASS_ID, 0},
    {"count beyond Int32", 0, Int64(std::numeric_limits<Int32>::max()) + 1, testsupport::FLOAT_CLASS_ID, 0},
    {"largest Int64 count", 1, std::numeric_limits<Int64>::max() - 3, testsupport::FLOAT_CLASS_ID, 0},
    {"count far beyond the values", 1, 400000000, testsupport::FLOAT_CLASS_ID, 3},
    {"mode 2", 2, 4, testsupport::FLOAT_CLASS_ID, 4},
    {"mode -1", -1, 4, testsupport::FLOAT_CLASS_ID, 4},
    {"per corner with 22 entries", 1, 22, testsupport::FLOAT_CLASS_ID, 22},
    {"unknown class", 0, 2, "net.zoradero.test.customdata.unknown", 2},
    {"empty class id", 0, 2, "", 2},
    {"values missing", 0, 6, testsupport::FLOAT_CLASS_ID, 5},
    {"values of another type", 0, 3, testsupport::INT_CLASS_ID, 3},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    ReadTarget target;
    FileStream stream;
    // The damaged stream is built fresh for each row, next to a fresh reading tag, so no row sees
    // another's leftovers.
    WriteStream(stream, row.mode, row.entries, row.classId, row.valueCount);
    // Disk level 1 is the level the valid streams are read with elsewhere in these tests.
    EXPECT_FALSE(target.tag->ReadTagData(stream, 1));
    target.ExpectUnchanged();
  }
}

TEST_F(StoredFormTest, StreamCutAtEveryByteFailsAndLeavesTheTagUnchanged)
{
  FileStream full;
  WriteCubeTag(VALUEKIND::VECTOR, full);
  ReadTarget target;
  // Every proper prefix, from the empty stream up to one byte short, so each field and each value
  // is cut somewhere.
  for (Int64 cut = 0; cut < full.GetSize(); ++cut)
  {
    SCOPED_TRACE(cut);
    FileStream stream;
    // SetBytes takes the first cut bytes of the full stream.
    ASSERT_TRUE(stream.SetBytes(full.GetBytes(), cut));
    EXPECT_FALSE(target.tag->ReadTagData(stream, 1));
    // The same target serves every cut, so a single leftover change would also spoil every later
    // cut.
    target.ExpectUnchanged();
  }
}

TEST_F(StoredFormTest, AllocationFailureAtEveryStepFailsAndLeavesTheTagUnchanged)
{
  FileStream full;
  WriteCubeTag(VALUEKIND::FLOAT, full);
  ReadTarget target;
  Bool succeeded = false;
  Int failedSteps = 0;
  // failedSteps is bumped after every pass, the successful one included. Success at step 3 leaves
  // it at 3, so a value greater than 1 means at least one pass failed. The step cap stops a read
  // that never succeeds.
  for (Int step = 1; !succeeded && step < 200; ++step, ++failedSteps)
  {
    SCOPED_TRACE(step);
    // Rewound each pass because a failed read may have moved the stream.
    full.Seek(0);
    {
      redov::AllocFailureScope failure(step);
      succeeded = target.tag->ReadTagData(full, 1);
    }
    if (!succeeded)
      target.ExpectUnchanged();
  }
  ASSERT_TRUE(succeeded);
  EXPECT_GT(failedSteps, 1);
  // The successful read replaces the Int32 per-point content with the cube's per-corner Float64
  // data, mode included.
  EXPECT_EQ(DataOf(target.tag)->GetMode(), 1);
  ExpectValues(target.tag, VALUEKIND::FLOAT, 1);
}

TEST_F(StoredFormTest, WriteNeedsAClassAndWritesEveryEntry)
{
  // A tag never initialised has no class: nothing is written.
  HostPtr<BaseTag> fresh(BaseTag::Alloc(testsupport::FLOAT_TAG_ID));
  FileStream empty;
  EXPECT_FALSE(fresh->WriteTagData(empty));
  EXPECT_EQ(empty.GetSize(), 0);

  // A per-corner storage of 6 polygons writes 24 values, the class default where no value
  // was set.
  HostPtr<PolygonObject> cube = MakeCube();
  BaseTag* tag = AttachTag(cube.get(), VALUEKIND::FLOAT, 1);
  FileStream stream;
  ASSERT_TRUE(tag->WriteTagData(stream));
  stream.Seek(0);
  Int32 mode = 0;
  Int64 entries = 0;
  String classId;
  ASSERT_TRUE(stream.ReadInt32(&mode) && stream.ReadInt64(&entries) && stream.ReadString(&classId));
  // Reads exactly as many values as the header claims.
  for (Int64 i = 0; i < entries; ++i)
  {
    Float64 value = 0.0;
    ASSERT_TRUE(stream.ReadFloat64(&value));
    EXPECT_EQ(value, testsupport::FLOAT_DEFAULT);
  }
  // Position equal to size shows that nothing follows the 24 values.
  EXPECT_EQ(stream.GetPosition(), stream.GetSize());

  // An entry without a slot of its own is written as the default: the count stays true.
  const Float64 set = 9.0;
  // Entry 3 is set to 9 before its slot is removed, so a writer that fell back to the earlier
  // value would show 9.
  CustomDataTagLib::SetPointValue(tag, &set, 3);
  redov::Result<redov::MeshMapContainer*> data = CustomDataTagLib::GetData(tag);
  ASSERT_TRUE(data.IsOk());
  redov::MeshMap* map = data.GetValue()->GetWritableMeshMap().GetValue();
  ASSERT_TRUE(map->MakeSparse().IsOk());
  ASSERT_TRUE(map->RemoveVertexSlot(3).IsOk());
  FileStream sparse;
  ASSERT_TRUE(tag->WriteTagData(sparse));
  sparse.Seek(0);
  HostPtr<BaseTag> copy(BaseTag::Alloc(testsupport::FLOAT_TAG_ID));
  ASSERT_TRUE(copy->ReadTagData(sparse, 1));
  // Still 24 entries after the round trip: the missing slot is written, not skipped.
  EXPECT_EQ(EntryCount(copy.get()), 24);
  // Entry 3 comes back as the default, not the 9 set before its slot went.
  EXPECT_EQ(*static_cast<const Float64*>(CustomDataTagLib::GetPointValue(copy.get(), 3)), testsupport::FLOAT_DEFAULT);
}

} // namespace
} // namespace customdatatest
