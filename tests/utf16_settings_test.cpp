// Settings files written as UTF-16 with a byte-order mark, as editors save "Unicode" text:
// they are read as their narrow twin, their settings copy stays UTF-16, and one that is no
// UTF-16 stops the run.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/code_page.h"
#include "text/utf16.h"
#include "settings/profile.h"
#include "test_support.h"

namespace talven::testing {
namespace {

enum class Form { kNarrow, kLittleEndian, kBigEndian };

// text in the form: UTF-16 with its mark, or the narrow text of this system.
std::string Encode(const std::u16string& text, Form form) {
  std::string out;
  if (form == Form::kNarrow) {
    EXPECT_TRUE(Utf16ToNarrow(text, &out));
    return out;
  }
  const bool little = form == Form::kLittleEndian;
  for (char16_t unit : u"\uFEFF" + text) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    out += little ? std::string{low, high} : std::string{high, low};
  }
  return out;
}

// A file name beyond ASCII that the narrow text of this system can spell: Japanese where
// the code page is 932 (and in UTF-8), else one of code page 1252.
std::u16string NonAsciiName() {
  for (const char16_t* name : {u"\u8868\u30BD\u5341.dat", u"caf\u00E9.dat"}) {
    std::string narrow;
    if (Utf16ToNarrow(name, &narrow)) return name;
  }
  return u"plain.dat";
}

class Utf16SettingsTest : public HarnessTest {
 protected:
  Utf16SettingsTest() {
    MakeDirectory(dir / "sub");
    WriteFile(dir / Encode(name, Form::kNarrow), "named beyond ASCII");
    WriteFile(dir / "sub/b.txt", "bytes of b");
  }

  const std::u16string name = NonAsciiName();
  const std::u16string settings =
      u"; " + name + u"\r\n[Program]\r\nName=" + name +
      u"\r\n[File]\r\nCheckTblIni=copy.ini\r\nCheckTbl=t.tbl\r\n[Mode]\r\nMakeTbl=1\r\n"
      u"[CheckFiles]\r\n1=" + name + u"\r\n2=sub\\b.txt\r\n[CheckSum]\r\nBand=4\r\n";
  const std::u16string copy = u"; " + name + u"\r\n[Program]\r\nName=" + name +
                              u"\r\n[File]\r\nCheckTbl=t.tbl\r\n[Mode]\r\n[CheckSum]\r\nBand=4\r\n";
};

TEST_F(Utf16SettingsTest, EitherByteOrderMakesTheTableOfItsNarrowTwin) {
  CurrentDirectory cwd(dir.path());
  std::string twinTable;
  for (Form form : {Form::kNarrow, Form::kLittleEndian, Form::kBigEndian}) {
    SCOPED_TRACE(static_cast<int>(form));
    RemoveFile(dir / "t.tbl");
    RemoveFile(dir / "copy.ini");
    LoadSettingsText(Encode(settings, form));
    EXPECT_EQ(session.config.programName, Encode(name, Form::kNarrow));
    ASSERT_EQ(RunMakeTable(session, nullptr), kOk);
    const std::string table = ReadFile(dir / "t.tbl");
    if (form == Form::kNarrow) twinTable = table;
    EXPECT_EQ(table, twinTable);
    EXPECT_EQ(ReadTable(session).size(), 2u);
    // The copy is in the settings file's own form, mark and byte order included.
    EXPECT_EQ(ReadFile(dir / "copy.ini"), Encode(copy, form));

    // A check on the copy, as its settings file, reads the same table and passes.
    RunHarness check(platform);
    const std::string copyPath = dir / "copy.ini";
    LoadSettings(check, copyPath.c_str());
    EXPECT_FALSE(check.config.makeTable);
    CheckSummary summary;
    EXPECT_EQ(RunWindowlessCheck(check, &summary), kOk);
    EXPECT_EQ(summary.verdict, Verdict::kPassed);
  }
}

TEST_F(Utf16SettingsTest, SettingsThatAreNoUtf16StopEveryRun) {
  CurrentDirectory cwd(dir.path());
  LoadSettingsText(Encode(settings, Form::kNarrow));
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  const std::string good = ReadFile(dir / "t.tbl");
  const std::string le = "\xFF\xFE", be = "\xFE\xFF";
  const std::string list = std::string("[\0C\0h\0e\0c\0k\0F\0i\0l\0e\0s\0]\0\n\0001\0=\0a\0", 32);
  std::vector<std::string> bad = {
      le + list + "\n",                           // an odd number of bytes
      le + "\n",                                  // a mark and one byte
      le + list + std::string("\x3D\xD8", 2),     // a high surrogate at the end
      le + std::string("\x00\xDC", 2) + list,     // a low surrogate alone
      le + std::string("\x3D\xD8" "a\0", 4) + list,  // a high surrogate before a letter
      be + std::string("\xDC\x00\xD8\x3D", 4),    // the pair in the wrong order
  };
  // Where the narrow text is a code page, a character it has no form for (U+1F600).
  if (kWindows) bad.push_back(le + list + std::string("\x3D\xD8\x00\xDE", 4));
  for (const std::string& bytes : bad) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    WriteFile(dir / "t.tbl", good);
    LoadSettingsText(bytes);
    EXPECT_EQ(session.config.entries, std::vector<std::string>{});
    RecordingWindow window;
    EXPECT_EQ(RunMakeTable(session, &window), kErrSettingsFile);
    EXPECT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(ReadFile(dir / "t.tbl"), good);
    EXPECT_FALSE(FileExists(dir / "copy.ini"));
    CheckSummary summary;
    EXPECT_EQ(RunWindowlessCheck(session, &summary), kErrSettingsFile);
    EXPECT_NE(summary.verdict, Verdict::kPassed);
  }
}

TEST(Utf16ProfileTest, TheCopyOfUtf16KeepsEveryOtherCharacter) {
  // Characters beyond the narrow code page (a surrogate pair among them) and lines without
  // an end stay as they were; only the deleted lines go.
  const std::u16string text =
      u"\U0001F600 first\n[Mode]\r\nMakeTbl=1\r\nx=\u00E9\u8868\r\n[CheckFiles]\r\n1=a\r\n"
      u"[Extra]\r\nlast \U0001F600";
  const std::u16string stripped = u"\U0001F600 first\n[Mode]\r\nx=\u00E9\u8868\r\n"
                                   u"[Extra]\r\nlast \U0001F600";
  for (Form form : {Form::kLittleEndian, Form::kBigEndian}) {
    std::string out;
    ASSERT_TRUE(SettingsCopyBytes(Encode(text, form), &out));
    EXPECT_EQ(out, Encode(stripped, form));
    // A mark alone is an empty file; a copy of it is the mark.
    ASSERT_TRUE(SettingsCopyBytes(Encode(u"", form), &out));
    EXPECT_EQ(out, Encode(u"", form));
  }
  std::string out;
  EXPECT_FALSE(SettingsCopyBytes(std::string("\xFF\xFE\x41", 3), &out));
}

// Settings files in UTF-8, as Notepad saves them by default, with or without a byte-order
// mark, and the texts of the code pages they must be told apart from. What the list's name
// reads as depends on the narrow text of the system: UTF-8 on POSIX systems, code page 932
// or 1252 on a Japanese or a Western Windows.
class Utf8SettingsTest : public HarnessTest {
 protected:
  enum System { kUtf8, kCp932, kCp1252 };
  static std::optional<System> ThisSystem() {
    if (!kWindows) return kUtf8;
    if (AnsiCodePage() == kCodePage932) return kCp932;
    if (AnsiCodePage() == 1252) return kCp1252;
    return std::nullopt;
  }
  static std::string Utf8(const std::u16string& text) { return Utf16ToUtf8(text); }
  static constexpr char kMark[] = "\xEF\xBB\xBF";
};

TEST_F(Utf8SettingsTest, NamesReadAsTheirEncodingSaysAndTheCopyReadsTheSame) {
  const std::optional<System> system = ThisSystem();
  if (!system) GTEST_SKIP() << "no cases for code page " << AnsiCodePage();
  CurrentDirectory cwd(dir.path());
  const std::string none = "\x01";  // the run stops: "Error: Settings file not found."
  const std::string sofuto = Utf8(u"\u30BD\u30D5\u30C8.exe");  // the katakana of "soft"
  const std::string sofuto932 = "\x83\x5C\x83\x74\x83\x67.exe";  // the same in code page 932
  // "test" in katakana, code page 932: no UTF-8, and no '\' byte, which would separate a
  // name where it is no trail byte.
  const std::string tesuto932 = "\x83\x65\x83\x58\x83\x67.exe";
  const std::string cafe = Utf8(u"caf\u00E9.dat"), cafe1252 = "caf\xE9.dat";
  // U+8FD9, a character of neither code page, whose UTF-8 is no text of code page 932 (its
  // third byte 0x99 is a lead byte, and '.' no trail byte).
  const std::string zhe = Utf8(u"\u8FD9.exe");
  const std::string smiley = Utf8(u"\U0001F600.dat");
  struct Case {
    const char* what;
    bool mark;
    std::string name;  // as the settings file spells it
    std::string read[3];  // the name the list gives, per System; none: no run
  };
  const std::vector<Case> cases = {
      {"Japanese UTF-8 after a mark", true, sofuto, {sofuto, sofuto932, none}},
      // Its bytes are valid code page 932 too (they read "繧ｽ繝輔ヨ"), and valid 1252.
      {"Japanese UTF-8 without a mark", false, sofuto, {sofuto, sofuto932, sofuto}},
      {"Japanese in code page 932", false, tesuto932, {tesuto932, tesuto932, tesuto932}},
      {"Latin UTF-8 after a mark", true, cafe, {cafe, none, cafe1252}},
      // Code page 932 cannot hold the e with its accent, but its bytes are "ﾃｩ" there.
      {"Latin UTF-8 without a mark", false, cafe, {cafe, cafe, cafe1252}},
      {"Latin in code page 1252", false, cafe1252, {cafe1252, cafe1252, cafe1252}},
      {"UTF-8 without a mark that code page 932 neither holds nor reads", false, zhe,
       {zhe, none, zhe}},
      {"no UTF-8 after a mark", true, "\xFF.dat", {none, none, none}},
      {"a character no code page holds, after a mark", true, smiley, {smiley, none, none}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string& read = c.read[*system];
    for (const char* old : {"t.tbl", "copy.ini"}) RemoveFile(dir / old);
    const std::string lines = "; a file of " + c.name + "\r\n[Program]\r\nName=" + c.name +
                              "\r\n[File]\r\nCheckTbl=t.tbl\r\nCheckTblIni=copy.ini\r\n"
                              "[CheckFiles]\r\n1=" + c.name + "\r\n";
    const std::string copyLines = "; a file of " + c.name + "\r\n[Program]\r\nName=" + c.name +
                                  "\r\n[File]\r\nCheckTbl=t.tbl\r\n";
    LoadSettingsText((c.mark ? kMark : "") + lines);
    RecordingWindow window;
    if (read == none) {
      EXPECT_EQ(session.config.entries, std::vector<std::string>{});
      EXPECT_EQ(RunMakeTable(session, &window), kErrSettingsFile);
      EXPECT_FALSE(FileExists(dir / "t.tbl"));
      EXPECT_FALSE(FileExists(dir / "copy.ini"));
      continue;
    }
    WriteFile(dir / read, "the listed file");
    EXPECT_EQ(session.config.programName, read);
    ASSERT_EQ(session.config.entries, std::vector<std::string>{read});
    ASSERT_EQ(RunMakeTable(session, &window), kOk);
    // The copy keeps the file's bytes but the deleted lines, and a mark where the file had
    // one or was read as UTF-8 into a code page of its own.
    const bool marked = c.mark || read != c.name;
    EXPECT_EQ(ReadFile(dir / "copy.ini"), (marked ? kMark : "") + copyLines);
    RunHarness check(platform);
    const std::string copyPath = dir / "copy.ini";
    LoadSettings(check, copyPath.c_str());
    EXPECT_EQ(check.config.programName, read);
    CheckSummary summary;
    EXPECT_EQ(RunWindowlessCheck(check, &summary), kOk);
    EXPECT_EQ(summary.verdict, Verdict::kPassed);
    RemoveFile(dir / read);
  }
}

}  // namespace
}  // namespace talven::testing
