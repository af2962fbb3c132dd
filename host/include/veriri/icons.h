// Icons: a table of bitmaps by icon id, and the records the host fills from it.
#pragma once

#include "veriri/types.h"

// A bitmap stand-in: its size and the icon id it was made from.
class BaseBitmap
{
public:
  // A bitmap of width by height for icon id; null when memory runs out.
  static BaseBitmap* Alloc(Int32 width, Int32 height, Int32 iconId = NOTOK);
  // Frees a bitmap and clears the caller's pointer; null is fine.
  static void Free(BaseBitmap*& bitmap);
  // A copy of this bitmap, or null when memory runs out.
  BaseBitmap* GetClone() const;

  Int32 GetWidth() const { return _width; }
  Int32 GetHeight() const { return _height; }
  // The icon id the bitmap shows (NOTOK when none).
  Int32 GetIconId() const { return _iconId; }

  BaseBitmap(Int32 width, Int32 height, Int32 iconId) : _width(width), _height(height), _iconId(iconId) {}

private:
  Int32 _width = 0;
  Int32 _height = 0;
  Int32 _iconId = NOTOK;
};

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

// Enters a 32 by 32 icon under iconId (replacing an earlier one); false for iconId < 0 or
// out of memory.
Bool RegisterIcon(Int32 iconId);
// Removes the icon under iconId; false when none.
Bool UnregisterIcon(Int32 iconId);
// Fills data for the icon under iconId; false (data unchanged) when there is none.
Bool GetIcon(Int32 iconId, IconData* data);
// A new bitmap of the icon under iconId, owned by the caller; null when none or out of memory.
BaseBitmap* InitResourceBitmap(Int32 iconId);
