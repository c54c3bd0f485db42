// The module that talven loads when it shows a window: the main dialog and the
// application's message boxes, over the session of the program that loaded it.
#include "dialog/dialog_module_abi.h"

#include <QApplication>
#include <QString>
#include <memory>

#include "ui/qt/message_presenter.h"
#include "ui/qt/qt_dialog_runner.h"

namespace {

// The one QApplication, made on first use and kept until the program shuts the module down.
std::unique_ptr<QApplication>& Application() {
  static std::unique_ptr<QApplication> application;
  return application;
}

void EnsureApplication(int* argc, char** argv) {
  if (!Application()) Application() = std::make_unique<QApplication>(*argc, argv);
}

talven::QtMessagePresenter& Presenter() {
  static talven::QtMessagePresenter presenter;
  return presenter;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) const char* talven_dialog_build_id() {
  return TALVEN_BUILD_ID;
}

__attribute__((visibility("default"))) void talven_dialog_run(talven::AppContext* session,
                                                              const char* settingsArgument,
                                                              int* argc, char** argv) {
  EnsureApplication(argc, argv);
  talven::QtDialogRunner runner(Presenter());
  runner.RunDialog(*session, settingsArgument);
}

__attribute__((visibility("default"))) void talven_dialog_message_box(const char* utf8Text,
                                                                      int* argc, char** argv) {
  EnsureApplication(argc, argv);
  // Texts reach the box as UTF-8 already.
  Presenter().Show(nullptr, QString::fromUtf8(utf8Text), talven::MessageIcon::kExclamation);
}

__attribute__((visibility("default"))) void talven_dialog_shutdown() { Application().reset(); }

}  // extern "C"
