// The viewers' Unicode facts without a GUI library: the zero-width table, UTF-8 decoding
// and the display width built on them.
#include <gtest/gtest.h>

#include <string>

#include "viewer/report_display.h"
#include "text/zero_width.h"

namespace talven::testing {
namespace {

// Each expected width is a sum over code points that count 0, 1 or 2 columns: three kanji give 3 *
// 2 = 6. The half-width katakana text has five code points and width 5, because its voiced mark
// takes a column of its own. The jamo pair gives 2 + 0, since the vowel joins the syllable that
// the leading consonant opened.
TEST(DisplayWidthTest, CharactersTakeTheirColumns) {
  struct Case {
    const char* what;
    std::string text;
    int width;
  } cases[] = {
      {"ASCII", "tool.exe", 8},
      {"nothing", "", 0},
      {"wide kanji and kana", "日本語", 6},
      {"half-width katakana", "ﾃｰﾌﾞﾙ", 5},
      {"full-width Latin", "ＡＢ", 4},
      {"a combining acute (Mn)", "e\u0301", 1},
      {"an enclosing circle (Me)", "1\u20DD", 1},
      {"a zero-width joiner (Cf)", "a\u200Db", 2},
      {"a byte-order mark (Cf)", "\uFEFFx", 1},
      {"the soft hyphen is drawn", "a\u00ADb", 3},
      {"a tag character above the BMP (Cf)", "x\U000E0041", 1},
      {"a combining mark above the BMP (Mn)", "a\U0001D167", 1},
      {"Hangul syllable from jamo", "\u1100\u1161", 2},
      {"an emoji", "\U0001F600", 2},
      {"CJK extension B", "\U00020000", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayWidth(c.text), c.width) << c.what;
  }
}

// A range that is off by one at either end fails here. U+00AD is listed as not zero-width although
// it is a format character, which agrees with the soft hyphen's column in the test above.
TEST(DisplayWidthTest, TableBoundsAreExact) {
  // The first and last entries of ranges, and their neighbours.
  struct Case {
    char32_t c;
    bool zero;
  } cases[] = {
      {0x02FF, false}, {0x0300, true}, {0x036F, true}, {0x0370, false},
      {0x00AC, false}, {0x00AD, false}, {0x00AE, false},
      {0x200B, true},  {0x200F, true},  {0x2010, false},
      {0xFE00, true},  {0xFE0F, true},  {0xFE10, false},
      {0xE0001, true}, {0xE01EF, true}, {0xE01F0, false},
      {0x0000, false}, {0x10FFFF, false},
  };
  for (const Case& c : cases) {
    // The cast prints the code point as a hexadecimal number, the way the table writes it.
    EXPECT_EQ(ZeroWidth(c.c), c.zero) << std::hex << static_cast<uint32_t>(c.c);
  }
}

// Replacement goes byte by byte, not once per broken sequence: E6 97 without its third byte gives
// two U+FFFD. Decoding resumes at the very next byte, so the "a" after a lone E6 survives. F4 90
// 80 80 would be 0x110000, one past the last code point, and gives four.
TEST(DisplayWidthTest, Utf8DecodesAndReplacesEachBadByte) {
  struct Case {
    const char* what;
    // Built from a C string, so a row cannot hold a zero byte. A hex escape takes in every hex
    // digit that follows, which is why "\xE6" "a" is written as two literals.
    std::string bytes;
    std::u32string decoded;
  } cases[] = {
      {"all four lengths", "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", U"a\u00E9\u65E5\U0001F600"},
      {"a lone continuation byte", "\x80z", U"\uFFFDz"},
      {"bytes that start nothing", "\xFF\xFE", U"\uFFFD\uFFFD"},
      {"a sequence cut short", "\xE6\x97", U"\uFFFD\uFFFD"},
      {"an overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"an overlong three-byte form", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
      {"a surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a lead byte before ASCII", "\xE6" "a", U"\uFFFDa"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeUtf8(c.bytes), c.decoded) << c.what;
  }
  // A replacement character takes one column.
  EXPECT_EQ(DisplayWidth("\xFF\xFE"), 2);
}

}  // namespace
}  // namespace talven::testing
