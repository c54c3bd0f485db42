// The main dialog and the About box.
//
// The making and checking runs execute on a worker thread while the dialog takes no input
// (its buttons disabled, Esc and the close box ignored). The runs reach the dialog through
// the Window interface from that thread; every status text and message box is handed to
// the GUI thread and waited for, so each text is on the screen in the order it was set.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "dialog/talven_dlg.h"
#include "resources/error_code.h"

class QThread;

namespace talven {

struct AppContext;
struct DialogTemplate;
class MessagePresenter;

// The About box: template 100 in the session's language.
class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  CAboutDlg(AppContext& session, QWidget* parent);
};

// The main dialog: template 102 in the session's language, a Qt window over the dialog's
// logic (CTALVENDlg), which decides what each command does.
class QtTalvenDialog : public QDialog, public DialogWindow {
  Q_OBJECT

 public:
  QtTalvenDialog(AppContext& session, MessagePresenter& presenter, QWidget* parent = nullptr);
  ~QtTalvenDialog() override;

  // The settings-file argument of the command line; empty: the default settings file.
  std::string settingsPath;

  // OnInitDialog, then the dialog modally until it is closed.
  int DoModal();

  // The dialog's commands, as the logic takes them.
  bool OnInitDialog();
  void OnOK() { logic_.OnOK(); }
  void OnButton1000() { logic_.OnButton1000(); }
  void OnSysCommand(uint32_t command, intptr_t parameter) {
    logic_.OnSysCommand(command, parameter);
  }

  // DialogWindow, callable from the GUI thread and from a run's worker thread.
  void SetItemText(int control, const std::string& text) override;
  void ShowMessageBox(const std::string& text) override;
  void WarningBox(const std::string& text) override;
  void EnableItem(int control, bool enabled) override;
  void FocusItem(int control) override;
  void StartWork(std::function<ErrorCode()> work, std::function<void(ErrorCode)> done) override;
  void ShowAbout() override;

  // A control by identifier (nullptr where there is none).
  QWidget* Item(int control) const;
  bool MakeTableMode() const { return logic_.MakeTableMode(); }
  bool Running() const { return logic_.Running(); }
  const ViewerLaunch& LastLaunch() const { return logic_.LastLaunch(); }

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
  void SetItemTextNow(int control, const QString& text);
  // Runs call on the GUI thread, waiting for it when called from another thread.
  void OnGuiThread(const std::function<void()>& call);

  AppContext& session_;
  MessagePresenter& presenter_;
  const DialogTemplate& layout_;
  std::map<int, QWidget*> controls_;
  CTALVENDlg logic_;

  QThread* worker_ = nullptr;
  ErrorCode runResult_ = kOk;
  std::function<void(ErrorCode)> done_;
};

}  // namespace talven
