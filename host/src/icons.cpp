// Icon table: one bitmap per registered icon id, owned by the table.
#include "veriri/icons.h"

#include "redov/core/hashmap.h"
#include "veriri/hostalloc.h"

namespace
{
// Registered icons by id.
struct IconTable
{
  // Holds at most one bitmap per id, because RegisterIcon unregisters the id before it stores the
  // new bitmap; the table owns every bitmap it holds.
  redov::HashMap<Int32, BaseBitmap*> bitmaps;
  // Runs when the function-local static table is destroyed at program exit, deleting each bitmap
  // still registered.
  ~IconTable()
  {
    for (auto& entry : bitmaps)
      HostDelete(entry.GetValue());
  }
};

IconTable& GetIconTable()
{
  static IconTable table;
  return table;
}
} // namespace

// Negative ids are refused; otherwise a new empty bitmap replaces the id's earlier one, which is
// deleted first; if storing fails, the new bitmap is deleted too and the id ends up with no icon.
Bool RegisterIcon(Int32 iconId)
{
  if (iconId < 0)
    return false;
  BaseBitmap* bitmap = HostNew<BaseBitmap>();
  if (!bitmap)
    return false;
  (void)UnregisterIcon(iconId);
  if (GetIconTable().bitmaps.Set(iconId, bitmap).IsError())
  {
    HostDelete(bitmap);
    return false;
  }
  return true;
}

Bool UnregisterIcon(Int32 iconId)
{
  BaseBitmap** bitmap = GetIconTable().bitmaps.Find(iconId);
  if (!bitmap)
    return false;
  HostDelete(*bitmap);
  return GetIconTable().bitmaps.Erase(iconId);
}

// False for an unknown id or null data; otherwise data covers the bitmap from corner 0,0 as an
// ICON_SIZE square.
Bool GetIcon(Int32 iconId, IconData* data)
{
  const BaseBitmap* bitmap = GetIconBitmap(iconId);
  if (!bitmap || !data)
    return false;
  *data = IconData{bitmap, 0, 0, ICON_SIZE, ICON_SIZE};
  return true;
}

const BaseBitmap* GetIconBitmap(Int32 iconId)
{
  BaseBitmap* const* bitmap = GetIconTable().bitmaps.Find(iconId);
  return bitmap ? *bitmap : nullptr;
}
