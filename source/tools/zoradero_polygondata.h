// ZoraderoPolygonData: the engine's record of one source polygon (its copies, whether it is processed).
#pragma once

#include "tools/zoradero_copylist.h"

struct ZoraderoPolygonData
{
  redov::Int32 _polygon = -1;             // index of the source polygon
  ZoraderoCopyList _copies;         // entry 0 is the offset polygon (-1 until made); entry 1 is unused
  redov::Bool _selected = false;          // the polygon is processed

  // Sets the polygon index and appends -1 twice; fails only for lack of memory.
  redov::Result<void> Init(redov::Int32 polygon);

  // Copies index, flag and the copy list of other; copying onto itself does nothing.
  redov::Result<void> CopyFrom(const ZoraderoPolygonData& other);
};
