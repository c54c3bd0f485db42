#include "dialog/talven_dlg.h"

#include "checktable/make_run.h"
#include "messages/messages.h"
#include "resources/string_ids.h"
#include "settings/run_settings.h"
#include "settings/session.h"
#include "verify/run_check.h"

namespace talven {

bool CTALVENDlg::OnInitDialog() {
  RunSettings& s = session_.settings;
  // The start's values come from one version of the settings file.
  ProfileCache::RunScope snapshot(session_.profiles);
  LoadSettings(session_, settingsPath.empty() ? nullptr : settingsPath.c_str());
  LoadDialogSettings(session_);
  makeTable_ = s.MakeTbl != 0;
  if (makeTable_) {
    button1000Enabled_ = true;  // keeps its template text: "Make Table"
  } else {
    window_.SetItemText(kIdButton1000, ToDisplay(session_, LoadMessage(session_, kStrBrowse)));
    button1000Enabled_ = false;
  }
  SetStatusText(session_, &window_, kIdIntroText, kStrIntro, &s.ProgramName);
  SetInputEnabled(true);
  window_.FocusItem(kIdExecute);
  return true;
}

void CTALVENDlg::OnOK() {
  if (running_) return;
  session_.exitCode = kExitPassed;
  StartRun([this] { return RunCheck(session_, &window_); },
           [this](ErrorCode code) {
             if (code != kOk) ShowError(session_, &window_, code);
             if (!makeTable_) button1000Enabled_ = true;
           });
}

void CTALVENDlg::OnButton1000() {
  if (running_) return;
  if (makeTable_) {
    // RunMakeTable shows its own errors, through the window from the worker.
    StartRun([this] { return RunMakeTable(session_, &window_); }, [](ErrorCode) {});
  } else {
    LaunchViewer(session_, &window_, &lastLaunch_);
  }
}

void CTALVENDlg::OnSysCommand(uint32_t command, intptr_t /*parameter*/) {
  if (running_) return;
  if ((command & 0xFFF0u) == kCommandAbout) window_.ShowAbout();
  // Every other command is the window system's own; there is nothing to pass on here.
}

void CTALVENDlg::StartRun(std::function<ErrorCode()> work, std::function<void(ErrorCode)> then) {
  running_ = true;
  SetInputEnabled(false);
  window_.StartWork(std::move(work), [this, then = std::move(then)](ErrorCode code) {
    running_ = false;
    then(code);
    SetInputEnabled(true);
  });
}

void CTALVENDlg::SetInputEnabled(bool enabled) {
  window_.EnableItem(kIdExecute, enabled);
  window_.EnableItem(kIdCancel, enabled);
  window_.EnableItem(kIdButton1000, enabled && button1000Enabled_);
}

}  // namespace talven
