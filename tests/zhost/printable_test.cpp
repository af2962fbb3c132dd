// Names and tokens as zhost shows them: bytes a terminal acts on, bytes that are no UTF-8 and
// characters that show as nothing or as another blank, escaped; every other character as it is;
// escaping twice the same as once.
#include <gtest/gtest.h>

#include <string>

#include "printable.h"

using namespace zhost;
using namespace std::string_literals;

TEST(Printable, EscapesWhatATerminalActsOnOrShowsAsNothing)
{
  const struct
  {
    const char* name;
    std::string text;
    std::string shown;
  } rows[] = {
    {"plain", "rim lid_2 'a' \"b\" \\x41", "rim lid_2 'a' \"b\" \\x41"},
    {"escape sequence", "a\x1b[2Jb", "a\\x1b[2Jb"},
    {"NUL, tab, line end, DEL", "a\0b\tc\rd\ne\x7f"s, "a\\x00b\\x09c\\x0dd\\x0ae\\x7f"},
    {"two- to four-byte characters", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82 \xf4\x8f\xbf\xbf",
     "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82 \xf4\x8f\xbf\xbf"},
    {"C1 control (CSI as U+009B), and U+00A0 after it",
     "\xc2\x9b"
     "2J\xc2\xa0",
     "\\xc2\\x9b"
     "2J\\u{00a0}"},
    {"lone bytes beyond ASCII",
     "a\xff"
     "b\x80"
     "c\xfe",
     "a\\xff"
     "b\\x80"
     "c\\xfe"},
    {"overlong forms", "\xc0\xaf \xe0\x80\xaf \xf0\x80\x80\xaf", "\\xc0\\xaf \\xe0\\x80\\xaf \\xf0\\x80\\x80\\xaf"},
    {"surrogate and beyond U+10FFFF", "\xed\xa0\x80 \xf4\x90\x80\x80", "\\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80"},
    {"character cut short at the end", "ab\xe2\x82", "ab\\xe2\\x82"},
    {"character cut short by an ASCII byte",
     "\xe2\x82"
     "a",
     "\\xe2\\x82"
     "a"},
    {"byte-order mark before a keyword",
     "\xef\xbb\xbf"
     "f",
     "\\u{feff}f"},
    {"no-break space inside a token",
     "1\xc2\xa0"
     "5",
     "1\\u{00a0}5"},
    {"soft hyphen",
     "rim\xc2\xad"
     "lid",
     "rim\\u{00ad}lid"},
    {"ogham space mark and ideographic space",
     "a\xe1\x9a\x80"
     "b\xe3\x80\x80"
     "c",
     "a\\u{1680}b\\u{3000}c"},
    {"en quad to hair space", "\xe2\x80\x80\xe2\x80\x8a", "\\u{2000}\\u{200a}"},
    {"zero-width space, non-joiner, joiner",
     "a\xe2\x80\x8b"
     "b\xe2\x80\x8c"
     "c\xe2\x80\x8d",
     "a\\u{200b}b\\u{200c}c\\u{200d}"},
    {"left-to-right and right-to-left marks", "\xe2\x80\x8e\xe2\x80\x8f", "\\u{200e}\\u{200f}"},
    {"line and paragraph separators",
     "a\xe2\x80\xa8"
     "b\xe2\x80\xa9",
     "a\\u{2028}b\\u{2029}"},
    {"bidirectional embeddings and overrides",
     "\xe2\x80\xaa\xe2\x80\xae"
     "abc\xe2\x80\xac",
     "\\u{202a}\\u{202e}abc\\u{202c}"},
    {"narrow no-break and medium mathematical space", "\xe2\x80\xaf\xe2\x81\x9f", "\\u{202f}\\u{205f}"},
    {"word joiner and invisible operators", "\xe2\x81\xa0\xe2\x81\xa4", "\\u{2060}\\u{2064}"},
    {"bidirectional isolates",
     "\xe2\x81\xa6"
     "x\xe2\x81\xa9",
     "\\u{2066}x\\u{2069}"},
    {"Arabic letter mark and number sign", "\xd8\x9c\xd8\x80", "\\u{061c}\\u{0600}"},
    {"interlinear annotation anchor", "\xef\xbf\xb9", "\\u{fff9}"},
    {"language tag and cancel tag", "\xf3\xa0\x80\x81\xf3\xa0\x81\xbf", "\\u{e0001}\\u{e007f}"},
    {"musical symbol begin beam", "\xf0\x9d\x85\xb3", "\\u{1d173}"},
    {"characters beside those escaped stay: U+00A1, U+2010, U+2027, U+2030, U+FEFE, U+FFFC",
     "\xc2\xa1\xe2\x80\x90\xe2\x80\xa7\xe2\x80\xb0\xef\xbb\xbe\xef\xbf\xbc",
     "\xc2\xa1\xe2\x80\x90\xe2\x80\xa7\xe2\x80\xb0\xef\xbb\xbe\xef\xbf\xbc"},
    {"the space itself", "a b", "a b"},
    {"empty", "", ""},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Printable(row.text), row.shown);
    EXPECT_EQ(Printable(row.shown), row.shown) << "shown text is shown unchanged";
  }
}
