/*
 * Turns button presses, keys and menu commands of the main dialog into background runs, and brings
 * their texts and results back to the screen. OnInitDialog has to come first, because it fixes the
 * mode that the later handlers branch on. StartRun creates the worker and OnRunDone removes it. In
 * between, the non-null worker_ is the one sign of a run, and the input handlers return early on
 * it. Texts set by a run pass through OnGuiThread, so widgets are touched on the GUI thread only.
 */
#include "ui/talven_dialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QThread>

#include "app/session.h"
#include "checktable/make_run.h"
#include "messages/messages.h"
#include "resources/dialog_templates.h"
#include "settings/run_settings.h"
#include "ui/dialog_builder.h"
#include "ui/message_presenter.h"
#include "ui/viewer_launch.h"
#include "verify/run_check.h"

namespace talven {
namespace {

// The system command that the About entry of the context menu sends.
constexpr uint32_t kCommandAbout = 0x0010;
// The buffers of the dialog-start reads: at most 79 and 29 bytes.
constexpr size_t kProgramNameBuffer = 80;
constexpr size_t kProgramVersionBuffer = 30;
constexpr int kBrowseText = 1004;
constexpr int kIntroText = 1005;

// A language without this template gets the English one. The result is dereferenced after that, so
// each id passed in needs an English template.
const DialogTemplate& TemplateFor(int id, Language language) {
  const DialogTemplate* layout = FindDialogTemplate(id, language);
  if (layout == nullptr) layout = FindDialogTemplate(id, Language::kEnglish);
  return *layout;
}

}  // namespace

CAboutDlg::CAboutDlg(Session& session, QWidget* parent) : QDialog(parent) {
  const DialogTemplate& layout = TemplateFor(kDialogAbout, session.language);
  std::map<int, QWidget*> controls = BuildDialog(*this, layout, session.language);
  setWindowIcon(ApplicationIcon(session.language));
  // For an absent identifier, operator[] yields a null pointer and qobject_cast passes it on, so a
  // template without that button just skips this block.
  if (auto* ok = qobject_cast<QAbstractButton*>(controls[layout.defaultButton])) {
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    ok->setFocus();
  }
}

// Builds and connects the controls only. The settings are not read here, so settingsPath can still
// be set before DoModal.
CTALVENDlg::CTALVENDlg(Session& session, MessagePresenter& presenter, QWidget* parent)
    : QDialog(parent),
      session_(session),
      presenter_(presenter),
      layout_(TemplateFor(kDialogMain, session.language)) {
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

CTALVENDlg::~CTALVENDlg() {
  // A run still going may be waiting for this thread to show a text: serve it until done.
  while (worker_ != nullptr && !worker_->wait(10)) QCoreApplication::processEvents();
  // processEvents may have run OnRunDone, which deletes the worker and clears the pointer. The
  // loop therefore tests worker_ on each turn, and this delete may get null, which is harmless.
  delete worker_;
}

QWidget* CTALVENDlg::Item(int control) const {
  auto it = controls_.find(control);
  return it != controls_.end() ? it->second : nullptr;
}

int CTALVENDlg::DoModal() {
  OnInitDialog();
  return exec();
}

bool CTALVENDlg::OnInitDialog() {
  RunSettings& s = session_.settings;
  LoadSettings(session_, settingsPath.empty() ? nullptr : settingsPath.c_str());
  // Overrides whatever LoadSettings left in MakeTbl. Any value other than 0 selects make-table
  // mode, so 2 counts like 1.
  s.MakeTbl = ReadSettingInt(session_, "Mode", "MakeTbl", 0);
  makeTable_ = s.MakeTbl != 0;
  if (!makeTable_) {
    SetItemText(kIdButton1000, ToDisplay(session_, LoadMessage(session_, kBrowseText)));
    // In check mode the button stays disabled until a first check has ended; OnOK's callback sets
    // the flag then.
    button1000Enabled_ = false;
  } else {
    button1000Enabled_ = true;  // keeps its template text: "Make Table"
  }
  s.ProgramName = ReadSettingString(session_, "Program", "Name", "", kProgramNameBuffer);
  SetStatusText(session_, this, kIdIntroText, kIntroText, &s.ProgramName);
  s.ProgramVersion =
      ReadSettingString(session_, "Program", "Version", "", kProgramVersionBuffer);
  // Has to follow the choice of mode, because it combines its argument with button1000Enabled_.
  SetInputEnabled(true);
  if (QWidget* execute = Item(kIdExecute)) execute->setFocus();
  return true;
}

void CTALVENDlg::OnOK() {
  if (Running()) return;
  // Each check starts from the passed code, so the result of an earlier one does not linger.
  session_.exitCode = kExitPassed;
  StartRun([this] { return RunCheck(session_, this); },
           [this](ErrorCode code) {
             if (code != kOk) ShowError(session_, this, code);
             // Set after a failed check too. OnRunDone calls SetInputEnabled after this callback,
             // and that is when the button really changes.
             if (!makeTable_) button1000Enabled_ = true;
           });
}

void CTALVENDlg::OnButton1000() {
  if (Running()) return;
  if (makeTable_) {
    // RunMakeTable shows its own errors, through ShowMessageBox from the worker.
    StartRun([this] { return RunMakeTable(session_, this); }, [](ErrorCode) {});
  } else {
    LaunchViewer(session_, this);
  }
}

void CTALVENDlg::OnSysCommand(uint32_t command, intptr_t /*parameter*/) {
  // The mask drops the low four bits: 0x001A becomes 0x0010 and matches, while 0x0020 stays 0x0020
  // and does not.
  if ((command & 0xFFF0u) == kCommandAbout) {
    CAboutDlg about(session_, this);
    about.exec();
  }
  // Every other command is the window system's own; there is nothing to pass on here.
}

void CTALVENDlg::accept() {
  // Enter and the Execute command run a check; the dialog stays open.
  OnOK();
}

void CTALVENDlg::reject() {
  // Closing now would take the dialog away while the worker still uses it.
  if (Running()) return;
  QDialog::reject();
}

void CTALVENDlg::closeEvent(QCloseEvent* event) {
  if (Running()) {
    // A close event arrives accepted, so returning without this call would let the window close.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void CTALVENDlg::contextMenuEvent(QContextMenuEvent* event) {
  if (Running()) return;
  // There is no system menu to hold the About command; the context menu offers it.
  QMenu menu(this);
  QAction* entry = menu.addAction(QString::fromUtf8(AboutMenuText(session_.language)));
  // A menu dismissed without a choice returns null, which never equals entry.
  if (menu.exec(event->globalPos()) == entry) OnSysCommand(kCommandAbout, 0);
}

void CTALVENDlg::SetItemText(int control, const std::string& text) {
  QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Capturing locals by reference works because OnGuiThread returns only after the call has run.
  OnGuiThread([&] { SetItemTextNow(control, value); });
}

void CTALVENDlg::ShowMessageBox(const std::string& text) {
  QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  OnGuiThread([&] { presenter_.Show(this, value, MessageIcon::kNone); });
}

void CTALVENDlg::WarningBox(const std::string& text) {
  QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  OnGuiThread([&] { presenter_.Show(this, value, MessageIcon::kExclamation); });
}

void CTALVENDlg::SetItemTextNow(int control, const QString& text) {
  QWidget* widget = Item(control);
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
    // The status line has room for four lines; a long path may need more, so the whole
    // text is also its tool tip.
    if (control == kIdStatusLine) label->setToolTip(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  } else {
    // Without a label or button of that identifier nothing was set, so ItemTextSet is not emitted.
    return;
  }
  emit ItemTextSet(control, text);
}

// A blocking queued call to the caller's own thread would deadlock, hence the direct branch. From
// a worker, the GUI thread must be processing events or the worker waits on.
void CTALVENDlg::OnGuiThread(const std::function<void()>& call) {
  if (QThread::currentThread() == thread()) {
    call();
  } else {
    QMetaObject::invokeMethod(this, [&call] { call(); }, Qt::BlockingQueuedConnection);
  }
}

// Callers check Running() first, since a second start would overwrite worker_ and then_.
// Everything the run needs is stored, and finished connected, before start(). runResult_ needs no
// lock: the worker writes it, and OnRunDone reads it after wait().
void CTALVENDlg::StartRun(std::function<ErrorCode()> work, std::function<void(ErrorCode)> then) {
  SetInputEnabled(false);
  then_ = std::move(then);
  runResult_ = kOk;
  worker_ = QThread::create([this, work = std::move(work)] { runResult_ = work(); });
  connect(worker_, &QThread::finished, this, &CTALVENDlg::OnRunDone, Qt::QueuedConnection);
  worker_->start();
}

void CTALVENDlg::OnRunDone() {
  if (worker_ == nullptr) return;
  // The finished signal comes just before the thread really ends, and a QThread must not be
  // deleted while it still runs.
  worker_->wait();
  delete worker_;
  worker_ = nullptr;
  std::function<void(ErrorCode)> then = std::move(then_);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly.
  then_ = nullptr;
  if (then) then(runResult_);
  SetInputEnabled(true);
  emit RunFinished();
}

// Control 1000 needs both conditions: in check mode before the first check, even
// SetInputEnabled(true) leaves it disabled.
void CTALVENDlg::SetInputEnabled(bool enabled) {
  for (int id : {static_cast<int>(kIdExecute), static_cast<int>(kIdCancel)}) {
    if (QWidget* button = Item(id)) button->setEnabled(enabled);
  }
  if (QWidget* button = Item(kIdButton1000)) button->setEnabled(enabled && button1000Enabled_);
}

}  // namespace talven
