// The function tables of the host's own libraries.
#pragma once

#include "veriri/library.h"

// The character animation library table (1019742).
LibraryHeader* GetCharacterLibraryTable();
// The point-level animation library table (100004811).
LibraryHeader* GetPointAnimationLibraryTable();
