#include "dialog/main_dialog_logic.h"

#include "messages/messages.h"
#include "resources/string_ids.h"
#include "runs/make_run.h"
#include "runs/run_check.h"

namespace talven {
namespace {

// The status line as a run's thread sets it: each text is posted to the window's thread.
class PostedStatusLine : public Window {
 public:
  explicit PostedStatusLine(DialogWindow& window) : window_(window) {}
  void SetItemText(int control, const std::string& text) override {
    window_.Post([&window = window_, control, text] { window.SetItemText(control, text); });
  }
  void ShowMessageBox(const std::string& text) override {
    window_.Post([&window = window_, text] { window.ShowMessageBox(text); });
  }

 private:
  DialogWindow& window_;
};

// Holds the posted status line for the observer built over it.
struct PostedStatusLineHolder {
  explicit PostedStatusLineHolder(DialogWindow& window) : statusLine(window) {}
  PostedStatusLine statusLine;
};

// The status line with the count of each file, and the window's own progress display, as
// a run's thread tells them: posted to the window's thread. The run's end clears the
// progress display on the window's thread.
class DialogRunObserver : private PostedStatusLineHolder, public StatusLineObserver {
 public:
  DialogRunObserver(Language language, DialogWindow& window)
      : PostedStatusLineHolder(window),
        StatusLineObserver(language, &statusLine, true),
        window_(window) {}
  DialogRunObserver(const DialogRunObserver&) = delete;
  DialogRunObserver& operator=(const DialogRunObserver&) = delete;

  void OnFile(int32_t number, int32_t total, std::string_view path) override {
    // A check's file text follows the progress display; the making run's step text comes
    // first.
    if (naming()) PostProgress(number, total);
    StatusLineObserver::OnFile(number, total, path);
    if (!naming()) PostProgress(number, total);
  }

 private:
  void PostProgress(int32_t number, int32_t total) {
    window_.Post([&window = window_, number, total] { window.ShowProgress(number, total); });
  }

  DialogWindow& window_;
};

}  // namespace

bool MainDialogLogic::OnInitDialog() {
  const Language language = context_.route.language;
  config_ = LoadRunConfig(context_.route.platform, language,
                          settingsPath.empty() ? nullptr : settingsPath.c_str());
  makeTable_ = config_.makeTable;
  if (makeTable_) {
    makeTableOrBrowseEnabled_ = true;  // keeps its template text: "Make Table"
  } else {
    window_.SetItemText(kIdButton1000, ToDisplay(language, LoadMessage(language, kStrBrowse)));
    makeTableOrBrowseEnabled_ = false;
  }
  SetStatusText(language, &window_, kIdIntroText, kStrIntro, &config_.programName);
  SetInputEnabled(true);
  window_.FocusItem(kIdExecute);
  return true;
}

void MainDialogLogic::OnOK() {
  if (running_) return;
  StartRun(
      [this] {
        DialogRunObserver observer(context_.route.language, window_);
        return RunCheck(context_.route.platform, config_, DialogRunOptions(), observer);
      },
      [this](const RunOutcome& outcome) {
        window_.ShowProgress(0, 0);
        context_.lastCheck = outcome;
        if (outcome.code == kOk) {
          // Only check mode shows a Browse button to name.
          window_.SetItemText(
              kIdStatusLine,
              ClosingText(context_.route.language, config_.resultPath, outcome.total, !makeTable_)
                  .display);
        } else if (outcome.code == kErrCancelled) {
          ShowCancelled();
        } else {
          // The status line names what the stop concerns (the listed file, the table, the
          // report or the settings file), as after a making run's: the file's count and
          // "Check the file." would tell of a check that still goes on.
          ShowErrorPath(context_.route, &window_, outcome.path);
          ShowError(context_.route, &window_, outcome.code,
                    StopDetail(context_.route.language, outcome));
        }
        if (!makeTable_) makeTableOrBrowseEnabled_ = true;
      });
}

void MainDialogLogic::OnMakeTableOrBrowse() {
  if (running_) return;
  if (makeTable_) {
    // The making run's error is shown while the run still holds the dialog: no input is
    // taken and the dialog cannot close until the box is answered.
    StartRun(
        [this] {
          DialogRunObserver observer(context_.route.language, window_);
          return RunMakeTable(context_.route.platform,
                              RefreshRunConfig(context_.route.platform, config_),
                              DialogRunOptions(), observer);
        },
        [this](const RunOutcome& outcome) {
          if (outcome.code == kErrCancelled) {
            ShowCancelled();
          } else if (outcome.code != kOk) {
            if (!outcome.path.empty()) ShowErrorPath(context_.route, &window_, outcome.path);
            ShowError(context_.route, &window_, outcome.code,
                      StopDetail(context_.route.language, outcome));
          }
          // The count stays on the progress display while the box holds the dialog.
          window_.ShowProgress(0, 0);
        });
  } else {
    LaunchViewer(context_.route, RefreshRunConfig(context_.route.platform, config_), &window_,
                 &lastLaunch_);
  }
}

bool MainDialogLogic::OnCancel() {
  if (!running_) return true;
  cancel_.store(true);
  return false;
}

RunOptions MainDialogLogic::DialogRunOptions() const {
  RunOptions options = context_.runOptions;
  options.cancel = &cancel_;
  return options;
}

void MainDialogLogic::ShowCancelled() {
  window_.SetItemText(kIdStatusLine, ToDisplay(context_.route.language,
                                               ErrorText(context_.route.language, kErrCancelled)));
}

void MainDialogLogic::OnSysCommand(uint32_t command, intptr_t /*parameter*/) {
  if (running_) return;
  if ((command & 0xFFF0u) == kCommandAbout) window_.ShowAbout();
  // Every other command is the window system's own; there is nothing to pass on here.
}

void MainDialogLogic::StartRun(std::function<RunOutcome()> work,
                          std::function<void(const RunOutcome&)> then) {
  running_ = true;
  cancel_.store(false);
  SetInputEnabled(false);
  window_.StartWork(
      [this, work = std::move(work)] {
        runOutcome_ = work();
        return runOutcome_.code;
      },
      [this, then = std::move(then)](ErrorCode) {
        then(runOutcome_);
        running_ = false;
        SetInputEnabled(true);
      });
}

void MainDialogLogic::SetInputEnabled(bool enabled) {
  window_.EnableItem(kIdExecute, enabled);
  // Cancel takes input always: while a run goes on it cancels the run.
  window_.EnableItem(kIdCancel, true);
  window_.EnableItem(kIdButton1000, enabled && makeTableOrBrowseEnabled_);
}

}  // namespace talven
