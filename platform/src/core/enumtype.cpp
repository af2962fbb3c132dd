/*
 * Builds enumeration data types from a name, a byte width, a flag-set marker, an array of values
 * and a packed list of names. Names and values are kept in parallel arrays, which FindName and
 * FindValue search to return the shared index. Creation checks every input and returns an error
 * instead of a type on any mismatch.
 */
#include "redov/core/enumtype.h"

#include <cstring>

namespace redov
{

namespace
{
// The DataType of an integer of width bytes named name; an empty type for other widths.
DataType MakeIntegerType(const String& name, Int32 width)
{
  // Only widths 1, 2, 4 and 8 map to an integer type; CreateEnumDataType rejects other widths
  // before calling this.
  switch (width)
  {
    case 1: return MakeDataType<std::int8_t>(name.c_str());
    case 2: return MakeDataType<Int16>(name.c_str());
    case 4: return MakeDataType<Int32>(name.c_str());
    case 8: return MakeDataType<Int64>(name.c_str());
    default: return DataType();
  }
}

// True when value can be stored in width bytes, read as signed or as unsigned.
Bool FitsWidth(Int64 value, Int32 width)
{
  // Example: width 1 accepts -128 to 255, covering both the signed and the unsigned byte range;
  // width 8 accepts any Int64.
  if (width == 8)
    return true;
  const Int bits = 8 * Int(width);
  return value >= -(Int64(1) << (bits - 1)) && value < (Int64(1) << bits);
}
} // namespace

Int EnumDataType::FindName(std::string_view name) const
{
  // Linear search: the first match wins, and InvalidIndex means no match.
  for (Int i = 0; i < _names.GetCount(); ++i)
  {
    if (_names[i] == name)
      return i;
  }
  return InvalidIndex;
}

Int EnumDataType::FindValue(Int64 value) const
{
  for (Int i = 0; i < _values.GetCount(); ++i)
  {
    if (_values[i] == value)
      return i;
  }
  return InvalidIndex;
}

Result<StrongRef<EnumDataType>> CreateEnumDataType(std::string_view name, Int32 width, Bool isFlagSet,
                                                   const Int64* values, Int valueCount, const char* names)
{
  if (name.empty() || !names || (valueCount > 0 && !values) || valueCount < 0)
    return IllegalArgumentError(FormatString("@: missing name, values or names", "CreateEnumDataType"));
  if (width != 1 && width != 2 && width != 4 && width != 8)
    return IllegalArgumentError(FormatString("@: width @ of @ is not 1, 2, 4 or 8", "CreateEnumDataType", width, name));
  ASSIGN_OR_RETURN(StrongRef<EnumDataType> type, NewObject<EnumDataType>());
  type->_name = String(name);
  type->_isFlagSet = isFlagSet;
  type->_type = MakeIntegerType(type->_name, width);
  // names is a run of NUL-terminated strings ended by an empty one, so "a\0b\0\0" yields two
  // names.
  for (const char* text = names; *text; text += std::strlen(text) + 1)
    RETURN_IF_ERROR(type->_names.Append(String(text)));
  // Names and values pair one to one by index, so their counts must match.
  if (type->_names.GetCount() != valueCount)
    return IllegalArgumentError(
      FormatString("@: @ has @ names for @ values", "CreateEnumDataType", name, type->_names.GetCount(), valueCount));
  for (Int i = 0; i < valueCount; ++i)
  {
    if (!FitsWidth(values[i], width))
      return IllegalArgumentError(
        FormatString("@: value @ of @ does not fit @ bytes", "CreateEnumDataType", type->_names[i], name, width));
  }
  RETURN_IF_ERROR(type->_values.AppendBlock(values, valueCount));
  return type;
}

} // namespace redov
