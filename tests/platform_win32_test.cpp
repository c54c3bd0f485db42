// The Windows backend of the platform layer, against the real system: files in a scratch
// folder, named mutexes held by a second process, program starts, the time zone of a
// child process, the COM component registered in the user's classes.
//
// These run under wine as well as on Windows. Where wine is known to answer otherwise than
// Windows, the case says so and accepts both, naming what Windows answers.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <gtest/gtest.h>
#include <io.h>
#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/checkrun_abi.h"
#include "platform/file_io.h"
#include "platform/platform.h"
#include "platform/replacement_name.h"
#include "text/wide_text.h"
#include "settings/paths.h"
#include "win32_test_support.h"

namespace talven::testing {
namespace {

std::unique_ptr<Platform> Native(const std::string& guardDirectory = {}) {
  NativePlatformOptions options;
  options.guardDirectory = guardDirectory;
  return CreateNativePlatform(options);
}

TEST(Win32FilesTest, OpenReadTakesFilesOnDiskOnly) {
  TempDir dir;
  WriteFile(dir / "f.bin", "0123456789");
  ASSERT_TRUE(::CreateDirectoryW(AnsiToWide(dir / "sub").c_str(), nullptr));
  // A name of 300 characters: past the 260 of the classic Win32 calls.
  const std::string longName = dir / std::string(300 - dir.path().size(), 'L');
  auto platform = Native();
  struct Case {
    std::string path;
    bool opens;
    int64_t length;
  } cases[] = {
      {dir / "f.bin", true, 10},
      {dir / "F.BIN", true, 10},  // names are case-insensitive
      {dir / "sub\\..\\f.bin", true, 10},
      {dir.path() + "/f.bin", true, 10},
      {dir / "sub", false, -1},
      {dir / "missing.bin", false, -1},
      {dir / "missing\\f.bin", false, -1},
      {"NUL", false, -1},  // a device
      {"CON", false, -1},
      {longName, false, -1},
      {"", false, -1},
  };
  for (const Case& c : cases) {
    FileFacts facts;
    std::unique_ptr<File> file;
    const Status opened = platform->OpenRead(c.path, &file, &facts);
    EXPECT_EQ(opened.ok(), c.opens) << c.path;
    if (!opened.ok()) {
      EXPECT_EQ(file, nullptr);
      EXPECT_EQ(opened.path(), c.path);
      EXPECT_NE(opened.code(), 0) << c.path;
      continue;
    }
    EXPECT_EQ(facts.length, c.length) << c.path;
    EXPECT_TRUE(facts.timeKnown);
    char buffer[16] = {};
    size_t got = 0;
    EXPECT_TRUE(file->Read(buffer, sizeof buffer, &got).ok());
    EXPECT_EQ(got, 10u);
    EXPECT_TRUE(file->Read(buffer, sizeof buffer, &got).ok());
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(file->SeekStart().ok());
    EXPECT_TRUE(file->Read(buffer, 4, &got).ok());
    EXPECT_EQ(std::string(buffer, got), "0123");
    EXPECT_TRUE(file->Close().ok());
    EXPECT_FALSE(file->Read(buffer, 4, &got).ok());  // closed once, never twice
  }
}

TEST(Win32FilesTest, AnOpenFileStaysOpenToOthers) {
  // The check reads a file without keeping others from reading, writing or deleting it.
  TempDir dir;
  WriteFile(dir / "f.bin", "shared");
  auto platform = Native();
  std::unique_ptr<File> file;
  ASSERT_TRUE(platform->OpenRead(dir / "f.bin", &file, nullptr).ok());
  WriteFile(dir / "f.bin", "rewritten while open");
  EXPECT_EQ(ReadFile(dir / "f.bin"), "rewritten while open");
  EXPECT_TRUE(file->Close().ok());
}

TEST(Win32FilesTest, LastWriteTimeIsTheFileTimeOfTheSystem) {
  TempDir dir;
  WriteFile(dir / "f.bin", "x");
  // 2011-03-13 09:30:15.1234567 UTC, set exactly.
  const FileTime set = 129445902151234567ULL;
  HANDLE h = ::CreateFileW(AnsiToWide(dir / "f.bin").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME t{static_cast<DWORD>(set), static_cast<DWORD>(set >> 32)};
  ASSERT_TRUE(::SetFileTime(h, nullptr, nullptr, &t));
  ::CloseHandle(h);
  auto platform = Native();
  FileFacts facts;
  std::unique_ptr<File> file;
  ASSERT_TRUE(platform->OpenRead(dir / "f.bin", &file, &facts).ok());
  EXPECT_TRUE(facts.timeKnown);
  EXPECT_EQ(facts.lastWrite, set);
}

TEST(Win32FilesTest, ReplacementsRefuseWhatIsNoWritableFile) {
  TempDir dir;
  WriteFile(dir / "old.txt", "old");
  WriteFile(dir / "readonly.txt", "kept");
  ASSERT_TRUE(::SetFileAttributesW(AnsiToWide(dir / "readonly.txt").c_str(),
                                   FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(::CreateDirectoryW(AnsiToWide(dir / "sub").c_str(), nullptr));
  auto platform = Native();
  struct Case {
    std::string path;
    bool replaced;
  } cases[] = {
      {dir / "old.txt", true},
      {dir / "new.txt", true},
      {dir / "readonly.txt", false},
      {dir / "sub", false},
      {"NUL", false},
      {dir / "missing\\new.txt", false},
      {"", false},
  };
  for (const Case& c : cases) {
    std::string temp;
    std::unique_ptr<File> file;
    const Status created = platform->CreateReplacement(c.path, &file, &temp);
    EXPECT_EQ(created.ok(), c.replaced) << c.path;
    if (!created.ok()) {
      EXPECT_EQ(temp, "") << c.path;
      EXPECT_EQ(file, nullptr) << c.path;
      continue;
    }
    EXPECT_EQ(DirectoryPart(temp), DirectoryPart(c.path));
    EXPECT_TRUE(WriteFully(*file, "fresh", 5).ok());
    EXPECT_TRUE(file->Close().ok());
    EXPECT_TRUE(platform->RenameFile(temp, c.path).ok()) << c.path;
    EXPECT_EQ(ReadFile(c.path), "fresh");
    EXPECT_FALSE(FileExists(temp));
  }
  EXPECT_EQ(ReadFile(dir / "readonly.txt"), "kept");
}

// A leftover of a writer that is gone is removed by the next replacement of its file, but
// not while a process still has it open (a writer of another session, whose process this
// one cannot see); the file is synced and the move written through.
TEST(Win32FilesTest, LeftoversOfGoneWritersGoUnlessStillOpen) {
  TempDir dir;
  const std::string leftover = dir / ReplacementTempName("t.tbl", true, 0x7FFFFFF1, 1);
  WriteFile(leftover, "partial");
  HANDLE open = ::CreateFileW(AnsiToWide(leftover).c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  auto platform = Native();
  for (bool stillOpen : {true, false}) {
    std::string temp;
    // The table's name in another case is the same file, and finds the same leftovers.
    std::unique_ptr<File> file;
    ASSERT_TRUE(platform->CreateReplacement(dir / "T.TBL", &file, &temp).ok());
    EXPECT_EQ(FileExists(leftover), stillOpen);
    EXPECT_TRUE(WriteFully(*file, "table", 5).ok());
    EXPECT_TRUE(file->Sync().ok());
    EXPECT_TRUE(file->Close().ok());
    EXPECT_TRUE(platform->RenameFile(temp, dir / "t.tbl").ok());
    EXPECT_EQ(ReadFile(dir / "t.tbl"), "table");
    if (stillOpen) ::CloseHandle(open);
  }
}

TEST(Win32FilesTest, WholeFileReplacementTakesTheAttributesOfItsModel) {
  TempDir dir;
  WriteFile(dir / "model.ini", "model");
  WriteFile(dir / "hidden.ini", "hidden model");
  ASSERT_TRUE(
      ::SetFileAttributesW(AnsiToWide(dir / "hidden.ini").c_str(), FILE_ATTRIBUTE_HIDDEN));
  WriteFile(dir / "copy.ini", "old copy");
  auto platform = Native();
  EXPECT_TRUE(ReplaceWholeFile(*platform, dir / "copy.ini", "new copy", dir / "model.ini").ok());
  EXPECT_EQ(ReadFile(dir / "copy.ini"), "new copy");
  EXPECT_TRUE(
      ReplaceWholeFile(*platform, dir / "copy2.ini", "from hidden", dir / "hidden.ini").ok());
  EXPECT_NE(::GetFileAttributesW(AnsiToWide(dir / "copy2.ini").c_str()) & FILE_ATTRIBUTE_HIDDEN,
            0u);
  // Without its model nothing is written, and the old file stays.
  EXPECT_FALSE(ReplaceWholeFile(*platform, dir / "copy.ini", "lost", dir / "missing.ini").ok());
  EXPECT_EQ(ReadFile(dir / "copy.ini"), "new copy");
}

TEST(Win32FilesTest, StampsTellFilesAndVersionsApart) {
  TempDir dir;
  WriteFile(dir / "a.ini", "one");
  WriteFile(dir / "b.ini", "one");
  auto platform = Native();
  FileStamp a, sameA, b;
  ASSERT_EQ(platform->Stamp(dir / "a.ini", &a), Presence::kFound);
  ASSERT_EQ(platform->Stamp(dir.path() + "/A.INI", &sameA), Presence::kFound);
  ASSERT_EQ(platform->Stamp(dir / "b.ini", &b), Presence::kFound);
  EXPECT_EQ(a, sameA);  // one file, by two spellings
  EXPECT_FALSE(a.device == b.device && a.inode == b.inode);
  EXPECT_EQ(a.size, 3);
  WriteFile(dir / "a.ini", "longer");
  FileStamp changed;
  ASSERT_EQ(platform->Stamp(dir / "a.ini", &changed), Presence::kFound);
  EXPECT_NE(changed, a);
  FileStamp unused;
  EXPECT_EQ(platform->Stamp(dir / "missing.ini", &unused), Presence::kMissing);
  EXPECT_EQ(platform->Stamp(dir / "missing\\a.ini", &unused), Presence::kMissing);
  EXPECT_EQ(platform->Stamp("", &unused), Presence::kMissing);
}

TEST(Win32PathsTest, TheSystemDirectoriesAndTheirReplacements) {
  wchar_t windows[MAX_PATH + 1], system[MAX_PATH + 1];
  ASSERT_GT(::GetWindowsDirectoryW(windows, MAX_PATH + 1), 0u);
  ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH + 1), 0u);
  auto platform = Native();
  EXPECT_EQ(platform->WindowsDirectory(), WideToAnsi(windows));
  EXPECT_EQ(platform->SystemDirectory(), WideToAnsi(system));
  NativePlatformOptions options;
  options.windowsDirectory = "D:\\Win";
  options.systemDirectory = "\\\\srv\\share\\sys";
  auto replaced = CreateNativePlatform(options);
  EXPECT_EQ(replaced->WindowsDirectory(), "D:\\Win");
  EXPECT_EQ(replaced->SystemDirectory(), "\\\\srv\\share\\sys");
  // The program's own path and the current directory are full Windows paths.
  EXPECT_TRUE(IsFullPath(platform->ProgramPath(), PathStyle::kWindows));
  EXPECT_TRUE(IsFullPath(platform->CurrentDirectory(), PathStyle::kWindows));
}

TEST(Win32PathsTest, LexicalResolutionAgreesWithTheSystem) {
  // The tool resolves paths by its own rules (settings/paths.cpp); the system's _fullpath
  // must give the same for every form the tool meets.
  TempDir dir;
  wchar_t saved[MAX_PATH * 2];
  ::GetCurrentDirectoryW(MAX_PATH * 2, saved);
  ASSERT_TRUE(::SetCurrentDirectoryW(AnsiToWide(dir.path()).c_str()));
  const std::string cwd = Native()->CurrentDirectory();
  const std::string drive = cwd.substr(0, 2);
  const std::string otherDrive = (cwd[0] == 'Q' || cwd[0] == 'q') ? "R:" : "Q:";
  struct Case {
    std::string input;
    // Wine takes a path that starts with '/' for a path of its Unix root (drive Z:);
    // Windows takes it on the current drive, as the rules do.
    bool wineDiffers;
  } cases[] = {
      {"a.bin", false},
      {".\\a.bin", false},
      {"..\\a.bin", false},
      {"..\\..\\..\\..\\..\\x", false},
      {"sub\\..\\a", false},
      {"sub/dir/", false},
      {"\\Tools\\a.exe", false},
      {"/Tools/a.exe", true},
      {drive + "rel", false},
      {drive + "\\abs\\..\\x", false},
      {otherDrive + "\\x\\.\\y", false},
      {"\\\\srv\\share\\a\\..\\b", false},
      {"//srv/share/x", false},
      {"a.", false},
      {"a. ", false},
      {"x\\b. \\c", false},
      {".", false},
      {std::string(240, 'n'), false},
  };
  const bool wine = RunningUnderWine();
  for (const Case& c : cases) {
    if (wine && c.wineDiffers) continue;
    char full[260];
    const char* system = ::_fullpath(full, c.input.c_str(), sizeof full);
    EXPECT_EQ(ResolveFullPathIn(cwd, c.input, PathStyle::kWindows), system ? system : "")
        << "input " << c.input;
  }
  ::SetCurrentDirectoryW(saved);
}

// Runs the helper that takes a guard and keeps it until its input ends.
class GuardHolder {
 public:
  GuardHolder(const std::string& dir, const std::string& name) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, inRead = nullptr;
    ::CreatePipe(&outRead, &outWrite, &inherit, 0);
    ::CreatePipe(&inRead, &input_, &inherit, 0);
    ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = inRead;
    start.hStdOutput = outWrite;
    start.hStdError = outWrite;
    std::string command = "\"" + ProgramDirectory() + "talven_test_helper.exe\" hold \"" + dir +
                          "\" " + name;
    started_ = ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                nullptr, &start, &process_) != 0;
    ::CloseHandle(outWrite);
    ::CloseHandle(inRead);
    // Its first line says that it holds the guard (or could not take it).
    char c;
    DWORD got = 0;
    while (started_ && ::ReadFile(outRead, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
      if (c != '\r') line_ += c;  // the helper's output is in text mode
    }
    ::CloseHandle(outRead);
  }
  ~GuardHolder() { Release(); }

  const std::string& line() const { return line_; }

  // Ends the helper's input and waits for it to end.
  void Release() {
    if (input_ != nullptr) {
      ::CloseHandle(input_);
      input_ = nullptr;
    }
    if (started_) {
      ::WaitForSingleObject(process_.hProcess, INFINITE);
      ::CloseHandle(process_.hProcess);
      ::CloseHandle(process_.hThread);
      started_ = false;
    }
  }

 private:
  HANDLE input_ = nullptr;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
  std::string line_;
};

TEST(Win32GuardsTest, AMutexHeldByAnotherProcess) {
  TempDir dir;  // its path makes the guard names of this test its own
  auto platform = Native(dir.path());
  EXPECT_FALSE(GuardHeldElsewhere(*platform, "G"));
  {
    GuardHolder holder(dir.path(), "G");
    ASSERT_EQ(holder.line(), "held");
    bool alreadyHeld = false;
    EXPECT_EQ(platform->TakeGuard("G", &alreadyHeld), nullptr);
    EXPECT_TRUE(alreadyHeld);
    EXPECT_TRUE(GuardHeldElsewhere(*platform, "G"));
    // Another name, or the same name under another guard directory, is free.
    EXPECT_FALSE(GuardHeldElsewhere(*platform, "H"));
    EXPECT_FALSE(GuardHeldElsewhere(*Native(dir.path() + "-other"), "G"));
    holder.Release();
    // The system closes the mutex with the process that held it.
    EXPECT_FALSE(GuardHeldElsewhere(*platform, "G"));
  }
  // Held here: a second taking, here or in another process, is refused.
  bool alreadyHeld = true;
  std::unique_ptr<NamedGuard> guard = platform->TakeGuard("G", &alreadyHeld);
  ASSERT_NE(guard, nullptr);
  EXPECT_FALSE(alreadyHeld);
  EXPECT_EQ(platform->TakeGuard("G", &alreadyHeld), nullptr);
  EXPECT_TRUE(alreadyHeld);
  GuardHolder second(dir.path(), "G");
  EXPECT_EQ(second.line(), "refused");
  guard.reset();
  EXPECT_FALSE(GuardHeldElsewhere(*platform, "G"));
}

TEST(Win32ProgramsTest, StartResults) {
  TempDir dir;
  WriteFile(dir / "notes.exe", "this is no program");
  const std::string helper = "\"" + ProgramDirectory() + "talven_test_helper.exe\"";
  const std::string marker = dir / "started.txt";
  auto platform = Native();
  const bool wine = RunningUnderWine();
  struct Case {
    std::string command;
    std::string lastArgument;
    uint32_t result;
    const char* why;
  } cases[] = {
      // The last argument joins the command line after a blank, as the viewer's report
      // path always has.
      {helper + " touch", "\"" + marker + "\"", 33, "a real program"},
      {dir / "missing.exe", "", 2, "no such program"},
      // Windows answers 3 for a folder that is not there; wine answers 2 as for a missing
      // program.
      {dir / "missing\\x.exe", "r.tbl", wine ? 2u : 3u, "no such folder"},
      {dir / "notes.exe", "", 11, "a file that is no program"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform->StartProgram(c.command, c.lastArgument), c.result)
        << c.why << ": " << c.command;
  }
  // The start does not wait for the program; it shows that it ran by its file, within a
  // generous bound that only a hung start would miss.
  for (int i = 0; i < 600 && !FileExists(marker); ++i) ::Sleep(50);
  EXPECT_TRUE(FileExists(marker));
}

TEST(Win32TextTest, CodePagesAsTheToolConvertsThem) {
  struct Case {
    unsigned codePage;
    std::string bytes;
    std::wstring wide;
  } cases[] = {
      {932, "abc", L"abc"},
      {932, "\x93\xfa\x96\x7b", L"\u65e5\u672c"},  // 日本
      {932, "\xb1", L"\uff71"},                    // a half-width katakana
      {932, "\x93", L"\ufffd"},                    // a lead byte at the end
      {932, "\x93\x20x", L"\ufffd x"},             // a lead byte before no trail byte
      {932, "\x81\x7f", L"\ufffd\x7f"},              // a trail byte that is none
      {1252, "caf\xe9", L"caf\u00e9"},
      {65001, "\xe6\x97\xa5", L"\u65e5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePageToWide(c.codePage, c.bytes), c.wide) << c.codePage << " " << c.bytes;
  }
  EXPECT_EQ(WideToUtf8(L"\u65e5\ufffd\U0001F600"), "\xe6\x97\xa5\xef\xbf\xbd\xf0\x9f\x98\x80");
  EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xef\xbf\xbd");
  EXPECT_EQ(Utf8ToWide("\xe6\x97\xa5"), L"\u65e5");
}

TEST(Win32TextTest, NamesInTheAnsiCodePageReachTheFileSystem) {
  // A name in the ANSI code page names the file whose wide name is its conversion.
  std::string name;
  std::wstring wide;
  if (::GetACP() == 932) {
    name = "\x93\xfa\x96\x7b.bin";
    wide = L"\u65e5\u672c.bin";
  } else if (::GetACP() == 1252) {
    name = "caf\xe9.bin";
    wide = L"caf\u00e9.bin";
  } else {
    GTEST_SKIP() << "no sample name for code page " << ::GetACP();
  }
  TempDir dir;
  HANDLE h = ::CreateFileW((AnsiToWide(dir.path()) + L"\\" + wide).c_str(), GENERIC_WRITE, 0,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ::CloseHandle(h);
  auto platform = Native();
  FileFacts facts;
  std::unique_ptr<File> file;
  EXPECT_TRUE(platform->OpenRead(dir / name, &file, &facts).ok());
  file.reset();
  wchar_t saved[MAX_PATH * 2];
  ::GetCurrentDirectoryW(MAX_PATH * 2, saved);
  ASSERT_TRUE(::SetCurrentDirectoryW(AnsiToWide(dir.path()).c_str()));
  EXPECT_EQ(platform->CurrentDirectory(), dir.path());
  ::SetCurrentDirectoryW(saved);
}

}  // namespace
}  // namespace talven::testing
