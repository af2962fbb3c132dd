// The thickening command's named settings: their declared defaults, the rule by which a value is
// read from command data, and the typed writes of the conversion and the delegation.
#pragma once

#include "redov/command/datadescription.h"
#include "redov/command/datadictionary.h"
#include "tools/zoradero_command_ids.h"
#include "tools/zoradero_command_steps.h"

// Declared defaults, used when neither the command data nor a data description has a value of the
// setting's type. "net.zoradero.settings.polygonselections" has none: it reads as an empty list.
inline constexpr redov::Float64 DEFAULT_OFFSETLENGTH = 25.0;
inline constexpr redov::Bool DEFAULT_KEEPSOURCE = true;
inline constexpr redov::Bool DEFAULT_CREATEOFFSETPOLY = true;
inline constexpr redov::Bool DEFAULT_CREATECAPS = true;
inline constexpr redov::Bool DEFAULT_FORCEPARALLELBORDERS = false;
inline constexpr redov::Bool DEFAULT_PARALLELEXTRUDE = false;
inline constexpr redov::Bool DEFAULT_USINGTOOLIDS = false;

// The value of setting id in data: the stored value when it is a T, else the default of the
// setting's data description when that is a T, else declaredDefault. A value of another type is
// never converted (it counts as absent). Never fails.
template <redov::DataValue T>
T ReadSetting(const redov::DataDictionaryObjectInterface& data, const char* id, T declaredDefault)
{
  const redov::Id key(id);
  const redov::Result<redov::Data> stored = data.GetData(key);
  if (stored.IsOk() && stored->Is<T>())
    return *stored->Get<T>();
  const redov::Result<redov::Data> described = redov::GetDataDescriptionDefault(key);
  if (described.IsOk() && described->Is<T>())
    return *described->Get<T>();
  return declaredDefault;
}

// The offset length and the five flags, each by the reading rule.
CommandThickenValues ReadCommandThickenValues(const redov::DataDictionaryObjectInterface& data);

// Whether the conversion reads the tool's parameter ids (true) or the generator's (false, also when
// nothing says).
redov::Bool ReadUsingToolIds(const redov::DataDictionaryObjectInterface& data);

// The polygon-selection numbers by the reading rule; a null reference stands for the empty list.
redov::UInt32ArrayRef ReadSelectionNumbers(const redov::DataDictionaryObjectInterface& data);

// The numbers of a selection array (none for a null reference).
CommandSelectionNumbers GetSelectionNumbers(const redov::UInt32ArrayRef& numbers);

// Stores value under setting id in data; the null-pointer error for missing data, else the store's error.
redov::Result<void> WriteSetting(redov::DataDictionaryObjectInterface* data, const char* id, redov::Data value);

// Stores numbers as a new UInt32 array under "net.zoradero.settings.polygonselections"; the
// null-pointer error for missing data, out of memory, or the store's error.
redov::Result<void> WriteSelectionNumbers(redov::DataDictionaryObjectInterface* data, CommandSelectionNumbers numbers);
