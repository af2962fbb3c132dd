/*
 * Reads the switches for the conversion's console dumps, from the host preferences' debug
 * container or, in builds with dumpSwitchInModelingOptions, from the document's modeling options.
 */
#include "utils/debugpreferences.h"

#include "redov/core/string.h"
#include "veriri/basedocument.h"
#include "veriri/preferences.h"
#include "zoradero_build.h"

redov::Bool IsConversionDumpEnabled(redov::Int32 which)
{
  BaseContainer* preferences = GetPreferencesContainer();
  BaseContainer* debug = preferences ? preferences->GetContainerInstance(PREFS_DEBUG) : nullptr;
  // The id check rejects a container stored under PREFS_DEBUG that carries another id; every
  // missing piece reads as false.
  return debug && debug->GetId() == PREFS_DEBUG && debug->GetBool(PREFS_DEBUG_ENABLE) && debug->GetBool(which);
}

namespace
{
// True when the modeling options hold the master switch and the switch that stands for which.
redov::Bool ModelingOptionsSwitch(const BaseContainer& options, redov::Int32 which)
{
  // Any which other than PREFS_DEBUG_TAGS selects the translation switch.
  const redov::Int32 optionsSwitch =
    which == PREFS_DEBUG_TAGS ? MODELINGOPTIONS_DEBUG_TAGS : MODELINGOPTIONS_DEBUG_TRANSLATION;
  return options.GetBool(MODELINGOPTIONS_DEBUG_ENABLE) && options.GetBool(optionsSwitch);
}
} // namespace

redov::Bool IsConversionDumpOn(const BaseDocument* doc, redov::Int32 which)
{
  // Builds that read the host preferences stop here and never look at doc.
  if constexpr (!zoradero_build::THIS_BUILD.dumpSwitchInModelingOptions)
    return IsConversionDumpEnabled(which);
  const BaseContainer* options = doc ? doc->GetModelingOptions() : nullptr;
  return options && ModelingOptionsSwitch(*options, which);
}

redov::Result<redov::Bool> ConversionDumpSwitch(const BaseDocument* doc, redov::Int32 which, const char* failureFormat,
                                                const char* function)
{
  if constexpr (!zoradero_build::THIS_BUILD.dumpSwitchInModelingOptions)
    return IsConversionDumpEnabled(which);
  // No document means off, not an error; only a document without modeling options fails, a case
  // IsConversionDumpOn treats as off.
  if (!doc)
    return false;
  const BaseContainer* options = doc->GetModelingOptions();
  if (!options)
    return redov::UnknownError(redov::FormatString(failureFormat, function));
  return ModelingOptionsSwitch(*options, which);
}
