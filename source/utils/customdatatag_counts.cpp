// CustomDataTagData: the size of the storage, as the library's table sets and reports it and as it
// follows the object's count changes (the builds that carry the whole custom data subsystem).
#include <algorithm>
#include <limits>

#include "customdatatag.h"
#include "redov/core/assert.h"
#include "zoradero_build.h"

// The unit compiles only in builds whose custom data part is FULL; in any other build this
// assertion stops compilation with the message below.
static_assert(zoradero_build::THIS_BUILD.customData == zoradero_build::CustomDataPart::FULL,
              "the tag class and the library's table belong only to builds with all of custom data");

namespace
{
constexpr Int32 MODE_VERTEX = static_cast<Int32>(CUSTOMDATATAG_MODE::VERTEX);
constexpr Int32 MODE_POLYVERTEX = static_cast<Int32>(CUSTOMDATATAG_MODE::POLYVERTEX);
} // namespace

redov::Result<void> CustomDataTagData::SetElementCount(Int64 count)
{
  // The count is in elements (points or polygons), not entries; negatives and anything above the
  // Int32 maximum are refused before the storage is touched.
  if (count < 0 || count > std::numeric_limits<Int32>::max())
    return redov::IllegalArgumentError(
      redov::FormatString("CustomDataTagData::SetElementCount: invalid count @", count));
  // Polygon-vertex storage keeps four entries per polygon, so 10 polygons resize it to 40 entries;
  // any other mode resizes to the count itself.
  return _data.Resize(_mode == MODE_POLYVERTEX ? count * 4 : count);
}

Int64 CustomDataTagData::GetElementCount() const
{
  const Int64 entries = _data.GetCount();
  // A negative entry count from the storage is reported as -1.
  if (entries < 0)
    return -1;
  // This is the inverse of SetElementCount: 40 entries in polygon-vertex mode report 10 elements.
  return _mode == MODE_VERTEX ? entries : entries / 4;
}

redov::Result<void> CustomDataTagData::ApplyCountChange(const VariableChanged& change, Bool perCorner)
{
  if (change.newCount < 0)
    return redov::IllegalArgumentError(
      redov::FormatString("CustomDataTagData::ApplyCountChange: invalid new count @", change.newCount));
  // Storage that was never initialised has nothing to follow, so the change is accepted with no
  // effect.
  if (!_data.IsInitialized())
    return redov::OK;
  if (change.newCount == 0)
    return _data.Resize(0);
  const Int64 currentCount = GetElementCount();
  // The count is unchanged and there is no remap, so there is nothing to move.
  if (change.newCount == currentCount && !change.map)
    return redov::OK;
  // The remap is indexed by old element, so it has to describe the storage as it stands now; a
  // mismatch stops the program.
  if (change.map && change.oldCount != currentCount)
    redov::CriticalStop("Stop: Current data count is different then the passed old count in variable changes, Data "
                        "is corrupted.",
                        __FILE__, __LINE__);

  const Int64 perElement = _mode != MODE_VERTEX ? 4 : 1;
  redov::MeshMapContainer changed;
  // The change is built on a copy, so a failed copy, resize or entry copy leaves _data as it was.
  RETURN_IF_ERROR(changed.CopyFrom(_data));
  RETURN_IF_ERROR(changed.Resize(change.newCount * perElement));
  if (change.map)
  {
    ASSIGN_OR_RETURN(const redov::MeshMap* oldMap, _data.GetMeshMap());
    ASSIGN_OR_RETURN(redov::MeshMap * newMap, changed.GetWritableMeshMap());
    const Int64 walkCount = std::min<Int64>(change.oldCount, currentCount);
    const Int64 cornerCount = perCorner ? 4 : 1;
    for (Int64 i = 0; i < walkCount; ++i)
    {
      // map[i] is the new index of old element i; a negative or out-of-range index drops that
      // element. For example, with perCorner true, map[2] = 0 copies entries 8..11 to entries
      // 0..3.
      const Int64 j = change.map[i];
      if (j < 0 || j >= change.newCount)
        continue;
      for (Int64 k = 0; k < cornerCount; ++k)
        RETURN_IF_ERROR(CopyEntry(*newMap, j * cornerCount + k, *oldMap, i * cornerCount + k));
    }
  }
  // The new storage replaces the old one only after every copy has succeeded.
  _data = std::move(changed);
  return redov::OK;
}
