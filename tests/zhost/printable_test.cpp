// Names and tokens as zhost shows them: bytes a terminal acts on, and bytes that are no UTF-8,
// escaped; every other character as it is; escaping twice the same as once.
#include <gtest/gtest.h>

#include <string>

#include "printable.h"

using namespace zhost;
using namespace std::string_literals;

TEST(Printable, EscapesControlBytesAndInvalidUtf8Only)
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
     "2J\xc2\xa0"},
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
    {"empty", "", ""},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Printable(row.text), row.shown);
    EXPECT_EQ(Printable(row.shown), row.shown) << "shown text is shown unchanged";
  }
}
