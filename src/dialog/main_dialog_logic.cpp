#include "dialog/main_dialog_logic.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "messages/messages.h"
#include "resources/string_ids.h"
#include "runs/make_run.h"
#include "runs/run_check.h"

namespace talven {
namespace {

// What a run's thread shows in the window, handed to the window's thread. The status line
// and the progress display are not posted for each file: the latest of them is, by a
// thread of its own, at once for the first and then at most once in kInterval, and when
// the run ends (so a run over thousands of files sends the window about ten updates a
// second, and a file that takes long is still shown within kInterval). The texts of a
// run's steps and every other text go at once, after what is kept.
class CoalescedDisplay : public Window {
 public:
  static constexpr std::chrono::milliseconds kInterval{100};

  explicit CoalescedDisplay(DialogWindow& window)
      : window_(window), ticker_([this] { Tick(); }) {}
  ~CoalescedDisplay() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    ticker_.join();  // it shows what is kept before it ends
  }
  CoalescedDisplay(const CoalescedDisplay&) = delete;
  CoalescedDisplay& operator=(const CoalescedDisplay&) = delete;

  void SetItemText(int control, const std::string& text) override {
    if (control == kIdStatusLine && !direct_) {
      std::lock_guard<std::mutex> lock(mutex_);
      status_ = text;
      statusKept_ = true;
      MarkLocked();
      return;
    }
    Flush();
    window_.Post([&window = window_, control, text] { window.SetItemText(control, text); });
  }
  void ShowMessageBox(const std::string& text) override {
    Flush();
    window_.Post([&window = window_, text] { window.ShowMessageBox(text); });
  }
  // The window's own progress display: file number of total.
  void SetProgress(int32_t number, int32_t total) {
    std::lock_guard<std::mutex> lock(mutex_);
    progress_ = {number, total};
    progressKept_ = true;
    MarkLocked();
  }
  // While direct, status texts go at once (a step's), after what is kept.
  void SetDirect(bool direct) { direct_ = direct; }

 private:
  void MarkLocked() {
    if (dirty_) return;
    dirty_ = true;
    wake_.notify_one();
  }
  // Posts what is kept, the progress display first; with mutex_ held.
  void PostLocked() {
    if (!dirty_) return;
    dirty_ = false;
    const bool hasProgress = std::exchange(progressKept_, false);
    const bool hasStatus = std::exchange(statusKept_, false);
    window_.Post([&window = window_, hasProgress, progress = progress_, hasStatus,
                  status = status_] {
      if (hasProgress) window.ShowProgress(progress.first, progress.second);
      if (hasStatus) window.SetItemText(kIdStatusLine, status);
    });
  }
  void Flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    PostLocked();
  }
  void Tick() {
    std::unique_lock<std::mutex> lock(mutex_);
    auto last = std::chrono::steady_clock::time_point::min();
    for (;;) {
      wake_.wait(lock, [this] { return dirty_ || stop_; });
      if (dirty_) {
        PostLocked();
        last = std::chrono::steady_clock::now();
      }
      if (stop_) return;
      wake_.wait_until(lock, last + kInterval, [this] { return stop_; });
    }
  }

  DialogWindow& window_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool dirty_ = false;
  bool stop_ = false;
  std::string status_;
  bool statusKept_ = false;
  std::pair<int32_t, int32_t> progress_{0, 0};
  bool progressKept_ = false;
  bool direct_ = false;  // the run's thread only
  std::thread ticker_;   // last: it starts once the rest is there
};

// Holds the coalesced display for the observer built over it.
struct CoalescedDisplayHolder {
  explicit CoalescedDisplayHolder(DialogWindow& window) : display(window) {}
  CoalescedDisplay display;
};

// The status line with the count of each file, and the window's own progress display, as
// a run's thread tells them: handed to the window's thread through the coalesced display.
// A step's text goes at once.
class DialogRunObserver : private CoalescedDisplayHolder, public StatusLineObserver {
 public:
  DialogRunObserver(Language language, DialogWindow& window)
      : CoalescedDisplayHolder(window), StatusLineObserver(language, &display, true) {}
  DialogRunObserver(const DialogRunObserver&) = delete;
  DialogRunObserver& operator=(const DialogRunObserver&) = delete;

  void OnPhase(Phase phase) override {
    display.SetDirect(true);
    StatusLineObserver::OnPhase(phase);
    display.SetDirect(false);
  }
  void OnFile(int32_t number, int32_t total, std::string_view path) override {
    display.SetProgress(number, total);
    StatusLineObserver::OnFile(number, total, path);
  }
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
  // Without its settings file the dialog runs on the defaults; the status line names the
  // file it looked for.
  if (config_.settings == Presence::kMissing) {
    window_.SetItemText(kIdStatusLine, SettingsNotFoundText().display);
  }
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
        lastCheckWroteNoReport_ = outcome.reportPath.empty();
        lastCheckCode_ = outcome.code;
        ShowCheckEnd(outcome);
        if (!makeTable_) makeTableOrBrowseEnabled_ = true;
      });
}

void MainDialogLogic::ShowCheckEnd(const RunOutcome& outcome) {
  const Language language = context_.route.language;
  // A check that ran without the component it was asked for says so: on standard error
  // for a log, and in the status line for the operator.
  const ComposedText note = ComponentNote(language, outcome);
  if (!note.display.empty()) context_.route.platform.WriteStderr(note.display + "\n");
  auto showStatus = [&](const ComposedText& text) {
    window_.SetItemText(kIdStatusLine, WithLine(text, note).display);
  };
  if (outcome.code == kOk) {
    // Only check mode shows a Browse button to name.
    showStatus(ClosingText(language, config_.resultPath, outcome.total, !makeTable_));
    return;
  }
  if (outcome.code == kErrCancelled) {
    showStatus(FormatString(language, kStrErrorBase + kErrCancelled, nullptr, kMaxStatusText));
    return;
  }
  // A list key never read, or names the table does not hold, are named below the error.
  std::string detail = StopDetail(language, outcome);
  if (outcome.verdict == Verdict::kFailed) {
    // A file was found to differ before the check stopped, or beside the files it could not
    // read: the verdict stands, and the operator sees it with the error.
    showStatus(StoppedAfterDifferenceText(language, outcome, config_.resultPath, !makeTable_));
    detail += "\n" + DifferenceVerdict(language).display;
  } else {
    // The status line names what the stop concerns (the listed file, the table, the
    // report or the settings file), as after a making run's: the file's count and "Check
    // the file." would tell of a check that still goes on.
    showStatus({outcome.path, outcome.path});
  }
  // A report that could not be written is named, as is a settings file that was not there
  // (the check then ran on the defaults, which may name a table that is not there either).
  if (outcome.code == kErrOpenCheckResult && !outcome.path.empty()) {
    detail += "\n" + outcome.path;
  }
  if (config_.settings == Presence::kMissing) {
    detail += "\n" + SettingsNotFoundText().display;
  }
  ShowError(context_.route, &window_, outcome.code, detail);
}

ComposedText MainDialogLogic::SettingsNotFoundText() const {
  return FormatString(context_.route.language, kStrSettingsNotFoundAt, &config_.settingsNamed,
                      kMaxStatusText);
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
  } else if (lastCheckWroteNoReport_) {
    // The file at the report's place is an earlier check's, or none: opening it would show
    // a verdict the last check did not give. The box names the report and why.
    const Language language = context_.route.language;
    ComposedText text =
        FormatString(language, kStrNoReport, &config_.resultNamed, kMaxStatusText);
    window_.ShowMessageBox(text.display + "\n" +
                           ToDisplay(language, ErrorText(language, lastCheckCode_)));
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
