// Enum data types: the data type of an enumeration, described by name, width, values and names.
#pragma once

#include <string_view>

#include "redov/core/basearray.h"
#include "redov/core/datatype.h"
#include "redov/core/strongref.h"

namespace redov
{

// The data type of an enumeration: its values in declaration order with their names, whether it
// is a flag set, and a DataType (size = width) that handles its values as integers of that width.
class EnumDataType : public RefCounted
{
public:
  // The value type: id = the enumeration's name, size and alignment = the width.
  const DataType& GetDataType() const { return _type; }
  const String& GetName() const { return _name; }
  Int32 GetWidth() const { return static_cast<Int32>(_type.size); }
  Bool IsFlagSet() const { return _isFlagSet; }

  // Number of declared values.
  Int GetCount() const { return _values.GetCount(); }
  // Value at declaration position index.
  Int64 GetValue(Int index) const { return _values[index]; }
  // Name at declaration position index.
  const String& GetValueName(Int index) const { return _names[index]; }

  // Position of the first value named name, or InvalidIndex.
  Int FindName(std::string_view name) const;
  // Position of the first value equal to value, or InvalidIndex.
  Int FindValue(Int64 value) const;

private:
  friend Result<StrongRef<EnumDataType>> CreateEnumDataType(std::string_view, Int32, Bool, const Int64*, Int,
                                                            const char*);

  DataType _type;
  String _name;
  Bool _isFlagSet = false;
  BaseArray<Int64> _values;
  BaseArray<String> _names;
};

// Builds the data type of enumeration name: width in bytes (1, 2, 4 or 8), flag set or plain,
// valueCount values in declaration order, and names as one text in which every name ends with a
// NUL character and an empty name ends the list. Names pair with values by position; a count
// that differs, a bad width or a value that does not fit the width is an illegal-argument error.
Result<StrongRef<EnumDataType>> CreateEnumDataType(std::string_view name, Int32 width, Bool isFlagSet,
                                                   const Int64* values, Int valueCount, const char* names);

} // namespace redov
