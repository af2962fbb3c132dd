// In-memory little-endian byte stream of typed values (a type byte before each value),
// also read from and written to files on disk in the same format.
#pragma once

#include "redov/core/basearray.h"
#include "veriri/types.h"

class FileStream
{
public:
  // Type bytes written before each value.
  enum class VALUEKIND : UChar
  {
    INT32 = 1,
    INT64 = 2,
    FLOAT32 = 3,
    FLOAT64 = 4,
    BOOL = 5,
    STRING = 6,
    VECTOR = 7,
    BLOCK = 8,
  };

  FileStream() = default;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // Writers append the type byte and the value; false when memory runs out.
  Bool WriteInt32(Int32 value);
  Bool WriteInt64(Int64 value);
  Bool WriteFloat32(Float32 value);
  Bool WriteFloat64(Float64 value);
  Bool WriteBool(Bool value);
  // Writes an Int32 byte length and the bytes.
  Bool WriteString(const String& value);
  Bool WriteVector(const Vector& value);
  // Writes the whole content of another stream as one value: an Int64 byte length and the
  // bytes (a record whose reader must not run past its end).
  Bool WriteBlock(const FileStream& block);
  // True once a write has found no memory to grow the stream (so a writer that answered false
  // because of a failed write can be told from one that refused its data).
  Bool RanOutOfMemory() const { return _ranOutOfMemory; }

  // Readers take the next value; false (value and position unchanged) for another type
  // byte or when the value runs past the end.
  Bool ReadInt32(Int32* value);
  Bool ReadInt64(Int64* value);
  Bool ReadFloat32(Float32* value);
  Bool ReadFloat64(Float64* value);
  Bool ReadBool(Bool* value);
  Bool ReadString(String* value);
  Bool ReadVector(Vector* value);
  // Reads a block value into block (replaced, rewound); false (block and position
  // unchanged) for another type byte, a negative length or one past the end.
  Bool ReadBlock(FileStream* block);

  // Number of bytes held.
  Int64 GetSize() const { return _bytes.GetCount(); }
  // Read position in bytes.
  Int64 GetPosition() const { return _position; }
  // Moves the read position (clamped to the size).
  void Seek(Int64 position);
  // The bytes held.
  const UChar* GetBytes() const { return _bytes.GetFirst(); }
  // Drops every byte from position n on (tests cut a stream at every point).
  void Truncate(Int64 n);
  // Replaces the content by a copy of count bytes and rewinds; false when memory runs out.
  Bool SetBytes(const UChar* bytes, Int64 count);

  // Writes the bytes to a file; false when the file cannot be written.
  Bool WriteToFile(const String& path) const;
  // Replaces the content by a file's bytes and rewinds; false when it cannot be read.
  Bool ReadFromFile(const String& path);

private:
  Bool WriteRaw(VALUEKIND kind, const void* data, Int64 size);
  Bool ReadRaw(VALUEKIND kind, void* data, Int64 size);

  // Notes that the stream could not grow; answers false for the writer to pass on.
  Bool NoteOutOfMemory();

  redov::BaseArray<UChar> _bytes;
  Int64 _position = 0;
  Bool _ranOutOfMemory = false;
};
