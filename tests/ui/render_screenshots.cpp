// Renders the dialog (English and Japanese, before and after a check) and the report
// viewer's window to PNG files, on whatever Qt platform is set (offscreen in the script).
//
//   talven_render_screenshots <sample directory> <output directory>
//
// The sample directory is copied by the caller; this program makes its check table,
// opens the dialog on its talven.ini and writes the pictures.
#include <unistd.h>

#include <cstdio>
#include <string>

#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QString>

#include "runs/make_run.h"
#include "platform/platform.h"
#include "config/run_config.h"
#include "app/app_context.h"
#include "dialog/presentation.h"
#include "runs/make_run.h"
#include "shell/dialog_host.h"
#include "ui/qt/message_presenter.h"
#include "ui/qt/report_view.h"
#include "ui/qt/talven_dialog.h"

namespace {

// Nothing to answer in the pictures; a box would only be a fault of the sample.
class PrintingPresenter : public talven::MessagePresenter {
 public:
  void Show(QWidget*, const QString& text, talven::MessageIcon) override {
    std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
  }
};

bool Save(QWidget& widget, const std::string& path) {
  widget.show();
  QCoreApplication::processEvents();
  bool saved = widget.grab().save(QString::fromStdString(path), "PNG");
  std::printf("%s\n", path.c_str());
  return saved;
}

bool Render(talven::Language language, const std::string& sample, const std::string& out) {
  const std::string suffix = language == talven::Language::kJapanese ? "ja" : "en";
  talven::NativePlatformOptions options;
  options.guardDirectory = sample;
  std::unique_ptr<talven::Platform> platformOwner = talven::CreateNativePlatform(options);
  talven::Platform& platform = *platformOwner;
  talven::AppContext app(platform);
  app.language = language;
  std::string ini = sample + "/talven.ini";
  const talven::RunConfig config = talven::LoadRunConfig(platform, language, ini.c_str());
  talven::QuietObserver quiet;
  if (talven::CreateCheckIni(platform, config) != talven::kOk ||
      talven::MakeCheckTable(platform, config, app.runOptions, quiet).code != talven::kOk) {
    std::fprintf(stderr, "the sample's check table cannot be made\n");
    return false;
  }

  PrintingPresenter presenter;
  talven::DialogHost host(app.Dialog());
  host.settingsPath = ini;
  talven::QtTalvenDialog dialog(language, host.Commands(), presenter);
  dialog.OnInitDialog();
  bool ok = Save(dialog, out + "/dialog-" + suffix + ".png");
  QEventLoop loop;
  QObject::connect(&dialog, &talven::QtTalvenDialog::RunFinished, &loop, &QEventLoop::quit);
  dialog.OnOK();
  loop.exec();
  ok = Save(dialog, out + "/dialog-" + suffix + "-checked.png") && ok;

  std::string display, error;
  if (!talven::LoadReportForDisplay(platform, config.resultPath, &display, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  talven::ReportWindow viewer(QString::fromStdString(config.resultPath),
                              QString::fromUtf8(display.data(),
                                                static_cast<qsizetype>(display.size())));
  return Save(viewer, out + "/viewer-" + suffix + ".png") && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <sample directory> <output directory>\n", argv[0]);
    return 2;
  }
  std::string sample = argv[1];
  std::string out = argv[2];
  QApplication application(argc, argv);
  // Relative names of the settings (the copy's target) are taken in the sample directory.
  if (::chdir(sample.c_str()) != 0) return 1;
  bool ok = Render(talven::Language::kEnglish, sample, out);
  ok = Render(talven::Language::kJapanese, sample, out) && ok;
  return ok ? 0 : 1;
}
