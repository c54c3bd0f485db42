// The Windows program has no dialog module to load: the native dialog (src/ui/win32) is
// linked in, and DialogModule shows it. The window-less runs never come here, so they make
// no window. The application's own message boxes are the system's.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "app/dialog_module.h"
#include "platform/win32_platform.h"
#include "dialog/presentation.h"
#include "ui/win32/talven_dialog_win32.h"

namespace talven {
namespace {

// talven.exe is a console program, for the window-less runs' output and exit codes. Started
// from Explorer, its console is its own: hidden while the dialog is shown. A console shared
// with a command prompt stays as it is.
void HideOwnConsole() {
  HWND console = ::GetConsoleWindow();
  DWORD processes[2];
  if (console != nullptr && ::GetConsoleProcessList(processes, 2) == 1) {
    ::ShowWindow(console, SW_HIDE);
  }
}

}  // namespace

DialogModule::DialogModule(std::string programPath, std::string fixedPath, int& argc, char** argv)
    : programPath_(std::move(programPath)),
      fixedPath_(std::move(fixedPath)),
      argc_(argc),
      argv_(argv) {}

DialogModule::~DialogModule() = default;

bool DialogModule::Available() {
  tried_ = true;
  return true;
}

void DialogModule::RunDialog(AppContext& session, const std::string& settingsArgument) {
  HideOwnConsole();
  SystemMessagePresenter presenter;
  Win32TalvenDialog dialog(session, presenter);
  dialog.settingsPath = settingsArgument;
  if (dialog.DoModal() == -1) {
    session.platform.WriteStdout(
        "talven: the dialog cannot be shown here; use -MAKE or -VERIFY to run without a "
        "window.\n");
  }
}

void DialogModule::ShowMessageBox(const std::string& utf8Text) {
  // The caption is the program's file name without its extension, as the application
  // framework's boxes had it.
  SystemMessagePresenter().Show(nullptr, Utf8ToWide(utf8Text), ProgramCaption(),
                                MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace talven
