// The one step that reads a UTF-8 character, on the forms that are not one.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace talven {
namespace {

// Rows sit in pairs on either side of a limit: DF BF gives 0x7FF and E0 A0 80 gives 0x800, while
// E0 9F BF, one step lower, is refused as overlong.
TEST(Utf8CharacterTest, DecodesOneCharacterOrSaysWhyNot) {
  struct Case {
    const char* what;
    // NUL is built by count, since the literal "\0" would convert to an empty string. "\xE6" "a"
    // is split because the hex escape would otherwise take the a as a digit.
    std::string bytes;
    // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9. A refused row expects 0, which NUL gives too, so only
    // the length tells them apart.
    char32_t code;
    // Bytes used by the front character: 2 for C3 A9 C3 A9, though four are given; 0 if none was
    // read.
    size_t length;
    // True where the bytes end before the lead's form is full. E6 before "a" is false, as a wrong
    // byte follows; E0 80 is true, though no third byte could make it valid.
    bool truncated;
  } cases[] = {
      {"ASCII", "az", U'a', 1, false},
      {"NUL", std::string(1, '\0'), 0, 1, false},
      {"two bytes, the first and the last", "\xC2\x80", 0x80, 2, false},
      {"two bytes, the last", "\xDF\xBF", 0x7FF, 2, false},
      {"three bytes, the first", "\xE0\xA0\x80", 0x800, 3, false},
      {"three bytes beside the surrogates", "\xED\x9F\xBF\xEE\x80\x80", 0xD7FF, 3, false},
      {"four bytes, the first", "\xF0\x90\x80\x80", 0x10000, 4, false},
      {"four bytes, the last", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, false},
      {"only the front character is read", "\xC3\xA9\xC3\xA9", 0xE9, 2, false},
      {"a continuation byte", "\x80", 0, 0, false},
      {"an overlong two-byte lead C0", "\xC0\xAF", 0, 0, false},
      {"an overlong two-byte lead C1", "\xC1\xBF", 0, 0, false},
      {"an overlong three-byte form", "\xE0\x9F\xBF", 0, 0, false},
      {"an overlong four-byte form", "\xF0\x8F\xBF\xBF", 0, 0, false},
      {"a surrogate", "\xED\xA0\x80", 0, 0, false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 0, false},
      {"a lead byte that starts nothing", "\xF5\x80\x80\x80", 0, 0, false},
      {"FF", "\xFF", 0, 0, false},
      {"a lead byte before ASCII", "\xE6" "a", 0, 0, false},
      {"a lead byte before another lead", "\xE6\xE6\x97\xA5", 0, 0, false},
      {"a two-byte lead alone", "\xC3", 0, 0, true},
      {"a three-byte form cut after two", "\xE6\x97", 0, 0, true},
      {"a four-byte form cut after three", "\xF0\x9F\x98", 0, 0, true},
      {"cut short, whatever the first continuation says", "\xE0\x80", 0, 0, true},
  };
  for (const Case& c : cases) {
    Utf8Character got = DecodeUtf8Character(c.bytes);
    // EXPECT lets the remaining fields and rows run after a mismatch, and the label names the row.
    EXPECT_EQ(got.code, c.code) << c.what;
    EXPECT_EQ(got.length, c.length) << c.what;
    EXPECT_EQ(got.truncated, c.truncated) << c.what;
  }
}

}  // namespace
}  // namespace talven
