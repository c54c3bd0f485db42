// The main dialog's logic: what it reads when it opens, what Execute, Cancel and control
// 1000 do, and the exit code, as plain C++ over the window that shows it. A window system's
// dialog (Qt on Linux, Win32 on Windows) builds the controls from the template, implements
// DialogWindow and forwards its commands here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dialog/viewer_launch.h"
#include "messages/window.h"
#include "resources/error_code.h"

namespace talven {

struct Session;

// What the dialog's logic needs of its window beyond the controls' texts and boxes.
class DialogWindow : public Window {
 public:
  // Enables or disables a control; a control the window does not have is ignored.
  virtual void EnableItem(int control, bool enabled) = 0;
  // Gives a control the keyboard focus.
  virtual void FocusItem(int control) = 0;
  // Runs work on a thread of its own and returns at once. done then runs on the window's
  // own thread with work's result; the window keeps serving texts and boxes meanwhile.
  virtual void StartWork(std::function<ErrorCode()> work, std::function<void(ErrorCode)> done) = 0;
  // Shows the About box modally.
  virtual void ShowAbout() = 0;
};

// The system command that opens the About box; commands 16 to 31 all do.
constexpr uint32_t kCommandAbout = 0x0010;

class CTALVENDlg {
 public:
  CTALVENDlg(Session& session, DialogWindow& window) : session_(session), window_(window) {}

  // The settings-file argument of the command line; empty: the default settings file.
  std::string settingsPath;

  // Loads the settings and the dialog's own three values, fixes the mode (make table or
  // check) and fills the texts. Returns true.
  bool OnInitDialog();
  // Execute (and Enter): a checking run; its error is shown; in check mode control 1000
  // (Browse) is enabled once a check has run. Ignored while a run goes on.
  void OnOK();
  // Control 1000: the making run in make-table mode, the viewer in check mode.
  void OnButton1000();
  // Cancel, Esc and the close box: true when the dialog may close (no run goes on).
  bool OnCancel() const { return !running_; }
  // Commands 16 to 31 open the About box; others have no default action here.
  void OnSysCommand(uint32_t command, intptr_t parameter);

  bool MakeTableMode() const { return makeTable_; }
  bool Running() const { return running_; }
  // The viewer command of the last Browse and its start result.
  const ViewerLaunch& LastLaunch() const { return lastLaunch_; }

 private:
  // Runs work off the window's thread with input refused; then, on the window's thread,
  // then(result) and input again.
  void StartRun(std::function<ErrorCode()> work, std::function<void(ErrorCode)> then);
  void SetInputEnabled(bool enabled);

  Session& session_;
  DialogWindow& window_;
  bool makeTable_ = false;
  bool button1000Enabled_ = true;
  bool running_ = false;
  ViewerLaunch lastLaunch_;
};

}  // namespace talven
