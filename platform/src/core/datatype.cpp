/*
 * Gives each basic value type one shared DataType description, built on first use; only the Vector
 * description gets a less-than function, so vectors can be ordered.
 */
#include "redov/core/datatype.h"

namespace redov
{

// Vector has no natural order; order it lexicographically so it can be a map value.
namespace
{
struct OrderedVector
{
  // Compares x, then y, then z: (1,2,0) comes before (1,3,-5) because y decides.
  static Bool Less(const void* a, const void* b)
  {
    const Vector& u = *static_cast<const Vector*>(a);
    const Vector& v = *static_cast<const Vector*>(b);
    if (u.x != v.x)
      return u.x < v.x;
    if (u.y != v.y)
      return u.y < v.y;
    return u.z < v.z;
  }
};
} // namespace

template <>
const DataType& GetDataType<Int32>()
{
  static const DataType t = MakeDataType<Int32>("int32");
  return t;
}
template <>
const DataType& GetDataType<UInt32>()
{
  static const DataType t = MakeDataType<UInt32>("uint32");
  return t;
}
template <>
const DataType& GetDataType<Int64>()
{
  static const DataType t = MakeDataType<Int64>("int64");
  return t;
}
template <>
const DataType& GetDataType<Float32>()
{
  static const DataType t = MakeDataType<Float32>("float32");
  return t;
}
template <>
const DataType& GetDataType<Float64>()
{
  static const DataType t = MakeDataType<Float64>("float64");
  return t;
}
template <>
const DataType& GetDataType<Bool>()
{
  static const DataType t = MakeDataType<Bool>("bool");
  return t;
}
template <>
const DataType& GetDataType<Vector>()
{
  // The lambda runs once, on the first call, so the less function is set before the shared
  // description is ever returned.
  static const DataType t = [] {
    DataType d = MakeDataType<Vector>("vector");
    d.less = &OrderedVector::Less;
    return d;
  }();
  return t;
}

} // namespace redov
