// Data: one typed value of a data dictionary (a scalar, an Id or a shared array), and DataArray,
// the counted array that array values share.
#pragma once

#include <type_traits>
#include <variant>

#include "redov/core/basearray.h"
#include "redov/core/id.h"
#include "redov/core/strongref.h"
#include "redov/mesh/meshobject.h"

namespace redov
{

// The value types a Data can hold; NONE is the empty value.
enum class DATA_TYPE : Int32
{
  NONE,
  BOOL,
  INT32,
  UINT32,
  INT64,
  FLOAT64,
  ID,
  INT32_ARRAY,
  UINT32_ARRAY,
  INT64_ARRAY,
  MESHOBJECT_ARRAY,
};

// Name of a value type, for messages ("bool", "array<uint32>", ...).
const char* DataTypeName(DATA_TYPE type);

// A counted array of T. It is filled by its maker and then shared read-only by the Data values
// that hold it, so copying a Data never copies the elements and never fails.
template <typename T>
class DataArray : public RefCounted
{
public:
  // Number of elements.
  Int GetCount() const { return _values.GetCount(); }
  // Element index (below the count).
  const T& operator[](Int index) const { return _values[index]; }
  const T* begin() const { return _values.begin(); }
  const T* end() const { return _values.end(); }
  // Appends value while the array is being filled; out of memory keeps the array as it was.
  Result<void> Append(const T& value) { return _values.Append(value); }

private:
  BaseArray<T> _values;
};

using Int32Array = DataArray<Int32>;
using UInt32Array = DataArray<UInt32>;
using Int64Array = DataArray<Int64>;
// Counted mesh object references: the array holds one reference per non-null element.
using MeshObjectArray = DataArray<MeshObjectRef>;

using Int32ArrayRef = StrongRef<const Int32Array>;
using UInt32ArrayRef = StrongRef<const UInt32Array>;
using Int64ArrayRef = StrongRef<const Int64Array>;
using MeshObjectArrayRef = StrongRef<const MeshObjectArray>;

// A new array holding copies of count values (count 0 or values null: an empty array); out of memory
// when it cannot be made.
template <typename T>
Result<StrongRef<const DataArray<T>>> NewDataArray(const T* values, Int count)
{
  ASSIGN_OR_RETURN(StrongRef<DataArray<T>> array, NewObject<DataArray<T>>());
  for (Int index = 0; values && index < count; ++index)
    RETURN_IF_ERROR(array->Append(values[index]));
  return StrongRef<const DataArray<T>>(std::move(array));
}

// The DATA_TYPE of a C++ value type (NONE for a type a Data cannot hold).
template <typename T>
inline constexpr DATA_TYPE DataTypeOf = DATA_TYPE::NONE;
template <>
inline constexpr DATA_TYPE DataTypeOf<Bool> = DATA_TYPE::BOOL;
template <>
inline constexpr DATA_TYPE DataTypeOf<Int32> = DATA_TYPE::INT32;
template <>
inline constexpr DATA_TYPE DataTypeOf<UInt32> = DATA_TYPE::UINT32;
template <>
inline constexpr DATA_TYPE DataTypeOf<Int64> = DATA_TYPE::INT64;
template <>
inline constexpr DATA_TYPE DataTypeOf<Float64> = DATA_TYPE::FLOAT64;
template <>
inline constexpr DATA_TYPE DataTypeOf<Id> = DATA_TYPE::ID;
template <>
inline constexpr DATA_TYPE DataTypeOf<Int32ArrayRef> = DATA_TYPE::INT32_ARRAY;
template <>
inline constexpr DATA_TYPE DataTypeOf<UInt32ArrayRef> = DATA_TYPE::UINT32_ARRAY;
template <>
inline constexpr DATA_TYPE DataTypeOf<Int64ArrayRef> = DATA_TYPE::INT64_ARRAY;
template <>
inline constexpr DATA_TYPE DataTypeOf<MeshObjectArrayRef> = DATA_TYPE::MESHOBJECT_ARRAY;

// The C++ types a Data holds, exactly (Data(1) is an Int32, Data(1u) a UInt32, Data(1.0) a Float64).
template <typename T>
concept DataValue = DataTypeOf<T>
!= DATA_TYPE::NONE;

// One typed value, or nothing. Values are never converted: a Float64 is not a Bool, an Int32 not
// an Int64. An array value holds a reference to its (shared, read-only) array; a null array
// reference makes an empty Data.
class Data
{
public:
  // The empty value.
  Data() = default;
  template <DataValue T>
  explicit Data(T value)
  {
    if constexpr (requires { value.Get(); })
    {
      if (!value)
        return;
    }
    _value = std::move(value);
  }

  // The type of the value held (NONE when empty).
  DATA_TYPE GetType() const { return static_cast<DATA_TYPE>(_value.index()); }
  // True when nothing is held.
  Bool IsEmpty() const { return GetType() == DATA_TYPE::NONE; }
  // True when the value held is a T.
  template <DataValue T>
  Bool Is() const
  {
    return std::holds_alternative<T>(_value);
  }
  // The value when it is a T; an illegal-argument error naming both types otherwise.
  template <DataValue T>
  Result<T> Get() const
  {
    if (const T* value = std::get_if<T>(&_value))
      return *value;
    return WrongTypeError(DataTypeOf<T>);
  }

  // Same type and equal values (arrays: equal elements; mesh references: the same meshes).
  friend Bool operator==(const Data& a, const Data& b);

private:
  Error WrongTypeError(DATA_TYPE asked, Loc loc = Loc::Current()) const;

  // The alternatives are in DATA_TYPE order, so the index is the type.
  std::variant<std::monostate, Bool, Int32, UInt32, Int64, Float64, Id, Int32ArrayRef, UInt32ArrayRef, Int64ArrayRef,
               MeshObjectArrayRef>
    _value;
};

} // namespace redov
