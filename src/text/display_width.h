// How many columns text takes where each character has a width of its own (a fixed-width
// font, a terminal).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace talven {

// The columns one character takes: East Asian wide and full-width characters (the emoji
// blocks taken whole) two, combining marks, format characters and Hangul's joining vowels
// and finals none, every other character (half-width katakana among them) one.
int CharacterWidth(char32_t c);

// The columns a UTF-8 text takes, by CharacterWidth; a byte that starts no character counts
// as the U+FFFD it is shown as.
int DisplayWidth(const std::string& utf8);

// At most how many columns the character at the start of text (not empty) takes, whatever
// the terminal makes of it: 1 for ASCII and for a byte that starts no character (written as
// it is), 2 for every other character, which is what the widest take, so that a line never
// runs wider than counted. *length receives the bytes it takes. The window-less run's
// progress line counts by this bound rather than by CharacterWidth, as terminals differ on
// the width of many characters.
size_t MostColumns(std::string_view text, size_t* length);

// MostColumns over all of text.
size_t MostColumnsOf(std::string_view text);

}  // namespace talven
