// talven-view: the real program on reports made by real checks, and on files that are not
// check results.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFontMetrics>
#include <QPlainTextEdit>

#include "checktable/make_run.h"
#include "messages/text_encoding.h"
#include "settings/run_settings.h"
#include "ui/report_view.h"
#include "ui/viewer_launch.h"
#include "ui_support.h"
#include "verify/report.h"
#include "verify/run_check.h"

namespace talven::testing {
namespace {

const EnvChanges kNoDisplay = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};

// A stored name in its column of 22 bytes.
std::string Padded(const std::string& name) { return name + std::string(22 - name.size(), ' '); }

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class ViewTest : public SessionTest {
 protected:
  // A real check over two files, one of them changed: the report's bytes and its text.
  void MakeReport() {
    WriteFile(dir / "tool.exe", std::string(5000, 'x'));
    WriteFile(dir / "sample.ini", "[a]\nb=c\n");
    LoadSettingsText(
        "[Program]\nName=Sample Tool\nVersion=2.1\n[File]\nFilenameLength=22\n"
        "[CheckFiles]\n1=sample.ini\n2=tool.exe\n");
    LoadDialogSettings(session);  // the name and version, as the dialog reads them
    ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
    WriteFile(dir / "tool.exe", std::string(5001, 'x'));
    RecordingWindow window;
    ASSERT_EQ(RunCheck(session, &window), kOk);
    reportPath = session.settings.ResultPath;
    bytes = ReadFile(reportPath);
    std::string error;
    ASSERT_TRUE(DecodeReport(bytes, &text, &error)) << error;
  }

  std::string reportPath;
  std::string bytes;
  std::string text;
};

TEST_F(ViewTest, PrintsTheEnglishReportOfARealCheck) {
  MakeReport();
  ProcessResult r = RunProcess({ViewProgram(), "--print", reportPath});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, text);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind("** Check the CheckData Files **\n\nProgram Name : Sample Tool\n", 0), 0u);
  EXPECT_NE(r.out.find(Padded("tool.exe") + "  Fail       Pass       Fail\n"), std::string::npos);
  EXPECT_TRUE(EndsWith(r.out, "\nTotal        : Fail\n"));
}

TEST_F(ViewTest, PrintsTheJapaneseReportAsUtf8) {
  UseJapanese();
  MakeReport();
  EXPECT_FALSE(IsValidUtf8(text));  // code page 932 bytes in the file
  ProcessResult r = RunProcess({ViewProgram(), "--print", reportPath});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, Cp932ToUtf8(text));
  EXPECT_EQ(r.out.rfind("** CheckDataの改ざんﾁｪｯｸ **\n\nﾌﾟﾛｸﾞﾗﾑ名 : Sample Tool\n", 0), 0u);
  EXPECT_NE(r.out.find(Padded("tool.exe") + "   NG         OK         NG\n"), std::string::npos);
  EXPECT_TRUE(EndsWith(r.out, "\nﾄｰﾀﾙ      : NG\n"));
}

TEST_F(ViewTest, PrintsWhereNoDisplayIsAvailable) {
  MakeReport();
  ProcessResult r = RunProcess({ViewProgram(), reportPath}, kNoDisplay);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, text);
}

TEST_F(ViewTest, JoinsItsArgumentsIntoOneFileName) {
  MakeReport();
  std::string spaced = dir / "my check result.tbl";
  WriteFile(spaced, bytes);
  // As the dialog starts it: the path unquoted, split at its blanks.
  ProcessResult r = RunProcess({ViewProgram(), "--print", dir / "my", "check", "result.tbl"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, text);
  // "--" ends the options, so even a file named like one can be shown.
  WriteFile(dir / "--print", bytes);
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  r = RunProcess({ViewProgram(), "--print", "--", "--print"});
  ASSERT_EQ(::chdir(previous), 0);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, text);
}

TEST_F(ViewTest, Utf8ReportIsShownAsItIs) {
  ReportBuffer report;
  report.text = "Program Name : Caf\xC3\xA9 \xE6\xA4\x9C\xE6\x9F\xBB\n";
  report.textSize = static_cast<uint32_t>(report.text.size() + 1);
  WriteFile(dir / "utf8.tbl", EncodeReport(report));
  ProcessResult r = RunProcess({ViewProgram(), "--print", dir / "utf8.tbl"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, report.text);
}

TEST_F(ViewTest, FilesThatAreNotCheckResultsAreRefused) {
  MakeReport();
  ::mkdir((dir / "a directory").c_str(), 0755);
  std::string longer = bytes;
  longer[0] = static_cast<char>(longer[0] + 1);
  std::string shorter = bytes;
  shorter[0] = static_cast<char>(shorter[0] - 1);
  std::string huge = bytes;
  huge[3] = '\x7f';
  WriteFile(dir / "longer", longer);
  WriteFile(dir / "shorter", shorter);
  WriteFile(dir / "huge", huge);
  WriteFile(dir / "empty", "");
  WriteFile(dir / "fifteen", bytes.substr(0, 15));
  struct Case {
    std::string path;
    std::string says;
  } cases[] = {
      {dir / "missing.tbl", "No such file or directory"},
      {dir / "a directory", "not a regular file"},
      {dir / "empty", "too short"},
      {dir / "fifteen", "too short"},
      {dir / "longer", "not a check result"},
      {dir / "shorter", "not a check result"},
      {dir / "huge", "not a check result"},
      {session.settings.TablePath, "not a check result"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ProcessResult r = RunProcess({ViewProgram(), "--print", c.path});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("talven-view: " + c.path + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
  }
}

TEST_F(ViewTest, ReportCutAtEveryLengthIsRefused) {
  MakeReport();
  for (size_t length = 0; length < bytes.size(); ++length) {
    SCOPED_TRACE(length);
    WriteFile(dir / "cut.tbl", bytes.substr(0, length));
    std::string display, error;
    EXPECT_FALSE(LoadReportForDisplay(dir / "cut.tbl", &display, &error));
    EXPECT_FALSE(error.empty());
    ProcessResult r = RunProcess({ViewProgram(), "--print", dir / "cut.tbl"});
    ASSERT_EQ(r.signal, 0);
    ASSERT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.out, "");
    ASSERT_EQ(r.err.rfind("talven-view: ", 0), 0u);
  }
}

TEST_F(ViewTest, WithoutAFileItShowsItsUsage) {
  ProcessResult r = RunProcess({ViewProgram()}, kNoDisplay);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("usage: talven-view", 0), 0u);
  r = RunProcess({ViewProgram(), "--print"});
  EXPECT_EQ(r.exitCode, 2);
}

TEST_F(ViewTest, WindowHoldsTheViewerGuardWhileOpen) {
  MakeReport();
  EXPECT_FALSE(platform.GuardHeldElsewhere(kViewerGuard));
  pid_t viewer = StartProcess({ViewProgram(), reportPath},
                              {{"XDG_RUNTIME_DIR", dir / ".guards"},
                               {"QT_QPA_PLATFORM", "offscreen"}});
  ASSERT_GT(viewer, 0);
  bool held = WaitUntil([&] { return platform.GuardHeldElsewhere(kViewerGuard); });
  int status = 0;
  bool exitedEarly = ::waitpid(viewer, &status, WNOHANG) == viewer;
  if (!exitedEarly) {
    ::kill(viewer, SIGTERM);
    ::waitpid(viewer, &status, 0);
  }
  EXPECT_TRUE(held);
  EXPECT_FALSE(exitedEarly) << "the viewer ended by itself with status " << status;
  EXPECT_FALSE(platform.GuardHeldElsewhere(kViewerGuard));
}

TEST_F(ViewTest, WindowShowsTheTextInAFixedWidthFont) {
  UseJapanese();
  MakeReport();
  std::string display, error;
  ASSERT_TRUE(LoadReportForDisplay(reportPath, &display, &error)) << error;
  ReportWindow window(QString::fromStdString(reportPath), QString::fromStdString(display));
  window.show();
  EXPECT_EQ(window.Text()->toPlainText().toStdString(), display);
  EXPECT_TRUE(window.Text()->isReadOnly());
  // The columns line up: every half-width character takes one cell, a full-width one two.
  QFontMetrics metrics(window.Text()->font());
  int cell = metrics.horizontalAdvance(QLatin1Char('M'));
  EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')), cell);
  EXPECT_EQ(metrics.horizontalAdvance(QString::fromUtf8("ﾁｪｯｸ")), 4 * cell);
  EXPECT_EQ(metrics.horizontalAdvance(QString::fromUtf8("検査")), 4 * cell);
  EXPECT_EQ(window.windowTitle().toStdString(), "check.tbl - talven-view");
}

}  // namespace
}  // namespace talven::testing
