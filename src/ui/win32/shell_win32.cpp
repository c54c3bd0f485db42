// The Windows shell: the native dialog (talven_dialog_win32.cpp) is linked in, so there is
// no module to load. The window-less runs never come here, so they make no window. The
// application's own message boxes are the system's.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/display.h"
#include "text/wide_text.h"
#include "shell/shell.h"
#include "ui/win32/talven_dialog_win32.h"

namespace talven {
namespace {

class Win32Shell : public Shell {
 public:
  bool DisplayAvailable() override { return talven::DisplayAvailable(); }
  bool BoxesVisible() override { return VisibleDisplayAvailable(); }

  bool RunDialog(const DialogContext& context, const std::string& settingsArgument) override {
    SystemMessagePresenter presenter;
    Win32TalvenDialog dialog(context, presenter);
    dialog.settingsPath = settingsArgument;
    if (dialog.DoModal() == -1) {
      context.route.platform.WriteStderr(
          "talven: the dialog cannot be shown here; use -MAKE or -VERIFY to run without a "
          "window.\n");
      return false;
    }
    return true;
  }

  void ShowMessageBox(const std::string& text) override {
    // The caption is the program's file name without its extension, as the application
    // framework's boxes had it.
    SystemMessagePresenter().Show(nullptr, AnsiToWide(text), ProgramCaption().c_str(),
                                  MB_OK | MB_ICONEXCLAMATION);
  }
};

}  // namespace

std::unique_ptr<Shell> CreateNativeShell(const std::string& /*programPath*/, int& /*argc*/,
                                         char** /*argv*/) {
  return std::make_unique<Win32Shell>();
}

}  // namespace talven
