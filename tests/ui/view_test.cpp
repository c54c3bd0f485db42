// talven-view: the real program on reports made by real checks, and on files that are not
// check results.
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "resources/guard_names.h"
#include "runs/make_run.h"
#include "text/text_encoding.h"
#include "config/run_config.h"
#include "ui/qt/report_view.h"
#include "dialog/viewer_launch.h"
#include "ui_support.h"
#include "verify/report.h"
#include "runs/run_check.h"

namespace talven::testing {
namespace {

const EnvChanges kNoDisplay = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};

// A stored name in its column of 22 bytes.
std::string Padded(const std::string& name) { return name + std::string(22 - name.size(), ' '); }

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A report's text decoded whole, as the viewer shows what it cannot lay out.
std::string DecodedWhole(const std::string& text) {
  return IsValidUtf8(text) ? text : Cp932ToUtf8(text);
}

// The three columns of a file line in Japanese: all passed, and tool.exe's change.
constexpr char kAllOk[] = "   OK         OK         OK\n";
constexpr char kToolNg[] = "   NG         OK         NG\n";

class ViewTest : public HarnessTest {
 protected:
  // A real check over two files, one of them changed: the report's bytes and its text.
  void MakeReport() {
    CheckFiles("Name=Sample Tool\nVersion=2.1\n", 22, {"sample.ini", "tool.exe"});
  }

  // A real check over the named files at a name width, tool.exe changed after the table
  // was made.
  void CheckFiles(const std::string& program, int nameWidth,
                  const std::vector<std::string>& names) {
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) {
      WriteFile(dir / names[i], names[i] == "tool.exe" ? std::string(5000, 'x') : "[a]\nb=c\n");
      list += std::to_string(i + 1) + "=" + names[i] + "\n";
    }
    LoadSettingsText("[Program]\n" + program + "[File]\nFilenameLength=" +
                     std::to_string(nameWidth) + "\n[CheckFiles]\n" + list);
    ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
    WriteFile(dir / "tool.exe", std::string(5001, 'x'));
    RecordingWindow window;
    ASSERT_EQ(RunCheck(session, &window), kOk);
    reportPath = session.config.resultPath;
    bytes = ReadFile(reportPath);
    std::string error;
    ASSERT_TRUE(DecodeReport(bytes, &text, &error)) << error;
  }

  // A Japanese check at name width 24 over names of eight display columns each but of
  // different byte lengths: UTF-8 with wide characters, with half-width katakana, with a
  // combining mark, and in code page 932. The program name (27 wide UTF-8 characters) is
  // cut by the dialog's read inside its 27th character.
  void MakeMixedReport() {
    UseJapanese();
    std::string name;
    for (int i = 0; i < 27; ++i) name += "検";
    CheckFiles("Name=" + name + "\nVersion=版2.1\n", 24,
               {"日本.txt", "ｶﾀｶﾅ.ini", "cafe\xCC\x81.txt", "\x8C\x9F\x8D\xB8.txt", "tool.exe"});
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

TEST_F(ViewTest, FailedShowsOnlyTheLinesThatFailed) {
  MakeReport();
  ProcessResult r = RunProcess({ViewProgram(), "--print", "--failed", reportPath});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string passed = Padded("sample.ini") + "  Pass       Pass       Pass\n";
  ASSERT_NE(text.find(passed), std::string::npos);
  std::string expected = text;
  expected.erase(expected.find(passed), passed.size());
  EXPECT_EQ(r.out, expected);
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
      {dir / "missing.tbl", "the file does not exist"},
      {dir / "a directory", "not a regular file"},
      {dir / "empty", "too short"},
      {dir / "fifteen", "too short"},
      {dir / "longer", "not a check-result file"},
      {dir / "shorter", "not a check-result file"},
      {dir / "huge", "not a check-result file"},
      {session.config.tablePath, "not a check-result file"},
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
    EXPECT_FALSE(LoadReportForDisplay(platform, dir / "cut.tbl", &display, &error));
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
  EXPECT_FALSE(GuardHeldElsewhere(platform, kViewerGuard));
  RunOptions options;
  options.environment = {{"XDG_RUNTIME_DIR", dir / ".guards"}, {"QT_QPA_PLATFORM", "offscreen"}};
  StartedProcess viewer({ViewProgram(), reportPath}, options);
  ASSERT_TRUE(viewer.started());
  bool held = WaitUntil([&] { return GuardHeldElsewhere(platform, kViewerGuard); });
  bool exitedEarly = !viewer.Running();
  ProcessResult ended = viewer.Stop();
  EXPECT_TRUE(held);
  EXPECT_FALSE(exitedEarly) << "the viewer ended by itself with exit code " << ended.exitCode
                            << ", signal " << ended.signal << ": " << ended.err;
  EXPECT_FALSE(GuardHeldElsewhere(platform, kViewerGuard));
}

TEST_F(ViewTest, WindowShowsTheTextInAFixedWidthFont) {
  UseJapanese();
  MakeReport();
  std::string display, error;
  ASSERT_TRUE(LoadReportForDisplay(platform, reportPath, &display, &error)) << error;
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

TEST_F(ViewTest, WindowSwitchesToTheFailedLinesOnly) {
  MakeReport();
  std::string whole, failed, error;
  ASSERT_TRUE(LoadReportForDisplay(platform, reportPath, &whole, &error, false, &failed)) << error;
  ASSERT_NE(whole, failed);
  EXPECT_EQ(failed.find("sample.ini"), std::string::npos);
  EXPECT_NE(failed.find("tool.exe"), std::string::npos);
  ReportWindow window(QString::fromStdString(reportPath), QString::fromStdString(whole));
  window.OfferFailedOnly(QString::fromStdString(failed), QStringLiteral("Failed files only"),
                         false);
  window.show();
  ASSERT_NE(window.FailedOnly(), nullptr);
  EXPECT_EQ(window.FailedOnly()->text().toStdString(), "Failed files only");
  EXPECT_EQ(window.Text()->toPlainText().toStdString(), whole);
  QTest::mouseClick(window.FailedOnly(), Qt::LeftButton);
  EXPECT_EQ(window.Text()->toPlainText().toStdString(), failed);
  QTest::mouseClick(window.FailedOnly(), Qt::LeftButton);
  EXPECT_EQ(window.Text()->toPlainText().toStdString(), whole);
}

// A file added to a folder of [Folders] has a line of its own after the table's: the viewer
// lays it out like a file line in either language (its label a fixed text, its name a name),
// and the failed lines keep it, in the program's output and in the window's switch.
TEST_F(ViewTest, AddedFilesAreLaidOutAndKeptWithTheFailedLines) {
  struct Case {
    bool japanese;
    std::string line;  // the added file's line as shown: 22 display columns, then the columns
  } cases[] = {
      // "Added: " and the name are seven and twelve display columns: three blanks fill the
      // column; "追加: " is six.
      {false, "Added: app/\xC3\xBC \xE6\x96\xB0.txt     Fail       Fail       Fail\n"},
      {true, "\xE8\xBF\xBD\xE5\x8A\xA0: app/\xC3\xBC \xE6\x96\xB0.txt       NG         NG         NG\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.japanese ? "Japanese" : "English");
    if (c.japanese) UseJapanese();
    MakeDirectory(dir / "app");
    WriteFile(dir / "app/a.txt", "alpha");
    RemoveFile(dir / "app/\xC3\xBC \xE6\x96\xB0.txt");
    LoadSettingsText("[File]\nFilenameLength=22\n[CheckFiles]\n1=app/a.txt\n[Folders]\n1=app\n");
    ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
    WriteFile(dir / "app/\xC3\xBC \xE6\x96\xB0.txt", "added");
    RecordingWindow recording;
    ASSERT_EQ(RunCheck(session, &recording), kOk);
    reportPath = session.config.resultPath;
    std::string whole, failed, error;
    ASSERT_TRUE(LoadReportForDisplay(platform, reportPath, &whole, &error, false, &failed)) << error;
    EXPECT_NE(whole.find(Padded("app/a.txt")), std::string::npos) << whole;
    EXPECT_NE(whole.find("\n" + c.line), std::string::npos) << whole;
    EXPECT_EQ(failed.find(Padded("app/a.txt")), std::string::npos) << failed;
    EXPECT_NE(failed.find("\n" + c.line), std::string::npos) << failed;
    ProcessResult r = RunProcess({ViewProgram(), "--print", "--failed", reportPath});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, failed);

    ReportWindow window(QString::fromStdString(reportPath), QString::fromStdString(whole));
    window.OfferFailedOnly(QString::fromStdString(failed), QStringLiteral("Failed files only"),
                           false);
    window.show();
    ASSERT_NE(window.FailedOnly(), nullptr);
    QTest::mouseClick(window.FailedOnly(), Qt::LeftButton);
    EXPECT_EQ(window.Text()->toPlainText().toStdString(), failed);
  }
}

// At the widest name column a report's lines are wider than a screen: the window opens
// within the screen, scrolls sideways to the verdict columns, and closes on Esc and Ctrl+W.
TEST_F(ViewTest, WideReportWindowFitsTheScreenScrollsSidewaysAndClosesOnItsKeys) {
  CheckFiles("Name=Sample Tool\nVersion=2.1\n", 255, {"sample.ini", "tool.exe"});
  std::string display, error;
  ASSERT_TRUE(LoadReportForDisplay(platform, reportPath, &display, &error)) << error;
  struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const Key keys[] = {{"Esc", Qt::Key_Escape, Qt::NoModifier},
                      {"Ctrl+W", Qt::Key_W, Qt::ControlModifier}};
  for (const Key& k : keys) {
    SCOPED_TRACE(k.name);
    ReportWindow window(QString::fromStdString(reportPath), QString::fromStdString(display));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_NE(window.screen(), nullptr);
    const QRect available = window.screen()->availableGeometry();
    const QFontMetrics metrics(window.Text()->font());
    // The test is about lines wider than the screen.
    ASSERT_GT(metrics.horizontalAdvance(QLatin1Char('M')) * 255, available.width());
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " on "
        << available.width() << "x" << available.height();
    QScrollBar* bar = window.Text()->horizontalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GT(bar->maximum(), 0);
    // Scrolled to its end, the line's last column, the check sum's verdict, is in view.
    bar->setValue(bar->maximum());
    QTextCursor cursor = window.Text()->document()->find(QStringLiteral("tool.exe"));
    ASSERT_FALSE(cursor.isNull());
    ASSERT_TRUE(cursor.block().text().endsWith(QStringLiteral("Fail")))
        << cursor.block().text().toStdString();
    cursor.movePosition(QTextCursor::EndOfBlock);
    EXPECT_LE(window.Text()->cursorRect(cursor).right(), window.Text()->viewport()->width());

    QTest::keyClick(window.Text(), k.key, k.modifiers);
    EXPECT_FALSE(window.isVisible());
  }
}

TEST_F(ViewTest, JapaneseReportShowsEachNameInItsOwnEncodingInLine) {
  MakeMixedReport();
  EXPECT_FALSE(IsValidUtf8(text));
  std::string program;
  for (int i = 0; i < 26; ++i) program += "検";  // the cut character left out
  // The name width of 24 widens the rule and the head by two.
  std::string rule(55, '-');
  std::string blanks(16, ' ');
  std::string expected = "** CheckDataの改ざんﾁｪｯｸ **\n\n";
  expected += "ﾌﾟﾛｸﾞﾗﾑ名 : " + program + "\n";
  expected += "ﾊﾞｰｼﾞｮﾝ   : 版2.1\n";
  expected += "検査日時  : 2012-06-04 09:05:01\n" + rule + "\n";
  expected += "ﾌｧｲﾙ名" + std::string(18, ' ') + "ﾌｧｲﾙｻｲｽﾞ   ﾌｧｲﾙ日時   ﾁｪｯｸｻﾑ\n";
  for (std::string name : {"日本.txt", "ｶﾀｶﾅ.ini", "cafe\xCC\x81.txt", "検査.txt"}) {
    expected += name + blanks + kAllOk;
  }
  expected += "tool.exe" + blanks + kToolNg + rule + "\n";
  expected += "ﾄｰﾀﾙ      : NG\n";
  ProcessResult r = RunProcess({ViewProgram(), "--print", reportPath});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, expected);

  // In the window every file's first column starts where its head does, 24 cells in. (The
  // window's font draws accented Latin letters a little wider than a cell, so café's line
  // is left to the terminal's count above.)
  std::string display, error;
  ASSERT_TRUE(LoadReportForDisplay(platform, reportPath, &display, &error)) << error;
  EXPECT_EQ(display, expected);
  ReportWindow window(QString::fromStdString(reportPath), QString::fromStdString(display));
  QFontMetrics metrics(window.Text()->font());
  int cell = metrics.horizontalAdvance(QLatin1Char('M'));
  QStringList lines = window.Text()->toPlainText().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 15);
  EXPECT_EQ(metrics.horizontalAdvance(lines[6].left(lines[6].indexOf(QStringLiteral("ﾌｧｲﾙｻｲｽﾞ")))),
            24 * cell);
  for (int i : {7, 8, 10, 11}) {
    SCOPED_TRACE(lines[i].toStdString());
    EXPECT_EQ(metrics.horizontalAdvance(lines[i].chopped(27)), 24 * cell);
  }
}

TEST_F(ViewTest, NameFieldsAreDecodedAndPaddedOneByOne) {
  MakeMixedReport();
  std::string katakana;
  for (int i = 0; i < 8; ++i) katakana += "ｶ";
  struct Case {
    std::string stored;  // the name as the file line holds it, before its padding
    std::string shown;   // its field as shown, padded to 24 columns or wider
  } cases[] = {
      // More bytes than the column but fewer columns: padded to the column.
      {"日本語のファイル.txt", "日本語のファイル.txt    "},
      // Wider than the column: the columns are pushed right.
      {"とても長い日本語のファイル名.txt", "とても長い日本語のファイル名.txt"},
      // Cut at the column's end inside a character: UTF-8 without that character.
      {("a" + katakana).substr(0, 24), "a" + katakana.substr(0, 21) + std::string(16, ' ')},
      // Neither UTF-8 nor code page 932: replacement characters, one column each.
      {"\xFF\xFE", "\xEF\xBF\xBD\xEF\xBF\xBD" + std::string(22, ' ')},
      // Blanks within the name stay; those at its end are the padding.
      {"a b  ", "a b" + std::string(21, ' ')},
  };
  std::string toolField = "tool.exe" + std::string(16, ' ');
  size_t at = text.find(toolField);
  ASSERT_NE(at, std::string::npos);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ReportBuffer report;
    report.text = text;
    std::string field = c.stored;
    if (field.size() < 24) field.resize(24, ' ');
    report.text.replace(at, toolField.size(), field);
    WriteFile(dir / "named.tbl", EncodeReport(report));
    std::string display, error;
    ASSERT_TRUE(LoadReportForDisplay(platform, dir / "named.tbl", &display, &error)) << error;
    EXPECT_NE(display.find("\n" + c.shown + kToolNg), std::string::npos) << display;
    EXPECT_NE(display.find("\n日本.txt" + std::string(16, ' ') + kAllOk), std::string::npos);
  }
}

TEST_F(ViewTest, TextsNotLaidOutAsAReportAreDecodedWhole) {
  MakeMixedReport();
  std::string rule(55, '-');
  // As the file holds it: padded to 24 bytes.
  std::string japanLine = "日本.txt" + std::string(14, ' ') + "   OK         OK         OK";
  auto replaced = [&](std::string what, const std::string& with) {
    std::string changed = text;
    size_t at = changed.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return at == std::string::npos ? changed : changed.replace(at, what.size(), with);
  };
  std::vector<std::pair<std::string, std::string>> cases = {
      {"a file line without columns", replaced(japanLine, "日本.txt")},
      {"a file line cut short", replaced(japanLine, japanLine.substr(0, 30))},
      {"a rule of another width", replaced(rule + "\n\xcc\xa7", rule + "-\n\xcc\xa7")},
      {"a closing rule of another width", replaced(rule + "\n\xc4\xb0", "---\n\xc4\xb0")},
      {"the head of another width", replaced("\xbd\xde   ", "\xbd\xde  ")},
      {"a line after the total", text + "more\n"},
      {"no line feed at the end", text.substr(0, text.size() - 1)},
      {"the English title",
       replaced("** CheckData\x82\xcc\x89\xfc\x82\xb4\x82\xf1\xc1\xaa\xaf\xb8 **",
                "** Check the CheckData Files **")},
  };
  // Every report cut short, at every byte.
  for (size_t length = 0; length < text.size(); ++length) {
    cases.emplace_back("cut to " + std::to_string(length), text.substr(0, length));
  }
  for (const auto& [what, changed] : cases) {
    SCOPED_TRACE(what);
    ASSERT_EQ(FormatReportForDisplay(changed), DecodedWhole(changed));
  }
  // The real program too, on a file that passes the header check.
  ReportBuffer report;
  report.text = cases[0].second;
  WriteFile(dir / "odd.tbl", EncodeReport(report));
  ProcessResult r = RunProcess({ViewProgram(), "--print", dir / "odd.tbl"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, DecodedWhole(report.text));
}

// Where the viewer shows a refusal: on standard error always, in a box as well only where a
// person can see one and the report was not asked for on standard output.
TEST_F(ViewTest, PlanDecidesWhereTheReportOrTheRefusalGoes) {
  MakeReport();
  using Action = ViewPlan::Action;
  const DisplayProbe visible{+[] { return true; }, +[] { return true; }};
  const DisplayProbe offscreen{+[] { return true; }, +[] { return false; }};
  const DisplayProbe none{+[] { return false; }, +[] { return false; }};
  std::string missing = dir / "missing.tbl";
  struct Case {
    std::vector<std::string> arguments;
    DisplayProbe probe;
    Action action;
    bool box;
  } cases[] = {
      {{missing}, visible, Action::kRefuse, true},
      {{dir / "my", "missing", "file.tbl"}, visible, Action::kRefuse, true},
      {{session.config.tablePath}, visible, Action::kRefuse, true},
      {{"--print", missing}, visible, Action::kRefuse, false},
      {{missing}, offscreen, Action::kRefuse, false},
      {{missing}, none, Action::kRefuse, false},
      {{reportPath}, visible, Action::kWindow, false},
      {{reportPath}, offscreen, Action::kWindow, false},
      {{reportPath}, none, Action::kPrint, false},
      {{"--print", reportPath}, visible, Action::kPrint, false},
      {{"--print"}, visible, Action::kUsage, false},
      {{"--help", missing}, visible, Action::kHelp, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    ViewPlan plan = PlanView(platform, c.arguments, c.probe);
    EXPECT_EQ(plan.action, c.action);
    EXPECT_EQ(plan.refusalBox, c.box);
    if (c.action == Action::kRefuse) {
      EXPECT_EQ(plan.refusal.rfind(plan.path + ": ", 0), 0u) << plan.refusal;
    }
    if (c.action == Action::kWindow || c.action == Action::kPrint) {
      EXPECT_EQ(plan.report, text);
    }
  }
  EXPECT_NE(PlanView(platform, {missing}, visible).refusal.find("the file does not exist"),
            std::string::npos);
  // The real program on the offscreen platform: nobody could see the box, so there is none
  // to wait on; the refusal goes to standard error.
  ProcessResult r = RunProcess({ViewProgram(), missing});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "talven-view: " + missing + ": the file does not exist\n");
}

}  // namespace
}  // namespace talven::testing
