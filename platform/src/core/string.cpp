/*
 * Turns values of the core types into text, and fills a format's @ markers with already made
 * texts, one per marker in order.
 */
#include "redov/core/string.h"

#include <cstdio>

#include "redov/core/id.h"

namespace redov
{

String ToText(const String& value) { return value; }
String ToText(std::string_view value) { return String(value); }
String ToText(const char* value) { return value ? String(value) : String("(null)"); }
String ToText(Bool value) { return value ? "true" : "false"; }
String ToText(Int64 value) { return std::to_string(value); }
String ToText(UInt64 value) { return std::to_string(value); }
String ToText(Float64 value)
{
  char buffer[64];
  // %.15g keeps up to 15 significant digits and drops trailing zeros, so 0.1 prints as "0.1" and
  // 1e20 as "1e+20".
  std::snprintf(buffer, sizeof(buffer), "%.15g", value);
  return buffer;
}
String ToText(const Id& value) { return value.ToString(); }
String ToText(Char value) { return String(1, value); }
String ToText(const void* value)
{
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%p", value);
  return buffer;
}

namespace detail
{
String FormatArgs(std::string_view format, const String* args, Int count)
{
  String out;
  out.reserve(format.size() + 16 * static_cast<std::size_t>(count));
  Int next = 0;
  for (char c : format)
  {
    // Markers past the last argument stay as literal '@': "@ and @" with the single argument "x"
    // gives "x and @".
    if (c == '@' && next < count)
      out += args[next++];
    else
      out += c;
  }
  return out;
}
} // namespace detail

} // namespace redov
