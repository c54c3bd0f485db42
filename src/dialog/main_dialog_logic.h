// The main dialog's logic: what it reads when it opens, what Execute, Cancel and control
// 1000 do, and the exit code, as plain C++ over the window that shows it. A window system's
// dialog (Qt on Linux, Win32 on Windows) builds the controls from the template, implements
// DialogWindow and forwards its commands here.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "config/run_config.h"
#include "dialog/presentation.h"
#include "dialog/viewer_launch.h"
#include "messages/window.h"
#include "resources/error_code.h"
#include "runs/run_outcome.h"

namespace talven {

// What the dialog's logic needs of its window beyond the controls' texts and boxes.
class DialogWindow : public Window {
 public:
  // Enables or disables a control; a control the window does not have is ignored.
  virtual void EnableItem(int control, bool enabled) = 0;
  // Gives a control the keyboard focus.
  virtual void FocusItem(int control) = 0;
  // Runs work on a thread of its own and returns at once. done then runs on the window's
  // own thread with work's result, after every call the work posted.
  virtual void StartWork(std::function<ErrorCode()> work, std::function<void(ErrorCode)> done) = 0;
  // Hands call to the window's own thread and returns at once: the calls run there one by
  // one in the order they were posted. Callable from any thread; a work reaches the window
  // this way only, and never waits for it.
  virtual void Post(std::function<void()> call) = 0;
  // Shows the About box modally.
  virtual void ShowAbout() = 0;
  // A run has come to file number (from 1) of total; (0, 0): no run goes on. A window
  // with a progress display of its own beside the status line (the taskbar button's on
  // Windows) shows it there; the status line shows the count in any window.
  virtual void ShowProgress(int32_t /*number*/, int32_t /*total*/) {}
};

// What the dialog runs in, from the application: where its messages go, how its runs go
// about their work, and where the outcome of its last check is kept for the exit code.
struct DialogContext {
  MessageRoute route;
  // Each run of the dialog takes these with the dialog's own cancel flag.
  RunOptions runOptions;
  // Each check of the dialog leaves its outcome here, where the application reads it.
  std::optional<RunOutcome>& lastCheck;
};

// The system command that opens the About box; commands 16 to 31 all do.
constexpr uint32_t kCommandAbout = 0x0010;

class MainDialogLogic {
 public:
  MainDialogLogic(const DialogContext& context, DialogWindow& window)
      : context_(context), window_(window) {}

  // The settings-file argument of the command line; empty: the default settings file.
  std::string settingsPath;

  // Reads the settings file, fixes the mode (make table or check) and fills the texts; where
  // the settings file is not there, the status line names the file it looked for.
  // Returns true.
  bool OnInitDialog();
  // Execute (and Enter): a checking run on the values read at start; its error is shown in
  // a box when the run is done, with the path it concerns on the status line (below the
  // failed verdict where a file was found to differ), and its outcome kept for the exit
  // code; in check mode control 1000 (Browse) is enabled once a check has run. Ignored
  // while a run goes on.
  void OnOK();
  // Control 1000: the making run in make-table mode, the viewer in check mode. Each reads
  // the keys it uses from the settings file as it is now. After a check that wrote no
  // report, Browse starts no viewer on the file at the report's place (an earlier check's):
  // a box names the report and why.
  void OnMakeTableOrBrowse();
  // Cancel, Esc and the close box: true when the dialog may close (no run goes on). While a
  // run goes on they cancel it instead: the run stops before its next file and commits
  // nothing, and the dialog stays open. Safe to call on the window's thread only.
  bool OnCancel();
  // Commands 16 to 31 open the About box; others have no default action here.
  void OnSysCommand(uint32_t command, intptr_t parameter);

  bool MakeTableMode() const { return makeTable_; }
  bool Running() const { return running_; }
  // True when the run going on was asked to stop.
  bool CancelRequested() const { return cancel_.load(); }
  // The viewer command of the last Browse and its start result.
  const ViewerLaunch& LastLaunch() const { return lastLaunch_; }
  // The values read when the dialog opened.
  const RunConfig& Config() const { return config_; }

 private:
  // Runs work off the window's thread with input refused but a cancel; then, on the
  // window's thread, then(outcome) while the run still holds the dialog (a box it shows is
  // answered before the dialog takes input or closes), and input again.
  void StartRun(std::function<RunOutcome()> work, std::function<void(const RunOutcome&)> then);
  void SetInputEnabled(bool enabled);
  // The run options of a dialog run: the context's, with the dialog's cancel flag.
  RunOptions DialogRunOptions() const;
  // Shows that a run was cancelled: the message in the status line, where the person who
  // cancelled it looks, without a box to answer.
  void ShowCancelled();
  // Shows how a check ended: the status line, and the box of the error it stopped on.
  void ShowCheckEnd(const RunOutcome& outcome);
  // "Settings file not found: " and the settings file the dialog looked for.
  ComposedText SettingsNotFoundText() const;

  DialogContext context_;
  DialogWindow& window_;
  RunConfig config_;
  // The outcome of the run going on, handed from its thread to the window's.
  RunOutcome runOutcome_;
  bool makeTable_ = false;
  bool makeTableOrBrowseEnabled_ = true;
  bool running_ = false;
  // Set on the window's thread by Cancel, read by the run between files.
  std::atomic<bool> cancel_{false};
  ViewerLaunch lastLaunch_;
  // The last check wrote no report (it stopped before, was cancelled, or its write failed),
  // and the code it ended with.
  bool lastCheckWroteNoReport_ = false;
  ErrorCode lastCheckCode_ = kOk;
};

}  // namespace talven
