// The main dialog and the About box.
//
// The making and checking runs execute on a worker thread while the dialog takes no input
// (its buttons disabled, Esc and the close box ignored). The runs reach the dialog through
// the Window interface from that thread; every status text and message box is handed to
// the GUI thread and waited for, so each text is on the screen in the order it was set.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QDialog>
#include <QString>

#include "messages/error_code.h"
#include "messages/window.h"

class QThread;

namespace talven {

struct Session;
struct DialogTemplate;
class MessagePresenter;

// The About box: template 100 in the session's language.
class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  CAboutDlg(Session& session, QWidget* parent);
};

// The main dialog: template 102 in the session's language.
class CTALVENDlg : public QDialog, public Window {
  Q_OBJECT

 public:
  CTALVENDlg(Session& session, MessagePresenter& presenter, QWidget* parent = nullptr);
  ~CTALVENDlg() override;

  // The settings-file argument of the command line; empty: the default settings file.
  std::string settingsPath;

  // OnInitDialog, then the dialog modally until it is closed.
  int DoModal();

  // Loads the settings, fixes the mode and fills the texts. Returns true.
  bool OnInitDialog();
  // Execute: a checking run; its error is shown; control 1000 is enabled in check mode.
  void OnOK();
  // Control 1000: the making run in make-table mode, the viewer in check mode.
  void OnButton1000();
  // Commands 16 to 31 open the About box; others have no default action here.
  void OnSysCommand(uint32_t command, intptr_t parameter);

  // Window, callable from the GUI thread and from a run's worker thread.
  void SetItemText(int control, const std::string& text) override;
  void ShowMessageBox(const std::string& text) override;
  void WarningBox(const std::string& text) override;

  // A control by identifier (nullptr where there is none).
  QWidget* Item(int control) const;
  bool MakeTableMode() const { return makeTable_; }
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
  // Starts work on the worker thread; then runs on the GUI thread once it is done.
  void StartRun(std::function<ErrorCode()> work, std::function<void(ErrorCode)> then);
  void OnRunDone();
  void SetInputEnabled(bool enabled);
  void SetItemTextNow(int control, const QString& text);
  // Runs call on the GUI thread, waiting for it when called from another thread.
  void OnGuiThread(const std::function<void()>& call);

  Session& session_;
  MessagePresenter& presenter_;
  const DialogTemplate& layout_;
  std::map<int, QWidget*> controls_;
  bool makeTable_ = false;
  bool button1000Enabled_ = true;

  QThread* worker_ = nullptr;
  ErrorCode runResult_ = kOk;
  std::function<void(ErrorCode)> then_;
};

}  // namespace talven
