/*
 * Joins the dialog's logic to a window that a module provides, through plain function pointers in
 * both directions. Commands from the module arrive with a host pointer, which is cast back to the
 * DialogHost and passed on to its logic. The logic's own calls go out through the operations table
 * with the window handle, so Init has to come before any other command. Work and posted calls stay
 * in the window object, and the module gets only a function and a pointer to that object.
 */
#include "shell/dialog_host.h"

namespace talven {

void ShellDialogWindow::Attach(talven_window* window, const talven_window_ops_v1& ops) {
  window_ = window;
  ops_ = ops;
}

void ShellDialogWindow::SetItemText(int control, const std::string& text) {
  ops_.set_item_text(window_, control, text.data(), text.size());
}

void ShellDialogWindow::ShowMessageBox(const std::string& text) {
  ops_.message_box(window_, text.data(), text.size(), TALVEN_SHELL_ICON_NONE);
}

void ShellDialogWindow::WarningBox(const std::string& text) {
  ops_.message_box(window_, text.data(), text.size(), TALVEN_SHELL_ICON_EXCLAMATION);
}

void ShellDialogWindow::EnableItem(int control, bool enabled) {
  ops_.enable_item(window_, control, enabled ? 1 : 0);
}

void ShellDialogWindow::FocusItem(int control) { ops_.focus_item(window_, control); }

void ShellDialogWindow::ShowAbout() { ops_.show_about(window_); }

// The call is queued before the module is asked to post, so RunPosted finds it even if it runs at
// once. Each post runs one queued call.
void ShellDialogWindow::Post(std::function<void()> call) {
  posted_.Add(std::move(call));
  ops_.post(window_, &RunPosted, this);
}

void ShellDialogWindow::RunPosted(void* context) noexcept {
  static_cast<ShellDialogWindow*>(context)->posted_.RunNext();
}

void ShellDialogWindow::StartWork(std::function<ErrorCode()> work,
                                  std::function<void(ErrorCode)> done) {
  // One work at a time (the logic refuses input while one runs), so it is kept here until
  // its end comes back.
  work_ = std::move(work);
  // Stored before start_work, because RunWork and WorkDone reach both functions only through the
  // context pointer.
  done_ = std::move(done);
  ops_.start_work(window_, &RunWork, &WorkDone, this);
}

int ShellDialogWindow::RunWork(void* context) noexcept {
  return static_cast<ShellDialogWindow*>(context)->work_();
}

// Both members are emptied before done is called, so done may itself start new work without having
// it cleared afterwards.
void ShellDialogWindow::WorkDone(void* context, int result) noexcept {
  auto* self = static_cast<ShellDialogWindow*>(context);
  std::function<void(ErrorCode)> done = std::move(self->done_);
  self->work_ = nullptr;
  self->done_ = nullptr;
  if (done) done(static_cast<ErrorCode>(result));
}

// The window is attached and the path set first, as OnInitDialog may use both.
void DialogHost::Init(void* host, talven_window* window, const talven_window_ops_v1* ops) noexcept {
  auto* self = static_cast<DialogHost*>(host);
  self->window_.Attach(window, *ops);
  self->logic_.settingsPath = self->settingsPath;
  self->logic_.OnInitDialog();
}

void DialogHost::Ok(void* host) noexcept { static_cast<DialogHost*>(host)->logic_.OnOK(); }

void DialogHost::MakeTableOrBrowse(void* host) noexcept {
  static_cast<DialogHost*>(host)->logic_.OnMakeTableOrBrowse();
}

int DialogHost::MayClose(void* host) noexcept {
  return static_cast<DialogHost*>(host)->logic_.OnCancel() ? 1 : 0;
}

void DialogHost::SysCommand(void* host, uint32_t command, intptr_t parameter) noexcept {
  static_cast<DialogHost*>(host)->logic_.OnSysCommand(command, parameter);
}

int ShellLanguage(Language language) {
  return language == Language::kJapanese ? TALVEN_SHELL_JAPANESE : TALVEN_SHELL_ENGLISH;
}

}  // namespace talven
