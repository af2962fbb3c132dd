// CustomDataTagData: the stored form in document files. Fields in order: mode (Int32, 0 or
// 1), entry count (Int64: points, or four times the polygons), the class id (String), then
// each entry's value as the data class writes it.
#include <algorithm>
#include <limits>

#include "customdatatag.h"
#include "veriri/filestream.h"
#include "zoradero_build.h"

static_assert(zoradero_build::THIS_BUILD.customData == zoradero_build::CustomDataPart::FULL,
              "the tag class, its registration and the library's table belong only to builds with all of custom data");

namespace
{
constexpr Int32 MODE_VERTEX = static_cast<Int32>(CUSTOMDATATAG_MODE::VERTEX);
constexpr Int32 MODE_POLYVERTEX = static_cast<Int32>(CUSTOMDATATAG_MODE::POLYVERTEX);

// True when the header fields describe a storage this tag can hold.
Bool IsValidHeader(Int32 mode, Int64 entryCount)
{
  if (mode != MODE_VERTEX && mode != MODE_POLYVERTEX)
    return false;
  if (entryCount < 0 || entryCount > std::numeric_limits<Int32>::max())
    return false;
  return mode == MODE_VERTEX || entryCount % 4 == 0;
}
} // namespace

Bool CustomDataTagData::Read(BaseList2D* node, FileStream& stream, Int32 level)
{
  Int32 mode = 0;
  Int64 entryCount = 0;
  String classText;
  if (!stream.ReadInt32(&mode) || !stream.ReadInt64(&entryCount) || !stream.ReadString(&classText))
    return false;
  if (!IsValidHeader(mode, entryCount))
    return false;
  redov::Result<PreparedData> prepared = PrepareData(node, redov::Id(classText), 0, mode);
  if (prepared.IsError())
    return false;

  // Values are read into the prepared storage: a damaged value leaves the tag as it was. The
  // storage grows with the values actually read, so a damaged count cannot claim memory the
  // stream does not back.
  PreparedData& read = prepared.GetValue();
  for (Int64 i = 0; i < entryCount; ++i)
  {
    if (i == read.data.GetCount() && read.data.Resize(std::min(entryCount, std::max<Int64>(2 * i, 1024))).IsError())
      return false;
    redov::Result<redov::MeshMap*> map = read.data.GetWritableMeshMap();
    redov::Result<redov::GenericVertex> slot =
      map.IsOk() ? map.GetValue()->GetWritableVertex(i) : redov::Result<redov::GenericVertex>(map.GetError());
    void* value = slot.IsOk() ? slot.GetValue().GetWritableJoinedValue() : nullptr;
    if (!value || read.dataClass->Read(value, stream, level).IsError())
      return false;
  }
  CommitData(std::move(read));
  return TagData::Read(node, stream, level);
}

Bool CustomDataTagData::Write(const BaseList2D* node, FileStream& stream) const
{
  if (!_dataClass || !_data.IsInitialized())
    return false;
  redov::Result<const redov::MeshMap*> map = _data.GetMeshMap();
  if (map.IsError())
    return false;
  const Int64 entryCount = _data.GetCount();
  if (!stream.WriteInt32(_mode) || !stream.WriteInt64(entryCount) ||
      !stream.WriteString(_dataClass->GetClassId().ToString()))
    return false;

  // Every entry is written, so the count above always matches; an entry without a value of
  // its own (no slot) is written as the class default.
  const void* defaultValue = map.GetValue()->GetLayout()._defaultValue;
  for (Int64 i = 0; i < entryCount; ++i)
  {
    redov::Result<redov::ConstGenericVertex> slot = map.GetValue()->GetVertex(i);
    const void* value = slot.IsOk() ? slot.GetValue().GetJoinedValue() : nullptr;
    if (_dataClass->Write(value ? value : defaultValue, stream).IsError())
      return false;
  }
  return TagData::Write(node, stream);
}
