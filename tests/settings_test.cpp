// The settings reader and the run settings derived from the settings file.

#include <cstring>

#include "settings/paths.h"
#include "settings/profile.h"
#include "config/run_config.h"
#include "test_support.h"

namespace talven::testing {
namespace {

// --- The five reading rules -------------------------------------------------------------

class SettingsTest : public HarnessTest {};

// The file and the calls spell the same names in different case. LocalFileTime reads back as 7, so
// the integer reader hands over the number without the on-or-off meaning the run settings give it.
TEST_F(SettingsTest, NamesMatchWithoutRegardToCase) {
  LoadSettingsText("[fILe]\nrESULT=out.tbl\n[MODE]\nlocalfiletime=7\n");
  EXPECT_EQ(ReadSettingString(session, "File", "Result", "x", 260), "out.tbl");
  EXPECT_EQ(ReadSettingInt(session, "Mode", "LocalFileTime", 1), 7);
}

TEST_F(SettingsTest, MissingFileSectionOrKeyYieldsDefault) {
  LoadSettingsText("[File]\nResult=r\n");
  EXPECT_EQ(ReadSettingInt(session, "Nope", "Result", -9), -9);
  EXPECT_EQ(ReadSettingInt(session, "File", "Nope", 12), 12);
  // A key that is present with an empty value is no number: it reads as 0.
  LoadSettingsText("[File]\nFilenameLength=\nBand=  \n");
  EXPECT_EQ(ReadSettingInt(session, "File", "FilenameLength", 40), 0);
  EXPECT_EQ(ReadSettingInt(session, "File", "Band", 1024), 0);
  EXPECT_EQ(ReadSettingString(session, "File", "Nope", "dflt", 260), "dflt");
  char buffer[16];
  // Filled with X so that the NUL checked below must have been stored by the call, even for an
  // empty default.
  std::memset(buffer, 'X', sizeof buffer);
  EXPECT_EQ(ReadSettingText(session, "File", "Nope", "", buffer, sizeof buffer), 0u);
  EXPECT_EQ(buffer[0], '\0');

  // No settings file at all.
  std::string missing = dir / "missing.ini";
  LoadSettings(session, missing.c_str());
  EXPECT_EQ(ReadSettingInt(session, "File", "Result", 5), 5);
  EXPECT_EQ(ReadSettingString(session, "File", "Result", "check.tbl", 260), "check.tbl");
}

// Outer blanks are trimmed and one matching pair of quotes comes off, so blanks inside the quotes
// survive. A mixed pair or a lone quote stays as text, and only the first = splits, so k=a=b gives
// a=b.
TEST(ProfileFileTest, ValuesAreTrimmedAndUnquoted) {
  struct Case {
    const char* line;
    const char* value;
  } cases[] = {
      {"k=plain", "plain"},
      {"k =  spaced out \t ", "spaced out"},
      {"  k\t=\tx", "x"},
      {"k=\"quoted\"", "quoted"},
      {"k='single'", "single"},
      {"k=  \" inner blanks \"  ", " inner blanks "},
      {"k=\"mixed'", "\"mixed'"},
      {"k=\"", "\""},
      {"k=\"\"", ""},
      {"k=", ""},
      {"k=a=b", "a=b"},
      {"k=semi;colon", "semi;colon"},
      {"k=back\\slash", "back\\slash"},
      {"k=\x8e\x51\xb1\xff", "\x8e\x51\xb1\xff"},  // bytes above 0x7F pass through
  };
  for (const Case& c : cases) {
    // The same line ending in LF, in CRLF and at the end of the file must give one value; a CR
    // left on would show up in the CRLF profile. The lookup uses s and K to cover case as well.
    ProfileFile lf("[S]\n" + std::string(c.line) + "\n");
    ProfileFile crlf("[S]\r\n" + std::string(c.line) + "\r\n[T]\r\n");
    ProfileFile noEnd("[S]\n" + std::string(c.line));
    for (const ProfileFile* profile : {&lf, &crlf, &noEnd}) {
      const std::string* value = profile->Find("s", "K");
      ASSERT_NE(value, nullptr) << c.line;
      EXPECT_EQ(*value, c.value) << c.line;
    }
  }
}

// A file saved with a UTF-8 byte-order mark still starts with its first section, and the
// deletions for the settings copy keep the mark.
TEST(ProfileFileTest, ByteOrderMarkIsSkippedAndKept) {
  const std::string text = "\xEF\xBB\xBF[CheckFiles]\n1=a\n[File]\nResult=r\n";
  ProfileFile profile(text);
  EXPECT_EQ(*profile.Find("CheckFiles", "1"), "a");
  EXPECT_EQ(DeleteProfileSection(text, "CheckFiles"), "\xEF\xBB\xBF[File]\nResult=r\n");
}

// A copy must never open in make-table mode or keep a list, whatever a hand-edited file
// repeats: every MakeTbl and CheckTblIni key and every [CheckFiles] section goes, in any
// case, and nothing else.
TEST(ProfileFileTest, TheSettingsCopyLosesEveryMakeOnlyKeyAndList) {
  const std::string text =
      "[Mode]\nMakeTbl=1\nLocalFileTime=0\nmaketbl = 2\n[CheckFiles]\n1=a\nMaxNumber=3\n"
      "[File]\nCheckTblIni=c.ini\nResult=r\n[mode]\nMAKETBL=3\nkeep=1\n[checkfiles]\n2=b\n"
      "[File]\ncheckTblIni=d.ini\n";
  const std::string copy = StripSettingsCopy(text);
  EXPECT_EQ(copy, "[Mode]\nLocalFileTime=0\n[File]\nResult=r\n[mode]\nkeep=1\n[File]\n");
  // Stripping a stripped copy changes nothing, so a copy may itself be copied.
  EXPECT_EQ(StripSettingsCopy(copy), copy);
  ProfileFile stripped(copy);  // read as a run reads it: the list last
  EXPECT_EQ(stripped.Find("Mode", "MakeTbl"), nullptr);
  EXPECT_EQ(stripped.Find("File", "CheckTblIni"), nullptr);
  EXPECT_EQ(*stripped.Find("Mode", "LocalFileTime"), "0");
  EXPECT_TRUE(stripped.TakeNumberedValues("CheckFiles").empty());
}

// The first match wins at both levels: k=1 hides k=2, and the first [A] hides the later [a] whole.
// Sections are not merged, so j, found only in [a], is missing. An empty section name does not
// reach top either.
TEST(ProfileFileTest, FirstSectionAndKeyCountAndKeysOutsideSectionsAreIgnored) {
  ProfileFile profile("top=0\n[A]\nk=1\nk=2\n[B]\nk=3\n[a]\nk=4\nj=5\n");
  EXPECT_EQ(*profile.Find("A", "k"), "1");
  EXPECT_EQ(*profile.Find("B", "k"), "3");
  EXPECT_EQ(profile.Find("A", "j"), nullptr);
  EXPECT_EQ(profile.Find("", "top"), nullptr);
}

// Digits are read up to the first other character, after an optional minus; a plus sign is not
// accepted, so +5 is 0, and 0x10 stops at the x. Numbers out of range stop at the int32_t limits
// instead of wrapping.
TEST(ProfileFileTest, IntegersFromLeadingDecimalNumber) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"42", 42},
      {"-17", -17},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"--3", 0},
      {"+5", 0},
      {"0x10", 0},
      {"007", 7},
      {"3.9", 3},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"99999999999999999999", INT32_MAX},
      {"-99999999999999999999", INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseProfileInt(c.text), c.value) << c.text;
}

// The limit counts the closing NUL: a buffer size of 5 stores abcd and returns 4. Blanks are
// trimmed before the cut, or size 2 would give a blank instead of a.
TEST_F(SettingsTest, TextIsCutToBufferSizeMinusOneWithTheStoredCount) {
  LoadSettingsText("[S]\nk=  abcdefghij  \nempty=\n");
  struct Case {
    size_t bufferSize;
    size_t stored;
    const char* text;
  } cases[] = {{1, 0, ""},
               {2, 1, "a"},
               {5, 4, "abcd"},
               {10, 9, "abcdefghi"},
               {11, 10, "abcdefghij"},
               {40, 10, "abcdefghij"}};
  for (const Case& c : cases) {
    char buffer[48];
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(ReadSettingText(session, "S", "k", "", buffer, c.bufferSize), c.stored);
    EXPECT_STREQ(buffer, c.text);
    // Nothing is written past the stored text and its NUL.
    EXPECT_EQ(buffer[c.stored + 1], 'X') << c.bufferSize;
    EXPECT_EQ(ReadSettingString(session, "S", "k", "", c.bufferSize), c.text);
  }
  char buffer[8];
  // A present but empty key is a value of its own, so the default dflt is not used.
  EXPECT_EQ(ReadSettingText(session, "S", "empty", "dflt", buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");
  // A default is cut the same way.
  EXPECT_EQ(ReadSettingText(session, "S", "none", "defaultvalue", buffer, sizeof buffer), 7u);
  EXPECT_STREQ(buffer, "default");
}

TEST_F(SettingsTest, AnEditedSettingsFileIsReadAgain) {
  LoadSettingsText("[CheckFiles]\n1=first\n");
  EXPECT_EQ(ReadSettingString(session, "CheckFiles", "1", "", 256), "first");
  // No LoadSettings follows the rewrite: the reads take the file anew through the settingsPath
  // kept in the harness. Once the file is gone the default comes back.
  WriteFile(dir / "talven.ini", "[CheckFiles]\n1=other\n2=more\n");
  EXPECT_EQ(ReadSettingString(session, "CheckFiles", "1", "", 256), "other");
  EXPECT_EQ(ReadSettingString(session, "CheckFiles", "2", "", 256), "more");
  RemoveFile(dir / "talven.ini");
  EXPECT_EQ(ReadSettingString(session, "CheckFiles", "1", "gone", 256), "gone");
}

// --- LoadSettings ------------------------------------------------------------------------

TEST_F(SettingsTest, DefaultSettingsFileIsBesideTheProgram) {
  // Only the part after the last dot of the file name is replaced: tal.ven.x becomes tal.ven.ini.
  // The dot in the directory v1.2 must not count, and a name without a dot has .ini added.
  struct Case {
    std::string program;
    std::string settings;
  } cases[] = {
      {"bin/talven", "bin/talven.ini"},
      {"bin/TALVEN.EXE", "bin/TALVEN.ini"},
      {"v1.2/talven", "v1.2/talven.ini"},
      {"bin/tal.ven.x", "bin/tal.ven.ini"},
  };
  for (const Case& c : cases) {
    RunHarness fresh(platform);
    platform.programPath = dir / NativeSeparators(c.program);
    LoadSettings(fresh, nullptr);
    const RunConfig& s = fresh.config;
    const std::string settings = dir / NativeSeparators(c.settings);
    // The + 1 keeps the separator at the end, so that names can be appended to the directory
    // directly.
    std::string directory = settings.substr(0, settings.rfind(PathSeparator()) + 1);
    EXPECT_EQ(s.settingsPath, settings);
    EXPECT_EQ(s.settingsDirectory, directory);
    // No settings file there: every value is its default.
    EXPECT_EQ(s.resultPath, directory + "check.tbl");
    EXPECT_EQ(s.tablePath, directory + "talven.tbl");
    EXPECT_EQ(s.format.nameWidth, 40);
    EXPECT_EQ(s.format.RecordLength(), 54);
    EXPECT_EQ(s.maxNumber, 0);
    EXPECT_TRUE(s.localFileTime);
  }
}

TEST_F(SettingsTest, DefaultSettingsFileIsReadWhenPresent) {
  ASSERT_TRUE(MakeDirectory(dir / "bin"));
  WriteFile(dir / "bin/talven.ini", "[File]\nCheckTbl=t.tbl\nFilenameLength=60\n");
  platform.programPath = dir / NativeSeparators("bin/talven");
  LoadSettings(session, nullptr);
  EXPECT_EQ(session.config.tablePath, dir / NativeSeparators("bin/t.tbl"));
  EXPECT_EQ(session.config.format.RecordLength(), 74);
}

TEST_F(SettingsTest, RelativeArgumentResolvesAgainstCurrentDirectoryWithoutLowering) {
  ASSERT_TRUE(MakeDirectory(dir / "Sub"));
  WriteFile(dir / "Sub/My.Ini", "[File]\nResult=sub\\out.tbl\nCheckTbl=T.TBL\n");
  CurrentDirectory cwd(dir.path());
  // Sub/.. cancels out and the leading ./ drops away, while the capitals stay, since another
  // spelling would name another file where case counts. The values then build on the settings
  // file's directory, not the current one: sub\out.tbl lands in Sub/sub.
  LoadSettings(session, "./Sub/../Sub/My.Ini");
  EXPECT_EQ(session.config.settingsPath, dir / NativeSeparators("Sub/My.Ini"));
  EXPECT_EQ(session.config.settingsDirectory, dir / NativeSeparators("Sub/"));
  EXPECT_EQ(session.config.resultPath, dir / NativeSeparators("Sub/sub/out.tbl"));
  EXPECT_EQ(session.config.tablePath, dir / NativeSeparators("Sub/T.TBL"));
}

// The name width is held within 22 to 255. A missing key gives 40, but abc reads as 0 and so ends
// at 22; a huge number stops at the int32_t limit first and then at 255. A negative MaxNumber
// becomes 0.
TEST_F(SettingsTest, DerivedValuesAreClampedOrKeptAsRead) {
  struct Case {
    const char* text;
    int32_t nameWidth, maxNumber, localFileTime;
  } cases[] = {
      {"", 40, 0, 1},
      {"[File]\nFilenameLength=10\n", 22, 0, 1},
      {"[File]\nFilenameLength=22\n", 22, 0, 1},
      {"[File]\nFilenameLength=23\n", 23, 0, 1},
      {"[File]\nFilenameLength=255\n", 255, 0, 1},
      {"[File]\nFilenameLength=256\n", 255, 0, 1},
      {"[File]\nFilenameLength=300\n", 255, 0, 1},
      {"[File]\nFilenameLength=abc\n", 22, 0, 1},
      {"[File]\nFilenameLength=-40\n", 22, 0, 1},
      {"[File]\nFilenameLength=99999999999\n", 255, 0, 1},
      {"[File]\nFilenameLength=-99999999999\n", 22, 0, 1},
      {"[CheckFiles]\nMaxNumber=-3\n", 40, 0, 1},
      {"[CheckFiles]\nMaxNumber=7x\n", 40, 7, 1},
      {"[CheckFiles]\nMaxNumber=2147483647\n", 40, INT32_MAX, 1},
      {"[Mode]\nLocalFileTime=2\n", 40, 0, 2},
      {"[Mode]\nLocalFileTime=0\n", 40, 0, 0},
      {"[Mode]\nLocalFileTime=-1\n", 40, 0, -1},
      {"[Mode]\nLocalFileTime=abc\n", 40, 0, 0},
  };
  for (const Case& c : cases) {
    RunHarness fresh(platform);
    WriteFile(dir / "case.ini", c.text);
    std::string path = dir / "case.ini";
    LoadSettings(fresh, path.c_str());
    EXPECT_EQ(fresh.config.format.nameWidth, c.nameWidth) << c.text;
    EXPECT_EQ(fresh.config.format.RecordLength(), c.nameWidth + 14) << c.text;
    EXPECT_EQ(fresh.config.maxNumber, c.maxNumber) << c.text;
    // The row holds the number read from the file; among these only 1 turns local time on, so 2
    // and -1 count as off.
    EXPECT_EQ(fresh.config.localFileTime, c.localFileTime == 1) << c.text;
  }
}

TEST_F(SettingsTest, ValuesAreAppendedToSettingsDirectoryAsTheyStand) {
  LoadSettingsText("[File]\nResult=  'sub\\r.txt'  \nCheckTbl=/abs.tbl\n");
  EXPECT_EQ(session.config.resultPath, dir / NativeSeparators("sub/r.txt"));
  // An absolute value is still a name relative to the settings directory.
  EXPECT_EQ(session.config.tablePath, dir / "/abs.tbl");
}

TEST_F(SettingsTest, OverLongJoinedPathIsRefusedNotCut) {
  const std::string& d = dir.path();
  // Keeps the subtraction below from wrapping and leaves room for a name of more than ten bytes.
  ASSERT_LT(d.size() + 1 + 10, 255u);
  size_t fits = 255 - (d.size() + 1);  // the joined path is exactly 255 bytes
  std::string fit(fits, 'r');
  std::string over(fits + 1, 't');
  LoadSettingsText("[File]\nResult=" + fit + "\nCheckTbl=" + over + "\n");
  EXPECT_EQ(session.config.resultPath, dir / fit);
  EXPECT_EQ(session.config.resultPath.size(), 255u);
  EXPECT_EQ(session.config.tablePath, "");

  // A value longer than 259 bytes is first cut by the reader to 259.
  std::string longValue(300, 'v');
  RunHarness fresh(platform);
  WriteFile(dir / "long.ini", "[File]\nResult=" + longValue + "\n");
  std::string path = dir / "long.ini";
  LoadSettings(fresh, path.c_str());
  // Even cut to 259 the value is over the 255 allowed before the directory is added, so the path
  // is empty, while the plain read below still returns the 259 bytes.
  EXPECT_EQ(fresh.config.resultPath, "");
  EXPECT_EQ(ReadSettingString(fresh, "File", "Result", "", 260).size(), 259u);
}

TEST_F(SettingsTest, OverLongSettingsPathRunsOnDefaults) {
  // A settings path of more than 255 bytes is not cut (that would name another file).
  std::string name = std::string(255 - dir.path().size(), 'n');
  // Directory, separator and name make 256 bytes: for a directory of 20 the name has 235, and 20 +
  // 1 + 235 is one over the limit.
  std::string path = dir / name;
  ASSERT_EQ(path.size(), 256u);
  LoadSettings(session, path.c_str());
  EXPECT_EQ(session.config.settingsPath, "");
  EXPECT_EQ(session.config.settingsDirectory, "");
  EXPECT_EQ(session.config.resultPath, "check.tbl");
  EXPECT_EQ(session.config.tablePath, "talven.tbl");
  EXPECT_EQ(session.config.format.nameWidth, 40);
}

TEST_F(SettingsTest, DialogReadsAreCutToTheirBuffers) {
  LoadSettingsText("[Program]\nName=" + std::string(100, 'N') +
                   "\nVersion=" + std::string(40, 'V') + "\n[Mode]\nMakeTbl=3\n");
  // MakeTbl=3 turns the mode on, unlike LocalFileTime, where 2 counts as off.
  EXPECT_TRUE(session.config.makeTable);
  // The cut leaves room for the NUL: 79 bytes come from a size of 80, 29 from one of 30.
  EXPECT_EQ(session.config.programName, std::string(79, 'N'));
  EXPECT_EQ(session.config.programVersion, std::string(29, 'V'));
}

// The POSIX rules, on every system; those of Windows: windows_paths_test.cpp.
TEST(PathsTest, ResolveFullPathIsLexical) {
  constexpr PathStyle kPosix = PathStyle::kPosix;
  struct Case {
    const char* cwd;
    const char* path;
    const char* full;
  } cases[] = {
      {"/w", "a/b", "/w/a/b"},
      {"/w", "./a/./b", "/w/a/b"},
      {"/w/x", "../a", "/w/a"},
      {"/w", "../../..", "/"},
      {"/w", "/abs//p", "/abs/p"},
      {"/w", "\\win\\style", "/win/style"},
      {"/w", "sub\\f.ini", "/w/sub/f.ini"},
      {"", "rel", ""},
      {"/w", "f.bin/", "/w/f.bin/"},
      {"/w", ".\\", "/w/"},
      {"/w", "f.bin/.", "/w/f.bin"},
      {"/w", "/", "/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveFullPathIn(c.cwd, c.path, kPosix), c.full) << c.cwd << " " << c.path;
  }
  // The current directory is 251 bytes; with a separator and 7 more the result is 259, the longest
  // allowed, and with 8 it is refused as empty. The settings path has the tighter limit of 255.
  std::string cwd(1, '/');
  cwd.append(250, 'c');
  EXPECT_EQ(ResolveFullPathIn(cwd, "abcdefg", kPosix).size(), 259u);
  EXPECT_EQ(ResolveFullPathIn(cwd, "abcdefgh", kPosix), "");
}

}  // namespace
}  // namespace talven::testing
