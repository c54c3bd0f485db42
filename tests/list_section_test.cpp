// Writing the numbered list into a settings file's text: every other byte stays, and the
// reader takes back exactly the names written.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/profile.h"
#include "test_support.h"

namespace talven {
namespace {

// Pins the list writer from three sides: the exact text it produces for fixed inputs, a round trip
// through ProfileFile, and the names it must turn down. The first test compares whole strings, so
// a changed byte outside the list fails as surely as a wrong entry. The second looks only at the
// values read back, which leaves the quoting free as long as writer and reader agree.
TEST(ReplaceNumberedListTest, ReplacesTheFirstSectionsListAndKeepsEverythingElse) {
  const std::vector<std::string> two{"a.bin", "sub/b.bin"};
  struct Case {
    const char* what;
    std::string before;
    // The new list stands where the first replaced line stood, or right after the header if there
    // was none, with the line ends of the file. With old lines " 3 = c", "maxnumber=7" and "1=a",
    // all three go, while "01" and "-1" stay because they are not plainly written entry numbers.
    std::string after;
  } cases[] = {
      {"no file yet", "", "[CheckFiles]\nMaxNumber=2\n1=a.bin\n2=sub/b.bin\n"},
      {"no section; a last line without its end",
       "[File]\nFilenameLength=40",
       "[File]\nFilenameLength=40\n[CheckFiles]\nMaxNumber=2\n1=a.bin\n2=sub/b.bin\n"},
      {"an empty section followed by another",
       "[checkfiles]\n[Mode]\nLocalFileTime=1\n",
       "[checkfiles]\nMaxNumber=2\n1=a.bin\n2=sub/b.bin\n[Mode]\nLocalFileTime=1\n"},
      {"a section header as the last line, without its end", "[CheckFiles]",
       "[CheckFiles]\nMaxNumber=2\n1=a.bin\n2=sub/b.bin\n"},
      {"the old list, comments, other keys and odd numbers",
       "[CheckFiles]\n; first\n 3 = c\nmaxnumber=7\n01=leading zero\n-1=sign\n1=a\nOther=x\n",
       "[CheckFiles]\n; first\nMaxNumber=2\n1=a.bin\n2=sub/b.bin\n01=leading zero\n-1=sign\n"
       "Other=x\n"},
      {"CR LF lines, a byte-order mark, a later section of the same name",
       "\xEF\xBB\xBF[X]\r\nk=v\r\n[CheckFiles]\r\n1=old\r\n[CheckFiles]\r\n1=skipped\r\n",
       "\xEF\xBB\xBF[X]\r\nk=v\r\n[CheckFiles]\r\nMaxNumber=2\r\n1=a.bin\r\n2=sub/b.bin\r\n"
       "[CheckFiles]\r\n1=skipped\r\n"},
      {"only a byte-order mark", "\xEF\xBB\xBF",
       "\xEF\xBB\xBF[CheckFiles]\nMaxNumber=2\n1=a.bin\n2=sub/b.bin\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReplaceNumberedList(c.before, "CheckFiles", "MaxNumber", two), c.after);
  }
}

TEST(ReplaceNumberedListTest, TheReaderTakesBackEveryNameAsWritten) {
  // Blanks or paired quotes at the ends need an added outer pair of quotes, which the reader takes
  // off again.
  const std::vector<std::string> names{
      "plain",        " leading blank", "trailing blank ", "\"in quotes\"", "'in single'",
      "\"unmatched",  "mixed\"'",       "a=b;c # d",      "ü ファイル",       "\t tab",
      "'",            "\"",
  };
  std::string text = ReplaceNumberedList("[Mode]\nLocalFileTime=1\n", "CheckFiles",
                                         "MaxNumber", names);
  ProfileFile profile(text);
  // Must stop the test here, as the next check dereferences the result.
  ASSERT_NE(profile.Find("CheckFiles", "MaxNumber"), nullptr);
  EXPECT_EQ(ParseProfileInt(*profile.Find("CheckFiles", "MaxNumber")),
            static_cast<int32_t>(names.size()));
  const auto read = profile.TakeNumberedValues("CheckFiles");
  // Equal sizes keep the indexing below in range.
  ASSERT_EQ(read.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    // Entries count from 1, so names[0] comes back as number 1.
    EXPECT_EQ(read[i].number, static_cast<int64_t>(i + 1));
    EXPECT_EQ(read[i].value, names[i]);
  }
}

// In a UTF-16 settings file: the file's bytes must be UTF-16, and each name must have a form
// there that the reader takes back as the same bytes. "\x81" alone is no character of UTF-8
// or of code page 932 (a lead byte without its trail); code page 1252 has a character for
// every byte.
TEST(ReplaceNumberedListTest, Utf16BytesThatCannotBeReadOrNamesWithoutAFormAreRefused) {
  const std::string list16("\xFF\xFE[\0L\0]\0\n\0", 10);
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> names;
  } cases[] = {
      {"an odd number of bytes", list16 + "x", {"a"}},
      {"half of a surrogate pair", list16 + std::string("\x00\xD8", 2), {"a"}},
      {"a name that is no character", list16, {"a", "\x81"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.names.size() > 1 && testing::IsWholeShownText(c.names[1])) continue;
    std::string out = "untouched";
    EXPECT_FALSE(ReplaceNumberedListBytes(c.bytes, "L", "N", c.names, &out));
    EXPECT_EQ(out, "untouched");
  }
  // The same name in a narrow file is written as its bytes.
  std::string out;
  ASSERT_TRUE(ReplaceNumberedListBytes("[L]\n", "L", "N", {"a", "\x81"}, &out));
  EXPECT_EQ(out, "[L]\nN=2\n1=a\n2=\x81\n");
  ASSERT_TRUE(ReplaceNumberedListBytes(list16, "L", "N", {"a"}, &out));
  EXPECT_EQ(out, list16 + std::string("N\0=\0\x31\0\n\0\x31\0=\0a\0\n\0", 16));
}

// Either character would end the settings line early: "a\nb" would leave "b" on a line of its own.
TEST(ReplaceNumberedListTest, ALineBreakCannotBeWritten) {
  std::string written;
  for (const char* name : {"a\nb", "a\rb", "\n"}) {
    EXPECT_FALSE(ProfileValueText(name, &written)) << name;
  }
}

}  // namespace
}  // namespace talven
