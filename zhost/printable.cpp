// Escaping of names and tokens for people.
#include "printable.h"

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

// Appends byte as \xNN.
void AppendEscaped(std::string& shown, unsigned char byte)
{
  static constexpr char kHex[] = "0123456789abcdef";
  shown += "\\x";
  shown += kHex[byte >> 4];
  shown += kHex[byte & 15];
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
    shown.append(text.substr(at, length));
    at += length;
  }
  return shown;
}

} // namespace zhost
