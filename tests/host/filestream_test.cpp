// File streams: round trip, wrong types, every truncation point, files on disk.
#include <gtest/gtest.h>

#include <cstdio>

#include "veriri.h"

namespace
{
// Writes one value of each kind.
void WriteSample(FileStream& stream)
{
  // ASSERT_TRUE inside this void helper only returns from the helper, and the calling test keeps
  // running.
  ASSERT_TRUE(stream.WriteInt32(-7));
  ASSERT_TRUE(stream.WriteInt64(1ll << 40));
  ASSERT_TRUE(stream.WriteFloat32(1.5f));
  ASSERT_TRUE(stream.WriteFloat64(-2.25));
  ASSERT_TRUE(stream.WriteBool(true));
  ASSERT_TRUE(stream.WriteString("net.x"));
  ASSERT_TRUE(stream.WriteVector(Vector(1, 2, 3)));
}

// Reads the sample back; the number of values read before the first failure.
Int32 ReadSample(FileStream& stream)
{
  Int32 i32 = 0;
  Int64 i64 = 0;
  Float32 f32 = 0;
  Float64 f64 = 0;
  Bool flag = false;
  String text;
  Vector vector;
  // read counts the values that matched. Each later check first bumps it with the comma operator,
  // so a failure at the third value returns 2.
  Int32 read = 0;
  if (!stream.ReadInt32(&i32) || i32 != -7)
    return read;
  if (++read, !stream.ReadInt64(&i64) || i64 != (1ll << 40))
    return read;
  if (++read, !stream.ReadFloat32(&f32) || f32 != 1.5f)
    return read;
  if (++read, !stream.ReadFloat64(&f64) || f64 != -2.25)
    return read;
  if (++read, !stream.ReadBool(&flag) || !flag)
    return read;
  if (++read, !stream.ReadString(&text) || text != "net.x")
    return read;
  if (++read, !stream.ReadVector(&vector) || vector != Vector(1, 2, 3))
    return read;
  return ++read;
}
} // namespace

TEST(HostFileStream, RoundTripLittleEndianWithTypeBytes)
{
  FileStream stream;
  WriteSample(stream);
  // Each value is a kind byte plus its payload: 4 or 8 bytes for the numbers, 1 for the bool, 4 +
  // 5 for "net.x" and 24 for the three components of the vector. That makes 65 bytes in all.
  EXPECT_EQ(stream.GetSize(), 5 + 9 + 5 + 9 + 2 + 10 + 25);
  EXPECT_EQ(stream.GetBytes()[0], static_cast<UChar>(FileStream::VALUEKIND::INT32));
  // -7 is 0xfffffff9 in two's complement, and little-endian order puts its low byte 0xf9 right
  // after the kind byte.
  EXPECT_EQ(stream.GetBytes()[1], 0xf9);
  EXPECT_EQ(ReadSample(stream), 7);
  Int32 more = 0;
  // The sample fills the stream exactly, so one more read meets the end and fails.
  EXPECT_FALSE(stream.ReadInt32(&more));
}

TEST(HostFileStream, WrongTypeLeavesThePosition)
{
  FileStream stream;
  ASSERT_TRUE(stream.WriteInt64(5));
  Int32 value = 0;
  EXPECT_FALSE(stream.ReadInt32(&value));
  // A kind byte that does not match makes the read fail without consuming anything, so the Int64
  // read below still starts at offset 0.
  EXPECT_EQ(stream.GetPosition(), 0);
  Int64 wide = 0;
  EXPECT_TRUE(stream.ReadInt64(&wide));
  EXPECT_EQ(wide, 5);
}

TEST(HostFileStream, EveryTruncationPointFailsCleanly)
{
  FileStream full;
  WriteSample(full);
  // These are the offsets at which each of the seven values ends, with 0 first, as running sums of
  // the sizes checked in the round-trip test.
  const Int64 boundaries[] = {0, 5, 14, 19, 28, 30, 40, 65};
  for (Int64 n = 0; n < full.GetSize(); ++n)
  {
    FileStream cut;
    // Copying keeps full untouched for the next cut.
    ASSERT_TRUE(cut.SetBytes(full.GetBytes(), full.GetSize()));
    cut.Truncate(n);
    Int32 complete = 0;
    // complete becomes the largest k whose boundary fits in n bytes, which is the number of whole
    // values left. For n = 13 only 0 and 5 fit, so 1 value reads back.
    for (Int32 k = 0; k < 8 && boundaries[k] <= n; ++k)
      complete = k;
    EXPECT_EQ(ReadSample(cut), complete) << "cut at " << n;
  }
}

TEST(HostFileStream, FilesOnDisk)
{
  FileStream stream;
  WriteSample(stream);
  const String path = ::testing::TempDir() + "host_filestream.bin";
  ASSERT_TRUE(stream.WriteToFile(path));
  FileStream loaded;
  ASSERT_TRUE(loaded.ReadFromFile(path));
  EXPECT_EQ(ReadSample(loaded), 7);
  std::remove(path.c_str());
  EXPECT_FALSE(loaded.ReadFromFile(path));
}

TEST(HostFileStream, BlocksHoldAnotherStreamWhole)
{
  FileStream inner;
  ASSERT_TRUE(inner.WriteInt32(42) && inner.WriteString("x"));
  FileStream outer;
  ASSERT_TRUE(outer.WriteBlock(inner) && outer.WriteInt32(7));
  FileStream read;
  ASSERT_TRUE(outer.ReadBlock(&read));
  ASSERT_EQ(read.GetSize(), inner.GetSize());
  Int32 value = 0;
  EXPECT_TRUE(read.ReadInt32(&value) && value == 42);
  // Reading the block moved outer past all of it, so the next value is the 7 written after it.
  EXPECT_TRUE(outer.ReadInt32(&value) && value == 7);
  // A block cut short, or of a negative length, is not read and the position stays.
  outer.Seek(0);
  // Dropping 6 bytes removes the trailing 5-byte Int32 and the last byte of the block itself.
  outer.Truncate(outer.GetSize() - 6);
  EXPECT_FALSE(outer.ReadBlock(&read));
  EXPECT_EQ(outer.GetPosition(), 0);
  const UChar kind = static_cast<UChar>(FileStream::VALUEKIND::BLOCK);
  FileStream forged;
  ASSERT_TRUE(forged.SetBytes(&kind, 1));
  // A block kind byte followed by a length of -1 written as an Int64 value.
  ASSERT_TRUE(forged.WriteInt64(-1));
  // Writing left the position at the end, so rewind to let ReadBlock start at the kind byte.
  forged.Seek(0);
  EXPECT_FALSE(forged.ReadBlock(&read));
}
