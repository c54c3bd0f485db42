// talven-view.exe: shows a check-result report, the default viewer of talven.exe on
// Windows. The same decisions as the Linux viewer (viewer/report_display.h), carried out
// with a Win32 window: a read-only multi-line edit in a fixed-width font.
//
// A program of the Windows subsystem, so that the dialog's Browse opens no console window;
// --print, --help and the messages on standard error reach the console it was started from
// (or the pipe or file its parent gave it).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dialog/viewer_launch.h"
#include "platform/platform.h"
#include "platform/win32_platform.h"
#include "ui/win32/report_window_win32.h"
#include "viewer/report_display.h"

namespace {

// Without standard handles of its own (started from a console), the program writes to the
// console of its parent where there is one.
void AttachParentConsole() {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE) return;
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  FILE* ignored = nullptr;
  freopen_s(&ignored, "CONOUT$", "w", stdout);
  freopen_s(&ignored, "CONOUT$", "w", stderr);
}

}  // namespace

int main(int argc, char** argv) {
  AttachParentConsole();
  std::unique_ptr<talven::Platform> platform = talven::CreateNativePlatform();
  auto print = [&](const std::string& text) {
    platform->WriteStdout(text);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  };
  if (argc > 1 && std::string(argv[1]) == "--version") return print(talven::kViewVersion);
  using Action = talven::ViewPlan::Action;
  talven::ViewPlan plan =
      talven::PlanView(*platform, std::vector<std::string>(argv + 1, argv + argc));
  switch (plan.action) {
    case Action::kHelp:
      return print(talven::kViewUsage);
    case Action::kUsage:
      std::fputs(talven::kViewUsage, stderr);
      return 2;
    case Action::kRefuse:
      std::fputs(("talven-view: " + plan.refusal + "\n").c_str(), stderr);
      std::fflush(stderr);
      // Started from the dialog's Browse button there is no console to read: say it in a
      // box as well.
      if (plan.refusalBox) {
        ::MessageBoxW(nullptr, talven::AnsiToWide(plan.refusal).c_str(), L"talven-view",
                      MB_OK | MB_ICONEXCLAMATION);
      }
      return 1;
    case Action::kPrint:
      return print(plan.report);
    case Action::kWindow:
      break;
  }

  bool alreadyHeld = false;
  // Held until the window is closed; another viewer that holds it already does no harm.
  std::unique_ptr<talven::NamedGuard> guard =
      platform->TakeGuard(talven::kViewerGuard, &alreadyHeld);
  const talven::Language language =
      platform->JapaneseUser() ? talven::Language::kJapanese : talven::Language::kEnglish;
  HWND window =
      talven::CreateReportWindow(::GetModuleHandleW(nullptr), plan.path, plan.report, language);
  // No desktop to show it on: the report goes to standard output instead.
  if (window == nullptr) return print(plan.report);
  return talven::RunMessageLoop();
}
