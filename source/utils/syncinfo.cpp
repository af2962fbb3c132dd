/*
 * Fills MapSyncInfo records, and allocates and frees MapSyncInfo and SelSyncInfo records together
 * with the NodeLink each one owns. On allocation a record gets a fresh link, and the record is
 * deleted again if the link cannot be made. On freeing, the link's target is cleared, then the
 * link and the record are released, and the caller's pointer is set to null.
 */
#include "utils/syncinfo.h"

#include "veriri/hostalloc.h"

using namespace redov;

Result<void> MapSyncInfo::Set(Int32 meshMapIndexIn, BaseTag* tag, Int32 tagIndexIn, Int32 tagTypeIn, Int32 indexIn)
{
  meshMapIndex = meshMapIndexIn;
  tagIndex = tagIndexIn;
  tagType = tagTypeIn;
  index = indexIn;
  // This runs after the numbers are stored, so a record without a link still keeps its numbers but
  // points at nothing.
  SetSyncInfoLink(*this, tag);
  return OK;
}

Result<void> MapSyncInfo::SetMorph(Int32 meshMapIndexIn, BaseTag* tag, Int32 tagTypeIn, Int32 indexIn,
                                   Int32 morphNodeIndexIn, Int32 morphDataTypeIn, Int32 dataIndexIn,
                                   Int32 dataSubIndexIn)
{
  meshMapIndex = meshMapIndexIn;
  tagType = tagTypeIn;
  index = indexIn;
  morphNodeIndex = morphNodeIndexIn;
  morphDataType = morphDataTypeIn;
  dataIndex = dataIndexIn;
  dataSubIndex = dataSubIndexIn;
  SetSyncInfoLink(*this, tag);
  return OK;
}

namespace
{

// A new record of RECORD with its own link, or null when either allocation fails.
template <typename RECORD>
RECORD* AllocRecordWithLink()
{
  RECORD* record = HostNew<RECORD>();
  if (!record)
    return nullptr;
  record->tagLink = NodeLink::Alloc();
  if (!record->tagLink)
  {
    HostDelete(record);
    return nullptr;
  }
  return record;
}

// Clears and frees the record's link, then the record itself.
template <typename RECORD>
void FreeRecordWithLink(RECORD*& record)
{
  if (!record)
    return;
  SetSyncInfoLink(*record, nullptr);
  NodeLink::Free(record->tagLink);
  HostDelete(record);
  // Nulling the caller's pointer makes a second call return at once through the null check at the
  // start.
  record = nullptr;
}

} // namespace

MapSyncInfo* AllocMapSyncInfo() { return AllocRecordWithLink<MapSyncInfo>(); }

SelSyncInfo* AllocSelSyncInfo() { return AllocRecordWithLink<SelSyncInfo>(); }

void FreeSyncInfo(MapSyncInfo*& record) { FreeRecordWithLink(record); }

void FreeSyncInfo(SelSyncInfo*& record) { FreeRecordWithLink(record); }
