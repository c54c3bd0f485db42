// The main dialog and the About box as native Win32 dialogs: templates 102 and 100 built in
// memory from resources/dialog_templates.h and shown with DialogBoxIndirectParamW, over the
// dialog's logic (MainDialogLogic), which decides what each command does.
//
// The making and checking runs execute on a worker thread while the dialog takes no input
// but a cancel (Execute and button 1000 disabled; Cancel, Esc and the close box cancel the
// run). Each file's count shows in the status line and on the taskbar button. The worker is a
// single-threaded COM apartment of its own, in which a check makes, calls and releases the
// check-run component. A run reaches the dialog only by posting calls to the dialog's
// thread (PostMessage), which run there in the order posted; it never waits for the dialog.
// The end of a run is posted back after them. Texts are in the ANSI code page, fixed parts
// and inserted paths alike, and become UTF-16 at the call that shows them.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "dialog/posted_calls.h"
#include "dialog/main_dialog_logic.h"
#include "resources/dialog_templates.h"
#include "resources/error_code.h"
#include "ui/win32/taskbar_progress_win32.h"

namespace talven {

// Where the dialogs' message boxes go: MessageBoxW in the program, a recorder in the tests.
// Called on the dialog's thread.
class Win32MessagePresenter {
 public:
  virtual ~Win32MessagePresenter() = default;
  // A modal box over owner (nullptr: an application box) with MessageBoxW's type flags
  // (MB_OK, and MB_ICONEXCLAMATION or none); caption nullptr gives the system's default
  // caption. Returns the button pressed.
  virtual int Show(HWND owner, const std::wstring& text, const wchar_t* caption, UINT type) = 0;
};

class SystemMessagePresenter : public Win32MessagePresenter {
 public:
  int Show(HWND owner, const std::wstring& text, const wchar_t* caption, UINT type) override;
};

// The caption of the application's boxes: the running program's file name without its
// extension ("talven"), as the framework's default caption was.
std::wstring ProgramCaption();

// Icon 128 of a language at a size (32: the big icon, 16: the small one), from module's
// resources; the English one where the language has none. The caller destroys it.
HICON LoadApplicationIcon(HINSTANCE module, Language language, int size);

// The About box: template 100 in the language, with icon 128; modal over owner.
INT_PTR ShowAboutBox(HINSTANCE module, HWND owner, Language language);

class Win32TalvenDialog : public DialogWindow {
 public:
  // module holds the resources (icon 128); the running program by default.
  Win32TalvenDialog(const DialogContext& context, Win32MessagePresenter& presenter,
                    HINSTANCE module = ::GetModuleHandleW(nullptr));
  ~Win32TalvenDialog() override;
  Win32TalvenDialog(const Win32TalvenDialog&) = delete;
  Win32TalvenDialog& operator=(const Win32TalvenDialog&) = delete;

  // The settings-file argument of the command line; empty: the default settings file.
  std::string settingsPath;

  // Shows the dialog modally on this thread until it is closed: IDCANCEL, or -1 where the
  // window could not be made (no desktop to show it on).
  INT_PTR DoModal(HWND parent = nullptr);

  // Watchers, called on the dialog's thread (tests and the screenshots use them):
  // once the dialog has opened (after OnInitDialog);
  std::function<void(HWND)> onOpened;
  // after each control text (ANSI code page) was set, in the order they were set;
  std::function<void(int control, const std::string& text)> onItemText;
  // when a run has ended and the dialog takes input again.
  std::function<void()> onRunFinished;

  HWND Handle() const { return hwnd_; }
  bool MakeTableMode() const { return logic_.MakeTableMode(); }
  const ViewerLaunch& LastLaunch() const { return logic_.LastLaunch(); }

  // DialogWindow, on the dialog's thread; Post from any thread.
  void SetItemText(int control, const std::string& text) override;
  void ShowMessageBox(const std::string& text) override;
  void WarningBox(const std::string& text) override;
  void EnableItem(int control, bool enabled) override;
  void FocusItem(int control) override;
  void StartWork(std::function<ErrorCode()> work, std::function<void(ErrorCode)> done) override;
  void ShowAbout() override;
  void ShowProgress(int32_t number, int32_t total) override;
  void Post(std::function<void()> call) override;

  // The last progress shown on the taskbar button (number, total); (0, 0) when none.
  std::pair<int32_t, int32_t> TaskbarShown() const { return taskbarShown_; }
  bool TaskbarAvailable() const { return taskbar_.Available(); }

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void OnRunDone();
  void Box(const std::string& text, const wchar_t* caption, UINT type);

  Language language_;
  Win32MessagePresenter& presenter_;
  HINSTANCE module_;
  const DialogTemplate& layout_;
  MainDialogLogic logic_;
  HWND hwnd_ = nullptr;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;

  TaskbarProgress taskbar_;
  std::pair<int32_t, int32_t> taskbarShown_{0, 0};

  std::thread worker_;
  ErrorCode runResult_ = kOk;
  std::function<void(ErrorCode)> done_;
  PostedCalls posted_;
};

}  // namespace talven
