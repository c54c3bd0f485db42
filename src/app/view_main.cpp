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
// PlanView makes these decisions; this file carries them out.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "platform/platform.h"
#include "ui/qt/report_view.h"
#include "dialog/viewer_launch.h"

namespace {

// Writes text to standard output; 0 when it all arrived, 1 otherwise.
int PrintAndEnd(const char* text) {
  std::fputs(text, stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // --version only as the first argument, before anything else is looked at.
  if (argc > 1 && std::string(argv[1]) == "--version") return PrintAndEnd(talven::kViewVersion);
  using Action = talven::ViewPlan::Action;
  std::unique_ptr<talven::Platform> platformOwner = talven::CreateNativePlatform();
  talven::Platform& platform = *platformOwner;
  talven::ViewPlan plan =
      talven::PlanView(platform, std::vector<std::string>(argv + 1, argv + argc));
  switch (plan.action) {
    case Action::kHelp:
      return PrintAndEnd(talven::kViewUsage);
    case Action::kUsage:
      std::fputs(talven::kViewUsage, stderr);
      return 2;
    case Action::kRefuse:
      std::fputs(("talven-view: " + plan.refusal + "\n").c_str(), stderr);
      // Started from the dialog's Browse button there is no terminal to read: say it in a
      // box as well.
      if (plan.refusalBox) {
        QApplication application(argc, argv);
        QMessageBox::warning(nullptr, QStringLiteral("talven-view"),
                             QString::fromStdString(plan.refusal));
      }
      return 1;
    case Action::kPrint:
      std::fwrite(plan.report.data(), 1, plan.report.size(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case Action::kWindow:
      break;
  }

  bool alreadyHeld = false;
  // Held until the window is closed; another viewer that holds it already does no harm.
  std::unique_ptr<talven::NamedGuard> guard =
      platform.TakeGuard(talven::kViewerGuard, &alreadyHeld);

  QApplication application(argc, argv);
  talven::ReportWindow window(
      QString::fromStdString(plan.path),
      QString::fromUtf8(plan.report.data(), static_cast<qsizetype>(plan.report.size())));
  window.show();
  return application.exec();
}
