// talven-view.exe: shows a check-result report, the default viewer of talven.exe on
// Windows. The same run as the Linux viewer (viewer/run_viewer.h), with a Win32 window: a
// read-only multi-line edit in a fixed-width font.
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
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "text/wide_text.h"
#include "ui/win32/report_window_win32.h"
#include "viewer/run_viewer.h"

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

class Win32ViewerWindows : public talven::ViewerWindows {
 public:
  explicit Win32ViewerWindows(talven::Platform& platform) : platform_(platform) {}

  void ShowRefusal(const std::string& refusal) override {
    ::MessageBoxW(nullptr, talven::AnsiToWide(refusal).c_str(), L"talven-view",
                  MB_OK | MB_ICONEXCLAMATION);
  }

  std::optional<int> ShowReport(const talven::ViewPlan& plan) override {
    const talven::Language language =
        platform_.JapaneseUser() ? talven::Language::kJapanese : talven::Language::kEnglish;
    HWND window =
        talven::CreateReportWindow(::GetModuleHandleW(nullptr), plan.path, plan.fullReport,
                                   language, &plan.failedReport, plan.failedOnly);
    // No desktop to show it on: the report goes to standard output instead.
    if (window == nullptr) return std::nullopt;
    return talven::RunMessageLoop();
  }

 private:
  talven::Platform& platform_;
};

}  // namespace

int main(int argc, char** argv) {
  AttachParentConsole();
  std::unique_ptr<talven::Platform> platform = talven::CreateNativePlatform();
  Win32ViewerWindows windows(*platform);
  return talven::RunViewer(*platform, std::vector<std::string>(argv + 1, argv + argc), windows);
}
