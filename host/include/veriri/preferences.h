// Host preferences container and console output.
#pragma once

#include "redov/core/basearray.h"
#include "veriri/basecontainer.h"

// Debug switches of the preferences sub-container PREFS_DEBUG (22010).
inline constexpr Int32 PREFS_DEBUG_ENABLE = 1002;
inline constexpr Int32 PREFS_DEBUG_TAGS = 1004;
inline constexpr Int32 PREFS_DEBUG_TRANSLATION = 1005;

// The host's preferences container (holds sub-container 22010 once a test sets it).
BaseContainer* GetPreferencesContainer();
// Prints one line on the host console.
void PrintConsoleLine(const String& line);
// The console lines printed so far, oldest first.
const redov::BaseArray<String>& GetConsoleLines();
// Empties the console.
void ClearConsole();
