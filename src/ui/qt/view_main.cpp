// talven-view: shows a check-result report.
//
//   talven-view [--print] [--failed] [--] <check-result file>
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

#include "messages/messages.h"
#include "platform/platform.h"
#include "resources/string_ids.h"
#include "ui/qt/report_view.h"
#include "viewer/run_viewer.h"

namespace {

class QtViewerWindows : public talven::ViewerWindows {
 public:
  QtViewerWindows(int& argc, char** argv, talven::Language language)
      : argc_(argc), argv_(argv), language_(language) {}

  void ShowRefusal(const std::string& refusal) override {
    QApplication application(argc_, argv_);
    QMessageBox::warning(nullptr, QStringLiteral("talven-view"), QString::fromStdString(refusal));
  }

  std::optional<int> ShowReport(const talven::ViewPlan& plan) override {
    QApplication application(argc_, argv_);
    talven::ReportWindow window(QString::fromStdString(plan.path), Utf8(plan.fullReport));
    const std::string label =
        talven::FormatString(language_, talven::kStrViewFailedOnly, nullptr, 64).display;
    window.OfferFailedOnly(Utf8(plan.failedReport), Utf8(label), plan.failedOnly);
    window.show();
    return application.exec();
  }

 private:
  static QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }

  int& argc_;
  char** argv_;
  talven::Language language_;
};

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<talven::Platform> platform = talven::CreateNativePlatform();
  QtViewerWindows windows(argc, argv,
                          platform->JapaneseUser() ? talven::Language::kJapanese
                                                   : talven::Language::kEnglish);
  return talven::RunViewer(*platform, std::vector<std::string>(argv + 1, argv + argc), windows);
}
