// Text from files and command lines as the program shows it: nothing in it acts on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace zhost
{

// text with every byte a terminal would act on, or could not show, written as \xNN (two lower-case
// hex digits): control bytes (below 0x20, and 0x7f), both bytes of a C1 control character (U+0080
// to U+009F) and each byte that is not part of well-formed UTF-8; and every character that shows as
// nothing or as a blank other than the space written as \u{NNNN} (its code point in at least four
// lower-case hex digits): the no-break and the other spaces, line and paragraph separators, and the
// format characters (zero-width spaces and joiners, bidirectional controls, the byte-order mark, the
// soft hyphen, tags). Other UTF-8, the backslash included, stays as it is, so that text shown once
// is shown again unchanged.
std::string Printable(std::string_view text);

} // namespace zhost
