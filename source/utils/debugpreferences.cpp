#include "utils/debugpreferences.h"

#include "veriri/preferences.h"

redov::Bool IsConversionDumpEnabled(redov::Int32 which)
{
  BaseContainer* preferences = GetPreferencesContainer();
  BaseContainer* debug = preferences ? preferences->GetContainerInstance(PREFS_DEBUG) : nullptr;
  return debug && debug->GetId() == PREFS_DEBUG && debug->GetBool(PREFS_DEBUG_ENABLE) && debug->GetBool(which);
}
