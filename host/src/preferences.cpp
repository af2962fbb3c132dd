// Host preferences and the console line log.
#include "veriri/preferences.h"

#include <mutex>

namespace
{
// Appending and clearing console lines take this lock.
std::mutex g_consoleMutex;

redov::BaseArray<String>& ConsoleLines()
{
  static redov::BaseArray<String> lines;
  return lines;
}
} // namespace

BaseContainer* GetPreferencesContainer()
{
  // One container is made on the first call, and every caller gets the same pointer.
  static BaseContainer preferences;
  return &preferences;
}

void PrintConsoleLine(const String& line)
{
  std::lock_guard<std::mutex> lock(g_consoleMutex);
  (void)ConsoleLines().Append(line);
}

const redov::BaseArray<String>& GetConsoleLines() { return ConsoleLines(); }

void ClearConsole()
{
  std::lock_guard<std::mutex> lock(g_consoleMutex);
  ConsoleLines().Reset();
}
