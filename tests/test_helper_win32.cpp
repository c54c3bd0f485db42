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
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/platform.h"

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
  std::fputs("usage: talven_test_helper hold <dir> <name> | zone | touch <file> | args ... | acp\n",
             stderr);
  return 2;
}
