// The tables of registered custom data tag classes.
#include "customdatatag_tables.h"

namespace
{
// Both tables are module-wide and reached only through the functions below: registration fills
// them through the Get accessors, and the Find functions give the storage read access.
redov::HashMap<redov::Id, CustomDataTagClassEntry> g_customDataTagClasses;
redov::HashMap<Int32, redov::Id> g_customDataTagPluginIds;
} // namespace

redov::HashMap<redov::Id, CustomDataTagClassEntry>& GetCustomDataTagClasses() { return g_customDataTagClasses; }

redov::HashMap<Int32, redov::Id>& GetCustomDataTagPluginIds() { return g_customDataTagPluginIds; }

const CustomDataTagClassEntry* FindCustomDataTagClass(const redov::Id& classId)
{
  // Null for a class id that was never inserted.
  return g_customDataTagClasses.Find(classId);
}

const redov::Id* FindCustomDataTagPluginClassId(Int32 pluginId) { return g_customDataTagPluginIds.Find(pluginId); }
