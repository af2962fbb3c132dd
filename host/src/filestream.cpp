// Typed byte streams: a kind byte, then the value's bytes in little-endian order.
#include "veriri/filestream.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace
{
// Copies size bytes of a value into little-endian order (a no-op copy on little-endian hosts).
void ToLittleEndian(const void* source, UChar* dest, Int64 size)
{
  // Copying first and then reversing in dest lets the same function serve both writing and
  // reading, since a byte reversal undoes itself.
  std::memcpy(dest, source, static_cast<std::size_t>(size));
  if constexpr (std::endian::native == std::endian::big)
  {
    for (Int64 i = 0; i < size / 2; ++i)
      std::swap(dest[i], dest[size - 1 - i]);
  }
}
} // namespace

Bool FileStream::NoteOutOfMemory()
{
  // The out-of-memory flag stays set, and the false result lets writers return this call directly.
  _ranOutOfMemory = true;
  return false;
}

Bool FileStream::WriteRaw(VALUEKIND kind, const void* data, Int64 size)
{
  const Int64 start = _bytes.GetCount();
  // A record is one kind byte followed by size value bytes, so an Int32 takes five bytes.
  if (!_bytes.Resize(start + 1 + size).IsOk())
    return NoteOutOfMemory();
  _bytes[start] = static_cast<UChar>(kind);
  if (size > 0)
    ToLittleEndian(data, _bytes.GetFirst() + start + 1, size);
  return true;
}

Bool FileStream::ReadRaw(VALUEKIND kind, void* data, Int64 size)
{
  // The read fails without moving the position when fewer than 1 + size bytes remain or the kind
  // byte differs, so reading an INT64 record as Int32 fails.
  if (_position + 1 + size > _bytes.GetCount() || _bytes[_position] != static_cast<UChar>(kind))
    return false;
  if (size > 0)
    ToLittleEndian(_bytes.GetFirst() + _position + 1, static_cast<UChar*>(data), size);
  _position += 1 + size;
  return true;
}

Bool FileStream::WriteInt32(Int32 value) { return WriteRaw(VALUEKIND::INT32, &value, sizeof(value)); }
Bool FileStream::WriteInt64(Int64 value) { return WriteRaw(VALUEKIND::INT64, &value, sizeof(value)); }
Bool FileStream::WriteFloat32(Float32 value) { return WriteRaw(VALUEKIND::FLOAT32, &value, sizeof(value)); }
Bool FileStream::WriteFloat64(Float64 value) { return WriteRaw(VALUEKIND::FLOAT64, &value, sizeof(value)); }

Bool FileStream::WriteBool(Bool value)
{
  // Stored as a single byte 0 or 1, whatever sizeof(Bool) is.
  const UChar byte = value ? 1 : 0;
  return WriteRaw(VALUEKIND::BOOL, &byte, 1);
}

Bool FileStream::WriteString(const String& value)
{
  // The record is the kind byte, an Int32 length, and then the raw characters with no terminator,
  // so "ab" takes seven bytes.
  const Int32 length = static_cast<Int32>(value.size());
  const Int64 start = _bytes.GetCount();
  if (!WriteRaw(VALUEKIND::STRING, &length, sizeof(length)))
    return false;
  const Int64 end = _bytes.GetCount();
  if (!_bytes.Resize(end + length).IsOk())
  {
    (void)_bytes.Resize(start);
    return NoteOutOfMemory();
  }
  if (length > 0)
    std::memcpy(_bytes.GetFirst() + end, value.data(), static_cast<std::size_t>(length));
  return true;
}

Bool FileStream::WriteVector(const Vector& value)
{
  // Each component takes eight bytes, so the record is 25 bytes: the kind byte plus 24.
  UChar bytes[24];
  ToLittleEndian(&value.x, bytes, 8);
  ToLittleEndian(&value.y, bytes + 8, 8);
  ToLittleEndian(&value.z, bytes + 16, 8);
  const Int64 start = _bytes.GetCount();
  if (!_bytes.Resize(start + 25).IsOk())
    return NoteOutOfMemory();
  _bytes[start] = static_cast<UChar>(VALUEKIND::VECTOR);
  std::memcpy(_bytes.GetFirst() + start + 1, bytes, sizeof(bytes));
  return true;
}

Bool FileStream::ReadInt32(Int32* value) { return value && ReadRaw(VALUEKIND::INT32, value, sizeof(*value)); }
Bool FileStream::ReadInt64(Int64* value) { return value && ReadRaw(VALUEKIND::INT64, value, sizeof(*value)); }
Bool FileStream::ReadFloat32(Float32* value) { return value && ReadRaw(VALUEKIND::FLOAT32, value, sizeof(*value)); }
Bool FileStream::ReadFloat64(Float64* value) { return value && ReadRaw(VALUEKIND::FLOAT64, value, sizeof(*value)); }

Bool FileStream::ReadBool(Bool* value)
{
  UChar byte = 0;
  if (!value || !ReadRaw(VALUEKIND::BOOL, &byte, 1))
    return false;
  *value = byte != 0;
  return true;
}

Bool FileStream::ReadString(String* value)
{
  const Int64 start = _position;
  Int32 length = 0;
  if (!value || !ReadRaw(VALUEKIND::STRING, &length, sizeof(length)))
    return false;
  // A negative length, or a length larger than the bytes left, rewinds to before the kind byte, so
  // the record can be read again.
  if (length < 0 || _position + length > _bytes.GetCount())
  {
    _position = start;
    return false;
  }
  value->assign(reinterpret_cast<const char*>(_bytes.GetFirst() + _position), static_cast<std::size_t>(length));
  _position += length;
  return true;
}

Bool FileStream::ReadVector(Vector* value)
{
  // All 25 bytes must be present before any component is read, so a failed read leaves *value and
  // the position unchanged.
  if (!value || _position + 25 > _bytes.GetCount() || _bytes[_position] != static_cast<UChar>(VALUEKIND::VECTOR))
    return false;
  const UChar* bytes = _bytes.GetFirst() + _position + 1;
  ToLittleEndian(bytes, reinterpret_cast<UChar*>(&value->x), 8);
  ToLittleEndian(bytes + 8, reinterpret_cast<UChar*>(&value->y), 8);
  ToLittleEndian(bytes + 16, reinterpret_cast<UChar*>(&value->z), 8);
  _position += 25;
  return true;
}

Bool FileStream::WriteBlock(const FileStream& block)
{
  const Int64 length = block.GetSize();
  const Int64 start = _bytes.GetCount();
  // The record is the kind byte, an Int64 length, and then every byte of block, whatever block's
  // own position is.
  if (!WriteRaw(VALUEKIND::BLOCK, &length, sizeof(length)))
    return false;
  if (!_bytes.AppendBlock(block.GetBytes(), length).IsOk())
  {
    (void)_bytes.Resize(start);
    return NoteOutOfMemory();
  }
  return true;
}

Bool FileStream::ReadBlock(FileStream* block)
{
  const Int64 start = _position;
  Int64 length = 0;
  if (!block || !ReadRaw(VALUEKIND::BLOCK, &length, sizeof(length)))
    return false;
  // The check compares against the bytes left rather than adding length to the position, so a huge
  // stored length cannot overflow.
  if (length < 0 || length > _bytes.GetCount() - _position || !block->SetBytes(_bytes.GetFirst() + _position, length))
  {
    _position = start;
    return false;
  }
  _position += length;
  return true;
}

void FileStream::Seek(Int64 position)
{
  // Clamps to the range 0 to the size.
  _position = position < 0 ? 0 : (position > _bytes.GetCount() ? _bytes.GetCount() : position);
}

void FileStream::Truncate(Int64 n)
{
  if (n < 0)
    n = 0;
  // Truncate never grows the stream; the position is pulled back to the new end when it lies
  // beyond it.
  if (n < _bytes.GetCount())
    (void)_bytes.Resize(n);
  if (_position > n)
    _position = n;
}

Bool FileStream::SetBytes(const UChar* bytes, Int64 count)
{
  // A null pointer is accepted only with a count of 0.
  if (count < 0 || (count > 0 && !bytes))
    return false;
  // Filling a fresh array and then swapping leaves the stream unchanged when the copy fails.
  redov::BaseArray<UChar> copy;
  if (!copy.AppendBlock(bytes, count).IsOk())
    return false;
  _bytes.Swap(copy);
  _position = 0;
  return true;
}

Bool FileStream::WriteToFile(const String& path) const
{
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  const std::size_t size = static_cast<std::size_t>(_bytes.GetCount());
  // An empty stream writes an empty file; the result is true only when both the write and the
  // close succeed.
  const Bool written = size == 0 || std::fwrite(_bytes.GetFirst(), 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

Bool FileStream::ReadFromFile(const String& path)
{
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return false;
  redov::BaseArray<UChar> content;
  UChar buffer[4096];
  Bool ok = true;
  for (;;)
  {
    const std::size_t got = std::fread(buffer, 1, sizeof(buffer), file);
    if (got > 0 && !content.AppendBlock(buffer, static_cast<Int>(got)).IsOk())
    {
      ok = false;
      break;
    }
    // A short read ends the loop, and ferror tells the end of the file apart from a read error.
    if (got < sizeof(buffer))
    {
      ok = !std::ferror(file);
      break;
    }
  }
  std::fclose(file);
  // On failure, the old bytes and position are kept.
  if (!ok)
    return false;
  _bytes.Swap(content);
  _position = 0;
  return true;
}
