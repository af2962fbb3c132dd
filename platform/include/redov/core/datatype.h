// DataType: a runtime description of a value type (size, lifetime, comparison), by id.
#pragma once

#include <new>
#include <type_traits>

#include "redov/core/id.h"
#include "redov/core/vector.h"

namespace redov
{

struct DataType
{
  Id id;
  std::size_t size = 0;
  std::size_t alignment = 1;
  // Constructs the type's default value at dst (raw memory).
  void (*construct)(void* dst) = nullptr;
  // Destroys the value at dst.
  void (*destruct)(void* dst) = nullptr;
  // Copy-constructs src into raw memory at dst.
  void (*copy)(void* dst, const void* src) = nullptr;
  // Assigns src to the live value at dst.
  void (*assign)(void* dst, const void* src) = nullptr;
  // True when both values are equal.
  Bool (*equal)(const void* a, const void* b) = nullptr;
  // Strict weak order.
  Bool (*less)(const void* a, const void* b) = nullptr;
};

// Builds the DataType of a C++ type T with value-initialised default, == and < (less stays null
// for a type without <; the caller then supplies an order).
template <typename T>
DataType MakeDataType(const char* id)
{
  DataType t;
  t.id = Id(id);
  t.size = sizeof(T);
  t.alignment = alignof(T);
  t.construct = [](void* dst) { new (dst) T(); };
  t.destruct = [](void* dst) { static_cast<T*>(dst)->~T(); };
  t.copy = [](void* dst, const void* src) { new (dst) T(*static_cast<const T*>(src)); };
  t.assign = [](void* dst, const void* src) { *static_cast<T*>(dst) = *static_cast<const T*>(src); };
  t.equal = [](const void* a, const void* b) { return *static_cast<const T*>(a) == *static_cast<const T*>(b); };
  if constexpr (requires(const T& a) { a < a; })
    t.less = [](const void* a, const void* b) { return *static_cast<const T*>(a) < *static_cast<const T*>(b); };
  return t;
}

// The DataType of a built-in scalar or Vector ("int32", "uint32", "int64", "float32", "float64", "bool", "vector").
template <typename T>
const DataType& GetDataType();

template <>
const DataType& GetDataType<Int32>();
template <>
const DataType& GetDataType<UInt32>();
template <>
const DataType& GetDataType<Int64>();
template <>
const DataType& GetDataType<Float32>();
template <>
const DataType& GetDataType<Float64>();
template <>
const DataType& GetDataType<Bool>();
template <>
const DataType& GetDataType<Vector>();

} // namespace redov
