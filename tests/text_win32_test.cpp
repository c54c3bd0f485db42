// The Windows text path: every text talven.exe shows is built in the ANSI code page, fixed
// parts and inserted names alike, and becomes UTF-16 at the call that shows it. Run as a
// person runs the program, under the code pages 1252 and 932 (wine takes the code page of a
// process from its LC_ALL): the bytes of redirected output, and the texts of the dialog's
// controls and message box, read back through the Win32 API.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <ostream>
#include <string>
#include <vector>

#include "text/wide_text.h"
#include "resources/dialog_templates.h"
#include "win32_test_support.h"

namespace talven::testing {
namespace {

// The message of a message box: its static text that is not the icon. (Windows numbers
// the control 0xFFFF, wine 100.)
std::wstring BoxText(HWND box) {
  std::wstring text;
  for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t className[32] = {};
    ::GetClassNameW(child, className, 32);
    if (_wcsicmp(className, L"Static") != 0) continue;
    wchar_t line[1024] = {};
    ::GetWindowTextW(child, line, 1024);
    if (line[0] != L'\0') text = line;
  }
  return text;
}

TEST(Win32CodePageTest, ConvertsBetweenCodePages) {
  const std::string kKatakana932 = "\xC1\xAA\xAF\xB8";  // ﾁｪｯｸ, one byte each in 932
  struct Case {
    unsigned from, to;
    std::string in, out;
  } cases[] = {
      {932, 932, "\x81", "\x81"},  // one code page: the bytes as they are, even a cut one
      {932, 65001, kKatakana932, "\xEF\xBE\x81\xEF\xBD\xAA\xEF\xBD\xAF\xEF\xBD\xB8"},
      {932, 65001, "\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},  // 日本
      {932, 1252, kKatakana932, "????"},  // no look-alike: the default character
      {1252, 65001, "r\xE9sum\xE9", "r\xC3\xA9sum\xC3\xA9"},
      {1252, 932, "r\xE9sum\xE9", "r?sum?"},
      {65001, 932, "\xE8\xA1\xA8", "\x95\x5C"},  // 表, whose trail byte is a backslash
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertCodePage(c.from, c.to, c.in), c.out) << c.from << " -> " << c.to;
  }
}

TEST(Win32CodePageTest, WideToCodePageSaysWhatItCouldNotSpell) {
  struct Case {
    unsigned codePage;
    std::wstring in;
    std::string out;
    bool lossless;
  } cases[] = {
      // UTF-8 as the ANSI code page takes no best-fit flag and spells every character.
      {65001, L"\u65e5\u672c \u00e9", "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9", true},
      {65001, std::wstring(1, static_cast<wchar_t>(0xD800)), "", false},
      {932, L"\u8868", "\x95\x5C", true},
      {1252, L"\u65e5", "?", false},
      {1252, L"\u221e", "?", false},  // no best fit to '8'
      {1252, L"", "", true},
  };
  for (const Case& c : cases) {
    bool lossless = !c.lossless;
    EXPECT_EQ(WideToCodePage(c.codePage, c.in, &lossless), c.out) << c.codePage;
    EXPECT_EQ(lossless, c.lossless) << c.codePage;
  }
}

TEST(Win32CodePageTest, CutsOnlyBetweenWholeCharacters) {
  struct Case {
    unsigned codePage;
    std::string text;
    size_t n, boundary;
  } cases[] = {
      {932, "a\x95\x5C" "b", 2, 1},  // inside 表: before it
      {932, "a\x95\x5C" "b", 3, 3},
      {932, "\x95\x5C\x95\x5C", 3, 2},  // a trail byte 0x5C is no character of its own
      {932, "\xC1\xAA\xAF", 2, 2},      // half-width katakana: one byte each
      {932, "ab", 9, 2},
      {1252, "r\xE9sum\xE9", 2, 2},
      {65001, "a\xE6\x97\xA5", 2, 1},
      {65001, "a\xE6\x97\xA5", 4, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePageCharacterBoundary(c.codePage, c.text, c.n), c.boundary)
        << c.codePage << " " << c.n;
  }
}

// One code page in which talven.exe runs: the locale that gives it, and the names and texts
// a person sees in it.
struct Locale {
  const char* lcAll;
  unsigned codePage;
  bool japanese;
  std::wstring folder;        // holds the listed file and the report; has a blank
  std::wstring file;          // the listed file
  std::wstring programName;   // [Program] Name
  std::wstring intro;         // control 1001 with the name, what comes before and after it
  std::wstring introAfter;
  std::wstring failed;        // the verdict of a check that found a change
  std::wstring differs;       // the start of the line that names a changed file
  std::wstring showWith;      // the start of the line with the viewer's command
  std::wstring caption;       // of the main dialog
  std::wstring openExe;       // the message of code 3
};

// Test names and messages name a case by its locale.
void PrintTo(const Locale& locale, std::ostream* out) { *out << locale.lcAll; }

const Locale kLocales[] = {
    {"en_US.UTF-8", 1252, false, L"my r\u00e9sum\u00e9s", L"r\u00e9sum\u00e9.txt",
     L"R\u00e9sum\u00e9 Tool", L"This program will check the integrity of the ", L" CheckData file.",
     L"Check is finished. << Integrity Check Failed >>", L"Differs: ", L"Show it with: ",
     L"Check the CheckData Files", L"Error: Open Exe."},
    // Needs the ja_JP.UTF-8 locale on the host (scripts/test-windows.sh makes it).
    {"ja_JP.UTF-8", 932, true, L"\u65e5\u672c \u8a9e", L"\u65e5\u672c.txt",
     L"\u65e5\u672c\u30c4\u30fc\u30eb", L"",
     L" \u306eCheck\u7528Data\u304c\u4e0d\u6b63\u306b\u6539\u3056\u3093\u3055\u308c\u3066\u3044"
     L"\u306a\u3044\u304b\u3092\uff81\uff6a\uff6f\uff78\u3057\u307e\u3059\u3002",
     L"\uff81\uff6a\uff6f\uff78\u304c\u5b8c\u4e86\u3057\u307e\u3057\u305f\u3002 << "
     L"\u6539\u3056\u3093\u6709\u308a >>",
     L"\u4e0d\u4e00\u81f4: ", L"\u8868\u793a\u3059\u308b\u306b\u306f: ",
     L"CheckData\u306e\u6539\u3056\u3093\uff81\uff6a\uff6f\uff78",
     L"EXE\uff8c\uff67\uff72\uff99\u306e\uff75\uff70\uff8c\uff9f\uff9d\u6642\u306b\uff74\uff97"
     L"\uff70\u304c\u8d77\u304d\u307e\u3057\u305f\u3002"},
};

// talven.exe on a listed file and a report in a folder whose name the code page of the
// case spells; the settings file, in an ASCII folder, holds the names in that code page.
class Win32TextProgramTest : public ::testing::TestWithParam<Locale> {
 protected:
  void SetUp() override {
    const Locale& locale = GetParam();
    options.environment = {{"LC_ALL", locale.lcAll}};
    options.timeoutSeconds = 120;
    // Which code page wine gave a process of this locale: without the locale on the host
    // it falls back to another, and the case cannot run.
    ProcessResult acp = RunProcess({BuiltProgram("talven_test_helper"), "acp"}, options);
    ASSERT_EQ(acp.exitCode, 0) << acp.err;
    unsigned codePage = 0;
    int japanese = 0;
    ASSERT_EQ(std::sscanf(acp.out.c_str(), "%u %d", &codePage, &japanese), 2) << acp.out;
    if (codePage != locale.codePage || (japanese != 0) != locale.japanese) {
      GTEST_SKIP() << "wine did not take LC_ALL=" << locale.lcAll << " (code page " << codePage
                   << "): generate the locale (locale-gen) to run this case";
    }
    folderWide = NativePath(dir.path()).wstring() + L"\\" + locale.folder;
    ASSERT_TRUE(::CreateDirectoryW(folderWide.c_str(), nullptr));
    fileWide = folderWide + L"\\" + locale.file;
    WriteWide(fileWide, "alpha\r\n");
    const std::string folder = Ansi(locale.folder);
    WriteFile(dir / "talven.ini",
              "[Program]\r\nName=" + Ansi(locale.programName) + "\r\nVersion=1\r\n[File]\r\n"
              "CheckTbl=talven.tbl\r\nResult=" + folder + "\\check.tbl\r\nCheckTblIni=" +
                  dir / "copy.ini" + "\r\n[Mode]\r\nMakeTbl=0\r\n[CheckFiles]\r\n1=" + folder +
                  "\\" + Ansi(locale.file) + "\r\n");
    ProcessResult made = RunProcess(Talven({"-MAKE"}), options);
    ASSERT_EQ(made.exitCode, 0) << made.out;
  }

  // Text in the code page of the case, as the program reads it from its settings file.
  std::string Ansi(const std::wstring& text) {
    bool lossless = true;
    std::string bytes = WideToCodePage(GetParam().codePage, text, &lossless);
    EXPECT_TRUE(lossless);
    return bytes;
  }
  static void WriteWide(const std::wstring& path, const std::string& contents) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(h, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    ::CloseHandle(h);
  }
  std::vector<std::string> Talven(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {BuiltProgram("talven"), "-INI", dir / "talven.ini"});
    return arguments;
  }
  // What a window-less check that found the changed file shows, in UTF-16.
  std::vector<std::wstring> CheckLines() {
    const Locale& locale = GetParam();
    return {locale.failed, locale.differs + locale.folder + L"\\" + locale.file,
            locale.showWith,
            // A report path with a blank is quoted, so that the command can be copied.
            L" \"" + folderWide + L"\\check.tbl\"\r\n"};
  }

  TempDir dir;
  RunOptions options;
  std::wstring folderWide;
  std::wstring fileWide;
};

TEST_P(Win32TextProgramTest, RedirectedOutputIsTheAnsiCodePageThroughout) {
  WriteWide(fileWide, "alpha and more\r\n");
  ProcessResult run = RunProcess(Talven({"-VERIFY"}), options);
  EXPECT_EQ(run.exitCode, -2) << run.out;
  // One encoding in the stream: decoded as the code page, every byte is a character, and
  // the fixed texts and the paths read as they should.
  std::wstring shown = CodePageToWide(GetParam().codePage, run.out);
  EXPECT_EQ(shown.find(L'\ufffd'), std::wstring::npos) << run.out;
  for (const std::wstring& line : CheckLines()) {
    EXPECT_NE(shown.find(line), std::wstring::npos) << WideToUtf8(line) << "\n" << WideToUtf8(shown);
  }
}

TEST_P(Win32TextProgramTest, TheDialogShowsNamesAndPathsAsTheCodePageSpellsThem) {
  const Locale& locale = GetParam();
  StartedProcess process(Talven({}), options);
  HWND dialog = WaitForShownDialog(locale.caption.c_str());
  ASSERT_NE(dialog, nullptr) << "talven.exe showed no dialog";
  EXPECT_EQ(ControlText(dialog, kIdIntroText), locale.intro + locale.programName + locale.introAfter);

  // A passing check: the closing text names the report (the Japanese text has no insert).
  PressControlKey(::GetDlgItem(dialog, kIdExecute), VK_RETURN);
  std::wstring status;
  EXPECT_TRUE(WaitFor([&] {
    status = ControlText(dialog, kIdStatusLine);
    return !status.empty() && ::IsWindowEnabled(::GetDlgItem(dialog, kIdButton1000));
  })) << WideToUtf8(status);
  if (!locale.japanese) {
    EXPECT_NE(status.find(L"Report is in " + folderWide + L"\\check.tbl."), std::wstring::npos)
        << WideToUtf8(status);
  }

  // The listed file held open by another process that shares it with no one, so that it
  // cannot be opened (a gone file or a folder would be a difference): code 3 in a box over
  // the dialog with the system's caption, and the file's path on the status line.
  HANDLE held = ::CreateFileW(fileWide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  PressControlKey(::GetDlgItem(dialog, kIdExecute), VK_RETURN);
  HWND box = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    box = ::FindWindowExW(nullptr, nullptr, L"#32770", nullptr);
    while (box != nullptr && (box == dialog || ::GetWindow(box, GW_OWNER) != dialog)) {
      box = ::FindWindowExW(nullptr, box, L"#32770", nullptr);
    }
    return box != nullptr && ::IsWindowVisible(box);
  })) << "no message box";
  EXPECT_EQ(BoxText(box), locale.openExe);
  wchar_t boxCaption[256] = {};
  ::GetWindowTextW(box, boxCaption, 256);
  EXPECT_NE(std::wstring(boxCaption), L"talven");
  EXPECT_NE(ControlText(dialog, kIdStatusLine).find(fileWide), std::wstring::npos)
      << WideToUtf8(ControlText(dialog, kIdStatusLine));
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return ::IsWindowEnabled(::GetDlgItem(dialog, kIdExecute)) != FALSE; }));
  ::CloseHandle(held);
  PressControlKey(::GetDlgItem(dialog, kIdExecute), VK_ESCAPE);
  // The last check could not read a file: the dialog does not end as "passed".
  EXPECT_EQ(process.Wait().exitCode, -3);
}

INSTANTIATE_TEST_SUITE_P(CodePages, Win32TextProgramTest, ::testing::ValuesIn(kLocales),
                         [](const ::testing::TestParamInfo<Locale>& locale) {
                           return std::to_string(locale.param.codePage);
                         });

}  // namespace
}  // namespace talven::testing
