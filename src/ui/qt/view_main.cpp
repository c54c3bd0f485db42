// talven-view: shows a check-result report.
//
//   talven-view [--print] [--] <check-result file>
//   talven-view --help | --version
//
// Like the viewer it stands in for, it joins all its arguments with single blanks into one
// file name, so an unquoted path with blanks arrives whole. The report is printed on
// standard output with --print, or where no display is available; otherwise it is shown in
// a window, which holds the viewer guard while it is open so that the main dialog does not
// start a second viewer. A file that cannot be shown (missing, unreadable, not a check
// result) is refused on standard error, and in a message box where a person can see one.
// PlanView makes these decisions and RunViewer carries them out; this file is their Qt
// window and message box.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "platform/platform.h"
#include "ui/qt/report_view.h"
#include "viewer/run_viewer.h"

namespace {

class QtViewerWindows : public talven::ViewerWindows {
 public:
  QtViewerWindows(int& argc, char** argv) : argc_(argc), argv_(argv) {}

  void ShowRefusal(const std::string& refusal) override {
    QApplication application(argc_, argv_);
    QMessageBox::warning(nullptr, QStringLiteral("talven-view"), QString::fromStdString(refusal));
  }

  std::optional<int> ShowReport(const talven::ViewPlan& plan) override {
    QApplication application(argc_, argv_);
    talven::ReportWindow window(
        QString::fromStdString(plan.path),
        QString::fromUtf8(plan.report.data(), static_cast<qsizetype>(plan.report.size())));
    window.show();
    return application.exec();
  }

 private:
  int& argc_;
  char** argv_;
};

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<talven::Platform> platform = talven::CreateNativePlatform();
  QtViewerWindows windows(argc, argv);
  return talven::RunViewer(*platform, std::vector<std::string>(argv + 1, argv + argc), windows);
}
