// The talven program started as a process: the window-less making run, its output and its
// exit code, and the instance guard between processes.
#include <filesystem>
#include <vector>

#include "messages/messages.h"
#include "resources/error_code.h"
#include "resources/string_ids.h"
#include "text/code_page.h"
#include "text/utf16.h"
#include "platform/platform.h"
#include "make_cli_fixture.h"
#include "test_support.h"

namespace talven::testing {
namespace {

void Append(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// One record of the table for a file's bytes, as the making run must write it.
std::string Record(const std::string& bytes, FileTime lastWrite, const std::string& name,
                   size_t nameWidth, int blockSize) {
  std::string out;
  size_t blocks = (bytes.size() + blockSize - 1) / blockSize;
  Append(out, bytes.size(), 4);
  Append(out, lastWrite, 8);
  Append(out, blocks, 2);
  std::string field = name;
  field.resize(nameWidth, '\0');
  out += field;
  for (size_t b = 0; b < blocks; ++b) {
    uint8_t sum = 0;
    for (size_t i = b * blockSize; i < bytes.size() && i < (b + 1) * blockSize; ++i) {
      sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(bytes[i]));
    }
    out.push_back(static_cast<char>(sum));
  }
  return out;
}

TEST_F(MakeCliTest, MakingRunWritesTheTableAndTheCopyByteForByte) {
  const std::string settings =
      "[Program]\r\nName=Sample\r\n[File]\r\nCheckTblIni=out/copy.ini\r\nFilenameLength=30\r\n"
      "[Mode]\r\nLocalFileTime=1\r\nMakeTbl=1\r\n[CheckSum]\r\nBand=1000\r\n"
      "[CheckFiles]\r\n1=bin\\tool.exe\r\n2=data/values.txt\r\n";
  const std::string copy =
      "[Program]\r\nName=Sample\r\n[File]\r\nFilenameLength=30\r\n"
      "[Mode]\r\nLocalFileTime=1\r\n[CheckSum]\r\nBand=1000\r\n";
  WriteFile(dir / "talven.ini", settings);
  // Local time nine hours east of UTC, where the zone follows TZ. On Windows the program
  // runs in the system's zone, the one this process is in. (Wine, unlike Windows, gives it
  // the zone that TZ names: the test does not set TZ there.)
  const int64_t offset = kWindows ? CreateNativePlatform()->UtcOffsetNow() : 9 * 3600;
  const FileTime local = kUtc + static_cast<FileTime>(offset * 10000000);
  std::string table = std::string("\x02\x00\xE8\x03", 4) +
                      Record(tool, local, "bin\\tool.exe", 30, 1000) +
                      Record(values, local, "data/values.txt", 30, 1000);
  for (const char* flag : {"-MAKE", "/make", "-mAkE"}) {
    RemoveFile(dir / "out/copy.ini");
    RemoveFile(dir / "talven.tbl");
    ProcessResult o = Talven({flag, "-INI", "talven.ini"}, dir.path(), "C", kWindows ? "" : "JST-9");
    EXPECT_TRUE(o.exited);
    EXPECT_EQ(o.exitCode, 0) << flag;
    EXPECT_EQ(o.out, "") << flag;
    EXPECT_EQ(ReadFile(dir / "talven.tbl"), table) << flag;
    EXPECT_EQ(ReadFile(dir / "out/copy.ini"), copy) << flag;
    EXPECT_EQ(ReadFile(dir / "talven.ini"), settings);
  }
}

// Names beyond ASCII in the ANSI code page (on POSIX systems in UTF-8); in code page 932
// ones that end in the byte of '\' (0x5C), which separates nothing.
TEST_F(MakeCliTest, NamesBeyondAsciiInTheAnsiCodePage) {
  const std::vector<std::string> names = NamesBeyondAscii();
  if (names.empty()) GTEST_SKIP() << "no sample names for code page " << AnsiCodePage();
  const std::string &list = names[0], &program = names[1], &table = names[2],
                    &folder = names[3], &file = names[4];
  if (kWindows && AnsiCodePage() == kCodePage932) {
    ASSERT_EQ(list.back(), '\\');
  }
  const std::string settingsDir = dir / list;
  MakeDirectory(settingsDir);
  MakeDirectory(settingsDir + PathSeparator() + folder);
  WriteFile(settingsDir + PathSeparator() + program + ".exe", tool);
  const std::string dat = settingsDir + PathSeparator() + folder + PathSeparator() + file + ".dat";
  WriteFile(dat, values);
  const std::string settings = "[File]\r\nCheckTbl=" + table + ".tbl\r\nCheckTblIni=" + table +
                               ".ini\r\n[CheckFiles]\r\n1=.\\" + list + "\\" +
                               program + ".exe\r\n2=" + folder + "\\" + file + ".dat\r\n";
  WriteFile(settingsDir + PathSeparator() + program + ".ini", settings);

  // Started above the list's folder: the entry beginning with "." and the copy are named
  // against the current directory, the other entry against the settings file's folder.
  const std::string ini = list + PathSeparator() + program + ".ini";
  ProcessResult made = Talven({"-MAKE", "-INI", ini}, dir.path());
  ASSERT_EQ(made.exitCode, 0) << made.out;
  EXPECT_EQ(made.out, "");
  const std::string tableBytes = ReadFile(settingsDir + PathSeparator() + table + ".tbl");
  // The current-directory entry is stored by its name in the settings file's folder, whole.
  EXPECT_NE(tableBytes.find(program + ".exe" + std::string(1, '\0')), std::string::npos);
  EXPECT_EQ(tableBytes.find(list), std::string::npos);
  EXPECT_NE(tableBytes.find(folder + "\\" + file + ".dat" + std::string(1, '\0')),
            std::string::npos);
  EXPECT_TRUE(FileExists(dir / (table + ".ini")));
  std::filesystem::rename(NativePath(dir / (table + ".ini")),
                          NativePath(settingsDir + PathSeparator() + table + ".ini"));

  // The copy, as the settings file of a check, finds both files again; a change to one of
  // them is found.
  const std::string copy = list + PathSeparator() + table + ".ini";
  ProcessResult checked = Talven({"-VERIFY", "-INI", copy}, dir.path());
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-1)) << checked.out;
  WriteFile(dat, values + "changed");
  SetLastWriteTime(dat, kSeconds, 250000000);
  checked = Talven({"-VERIFY", "-INI", copy}, dir.path());
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-2)) << checked.out;
}

// A settings file in UTF-16, either byte order, makes the table of its UTF-8 twin, and its
// copy is UTF-16 as well.
TEST_F(MakeCliTest, Utf16SettingsMakeTheTableOfTheirTwin) {
  const std::string twin = "[File]\r\nCheckTblIni=copy.ini\r\n[CheckFiles]\r\n1=bin\\tool.exe\r\n"
                           "2=data/values.txt\r\n[Mode]\r\nMakeTbl=1\r\n";
  const std::string twinCopy = "[File]\r\n[Mode]\r\n";
  auto utf16 = [](const std::string& ascii, bool little) {
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : ascii) out += little ? std::string{c, '\0'} : std::string{'\0', c};
    return out;
  };
  WriteFile(dir / "talven.ini", twin);
  ASSERT_EQ(Talven({"-MAKE", "-INI", "talven.ini"}, dir.path()).exitCode, 0);
  const std::string table = ReadFile(dir / "talven.tbl");
  EXPECT_EQ(ReadFile(dir / "copy.ini"), twinCopy);
  for (bool little : {true, false}) {
    SCOPED_TRACE(little ? "little-endian" : "big-endian");
    RemoveFile(dir / "talven.tbl");
    RemoveFile(dir / "copy.ini");
    WriteFile(dir / "talven.ini", utf16(twin, little));
    ProcessResult made = Talven({"-MAKE", "-INI", "talven.ini"}, dir.path());
    EXPECT_EQ(made.exitCode, 0) << made.out;
    EXPECT_EQ(ReadFile(dir / "talven.tbl"), table);
    EXPECT_EQ(ReadFile(dir / "copy.ini"), utf16(twinCopy, little));
  }
}

// A settings file saved as UTF-8, with a byte-order mark or without one (Notepad's two
// ways), makes the table of its twin in the narrow text of the system, and its copy stays
// UTF-8 with the mark, so that a check on the copy reads the same names. UTF-8 that the code
// page cannot hold stops the run, without a box to click with -QUIET.
TEST_F(MakeCliTest, Utf8SettingsMakeTheTableOfTheirNarrowTwin) {
  std::u16string name;
  std::string narrow;
  for (const char16_t* candidate : {u"\u30BD\u30D5\u30C8.exe", u"caf\u00E9.exe"}) {
    if (Utf16ToNarrow(candidate, &narrow)) {
      name = candidate;
      break;
    }
  }
  if (name.empty()) GTEST_SKIP() << "no sample name for code page " << AnsiCodePage();
  const std::string utf8 = Utf16ToUtf8(name), mark = "\xEF\xBB\xBF";
  WriteFile(dir / narrow, tool);
  SetLastWriteTime(dir / narrow, kSeconds, 250000000);
  auto settings = [](const std::string& n) {
    return "[Program]\r\nName=" + n + "\r\n[File]\r\nCheckTblIni=copy.ini\r\n[CheckFiles]\r\n1=" +
           n + "\r\n2=data/values.txt\r\n";
  };
  auto copy = [](const std::string& n) { return "[Program]\r\nName=" + n + "\r\n[File]\r\n"; };
  WriteFile(dir / "talven.ini", settings(narrow));
  ASSERT_EQ(Talven({"-MAKE", "-INI", "talven.ini"}, dir.path()).exitCode, 0);
  const std::string table = ReadFile(dir / "talven.tbl");
  for (const bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "with a mark" : "without a mark");
    RemoveFile(dir / "talven.tbl");
    RemoveFile(dir / "copy.ini");
    WriteFile(dir / "talven.ini", (marked ? mark : "") + settings(utf8));
    ProcessResult made = Talven({"-MAKE", "-INI", "talven.ini"}, dir.path());
    EXPECT_EQ(made.exitCode, 0) << made.out;
    EXPECT_EQ(ReadFile(dir / "talven.tbl"), table);
    // Without a mark the copy gets one where the file was read into another code page.
    EXPECT_EQ(ReadFile(dir / "copy.ini"), (marked || utf8 != narrow ? mark : "") + copy(utf8));
    ProcessResult checked = Talven({"-VERIFY", "-INI", "copy.ini"}, dir.path());
    EXPECT_EQ(checked.exitCode, ExitCodeSeen(-1)) << checked.out;
  }

  // After a mark, no UTF-8 (on every system), or a character the code page has no form for
  // (on Windows; U+1F600).
  const Language language =
      CreateNativePlatform()->JapaneseUser() ? Language::kJapanese : Language::kEnglish;
  const std::string notFound =
      ToDisplay(language, LoadMessage(language, kStrErrorBase + kErrSettingsFile));
  const std::string ini = dir / "talven.ini";
  std::vector<std::string> unreadable = {"\xFF.exe"};
  if (kWindows) unreadable.push_back("\xF0\x9F\x98\x80.exe");
  for (const std::string& bad : unreadable) {
    SCOPED_TRACE(::testing::PrintToString(bad));
    RemoveFile(dir / "talven.tbl");
    RemoveFile(dir / "copy.ini");
    WriteFile(ini, mark + settings(bad));
    ProcessResult made = Talven({"-MAKE", "-QUIET", "-INI", ini}, dir.path());
    EXPECT_EQ(made.exitCode, ExitCodeSeen(-3));
    EXPECT_EQ(made.out, StdoutText("Error :" + ini + "\n" + notFound + "\n"));
    EXPECT_FALSE(FileExists(dir / "talven.tbl"));
    EXPECT_FALSE(FileExists(dir / "copy.ini"));
  }
}

// A failing run and a run without -MAKE, where no display is: make_cli_posix_test.cpp. (On
// Windows there is always a desktop: a failing window-less making run shows its message
// box there as well, and a run without -MAKE opens the dialog; dialog_win32_test.cpp.)

TEST_F(MakeCliTest, BundledSampleMakesItsTable) {
  std::filesystem::copy(NativePath(SourceFile("examples/sample")), NativePath(dir / "sample"),
                        std::filesystem::copy_options::recursive);
  std::filesystem::remove(NativePath(dir / "sample/talven.tbl"));
  std::filesystem::remove(NativePath(dir / "sample/out/talven.ini"));
  std::filesystem::create_directories(NativePath(dir / "sample/out"));
  ProcessResult o = Talven({"-MAKE", "-INI", "talven.ini"}, dir / "sample");
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.out, "");
  std::string table = ReadFile(dir / "sample/talven.tbl");
  ASSERT_GE(table.size(), 4u);
  EXPECT_EQ(table.substr(0, 4), std::string("\x03\x00\x00\x04", 4));
  std::string copy = ReadFile(dir / "sample/out/talven.ini");
  EXPECT_EQ(copy.find("CheckFiles"), std::string::npos);
  EXPECT_EQ(copy.find("MakeTbl"), std::string::npos);
  EXPECT_NE(copy.find("FilenameLength=40"), std::string::npos);
}

}  // namespace
}  // namespace talven::testing
