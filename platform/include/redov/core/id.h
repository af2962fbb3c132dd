// Ids: reverse-domain strings carried with a hash word.
#pragma once

#include <functional>
#include <string_view>

#include "redov/core/string.h"

namespace redov
{

class Id
{
public:
  Id() = default;
  explicit Id(std::string_view text) : _text(text), _hash(HashWord(text)) {}
  explicit Id(const char* text) : Id(text ? std::string_view(text) : std::string_view()) {}

  // Hash word: h = h * 31 + c over the bytes from 0; (length << 44) | (h & (2^43 - 1)).
  static constexpr UInt64 HashWord(std::string_view text)
  {
    UInt64 h = 0;
    for (char c : text)
      h = h * 31 + static_cast<UChar>(c);
    return (static_cast<UInt64>(text.size()) << 44) | (h & ((UInt64(1) << 43) - 1));
  }

  const String& ToString() const { return _text; }
  UInt64 GetHashCode() const { return _hash; }
  Bool IsEmpty() const { return _text.empty(); }

  // Ids are equal when their strings are.
  friend Bool operator==(const Id& a, const Id& b) { return a._hash == b._hash && a._text == b._text; }
  friend Bool operator<(const Id& a, const Id& b) { return a._text < b._text; }

private:
  String _text;
  UInt64 _hash = 0;
};

} // namespace redov

template <>
struct std::hash<redov::Id>
{
  std::size_t operator()(const redov::Id& id) const noexcept { return static_cast<std::size_t>(id.GetHashCode()); }
};
