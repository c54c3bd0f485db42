// The program's side of a dialog whose window a module provides (shell_abi.h): the
// dialog's logic (MainDialogLogic) over the module's window, joined by plain callbacks.
#pragma once

#include <functional>
#include <string>

#include "dialog/posted_calls.h"
#include "dialog/main_dialog_logic.h"
#include "resources/error_code.h"
#include "shell/shell_abi.h"

namespace talven {

// DialogWindow over the window operations a module hands over.
class ShellDialogWindow : public DialogWindow {
 public:
  ShellDialogWindow() = default;
  ShellDialogWindow(const ShellDialogWindow&) = delete;
  ShellDialogWindow& operator=(const ShellDialogWindow&) = delete;

  // The window the calls go to, from the dialog's init command.
  void Attach(talven_window* window, const talven_window_ops_v1& ops);

  void SetItemText(int control, const std::string& text) override;
  void ShowMessageBox(const std::string& text) override;
  void WarningBox(const std::string& text) override;
  void EnableItem(int control, bool enabled) override;
  void FocusItem(int control) override;
  void StartWork(std::function<ErrorCode()> work, std::function<void(ErrorCode)> done) override;
  void ShowAbout() override;
  void Post(std::function<void()> call) override;

 private:
  static int RunWork(void* context) noexcept;
  static void WorkDone(void* context, int result) noexcept;
  static void RunPosted(void* context) noexcept;

  talven_window* window_ = nullptr;
  talven_window_ops_v1 ops_{};
  std::function<ErrorCode()> work_;
  std::function<void(ErrorCode)> done_;
  // Kept here, not in the module, so that those the dialog drops go with this window.
  PostedCalls posted_;
};

// The dialog's commands for a module: what each does is MainDialogLogic's. Lives as long as the
// dialog it serves is shown.
class DialogHost {
 public:
  explicit DialogHost(const DialogContext& context) : logic_(context, window_) {}
  DialogHost(const DialogHost&) = delete;
  DialogHost& operator=(const DialogHost&) = delete;

  // The settings-file argument of the command line; empty: the default settings file.
  std::string settingsPath;

  // The commands to hand to the module's run_dialog (or to a window made in-process).
  const talven_dialog_commands_v1& Commands() const { return commands_; }
  const MainDialogLogic& Logic() const { return logic_; }

 private:
  static void Init(void* host, talven_window* window, const talven_window_ops_v1* ops) noexcept;
  static void Ok(void* host) noexcept;
  static void MakeTableOrBrowse(void* host) noexcept;
  static int MayClose(void* host) noexcept;
  static void SysCommand(void* host, uint32_t command, intptr_t parameter) noexcept;

  ShellDialogWindow window_;
  MainDialogLogic logic_;
  const talven_dialog_commands_v1 commands_{this, &Init, &Ok, &MakeTableOrBrowse,
                                            &MayClose, &SysCommand};
};

// The language value of shell_abi.h for a language.
int ShellLanguage(Language language);

}  // namespace talven
