// Registry of host libraries: function tables installed under an id and looked up with a
// size check, so that a caller uses function n only when the table reaches it.
#pragma once

#include "veriri/types.h"

// Head of every library table: a header value and the table's size in bytes, followed by
// 64-bit function addresses (function n at byte 8 + 8 * (n - 1)).
struct LibraryHeader
{
  Int32 header = 0;
  Int32 size = 0;
};

// Installs a table under a library id and registration number, replacing an earlier one;
// false for a null table or a size below 8. The table must outlive its installation.
Bool InstallLibrary(Int32 id, Int32 registration, LibraryHeader* table);
// Removes the table under id; false when none is installed.
Bool RemoveLibrary(Int32 id);
// The table under id when it holds function n (size >= 8 * n + 8), else null.
LibraryHeader* CheckLibrary(Int32 id, Int32 functionNumber);
// The registration number of the table under id, or NOTOK.
Int32 GetLibraryRegistration(Int32 id);
// Installs the host's own libraries (character animation, point-level animation); done
// once at load, callable again by tests after removing one.
void InstallHostLibraries();

// Function n of table as a pointer of type FN (null when the table does not reach it).
template <typename FN>
FN GetLibraryFunction(Int32 id, Int32 functionNumber)
{
  LibraryHeader* table = CheckLibrary(id, functionNumber);
  if (!table)
    return nullptr;
  void** slots = reinterpret_cast<void**>(reinterpret_cast<char*>(table) + 8);
  return reinterpret_cast<FN>(slots[functionNumber - 1]);
}
