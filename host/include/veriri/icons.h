// Icons: a table of bitmaps by icon id, and the records the host fills from it.
#pragma once

#include "veriri/resource.h"

// Where an icon lies: the bitmap that holds it and its rectangle.
struct IconData
{
  const BaseBitmap* bmp = nullptr;
  Int32 x = 0;
  Int32 y = 0;
  Int32 w = 0;
  Int32 h = 0;
};

// Message data of MSG_GETCUSTOMICON: the icon record to fill and whether it was filled.
struct GetCustomIconData
{
  IconData* dat = nullptr;
  Bool filled = false;
};

// Size of every icon of the table.
inline constexpr Int32 ICON_SIZE = 32;

// Enters an icon under iconId (replacing an earlier one); false for iconId < 0 or out of memory.
Bool RegisterIcon(Int32 iconId);
// Removes the icon under iconId; false when none.
Bool UnregisterIcon(Int32 iconId);
// Fills data for the icon under iconId; false (data unchanged) when there is none.
Bool GetIcon(Int32 iconId, IconData* data);
// The bitmap of the icon under iconId (owned by the table), or null when there is none.
const BaseBitmap* GetIconBitmap(Int32 iconId);
