// MapSyncInfo and SelSyncInfo: the records that tie a mesh map or an extra mesh selection of a
// conversion state back to the host tag it was made from.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/result.h"
#include "veriri/basetag.h"
#include "veriri/nodelink.h"

// One tag (or tag part) carried as a mesh map.
struct MapSyncInfo
{
  redov::Int32 meshMapIndex = -1;   // index of the mesh map in the mesh object
  NodeLink* tagLink = nullptr;      // owned link to the tag; null when none could be allocated
  redov::Int32 tagIndex = -1;       // position of the tag in the object's tag list, -1 when not recorded
  redov::Int32 tagType = 0;         // host type id of the tag
  redov::Int32 index = -1;          // joint, morph or subdivision-weight part index (kind dependent)
  redov::Int32 morphNodeIndex = -1; // morph node index of a pose-morph record
  redov::Int32 morphDataType = 0;   // MORPHDATATYPE of a pose-morph record (0: none)
  redov::Int32 dataIndex = -1;      // data index of a pose-morph record
  redov::Int32 dataSubIndex = -1;   // data sub-index of a pose-morph record

  // Stores the four numbers and points the link at tag (when the record has a link). Always succeeds.
  redov::Result<void> Set(redov::Int32 meshMapIndexIn, BaseTag* tag, redov::Int32 tagIndexIn, redov::Int32 tagTypeIn,
                          redov::Int32 indexIn);

  // Stores the seven numbers of a pose-morph record and points the link at tag; tagIndex is kept.
  // Always succeeds.
  redov::Result<void> SetMorph(redov::Int32 meshMapIndexIn, BaseTag* tag, redov::Int32 tagTypeIn, redov::Int32 indexIn,
                               redov::Int32 morphNodeIndexIn, redov::Int32 morphDataTypeIn, redov::Int32 dataIndexIn,
                               redov::Int32 dataSubIndexIn);
};

// One selection tag carried as an extra mesh selection.
struct SelSyncInfo
{
  redov::Int64 selectionIndex = 0; // index in the mesh's vertex, edge or polygon selection list (by tagType)
  NodeLink* tagLink = nullptr;     // owned link to the selection tag; null when none could be allocated
  redov::Int32 tagIndex = -1;      // position of the tag in the object's tag list
  redov::Int32 tagType = 0;        // 5674 point, 5701 edge or 5673 polygon selection
};

// A new MapSyncInfo with the defaults and its own link; null when the record or its link cannot be
// allocated (nothing is left behind then).
MapSyncInfo* AllocMapSyncInfo();

// A new SelSyncInfo with the defaults and its own link; null when the record or its link cannot be
// allocated (nothing is left behind then).
SelSyncInfo* AllocSelSyncInfo();

// Points the record's link at nothing, frees the link and the record, and clears the pointer.
void FreeSyncInfo(MapSyncInfo*& record);
void FreeSyncInfo(SelSyncInfo*& record);

// Points record's link at node (nothing when the record has no link).
template <typename RECORD>
void SetSyncInfoLink(RECORD& record, BaseList2D* node)
{
  if (record.tagLink)
    record.tagLink->SetLink(node);
}

// Frees the records of an array from the last to the first, then the array's memory.
template <typename RECORD>
void ResetSyncInfoArray(redov::BaseArray<RECORD*>& records)
{
  for (redov::Int i = records.GetCount() - 1; i >= 0; --i)
    FreeSyncInfo(records[i]);
  records.Free();
}
