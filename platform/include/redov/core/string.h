// Strings and message formatting: every "@" in a template takes the next argument.
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

#include "redov/core/types.h"

namespace redov
{

using String = std::string;

class Id;

// Text form of one FormatString argument.
String ToText(const String& value);
String ToText(std::string_view value);
String ToText(const char* value);
String ToText(Bool value);
String ToText(Int64 value);
String ToText(UInt64 value);
String ToText(Float64 value);
String ToText(const Id& value);
// A character stands for itself, not for its code.
String ToText(Char value);
// Any other pointer prints as its address (it would otherwise convert to Bool).
String ToText(const void* value);
template <typename T>
requires(!std::same_as<std::remove_cv_t<T>, Char>) String ToText(T* value)
{
  return ToText(static_cast<const void*>(value));
}
template <std::integral T>
requires(!std::same_as<T, Bool> && !std::same_as<T, Char> && !std::same_as<T, Int64> && !std::same_as<T, UInt64>) String
  ToText(T value)
{
  if constexpr (std::is_signed_v<T>)
    return ToText(static_cast<Int64>(value));
  else
    return ToText(static_cast<UInt64>(value));
}
inline String ToText(Float32 value) { return ToText(static_cast<Float64>(value)); }

namespace detail
{
String FormatArgs(std::string_view format, const String* args, Int count);
}

// Replaces each "@" of format, in turn, by the text of the next argument; extra "@" stay.
template <typename... ARGS>
String FormatString(std::string_view format, const ARGS&... args)
{
  if constexpr (sizeof...(ARGS) == 0)
    return String(format);
  else
  {
    const String texts[] = {ToText(args)...};
    return detail::FormatArgs(format, texts, static_cast<Int>(sizeof...(ARGS)));
  }
}

} // namespace redov
