// A small program that the Windows tests start as a real second process.
//   talven_test_helper hold <guard directory> <guard name>
//       takes the named guard, writes "held" (or "refused") and a line feed, and keeps the
//       guard until its standard input ends
//   talven_test_helper zone
//       writes the platform's UTC offset now (seconds), its daylight bias (minutes) and 1
//       when daylight saving is in force, else 0
//   talven_test_helper touch <file>
//       creates the file and ends; a test starts it to see that a launch really ran
//   talven_test_helper args <argument>...
//       writes each argument in brackets, the value of TALVEN_PROBE (or "-") on a line of
//       its own, and ends with the number of arguments as its exit code
//   talven_test_helper acp
//       writes the ANSI code page and 1 when the user's language is Japanese, else 0
//   talven_test_helper console <command file> <output file>
//       as a command prompt in a console of its own, which it makes: runs the
//       command line that the file holds (UTF-8) with no standard handles given, waits for
//       it, writes what the console then shows (UTF-8, one line per row, trailing blanks
//       cut) to the output file and ends with the command's exit code
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/win32_platform.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "hold") == 0) {
    talven::NativePlatformOptions options;
    options.guardDirectory = argv[2];
    std::unique_ptr<talven::Platform> platform = talven::CreateNativePlatform(options);
    bool alreadyHeld = false;
    std::unique_ptr<talven::NamedGuard> guard = platform->TakeGuard(argv[3], &alreadyHeld);
    std::puts(guard ? "held" : "refused");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return guard ? 0 : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "zone") == 0) {
    std::unique_ptr<talven::Platform> platform = talven::CreateNativePlatform();
    TIME_ZONE_INFORMATION zone{};
    bool inDaylight = ::GetTimeZoneInformation(&zone) == TIME_ZONE_ID_DAYLIGHT;
    std::printf("%lld %d %d\n", static_cast<long long>(platform->UtcOffsetNow()),
                platform->DaylightBiasMinutes(), inDaylight ? 1 : 0);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "touch") == 0) {
    std::FILE* file = std::fopen(argv[2], "wb");
    if (file == nullptr) return 1;
    return std::fclose(file) == 0 ? 0 : 1;
  }
  if (argc >= 2 && std::strcmp(argv[1], "args") == 0) {
    for (int i = 2; i < argc; ++i) std::printf("[%s]", argv[i]);
    const char* probe = std::getenv("TALVEN_PROBE");
    std::printf("\n%s\n", probe != nullptr ? probe : "-");
    std::fputs("to standard error", stderr);
    return argc - 2;
  }
  if (argc == 2 && std::strcmp(argv[1], "acp") == 0) {
    std::unique_ptr<talven::Platform> platform = talven::CreateNativePlatform();
    std::printf("%u %d\n", ::GetACP(), platform->JapaneseUser() ? 1 : 0);
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "console") == 0) {
    std::string command;
    if (std::FILE* in = std::fopen(argv[2], "rb")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) command.append(buffer, n);
      std::fclose(in);
    }
    // A console of its own, wide enough that no line of the test wraps.
    ::FreeConsole();
    if (!::AllocConsole()) return 103;
    HANDLE screen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
    if (screen == INVALID_HANDLE_VALUE) return 101;
    ::SetConsoleScreenBufferSize(screen, COORD{400, 200});
    std::wstring commandLine = talven::Utf8ToWide(command);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process)) {
      return 100;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(screen, &info)) return 101;
    std::wstring shown;
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
      std::wstring line(static_cast<size_t>(info.dwSize.X), L' ');
      DWORD read = 0;
      ::ReadConsoleOutputCharacterW(screen, line.data(), static_cast<DWORD>(line.size()),
                                    COORD{0, row}, &read);
      line.resize(read);
      line.erase(line.find_last_not_of(L' ') + 1);
      shown += line + L"\n";
    }
    std::string utf8 = talven::WideToUtf8(shown);
    std::FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr) return 102;
    std::fwrite(utf8.data(), 1, utf8.size(), out);
    std::fclose(out);
    return static_cast<int>(code);
  }
  std::fputs("usage: talven_test_helper hold <dir> <name> | zone | touch <file> | args ... | acp |\n"
             "       console <command file> <output file>\n",
             stderr);
  return 2;
}
