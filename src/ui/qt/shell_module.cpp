// The entry point of libtalven-dialog.so, the module that talven loads when it shows a
// window: the main dialog and the application's message boxes, across the plain C boundary
// of shell/shell_abi.h.
#include <QApplication>
#include <QString>
#include <memory>

#include "shell/shell_abi.h"
#include "ui/qt/message_presenter.h"
#include "ui/qt/talven_dialog.h"

namespace {

int* g_argc = nullptr;
char** g_argv = nullptr;

// The module's QApplication, made on first use and kept until the program shuts the module
// down. Where the process has one already, that one serves.
std::unique_ptr<QApplication>& OwnApplication() {
  static std::unique_ptr<QApplication> application;
  return application;
}

void EnsureApplication() {
  if (QApplication::instance() == nullptr) {
    OwnApplication() = std::make_unique<QApplication>(*g_argc, g_argv);
  }
}

talven::QtMessagePresenter& Presenter() {
  static talven::QtMessagePresenter presenter;
  return presenter;
}

void RunDialog(int language, const talven_dialog_commands_v1* commands) noexcept {
  EnsureApplication();
  talven::RunMainDialog(talven::ShellLanguageOf(language), *commands, Presenter());
}

void AppMessageBox(const char* utf8, size_t length) noexcept {
  EnsureApplication();
  Presenter().Show(nullptr, QString::fromUtf8(utf8, static_cast<qsizetype>(length)),
                   talven::MessageIcon::kExclamation);
}

void Shutdown() noexcept { OwnApplication().reset(); }

}  // namespace

extern "C" __attribute__((visibility("default"))) int talven_shell_entry(talven_shell_v1* shell) {
  if (shell == nullptr || shell->version != TALVEN_SHELL_VERSION ||
      shell->size != sizeof(talven_shell_v1) || shell->argc == nullptr) {
    return 0;
  }
  g_argc = shell->argc;
  g_argv = shell->argv;
  shell->build_id = TALVEN_BUILD_ID;
  shell->run_dialog = &RunDialog;
  shell->app_message_box = &AppMessageBox;
  shell->shutdown = &Shutdown;
  return 1;
}
