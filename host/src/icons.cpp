// Icon table: one 32 by 32 bitmap per registered icon id.
#include "veriri/icons.h"

#include "redov/core/hashmap.h"
#include "veriri/hostalloc.h"

namespace
{
constexpr Int32 ICON_SIZE = 32;

// Registered icons by id; each owns its bitmap.
struct IconTable
{
  redov::HashMap<Int32, BaseBitmap*> bitmaps;
  ~IconTable()
  {
    for (auto& entry : bitmaps)
      BaseBitmap::Free(entry.GetValue());
  }
};

IconTable& GetIconTable()
{
  static IconTable table;
  return table;
}
} // namespace

BaseBitmap* BaseBitmap::Alloc(Int32 width, Int32 height, Int32 iconId)
{
  return HostNew<BaseBitmap>(width, height, iconId);
}

void BaseBitmap::Free(BaseBitmap*& bitmap)
{
  HostDelete(bitmap);
  bitmap = nullptr;
}

BaseBitmap* BaseBitmap::GetClone() const { return Alloc(_width, _height, _iconId); }

Bool RegisterIcon(Int32 iconId)
{
  if (iconId < 0)
    return false;
  BaseBitmap* bitmap = BaseBitmap::Alloc(ICON_SIZE, ICON_SIZE, iconId);
  if (!bitmap)
    return false;
  (void)UnregisterIcon(iconId);
  if (GetIconTable().bitmaps.Set(iconId, bitmap).IsError())
  {
    BaseBitmap::Free(bitmap);
    return false;
  }
  return true;
}

Bool UnregisterIcon(Int32 iconId)
{
  BaseBitmap** bitmap = GetIconTable().bitmaps.Find(iconId);
  if (!bitmap)
    return false;
  BaseBitmap::Free(*bitmap);
  return GetIconTable().bitmaps.Erase(iconId);
}

Bool GetIcon(Int32 iconId, IconData* data)
{
  BaseBitmap* const* bitmap = GetIconTable().bitmaps.Find(iconId);
  if (!bitmap || !data)
    return false;
  *data = IconData{*bitmap, 0, 0, (*bitmap)->GetWidth(), (*bitmap)->GetHeight()};
  return true;
}

BaseBitmap* InitResourceBitmap(Int32 iconId)
{
  BaseBitmap* const* bitmap = GetIconTable().bitmaps.Find(iconId);
  return bitmap ? (*bitmap)->GetClone() : nullptr;
}
