// Helpers for the stored forms of host data: counts checked against the bytes left in the
// stream before anything is allocated, and runs and arrays of one value kind.
#pragma once

#include <type_traits>

#include "redov/core/basearray.h"
#include "veriri/filestream.h"
#include "veriri/tagdata.h"

// Bytes one typed value takes in a stream (its type byte included).
inline constexpr Int64 STORED_INT32_BYTES = 5;
inline constexpr Int64 STORED_FLOAT32_BYTES = 5;
inline constexpr Int64 STORED_VECTOR_BYTES = 25;

// Reads an Int32 count that is not negative and leaves room for count values of at least
// minBytes bytes each in the rest of the stream; false otherwise (a damaged count must not
// lead to a huge allocation).
Bool ReadStoredCount(FileStream& stream, Int32* count, Int64 minBytes);

// One value of each scalar kind the stored forms use; false when the stream fails.
inline Bool WriteValue(FileStream& stream, Int32 value) { return stream.WriteInt32(value); }
inline Bool WriteValue(FileStream& stream, Float32 value) { return stream.WriteFloat32(value); }
inline Bool WriteValue(FileStream& stream, const Vector& value) { return stream.WriteVector(value); }
inline Bool ReadValue(FileStream& stream, Int32* value) { return stream.ReadInt32(value); }
inline Bool ReadValue(FileStream& stream, Float32* value) { return stream.ReadFloat32(value); }
inline Bool ReadValue(FileStream& stream, Vector* value) { return stream.ReadVector(value); }
// Four UVW corners as four Vectors.
inline Bool WriteValue(FileStream& stream, const UVWStruct& value)
{
  return stream.WriteVector(value.a) && stream.WriteVector(value.b) && stream.WriteVector(value.c) &&
         stream.WriteVector(value.d);
}
inline Bool ReadValue(FileStream& stream, UVWStruct* value)
{
  return stream.ReadVector(&value->a) && stream.ReadVector(&value->b) && stream.ReadVector(&value->c) &&
         stream.ReadVector(&value->d);
}

// Stream bytes of one value of a kind.
template <typename T>
constexpr Int64 StoredBytes()
{
  if constexpr (std::is_same_v<T, Vector>)
    return STORED_VECTOR_BYTES;
  else if constexpr (std::is_same_v<T, UVWStruct>)
    return 4 * STORED_VECTOR_BYTES;
  else
    return STORED_INT32_BYTES;
}

// Writes count values in order; false when the stream cannot grow.
template <typename T>
Bool WriteValues(FileStream& stream, const T* values, Int64 count)
{
  for (Int64 i = 0; i < count; ++i)
  {
    if (!WriteValue(stream, values[i]))
      return false;
  }
  return true;
}

// Reads count values in order; false at the first value that is missing or of another kind.
template <typename T>
Bool ReadValues(FileStream& stream, T* values, Int64 count)
{
  for (Int64 i = 0; i < count; ++i)
  {
    if (!ReadValue(stream, &values[i]))
      return false;
  }
  return true;
}

// Writes an array as its count and values.
template <typename T>
Bool WriteArray(FileStream& stream, const redov::BaseArray<T>& values)
{
  return stream.WriteInt32(static_cast<Int32>(values.GetCount())) &&
         WriteValues(stream, values.GetFirst(), values.GetCount());
}

// Reads what WriteArray wrote; values is replaced only on success.
template <typename T>
Bool ReadArray(FileStream& stream, redov::BaseArray<T>& values)
{
  Int32 count = 0;
  redov::BaseArray<T> read;
  if (!ReadStoredCount(stream, &count, StoredBytes<T>()) || !read.Resize(count).IsOk() ||
      !ReadValues(stream, read.GetFirst(), count))
    return false;
  values.Swap(read);
  return true;
}
