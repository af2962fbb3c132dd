// The thickening command's named settings: their declarations, reading and writing.
#include "tools/zoradero_command_settings.h"

#include "redov/command/attribute.h"
#include "zoradero_build.h"

using namespace redov;

namespace
{
// Declares the thickening command's eight named settings at load time and reads and writes them on
// command data. Every read goes through ReadSetting, so a missing or mistyped value falls back
// first to the description default and then to the declared constant. The selection setting falls
// back to a null array, which GetSelectionNumbers turns into an empty list meaning the whole mesh.
// Every write refuses null data with a null-pointer error before touching the dictionary.
constexpr const char* MODULE_ID = zoradero_build::MODULE_ID;

// The eight settings, declared with their value types and declared defaults when the module loads.
const AttributeDeclaration g_offsetLength(MODULE_ID, SETTING_OFFSETLENGTH, DATA_TYPE::FLOAT64,
                                          Data(DEFAULT_OFFSETLENGTH));
const AttributeDeclaration g_keepSource(MODULE_ID, SETTING_KEEPSOURCE, DATA_TYPE::BOOL, Data(DEFAULT_KEEPSOURCE));
const AttributeDeclaration g_createOffsetPoly(MODULE_ID, SETTING_CREATEOFFSETPOLY, DATA_TYPE::BOOL,
                                              Data(DEFAULT_CREATEOFFSETPOLY));
const AttributeDeclaration g_createCaps(MODULE_ID, SETTING_CREATECAPS, DATA_TYPE::BOOL, Data(DEFAULT_CREATECAPS));
const AttributeDeclaration g_forceParallelBorders(MODULE_ID, SETTING_FORCEPARALLELBORDERS, DATA_TYPE::BOOL,
                                                  Data(DEFAULT_FORCEPARALLELBORDERS));
const AttributeDeclaration g_parallelExtrude(MODULE_ID, SETTING_PARALLELEXTRUDE, DATA_TYPE::BOOL,
                                             Data(DEFAULT_PARALLELEXTRUDE));
// No default Data is given here, so a read with nothing stored yields a null array reference.
const AttributeDeclaration g_polygonSelections(MODULE_ID, SETTING_POLYGONSELECTIONS, DATA_TYPE::UINT32_ARRAY);
const AttributeDeclaration g_usingToolIds(MODULE_ID, SETTING_USINGTOOLIDS, DATA_TYPE::BOOL, Data(DEFAULT_USINGTOOLIDS));
} // namespace

// Each field is read on its own. An offset stored as, say, an Int32 is not converted: it reads as
// the description default or 25.0, while the flags still read normally.
CommandThickenValues ReadCommandThickenValues(const DataDictionaryObjectInterface& data)
{
  CommandThickenValues values;
  values.offset = ReadSetting(data, SETTING_OFFSETLENGTH, DEFAULT_OFFSETLENGTH);
  values.keepSource = ReadSetting(data, SETTING_KEEPSOURCE, DEFAULT_KEEPSOURCE);
  values.createOffsetPolygons = ReadSetting(data, SETTING_CREATEOFFSETPOLY, DEFAULT_CREATEOFFSETPOLY);
  values.createCaps = ReadSetting(data, SETTING_CREATECAPS, DEFAULT_CREATECAPS);
  values.forceParallelBorders = ReadSetting(data, SETTING_FORCEPARALLELBORDERS, DEFAULT_FORCEPARALLELBORDERS);
  values.parallelExtrude = ReadSetting(data, SETTING_PARALLELEXTRUDE, DEFAULT_PARALLELEXTRUDE);
  return values;
}

Bool ReadUsingToolIds(const DataDictionaryObjectInterface& data)
{
  return ReadSetting(data, SETTING_USINGTOOLIDS, DEFAULT_USINGTOOLIDS);
}

UInt32ArrayRef ReadSelectionNumbers(const DataDictionaryObjectInterface& data)
{
  return ReadSetting(data, SETTING_POLYGONSELECTIONS, UInt32ArrayRef());
}

// The span views the array's own storage, so it stays valid only while that array is held and
// unchanged.
CommandSelectionNumbers GetSelectionNumbers(const UInt32ArrayRef& numbers)
{
  if (!numbers)
    return {};
  return CommandSelectionNumbers(numbers->begin(), std::size_t(numbers->GetCount()));
}

Result<void> WriteSetting(DataDictionaryObjectInterface* data, const char* id, Data value)
{
  // The function name is passed as text so the two write helpers share one message format.
  if (!data)
    return NullptrError(FormatString("@: command data is nullptr", "WriteSetting"));
  return data->SetData(Id(id), std::move(value));
}

Result<void> WriteSelectionNumbers(DataDictionaryObjectInterface* data, CommandSelectionNumbers numbers)
{
  if (!data)
    return NullptrError(FormatString("@: command data is nullptr", "WriteSelectionNumbers"));
  // A failed allocation returns before the store, so any earlier value under the key is left in
  // place.
  ASSIGN_OR_RETURN(UInt32ArrayRef array, NewDataArray(numbers.data(), Int(numbers.size())));
  return data->SetData(Id(SETTING_POLYGONSELECTIONS), Data(std::move(array)));
}
