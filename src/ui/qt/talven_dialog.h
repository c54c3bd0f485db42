// The main dialog and the About box: the windows of the dialog module, over the commands
// that the program hands over (shell/shell_abi.h). What each command does is decided on the
// program's side.
//
// The program's works (the making and checking runs) execute on a worker thread that the
// dialog starts, while the dialog takes no input but a cancel (the program disables Execute
// and button 1000; Cancel, Esc and the close box ask the program to close, which cancels
// the run instead). A work reaches the dialog only by posting calls to the GUI thread,
// which run there in the order posted, before the work's end; it never waits for the
// dialog. Every other window operation is called on the GUI thread.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <map>

#include "resources/string_table.h"
#include "shell/shell_abi.h"
#include "ui/qt/message_presenter.h"

class QThread;

namespace talven {

struct DialogTemplate;

// The language of a shell_abi.h language value.
Language ShellLanguageOf(int language);

// The About box: template 100 in a language.
class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  CAboutDlg(Language language, QWidget* parent);
};

// The main dialog: template 102 in a language, a Qt window that passes its commands to the
// program and serves the program's window operations (talven_window_ops_v1).
class QtTalvenDialog : public QDialog {
  Q_OBJECT

 public:
  QtTalvenDialog(Language language, const talven_dialog_commands_v1& commands,
                 MessagePresenter& presenter, QWidget* parent = nullptr);
  ~QtTalvenDialog() override;

  // OnInitDialog, then the dialog modally until it is closed.
  int DoModal();

  // The dialog's commands, passed to the program.
  void OnInitDialog();
  void OnOK() { commands_.ok(commands_.host); }
  void OnMakeTableOrBrowse() { commands_.make_table_or_browse(commands_.host); }
  void OnSysCommand(uint32_t command, intptr_t parameter) {
    commands_.sys_command(commands_.host, command, parameter);
  }

  // The window operations, on the GUI thread; Post from any thread.
  void SetItemText(int control, const QString& text);
  void ShowMessageBox(const QString& text, MessageIcon icon);
  void EnableItem(int control, bool enabled);
  void FocusItem(int control);
  void StartWork(int (*work)(void*), void (*then)(void*, int), void* context);
  void ShowAbout();
  void Post(void (*call)(void*), void* context);

  // A control by identifier (nullptr where there is none).
  QWidget* Item(int control) const;
  // True from StartWork until the work's end has been shown (done has returned).
  bool Running() const { return worker_ != nullptr; }

 signals:
  // A control's text was set (on the GUI thread, in the order the texts were set).
  void ItemTextSet(int control, const QString& text);
  // A run has ended and the dialog takes input again.
  void RunFinished();

 public slots:
  void accept() override;
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void OnRunDone();

  Language language_;
  talven_dialog_commands_v1 commands_;
  MessagePresenter& presenter_;
  const DialogTemplate& layout_;
  std::map<int, QWidget*> controls_;

  QThread* worker_ = nullptr;
  int runResult_ = 0;
  void (*done_)(void*, int) = nullptr;
  void* doneContext_ = nullptr;
};

// Shows the main dialog modally over commands until it is closed, on the QApplication that
// exists.
void RunMainDialog(Language language, const talven_dialog_commands_v1& commands,
                   MessagePresenter& presenter);

}  // namespace talven
