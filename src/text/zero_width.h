// Unicode facts the report viewers need, without a GUI library: which characters take no
// column, and UTF-8 decoding.
#pragma once

#include <string>
#include <string_view>

namespace talven {

// True for combining marks (general categories Mn, Me) and format characters (Cf) other
// than the soft hyphen, which is drawn. The table is generated: scripts/gen-zero-width.py.
bool ZeroWidth(char32_t c);

// The code points of a UTF-8 text. A byte that does not start a well-formed sequence
// (overlong forms, surrogates and values above U+10FFFF are not well formed) becomes one
// U+FFFD, and decoding goes on at the next byte.
std::u32string DecodeUtf8(std::string_view utf8);

}  // namespace talven
