// Escaping of names and tokens for people.
#include "printable.h"

#include <algorithm>
#include <iterator>

namespace zhost
{
namespace
{
// Bytes of the well-formed UTF-8 character of two to four bytes at text[at], or 0 when none starts
// there (a lone or misplaced continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut
// short).
std::size_t MultiByteLength(std::string_view text, std::size_t at)
{
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  // The range of the second byte; the others are always 0x80 to 0xbf.
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf)
    length = 2;
  else if (lead >= 0xe0 && lead <= 0xef)
  {
    length = 3;
    low = lead == 0xe0 ? 0xa0 : low;
    high = lead == 0xed ? 0x9f : high;
  }
  else if (lead >= 0xf0 && lead <= 0xf4)
  {
    length = 4;
    low = lead == 0xf0 ? 0x90 : low;
    high = lead == 0xf4 ? 0x8f : high;
  }
  if (length == 0 || text.size() - at < length)
    return 0;
  for (std::size_t i = 1; i < length; ++i)
  {
    const unsigned char next = static_cast<unsigned char>(text[at + i]);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xbf))
      return 0;
  }
  return length;
}

// Lower-case hex digits.
constexpr char kHex[] = "0123456789abcdef";

// Appends byte as \xNN.
void AppendEscaped(std::string& shown, unsigned char byte)
{
  shown += "\\x";
  shown += kHex[byte >> 4];
  shown += kHex[byte & 15];
}

// A range of code points, first to last.
struct CodePoints
{
  char32_t first;
  char32_t last;
};

// The characters that show as nothing, or as a blank that is not the space, in ascending order: the
// space separators but the space, the line and paragraph separators, and the format characters
// (zero-width spaces and joiners, bidirectional controls, the byte-order mark, invisible operators,
// interlinear annotation controls, tags) of Unicode 15.
constexpr CodePoints kInvisible[] = {
  {0x00a0, 0x00a0},   {0x00ad, 0x00ad},   {0x0600, 0x0605},   {0x061c, 0x061c},   {0x06dd, 0x06dd},
  {0x070f, 0x070f},   {0x0890, 0x0891},   {0x08e2, 0x08e2},   {0x1680, 0x1680},   {0x180e, 0x180e},
  {0x2000, 0x200f},   {0x2028, 0x202f},   {0x205f, 0x2064},   {0x2066, 0x206f},   {0x3000, 0x3000},
  {0xfeff, 0xfeff},   {0xfff9, 0xfffb},   {0x110bd, 0x110bd}, {0x110cd, 0x110cd}, {0x13430, 0x1343f},
  {0x1bca0, 0x1bca3}, {0x1d173, 0x1d17a}, {0xe0001, 0xe0001}, {0xe0020, 0xe007f},
};

// True when code shows as nothing or as a blank other than the space.
bool IsInvisible(char32_t code)
{
  const CodePoints* end = std::end(kInvisible);
  const CodePoints* range =
    std::lower_bound(std::begin(kInvisible), end, code, [](const CodePoints& r, char32_t c) { return r.last < c; });
  return range != end && range->first <= code;
}

// The code point of the well-formed character of length bytes (2 to 4) at text[at].
char32_t DecodeCharacter(std::string_view text, std::size_t at, std::size_t length)
{
  static constexpr unsigned char kLeadBits[] = {0, 0, 0x1f, 0x0f, 0x07};
  char32_t code = static_cast<unsigned char>(text[at]) & kLeadBits[length];
  for (std::size_t i = 1; i < length; ++i)
    code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3f);
  return code;
}

// Appends code as \u{NNNN}: at least four lower-case hex digits.
void AppendCodePoint(std::string& shown, char32_t code)
{
  int digits = 4;
  while (digits < 6 && (code >> (4 * digits)) != 0)
    ++digits;
  shown += "\\u{";
  for (int d = digits - 1; d >= 0; --d)
    shown += kHex[(code >> (4 * d)) & 15];
  shown += '}';
}
} // namespace

std::string Printable(std::string_view text)
{
  std::string shown;
  shown.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size())
  {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7f)
    {
      shown += static_cast<char>(byte);
      ++at;
      continue;
    }
    const std::size_t length = byte < 0x80 ? 0 : MultiByteLength(text, at);
    // A C1 control character is U+0080 to U+009F: 0xc2 followed by 0x80 to 0x9f.
    const bool control = length == 2 && byte == 0xc2 && static_cast<unsigned char>(text[at + 1]) <= 0x9f;
    if (length == 0 || control)
    {
      const std::size_t escaped = control ? 2 : 1;
      for (std::size_t i = 0; i < escaped; ++i)
        AppendEscaped(shown, static_cast<unsigned char>(text[at + i]));
      at += escaped;
      continue;
    }
    const char32_t code = DecodeCharacter(text, at, length);
    if (IsInvisible(code))
      AppendCodePoint(shown, code);
    else
      shown.append(text.substr(at, length));
    at += length;
  }
  return shown;
}

} // namespace zhost
