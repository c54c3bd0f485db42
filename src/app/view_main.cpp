// talven-view: shows a check-result report.
//
//   talven-view [--print] [--] <check-result file>
//   talven-view --help | --version
//
// Like the viewer it stands in for, it joins all its arguments with single blanks into one
// file name, so an unquoted path with blanks arrives whole. The report is printed on
// standard output with --print, or where no display is available; otherwise it is shown in
// a window, which holds the viewer guard while it is open so that the main dialog does not
// start a second viewer. A file that is not a check result is refused on standard error,
// and in a message box where a person can see one.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "platform/posix_platform.h"
#include "ui/display.h"
#include "ui/report_view.h"
#include "ui/viewer_launch.h"

namespace {

constexpr char kUsage[] =
    "usage: talven-view [--print] [--] <check-result file>\n"
    "       talven-view --help | --version\n"
    "\n"
    "Shows a check-result report of talven in a window, or on standard output with\n"
    "--print or where no display is available. The words after the options are joined\n"
    "with single blanks into one file name.\n"
    "\n"
    "  --print    write the report to standard output in reading order\n"
    "  --         end of the options: a file may be named \"--print\"\n"
    "  --help     show this text and end\n"
    "  --version  show the program's name and version and end\n"
    "\n"
    "Exit codes:\n"
    "  0  the report was shown or printed\n"
    "  1  the file is not a check result or cannot be read, or printing failed\n"
    "  2  no file was named\n"
    "\n"
    "See talven-view(1).\n";

constexpr char kVersion[] = "talven-view " TALVEN_VERSION "\n";

// Writes text to standard output; 0 when it all arrived, 1 otherwise.
int PrintAndEnd(const char* text) {
  std::fputs(text, stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

void PrintError(const std::string& text) {
  std::fputs(("talven-view: " + text + "\n").c_str(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  bool print = false;
  size_t first = 0;
  // Options come first; "--" ends them, so a file may be named "--print".
  for (; first < words.size(); ++first) {
    if (words[first] == "--print") {
      print = true;
    } else if (words[first] == "--help") {
      return PrintAndEnd(kUsage);
    } else if (words[first] == "--version") {
      return PrintAndEnd(kVersion);
    } else if (words[first] == "--") {
      ++first;
      break;
    } else {
      break;
    }
  }
  std::string path;
  for (size_t i = first; i < words.size(); ++i) {
    if (i > first) path += ' ';
    path += words[i];
  }
  if (path.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  std::string display;
  std::string error;
  if (!talven::LoadReportForDisplay(path, &display, &error)) {
    PrintError(path + ": " + error);
    // Started from the dialog's Browse button there is no terminal to read: say it in a
    // box as well, where a person can see one.
    if (!print && talven::VisibleDisplayAvailable()) {
      QApplication application(argc, argv);
      QMessageBox::warning(nullptr, QStringLiteral("talven-view"),
                           QString::fromStdString(path + ": " + error));
    }
    return 1;
  }

  if (print || !talven::DisplayAvailable()) {
    std::fwrite(display.data(), 1, display.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

  talven::PosixPlatform platform;
  bool alreadyHeld = false;
  // Held until the window is closed; another viewer that holds it already does no harm.
  std::unique_ptr<talven::NamedGuard> guard =
      platform.TakeGuard(talven::kViewerGuard, &alreadyHeld);

  QApplication application(argc, argv);
  talven::ReportWindow window(QString::fromStdString(path),
                              QString::fromUtf8(display.data(),
                                                static_cast<qsizetype>(display.size())));
  window.show();
  return application.exec();
}
