// Typed values: names of the value types, the type error and value equality.
#include "redov/command/data.h"

namespace redov
{

namespace
{
// Names by DATA_TYPE value.
const char* const DATA_TYPE_NAMES[] = {"none",
                                       "bool",
                                       "int32",
                                       "uint32",
                                       "int64",
                                       "float64",
                                       "id",
                                       "array<int32>",
                                       "array<uint32>",
                                       "array<int64>",
                                       "array<meshobjectref>"};

// True when both arrays hold equal elements (two null references count as equal).
template <typename T>
Bool EqualArrays(const StrongRef<const DataArray<T>>& a, const StrongRef<const DataArray<T>>& b)
{
  if (!a || !b)
    return a.Get() == b.Get();
  if (a->GetCount() != b->GetCount())
    return false;
  for (Int index = 0; index < a->GetCount(); ++index)
  {
    if constexpr (std::is_same_v<T, MeshObjectRef>)
    {
      if ((*a)[index].Get() != (*b)[index].Get())
        return false;
    }
    else if (!((*a)[index] == (*b)[index]))
      return false;
  }
  return true;
}

// Equality of two held values of one type.
template <typename T>
Bool EqualValues(const T& a, const T& b)
{
  if constexpr (requires { EqualArrays(a, b); })
    return EqualArrays(a, b);
  else
    return a == b;
}
} // namespace

const char* DataTypeName(DATA_TYPE type)
{
  const auto index = static_cast<std::size_t>(type);
  return index < std::size(DATA_TYPE_NAMES) ? DATA_TYPE_NAMES[index] : "unknown";
}

Error Data::WrongTypeError(DATA_TYPE asked, Loc loc) const
{
  return IllegalArgumentError(
    FormatString("Data: value of type @ asked for as @", DataTypeName(GetType()), DataTypeName(asked)), loc);
}

Bool operator==(const Data& a, const Data& b)
{
  if (a._value.index() != b._value.index())
    return false;
  return std::visit(
    [&b](const auto& value) {
      using T = std::decay_t<decltype(value)>;
      return EqualValues(value, std::get<T>(b._value));
    },
    a._value);
}

} // namespace redov
