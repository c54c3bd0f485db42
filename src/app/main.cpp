// The talven program: the application object over the POSIX platform, with the Qt dialog
// and message boxes where a display is available.
//
// A QApplication is made only when something is to be shown: the dialog run, or the
// application's message box. The window-less runs (-MAKE, -VERIFY) never need one, so they
// work on a machine without a display.
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QString>

#include "app/app.h"
#include "app/session.h"
#include "platform/posix_platform.h"
#include "ui/display.h"
#include "ui/message_presenter.h"
#include "ui/qt_dialog_runner.h"

namespace {

// Makes the one QApplication on first use and keeps it until the program ends.
class QtHost {
 public:
  QtHost(int& argc, char** argv) : argc_(argc), argv_(argv) {}
  void Ensure() {
    if (!application_) application_ = std::make_unique<QApplication>(argc_, argv_);
  }

 private:
  int& argc_;
  char** argv_;
  std::unique_ptr<QApplication> application_;
};

// The dialog run, with the QApplication made just before the dialog.
class LazyDialogRunner : public talven::DialogRunner {
 public:
  LazyDialogRunner(QtHost& host, talven::MessagePresenter& presenter)
      : host_(host), runner_(presenter) {}
  void RunDialog(talven::Session& session, const std::string& settingsArgument) override {
    host_.Ensure();
    runner_.RunDialog(session, settingsArgument);
  }

 private:
  QtHost& host_;
  talven::QtDialogRunner runner_;
};

}  // namespace

int main(int argc, char** argv) {
  talven::PosixPlatformOptions options;
  options.componentLibrary = TALVEN_COMPONENT_PATH;
  talven::PosixPlatform platform(options);
  talven::Session session(platform);

  QtHost host(argc, argv);
  talven::QtMessagePresenter presenter;
  LazyDialogRunner dialog(host, presenter);
  const bool display = talven::DisplayAvailable();
  // The application's own boxes (errors of a window-less run, a refused second instance)
  // appear only where a person can see them; on standard output they appear in any case.
  if (talven::VisibleDisplayAvailable()) {
    // Texts reach the box as UTF-8 already.
    platform.SetAppMessageBox([&host, &presenter](const std::string& text) {
      host.Ensure();
      presenter.Show(nullptr, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                     talven::MessageIcon::kExclamation);
    });
  }

  // Without a display the application says on standard output that the dialog cannot be
  // shown, and ends with exit code 0.
  talven::CTALVENApp app(session, display ? &dialog : nullptr);
  app.InitInstance(std::vector<std::string>(argv + 1, argv + argc));
  // Exit statuses are 8 bits: -1 arrives as 255, -2 as 254, -3 as 253.
  return app.ExitInstance();
}
