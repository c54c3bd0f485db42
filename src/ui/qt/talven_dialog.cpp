#include "ui/qt/talven_dialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QThread>

#include "dialog/presentation.h"
#include "messages/messages.h"
#include "resources/dialog_templates.h"
#include "ui/qt/dialog_builder.h"
#include "ui/qt/message_presenter.h"

namespace talven {

CAboutDlg::CAboutDlg(AppContext& session, QWidget* parent) : QDialog(parent) {
  const DialogTemplate& layout = DialogTemplateFor(kDialogAbout, session.language);
  std::map<int, QWidget*> controls = BuildDialog(*this, layout, session.language);
  setWindowIcon(ApplicationIcon(session.language));
  if (auto* ok = qobject_cast<QAbstractButton*>(controls[layout.defaultButton])) {
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    ok->setFocus();
  }
}

QtTalvenDialog::QtTalvenDialog(AppContext& session, MessagePresenter& presenter, QWidget* parent)
    : QDialog(parent),
      session_(session),
      presenter_(presenter),
      layout_(DialogTemplateFor(kDialogMain, session.language)),
      logic_(session, *this) {
  controls_ = BuildDialog(*this, layout_, session.language);
  setWindowIcon(ApplicationIcon(session.language));
  if (auto* execute = qobject_cast<QAbstractButton*>(Item(kIdExecute))) {
    connect(execute, &QAbstractButton::clicked, this, [this] { OnOK(); });
  }
  if (auto* cancel = qobject_cast<QAbstractButton*>(Item(kIdCancel))) {
    connect(cancel, &QAbstractButton::clicked, this, [this] { reject(); });
  }
  if (auto* button = qobject_cast<QAbstractButton*>(Item(kIdButton1000))) {
    connect(button, &QAbstractButton::clicked, this, [this] { OnButton1000(); });
  }
}

QtTalvenDialog::~QtTalvenDialog() {
  // A run still going may be waiting for this thread to show a text: serve it until done.
  while (worker_ != nullptr && !worker_->wait(10)) QCoreApplication::processEvents();
  delete worker_;
}

QWidget* QtTalvenDialog::Item(int control) const {
  auto it = controls_.find(control);
  return it != controls_.end() ? it->second : nullptr;
}

int QtTalvenDialog::DoModal() {
  OnInitDialog();
  return exec();
}

bool QtTalvenDialog::OnInitDialog() {
  logic_.settingsPath = settingsPath;
  return logic_.OnInitDialog();
}

void QtTalvenDialog::ShowAbout() {
  CAboutDlg about(session_, this);
  about.exec();
}

void QtTalvenDialog::accept() {
  // Enter and the Execute command run a check; the dialog stays open.
  OnOK();
}

void QtTalvenDialog::reject() {
  if (logic_.OnCancel()) QDialog::reject();
}

void QtTalvenDialog::closeEvent(QCloseEvent* event) {
  if (!logic_.OnCancel()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void QtTalvenDialog::contextMenuEvent(QContextMenuEvent* event) {
  if (Running()) return;
  // There is no system menu to hold the About command; the context menu offers it.
  QMenu menu(this);
  QAction* entry = menu.addAction(QString::fromUtf8(AboutMenuText(session_.language)));
  if (menu.exec(event->globalPos()) == entry) OnSysCommand(kCommandAbout, 0);
}

void QtTalvenDialog::SetItemText(int control, const std::string& text) {
  QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  OnGuiThread([&] { SetItemTextNow(control, value); });
}

void QtTalvenDialog::ShowMessageBox(const std::string& text) {
  QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  OnGuiThread([&] { presenter_.Show(this, value, MessageIcon::kNone); });
}

void QtTalvenDialog::WarningBox(const std::string& text) {
  QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  OnGuiThread([&] { presenter_.Show(this, value, MessageIcon::kExclamation); });
}

void QtTalvenDialog::EnableItem(int control, bool enabled) {
  if (QWidget* widget = Item(control)) widget->setEnabled(enabled);
}

void QtTalvenDialog::FocusItem(int control) {
  if (QWidget* widget = Item(control)) widget->setFocus();
}

void QtTalvenDialog::SetItemTextNow(int control, const QString& text) {
  QWidget* widget = Item(control);
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
    // The status line has room for four lines; a long path may need more, so the whole
    // text is also its tool tip.
    if (control == kIdStatusLine) label->setToolTip(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  } else {
    return;
  }
  emit ItemTextSet(control, text);
}

void QtTalvenDialog::OnGuiThread(const std::function<void()>& call) {
  if (QThread::currentThread() == thread()) {
    call();
  } else {
    QMetaObject::invokeMethod(this, [&call] { call(); }, Qt::BlockingQueuedConnection);
  }
}

void QtTalvenDialog::StartWork(std::function<ErrorCode()> work,
                               std::function<void(ErrorCode)> done) {
  done_ = std::move(done);
  runResult_ = kOk;
  worker_ = QThread::create([this, work = std::move(work)] { runResult_ = work(); });
  connect(worker_, &QThread::finished, this, &QtTalvenDialog::OnRunDone, Qt::QueuedConnection);
  worker_->start();
}

void QtTalvenDialog::OnRunDone() {
  if (worker_ == nullptr) return;
  worker_->wait();
  delete worker_;
  worker_ = nullptr;
  std::function<void(ErrorCode)> done = std::move(done_);
  done_ = nullptr;
  if (done) done(runResult_);
  emit RunFinished();
}

}  // namespace talven
