#include "ui/qt/talven_dialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QThread>

#include "resources/dialog_templates.h"
#include "ui/qt/dialog_builder.h"

namespace talven {
namespace {

// Reverses the cast made in OnInitDialog. The handle has to come from a QtTalvenDialog pointer of
// exactly that type, since reinterpret_cast adjusts nothing.
QtTalvenDialog* DialogOf(talven_window* window) {
  return reinterpret_cast<QtTalvenDialog*>(window);
}

QString FromUtf8(const char* utf8, size_t length) {
  return QString::fromUtf8(utf8, static_cast<qsizetype>(length));
}

// The window operations the program gets with the init command.
const talven_window_ops_v1 kWindowOps = {
    [](talven_window* window, int control, const char* utf8, size_t length) noexcept {
      DialogOf(window)->SetItemText(control, FromUtf8(utf8, length));
    },
    [](talven_window* window, const char* utf8, size_t length, int icon) noexcept {
      DialogOf(window)->ShowMessageBox(FromUtf8(utf8, length),
                                       icon == TALVEN_SHELL_ICON_EXCLAMATION
                                           ? MessageIcon::kExclamation
                                           : MessageIcon::kNone);
    },
    [](talven_window* window, int control, int enabled) noexcept {
      DialogOf(window)->EnableItem(control, enabled != 0);
    },
    [](talven_window* window, int control) noexcept { DialogOf(window)->FocusItem(control); },
    [](talven_window* window) noexcept { DialogOf(window)->ShowAbout(); },
    [](talven_window* window, int (*work)(void*), void (*then)(void*, int),
       void* context) noexcept { DialogOf(window)->StartWork(work, then, context); },
    [](talven_window* window, void (*call)(void*), void* context) noexcept {
      DialogOf(window)->Post(call, context);
    },
};

}  // namespace

// Every value other than TALVEN_SHELL_JAPANESE gives English, unknown ones included.
Language ShellLanguageOf(int language) {
  return language == TALVEN_SHELL_JAPANESE ? Language::kJapanese : Language::kEnglish;
}

CAboutDlg::CAboutDlg(Language language, QWidget* parent) : QDialog(parent) {
  const DialogTemplate& layout = DialogTemplateFor(kDialogAbout, language);
  std::map<int, QWidget*> controls = BuildDialog(*this, layout, language);
  setWindowIcon(ApplicationIcon(language));
  // A missing button yields a null entry, which qobject_cast passes on as null, so the connection
  // is skipped.
  if (auto* ok = qobject_cast<QAbstractButton*>(controls[layout.defaultButton])) {
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    ok->setFocus();
  }
}

QtTalvenDialog::QtTalvenDialog(Language language, const talven_dialog_commands_v1& commands,
                               MessagePresenter& presenter, QWidget* parent)
    : QDialog(parent),
      language_(language),
      commands_(commands),
      presenter_(presenter),
      layout_(DialogTemplateFor(kDialogMain, language)) {
  controls_ = BuildDialog(*this, layout_, language);
  setWindowIcon(ApplicationIcon(language));
  if (auto* execute = qobject_cast<QAbstractButton*>(Item(kIdExecute))) {
    connect(execute, &QAbstractButton::clicked, this, [this] { OnOK(); });
  }
  if (auto* cancel = qobject_cast<QAbstractButton*>(Item(kIdCancel))) {
    connect(cancel, &QAbstractButton::clicked, this, [this] { reject(); });
  }
  if (auto* button = qobject_cast<QAbstractButton*>(Item(kIdButton1000))) {
    connect(button, &QAbstractButton::clicked, this, [this] { OnMakeTableOrBrowse(); });
  }
}

QtTalvenDialog::~QtTalvenDialog() {
  // The dialog cannot close while a run goes on; a work left here waits for nothing of this
  // thread (it only posts), so it ends by itself, and what it posted is dropped.
  if (worker_ != nullptr) worker_->wait();
  delete worker_;
}

QWidget* QtTalvenDialog::Item(int control) const {
  auto it = controls_.find(control);
  return it != controls_.end() ? it->second : nullptr;
}

int QtTalvenDialog::DoModal() {
  // The program fills in the controls before exec shows the dialog.
  OnInitDialog();
  return exec();
}

void QtTalvenDialog::OnInitDialog() {
  commands_.init(commands_.host, reinterpret_cast<talven_window*>(this), &kWindowOps);
}

void QtTalvenDialog::ShowAbout() {
  CAboutDlg about(language_, this);
  about.exec();
}

void QtTalvenDialog::accept() {
  // Enter and the Execute command run a check; the dialog stays open.
  OnOK();
}

// Cancel and Esc arrive here. The dialog stays open when may_close returns 0.
void QtTalvenDialog::reject() {
  if (commands_.may_close(commands_.host) != 0) QDialog::reject();
}

void QtTalvenDialog::closeEvent(QCloseEvent* event) {
  if (commands_.may_close(commands_.host) == 0) {
    event->ignore();
    return;
  }
  // For a visible dialog QDialog::closeEvent calls the virtual reject(), so one click on the close
  // box asks may_close a second time.
  QDialog::closeEvent(event);
}

void QtTalvenDialog::contextMenuEvent(QContextMenuEvent* event) {
  if (Running()) return;
  // There is no system menu to hold the About command; the context menu offers it.
  QMenu menu(this);
  QAction* entry = menu.addAction(QString::fromUtf8(AboutMenuText(language_)));
  // A menu dismissed without a choice returns null, which never equals entry.
  if (menu.exec(event->globalPos()) == entry) OnSysCommand(TALVEN_SHELL_SYSCOMMAND_ABOUT, 0);
}

void QtTalvenDialog::ShowMessageBox(const QString& text, MessageIcon icon) {
  presenter_.Show(this, text, icon);
}

void QtTalvenDialog::EnableItem(int control, bool enabled) {
  QWidget* widget = Item(control);
  if (widget == nullptr) return;
  // A control disabled while it has the focus loses it to the dialog, as a Win32 control
  // does, instead of handing it to the next control: a button that took it (Cancel) would
  // become the default and take the next Enter.
  if (!enabled && widget->hasFocus()) setFocus(Qt::OtherFocusReason);
  widget->setEnabled(enabled);
}

void QtTalvenDialog::FocusItem(int control) {
  if (QWidget* widget = Item(control)) widget->setFocus();
}

void QtTalvenDialog::SetItemText(int control, const QString& text) {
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

void QtTalvenDialog::Post(void (*call)(void*), void* context) {
  // Queued to this object, as the end of a work is: the calls run in the order posted, and
  // those of a work before its end.
  QMetaObject::invokeMethod(this, [call, context] { call(context); }, Qt::QueuedConnection);
}

// Call only while Running() is false. The callback, its context and the result are set before the
// thread starts, and the queued connection brings OnRunDone to the GUI thread.
void QtTalvenDialog::StartWork(int (*work)(void*), void (*then)(void*, int), void* context) {
  done_ = then;
  doneContext_ = context;
  runResult_ = 0;
  worker_ = QThread::create([this, work, context] { runResult_ = work(context); });
  connect(worker_, &QThread::finished, this, &QtTalvenDialog::OnRunDone, Qt::QueuedConnection);
  worker_->start();
}

void QtTalvenDialog::OnRunDone() {
  if (worker_ == nullptr) return;
  worker_->wait();
  void (*then)(void*, int) = done_;
  done_ = nullptr;
  // The run holds the dialog until its end is shown (a box answered).
  if (then != nullptr) then(doneContext_, runResult_);
  delete worker_;
  worker_ = nullptr;
  // Execute takes the focus back when the run took it from a control, as when the dialog
  // opened, so Enter runs it again.
  QWidget* focused = focusWidget();
  if (focused == nullptr || focused == this || !focused->isEnabled()) FocusItem(kIdExecute);
  emit RunFinished();
}

void RunMainDialog(Language language, const talven_dialog_commands_v1& commands,
                   MessagePresenter& presenter) {
  QtTalvenDialog dialog(language, commands, presenter);
  dialog.DoModal();  // its result is not used: the exit code is the program's
}

}  // namespace talven
