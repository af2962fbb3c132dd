// Library registry: a small fixed table of installed function tables.
#include "veriri/library.h"

#include <mutex>
#include <shared_mutex>

#include "hostlibraries.h"

namespace
{
struct InstalledLibrary
{
  Int32 id = 0;
  Int32 registration = 0;
  LibraryHeader* table = nullptr;
};

constexpr Int32 MAX_LIBRARIES = 64;
InstalledLibrary g_libraries[MAX_LIBRARIES];
// Lookups (made per value from parallel loops) share the lock; installs take it alone.
std::shared_mutex g_libraryMutex;
std::once_flag g_defaultsInstalled;

void EnsureDefaults()
{
  std::call_once(g_defaultsInstalled, [] { InstallHostLibraries(); });
}

// The installed library with the id, or null; the caller holds the lock.
InstalledLibrary* FindLocked(Int32 id)
{
  for (InstalledLibrary& library : g_libraries)
  {
    if (library.table && library.id == id)
      return &library;
  }
  return nullptr;
}

// Installs table as library id (replacing its table when installed); false for a table
// without a header or when every slot is taken. The caller holds the lock.
Bool InstallLocked(Int32 id, Int32 registration, LibraryHeader* table)
{
  if (!table || table->size < 8)
    return false;
  InstalledLibrary* slot = FindLocked(id);
  for (Int32 i = 0; !slot && i < MAX_LIBRARIES; ++i)
  {
    if (!g_libraries[i].table)
      slot = &g_libraries[i];
  }
  if (!slot)
    return false;
  *slot = InstalledLibrary{id, registration, table};
  return true;
}
} // namespace

void InstallHostLibraries()
{
  std::lock_guard<std::shared_mutex> lock(g_libraryMutex);
  (void)InstallLocked(LIBRARY_CHARACTER, 1, GetCharacterLibraryTable());
  (void)InstallLocked(LIBRARY_POINTANIMATION, 1, GetPointAnimationLibraryTable());
}

Bool InstallLibrary(Int32 id, Int32 registration, LibraryHeader* table)
{
  EnsureDefaults();
  std::lock_guard<std::shared_mutex> lock(g_libraryMutex);
  return InstallLocked(id, registration, table);
}

Bool RemoveLibrary(Int32 id)
{
  EnsureDefaults();
  std::lock_guard<std::shared_mutex> lock(g_libraryMutex);
  InstalledLibrary* library = FindLocked(id);
  if (!library)
    return false;
  *library = InstalledLibrary{};
  return true;
}

LibraryHeader* CheckLibrary(Int32 id, Int32 functionNumber)
{
  EnsureDefaults();
  std::shared_lock<std::shared_mutex> lock(g_libraryMutex);
  const InstalledLibrary* library = FindLocked(id);
  if (!library || functionNumber < 0 || library->table->size < 8 * functionNumber + 8)
    return nullptr;
  return library->table;
}

Int32 GetLibraryRegistration(Int32 id)
{
  EnsureDefaults();
  std::shared_lock<std::shared_mutex> lock(g_libraryMutex);
  const InstalledLibrary* library = FindLocked(id);
  return library ? library->registration : NOTOK;
}
