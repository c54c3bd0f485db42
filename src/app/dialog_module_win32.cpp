// The Windows program has no dialog module: the dialog run says so on standard output, and
// the application's own message boxes are the system's.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "app/dialog_module.h"
#include "settings/session.h"
#include "platform/win32_platform.h"

namespace talven {

DialogModule::DialogModule(std::string programPath, std::string fixedPath, int& argc, char** argv)
    : programPath_(std::move(programPath)),
      fixedPath_(std::move(fixedPath)),
      argc_(argc),
      argv_(argv) {}

DialogModule::~DialogModule() = default;

bool DialogModule::Available() {
  tried_ = true;
  return false;
}

void DialogModule::RunDialog(Session& session, const std::string& /*settingsArgument*/) {
  session.platform.WriteStdout(
      "talven: this build has no dialog; use -MAKE or -VERIFY to run without a window.\n");
}

void DialogModule::ShowMessageBox(const std::string& utf8Text) {
  // The caption is the program's file name without its extension, as the application
  // framework's boxes had it.
  std::wstring caption = L"talven";
  wchar_t path[MAX_PATH * 4];
  DWORD n = ::GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
  if (n > 0 && n < std::size(path)) {
    std::wstring name(path, n);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    caption = name.substr(0, name.rfind(L'.'));
  }
  ::MessageBoxW(nullptr, Utf8ToWide(utf8Text).c_str(), caption.c_str(),
                MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace talven
