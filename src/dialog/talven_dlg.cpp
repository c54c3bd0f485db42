/*
 * Turns the dialog's commands into runs off the window's thread and feeds their outcomes back to
 * the controls. OnInitDialog loads the configuration and settles the mode, which decides what
 * control 1000 does later. OnOK, and OnButton1000 in make-table mode, give StartRun one part to
 * run off the window's thread and one to run on it afterwards. Until the first part is done,
 * running_ turns further commands away.
 */
#include "dialog/talven_dlg.h"

#include "messages/messages.h"
#include "resources/string_ids.h"
#include "runs/make_run.h"
#include "runs/run_check.h"

namespace talven {

bool CTALVENDlg::OnInitDialog() {
  const Language language = app_.language;
  config_ = LoadRunConfig(app_.platform, language,
                          settingsPath.empty() ? nullptr : settingsPath.c_str());
  makeTable_ = config_.makeTable;
  if (makeTable_) {
    button1000Enabled_ = true;  // keeps its template text: "Make Table"
  } else {
    window_.SetItemText(kIdButton1000, ToDisplay(language, LoadMessage(language, kStrBrowse)));
    // Set before SetInputEnabled below, which reads it: Browse stays off until a check has ended.
    button1000Enabled_ = false;
  }
  SetStatusText(language, &window_, kIdIntroText, kStrIntro, &config_.programName);
  SetInputEnabled(true);
  window_.FocusItem(kIdExecute);
  return true;
}

void CTALVENDlg::OnOK() {
  if (running_) return;
  StartRun(
      [this] {
        StatusLineObserver observer(app_.language, &window_);
        return RunCheck(app_.platform, config_, app_.runOptions, observer);
      },
      [this](const RunOutcome& outcome) {
        app_.lastCheck = outcome;
        if (outcome.code == kOk) {
          window_.SetItemText(kIdStatusLine,
                              ClosingText(app_.language, config_.resultPath, outcome.runState).display);
        } else {
          ShowError(app_, &window_, outcome.code);
        }
        // Set after a failed check too, and before StartRun enables the controls again, so Browse
        // comes on together with them.
        if (!makeTable_) button1000Enabled_ = true;
      });
}

void CTALVENDlg::OnButton1000() {
  if (running_) return;
  if (makeTable_) {
    // The making run's error is shown while the run still holds the dialog: no input is
    // taken and the dialog cannot close until the box is answered.
    StartRun(
        [this] {
          StatusLineObserver observer(app_.language, &window_);
          RunOutcome outcome = RunMakeTable(app_.platform, RefreshRunConfig(app_.platform, config_),
                                            app_.runOptions, observer);
          if (outcome.code != kOk) {
            if (!outcome.path.empty()) ShowErrorPath(app_, &window_, outcome.path);
            ShowError(app_, &window_, outcome.code);
          }
          return outcome;
        },
        [](const RunOutcome&) {});
  } else {
    LaunchViewer(app_, RefreshRunConfig(app_.platform, config_), &window_, &lastLaunch_);
  }
}

void CTALVENDlg::OnSysCommand(uint32_t command, intptr_t /*parameter*/) {
  if (running_) return;
  // The mask drops the low four bits: 0x1F becomes 0x10 and matches, 0x20 stays 0x20 and does not.
  if ((command & 0xFFF0u) == kCommandAbout) window_.ShowAbout();
  // Every other command is the window system's own; there is nothing to pass on here.
}

void CTALVENDlg::StartRun(std::function<RunOutcome()> work,
                          std::function<void(const RunOutcome&)> then) {
  running_ = true;
  SetInputEnabled(false);
  window_.StartWork(
      [this, work = std::move(work)] {
        // StartWork hands on the code alone, so the whole outcome waits in this member for the
        // done part, which runs after work has returned.
        runOutcome_ = work();
        return runOutcome_.code;
      },
      [this, then = std::move(then)](ErrorCode) {
        running_ = false;
        then(runOutcome_);
        SetInputEnabled(true);
      });
}

void CTALVENDlg::SetInputEnabled(bool enabled) {
  window_.EnableItem(kIdExecute, enabled);
  window_.EnableItem(kIdCancel, enabled);
  // Control 1000 needs its own flag as well, or the end of OnInitDialog would already enable
  // Browse.
  window_.EnableItem(kIdButton1000, enabled && button1000Enabled_);
}

}  // namespace talven
