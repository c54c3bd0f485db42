// The main dialog and the About box, driven on the offscreen platform.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/application.h"
#include "app/exit_code.h"
#include "fault_platform.h"
#include "resources/guard_names.h"
#include "runs/make_run.h"
#include "resources/dialog_templates.h"
#include "config/run_config.h"
#include "shell/dialog_host.h"
#include "shell/shell.h"
#include "ui/qt/dialog_builder.h"
#include "ui/qt/talven_dialog.h"
#include "dialog/viewer_launch.h"
#include "verify/report.h"
#include "ui_support.h"

namespace talven::testing {
namespace {

// Both verdict texts end in the line break that parts them from the next line. A test can
// therefore append the report line to the passed text, or match only the start of the failed one
// with rfind(text, 0) == 0 and leave the rest open.
constexpr char kPassedEnglish[] = "Check is finished. << Integrity Check Passed >>\n";
constexpr char kFailedEnglish[] = "Check is finished. << Integrity Check Failed >>\n";

class DialogTest : public HarnessTest {
 protected:
  DialogTest() {
    ::mkdir((dir / "sub").c_str(), 0755);
    WriteFile(dir / "a.txt", "alpha\n");
    WriteFile(dir / "sub/b.bin", std::string(3000, '\x5a'));
    WriteFile(dir / "c.txt", "gamma\n");
  }

  // The settings file: three listed files, the table beside it, the copy in out.ini.
  void WriteSettings(const std::string& mode, const std::string& extraFile = "") {
    // mode is a whole line without its line break; extraFile must bring its own, and lands in
    // [File] because it stands before [Mode]. The second listed file is written with a backslash,
    // while the constructor makes sub/b.bin and the status texts are expected with the slash.
    WriteFile(dir / "talven.ini",
              "[Program]\nName=Sample Tool\nVersion=2.1\n"
              "[File]\nCheckTbl=talven.tbl\nResult=check.tbl\nCheckTblIni=" +
                  (dir / "out.ini") + "\n" + extraFile + "[Mode]\n" + mode +
                  "\n[CheckSum]\nBand=1024\n"
                  "[CheckFiles]\n1=a.txt\n2=sub\\b.bin\n3=c.txt\n");
  }

  // The settings in check mode, with a viewer that writes the arguments it was started with
  // to "seen" (whole, through a rename) and ends.
  void WriteSettingsWithRecordingViewer() {
    WriteFile(dir / "viewer", "#!/bin/sh\nprintf '%s' \"$*\" > '" + (dir / "seen.tmp") +
                                  "'\nmv '" + (dir / "seen.tmp") + "' '" + (dir / "seen") + "'\n");
    ::chmod((dir / "viewer").c_str(), 0755);
    WriteSettings("MakeTbl=0", "Notepad=" + (dir / "viewer") + "\n");
  }

  // The check table, made window-less as -MAKE makes it.
  void MakeTable() {
    // Works straight on the session, so no dialog has to be open, and it makes the table whatever
    // MakeTbl says. The ASSERT leaves only this function: the test goes on after a failure here
    // and then fails at its own checks.
    std::string ini = dir / "talven.ini";
    LoadSettings(session, ini.c_str());
    ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  }

  // The dialog as the module shows it, over the program's side of it, in this process.
  QtTalvenDialog& Open() {
    dialog.reset();
    host = std::make_unique<DialogHost>((dialogApp != nullptr ? *dialogApp : session.app).Dialog());
    host->settingsPath = dir / "talven.ini";
    dialog = std::make_unique<QtTalvenDialog>(session.app.language, host->Commands(), presenter);
    QObject::connect(dialog.get(), &QtTalvenDialog::ItemTextSet,
                     [this](int control, const QString& text) {
                       history.emplace_back(control, text.toStdString());
                     });
    dialog->OnInitDialog();
    dialog->show();
    return *dialog;
  }

  QAbstractButton* Button(int id) { return qobject_cast<QAbstractButton*>(dialog->Item(id)); }
  std::string Text(int id) {
    QWidget* w = dialog->Item(id);
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
    return "<none>";
  }
  bool Enabled(int id) { return dialog->Item(id)->isEnabled(); }

  // Starts something that begins a run and waits until the run has ended.
  void RunAndWait(const std::function<void()>& start) {
    // The spy has to exist before start, because the run may end inside that call. In that case
    // count() is already 1 and wait must be skipped: it waits for a further signal and would use
    // up its 60 seconds.
    QSignalSpy finished(dialog.get(), &QtTalvenDialog::RunFinished);
    start();
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60000)) << "the run did not end";
    EXPECT_FALSE(dialog->Running());
  }
  void Execute() {
    RunAndWait([this] { QTest::mouseClick(Button(kIdExecute), Qt::LeftButton); });
  }

  std::vector<std::string> StatusHistory() const {
    // Keeps the order and any repeated text, so a comparison with a full list also fails on a text
    // too many.
    std::vector<std::string> texts;
    for (const auto& [control, text] : history) {
      if (control == kIdStatusLine) texts.push_back(text);
    }
    return texts;
  }

  // The texts of a run's files (and its steps) as the status line showed them: the latest
  // file's at most about ten times a second, so files in between may be left out, but
  // never the first step or the last file, and never out of order.
  static void ExpectShownInOrder(const std::vector<std::string>& shown,
                                 const std::vector<std::string>& all) {
    ASSERT_FALSE(shown.empty());
    size_t at = 0;
    for (const std::string& text : shown) {
      while (at < all.size() && all[at] != text) ++at;
      ASSERT_LT(at, all.size()) << "shown out of order or never a text of the run: " << text;
      ++at;
    }
    EXPECT_EQ(shown.back(), all.back());
  }

  std::string PassedStatus() const {
    // The inner parentheses build a std::string first; without them a char array would be added to
    // a literal, which does not compile. This is the text of check mode. In make-table mode the
    // closing text stops at the full stop after the path.
    return kPassedEnglish + ("Report is in " + (dir / "check.tbl") +
                             ".  Press 'Browse' to view the report.");
  }

  // The application the dialog runs in; none: the session's.
  AppContext* dialogApp = nullptr;
  // Members are destroyed from the last to the first, so the presenter and the history, which the
  // dialog's signal handler writes to, outlive the dialog.
  RecordingPresenter presenter;
  std::vector<std::pair<int, std::string>> history;
  std::unique_ptr<DialogHost> host;
  std::unique_ptr<QtTalvenDialog> dialog;  // destroyed before its host
};

// Calls action while a modal dialog may open; closes any that does and tells its title.
QString ModalOpenedBy(const std::function<void()>& action) {
  QString seen;
  QTimer closer;
  // An interval of 0 lets the timer fire on each pass of the event loop, including the nested loop
  // a modal box runs. That is needed because action does not return while the box is open. Only a
  // CAboutDlg is closed this way, and the title stays empty if none appears.
  closer.setInterval(0);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      if (auto* box = qobject_cast<CAboutDlg*>(modal)) {
        seen = box->windowTitle();
        box->accept();
      }
    }
  });
  closer.start();
  action();
  closer.stop();
  return seen;
}

TEST_F(DialogTest, CheckModeOpensWithTheEnglishTemplate) {
  WriteSettings("MakeTbl=0");
  QtTalvenDialog& dlg = Open();
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Check the CheckData Files");
  EXPECT_EQ(Text(kIdExecute), "Execute");
  EXPECT_EQ(Text(kIdCancel), "Cancel");
  EXPECT_EQ(Text(kIdButton1000), "Browse...");
  EXPECT_EQ(Text(kIdIntroText),
            "This program will check the integrity of the Sample Tool CheckData file.");
  EXPECT_EQ(Text(kIdStatusLine), "");
  EXPECT_TRUE(Enabled(kIdExecute));
  EXPECT_TRUE(Enabled(kIdCancel));
  // Button 1000 is the Browse button in check mode and stays disabled until a check has run; the
  // tests below find it enabled after a check that passed and after one that stopped on an error.
  EXPECT_FALSE(Enabled(kIdButton1000));
  EXPECT_FALSE(host->Logic().MakeTableMode());
  EXPECT_EQ(host->Logic().Config().programVersion, "2.1");

  // Execute is the default button; the tab order runs Execute, Cancel, button 1000.
  auto* execute = qobject_cast<QPushButton*>(Button(kIdExecute));
  EXPECT_TRUE(execute->isDefault());
  EXPECT_EQ(execute->nextInFocusChain(), Button(kIdCancel));
  EXPECT_EQ(Button(kIdCancel)->nextInFocusChain(), Button(kIdButton1000));
  EXPECT_EQ(dlg.Item(kIdIntroText)->focusPolicy(), Qt::NoFocus);
}

TEST_F(DialogTest, LayoutFollowsTheTemplateInDialogUnits) {
  WriteSettings("MakeTbl=0");
  QtTalvenDialog& dlg = Open();
  const DialogTemplate& layout = *FindDialogTemplate(kDialogMain, Language::kEnglish);
  // The expected sizes are the template's numbers in dialog units, turned into pixels with the
  // template's own font. The same DialogUnits class does the conversion on the expected side, so
  // the test holds for whatever font the host has, and it pins the template's numbers rather than
  // the conversion.
  DialogUnits units(TemplateFont(layout));
  EXPECT_EQ(dlg.size(), units.Size(279, 109));
  EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());  // a fixed frame
  EXPECT_EQ(dlg.Item(kIdExecute)->geometry(), units.Rect({222, 7, 50, 14}));
  EXPECT_EQ(dlg.Item(kIdButton1000)->geometry(), units.Rect({222, 40, 50, 14}));
  EXPECT_EQ(dlg.Item(kIdStatusLine)->geometry(), units.Rect({7, 68, 259, 34}));
  // The status line holds several lines and wraps.
  auto* status = qobject_cast<QLabel*>(dlg.Item(kIdStatusLine));
  EXPECT_TRUE(status->wordWrap());
  // The longest texts need several lines: the verdict, its line break and a report path that may
  // wrap. The control must be at least three text lines high.
  EXPECT_GE(status->height(), 3 * status->fontMetrics().height());
  EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
  // The flags reach the window the window system manages: it offers no maximise button.
  ASSERT_NE(dlg.windowHandle(), nullptr);
  EXPECT_FALSE(dlg.windowHandle()->flags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(dlg.windowHandle()->flags() & Qt::WindowCloseButtonHint);
}

TEST_F(DialogTest, JapaneseTemplateInBothModes) {
  UseJapanese();
  for (const char* mode : {"MakeTbl=0", "MakeTbl=1"}) {
    SCOPED_TRACE(mode);
    WriteSettings(mode);
    QtTalvenDialog& dlg = Open();
    EXPECT_EQ(dlg.windowTitle().toStdString(), "CheckDataの改ざんﾁｪｯｸ");
    EXPECT_EQ(Text(kIdExecute), "実行");
    EXPECT_EQ(Text(kIdCancel), "キャンセル");
    EXPECT_EQ(Text(kIdIntroText), "Sample Tool のCheck用Dataが不正に改ざんされていないかをﾁｪｯｸします。");
    // The template's own text for this button is the make-table one. Check mode puts the Browse
    // text in its place and disables the button until there is a report to look at.
    if (host->Logic().MakeTableMode()) {
      EXPECT_EQ(Text(kIdButton1000), "ﾃｰﾌﾞﾙ作成");
      EXPECT_TRUE(Enabled(kIdButton1000));
    } else {
      EXPECT_EQ(Text(kIdButton1000), "参照...");
      EXPECT_FALSE(Enabled(kIdButton1000));
    }
    DialogUnits units(TemplateFont(*FindDialogTemplate(kDialogMain, Language::kJapanese)));
    EXPECT_EQ(dlg.size(), units.Size(227, 109));
    EXPECT_EQ(dlg.Item(kIdExecute)->geometry(), units.Rect({170, 7, 50, 14}));
    EXPECT_EQ(dlg.Item(kIdStatusLine)->geometry(), units.Rect({9, 68, 211, 34}));
  }
}

TEST_F(DialogTest, JapaneseCheckShowsTheJapaneseVerdict) {
  UseJapanese();
  WriteSettings("MakeTbl=0");
  MakeTable();
  Open();
  Execute();
  // In check mode the Japanese closing text names no report path, unlike the English one, so the
  // expected text does not depend on the test's folder. In make-table mode the Japanese text does
  // name it.
  EXPECT_EQ(Text(kIdStatusLine),
            "ﾁｪｯｸが完了しました。 << 改ざん無し >>\n「参照」ボタンを押すと，結果を参照できます。");
  EXPECT_EQ(DialogExitCode(session), kExitPassed);
}

TEST_F(DialogTest, EmptyProgramNameLeavesTwoBlanks) {
  WriteFile(dir / "talven.ini", "[File]\nResult=check.tbl\n");
  Open();
  // The name is put between two fixed blanks, "the " and " CheckData", and an empty name leaves
  // both standing. The settings here have no [Mode] section either, which counts as check mode.
  EXPECT_EQ(Text(kIdIntroText), "This program will check the integrity of the  CheckData file.");
  EXPECT_FALSE(host->Logic().MakeTableMode());
}

// [Program] Name keeps at most 79 bytes and Version 29, cut before a character that would not
// fit whole: the dialog and the report show no lone lead byte.
TEST_F(DialogTest, NameAndVersionPastTheirLimitsAreCutBetweenCharacters) {
  struct Case {
    std::string name, version;  // as the settings file gives them (UTF-8)
    std::string keptName, keptVersion;
  };
  const std::string kanji = "検";  // three bytes
  const std::string accent = "é";  // two bytes
  const Case cases[] = {
      {std::string(78, 'n') + kanji, std::string(28, 'v') + accent, std::string(78, 'n'),
       std::string(28, 'v')},
      {std::string(77, 'n') + kanji + "n", std::string(27, 'v') + accent + "v",
       std::string(77, 'n'), std::string(27, 'v') + accent},
      {std::string(76, 'n') + kanji + "n", std::string(29, 'v') + accent,
       std::string(76, 'n') + kanji, std::string(29, 'v')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " / " + c.version);
    WriteFile(dir / "talven.ini", "[Program]\nName=" + c.name + "\nVersion=" + c.version +
                                      "\n[File]\nCheckTbl=talven.tbl\nResult=check.tbl\n"
                                      "[CheckFiles]\n1=a.txt\n");
    MakeTable();
    Open();
    EXPECT_EQ(host->Logic().Config().programName, c.keptName);
    EXPECT_EQ(host->Logic().Config().programVersion, c.keptVersion);
    EXPECT_EQ(Text(kIdIntroText),
              "This program will check the integrity of the " + c.keptName + " CheckData file.");
    Execute();
    std::string report, error;
    ASSERT_TRUE(DecodeReport(ReadFile(dir / "check.tbl"), &report, &error)) << error;
    EXPECT_NE(report.find("Program Name : " + c.keptName + "\nVersion      : " + c.keptVersion +
                          "\n"),
              std::string::npos)
        << report;
  }
}

// A check asked to be bracketed by the outside component runs without it where it cannot
// be made or its Begin refuses: the status line says so below the verdict, and standard
// error has the same line.
TEST_F(DialogTest, ACheckWithoutItsComponentSaysSo) {
  class Refusing : public CheckRunComponent {
   public:
    int32_t Begin(const char*, int32_t) override { return static_cast<int32_t>(0x80004005u); }
    int32_t End() override { return 0; }
  };
  struct Case {
    const char* what;
    std::function<std::unique_ptr<CheckRunComponent>()> factory;
    std::string line;
  };
  const Case cases[] = {
      {"it cannot be made", [] { return nullptr; },
       "The check-run component could not be loaded; the check ran without it."},
      {"its Begin refuses", [] { return std::make_unique<Refusing>(); },
       "The check-run component refused to begin (status 0x80004005); the check ran without it."},
  };
  WriteSettings("MakeTbl=0");
  MakeTable();
  session.app.runOptions.checkRunComponent = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform.componentFactory = c.factory;
    platform.stderrText.clear();
    Open();
    Execute();
    EXPECT_EQ(Text(kIdStatusLine), PassedStatus() + "\n" + c.line);
    EXPECT_EQ(platform.stderrText, c.line + "\n");
    EXPECT_EQ(DialogExitCode(session), kExitPassed);
  }
}

TEST_F(DialogTest, ExecutePassesAndShowsEachFileAsItIsChecked) {
  WriteSettings("MakeTbl=0");
  MakeTable();
  Open();
  EXPECT_EQ(DialogExitCode(session), kExitNoCheck);  // closing now would give 0
  Execute();
  EXPECT_EQ(DialogExitCode(session), kExitPassed);
  EXPECT_EQ(Text(kIdStatusLine), PassedStatus());
  EXPECT_TRUE(presenter.boxes.empty());
  EXPECT_TRUE(Enabled(kIdButton1000));
  EXPECT_TRUE(Enabled(kIdExecute));
  EXPECT_TRUE(Enabled(kIdCancel));
  // Each file's status text after its count (the last one at least), then the verdict.
  std::vector<std::string> shown = StatusHistory();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown.back(), PassedStatus());
  shown.pop_back();
  ExpectShownInOrder(shown, {
                                "1/3 Check the file. -> " + (dir / "a.txt"),
                                "2/3 Check the file. -> " + (dir / "sub/b.bin"),
                                "3/3 Check the file. -> " + (dir / "c.txt"),
                            });
  EXPECT_TRUE(FileExists(dir / "check.tbl"));
}

TEST_F(DialogTest, FailingExecuteThenPassingOneEndsWithMinusOne) {
  WriteSettings("MakeTbl=0");
  MakeTable();
  Open();
  // The same byte value throughout, one byte more than the 3000 in the table: the length alone
  // makes the file differ.
  WriteFile(dir / "sub/b.bin", std::string(3001, '\x5a'));
  Execute();
  EXPECT_EQ(DialogExitCode(session), kExitDiffers);
  EXPECT_EQ(Text(kIdStatusLine).rfind(kFailedEnglish, 0), 0u);
  EXPECT_TRUE(presenter.boxes.empty());

  // Writing the 3000 bytes again is enough to pass, without making the table anew. The exit code
  // follows the latest check, so the earlier difference no longer counts.
  WriteFile(dir / "sub/b.bin", std::string(3000, '\x5a'));
  Execute();
  EXPECT_EQ(DialogExitCode(session), kExitPassed);
  EXPECT_EQ(Text(kIdStatusLine), PassedStatus());
}

TEST_F(DialogTest, ExecuteStoppedByAnErrorShowsItAndStillEnablesBrowse) {
  WriteSettings("MakeTbl=0");  // no check table made
  Open();
  Execute();
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"Error: Open Check Table."});
  EXPECT_EQ(presenter.boxes[0].owner, dialog.get());
  EXPECT_EQ(presenter.boxes[0].icon, MessageIcon::kNone);
  // Nothing was checked: not "passed".
  EXPECT_EQ(DialogExitCode(session), kExitRunError);
  EXPECT_TRUE(Enabled(kIdButton1000));
  EXPECT_TRUE(Enabled(kIdExecute));
}

// A check that found a file that differs keeps its verdict when a file could not be read,
// before the difference or after it: the status line shows the failed verdict with the
// file the error concerns and where the report is, the box says both, the exit code is -2.
TEST_F(DialogTest, DifferenceThenErrorKeepsMinusTwo) {
  struct Case {
    const char* what;
    bool japanese;
    const char* changed;  // the file that differs
    std::string box;
    std::string verdict;  // the status line's first line
    std::string sentence;  // its last line
  };
  const std::string sentence =
      "Report is in " + (dir / "check.tbl") + ".  Press 'Browse' to view the report.";
  const Case cases[] = {
      {"the difference comes first", false, "a.txt",
       "Error: Get Exe Info.\nA file differs. << Integrity Check Failed >>",
       "A file differs. << Integrity Check Failed >>", sentence},
      {"the difference comes after the file not read", false, "c.txt",
       "Error: Get Exe Info.\nA file differs. << Integrity Check Failed >>",
       "A file differs. << Integrity Check Failed >>", sentence},
      {"in Japanese", true, "a.txt",
       "EXEﾌｧｲﾙの情報取得時にｴﾗｰが起きました。\n不一致のﾌｧｲﾙがあります。 << 改ざん有り >>",
       "不一致のﾌｧｲﾙがあります。 << 改ざん有り >>", "「参照」ボタンを押すと，結果を参照できます。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.japanese) UseJapanese();
    RemoveFile(dir / "sub/b.bin");
    WriteFile(dir / "a.txt", "alpha\n");
    WriteFile(dir / "c.txt", "gamma\n");
    WriteFile(dir / "sub/b.bin", std::string(3000, '\x5a'));
    WriteSettings("MakeTbl=0");
    MakeTable();
    presenter.boxes.clear();
    Open();
    WriteFile(dir / c.changed, "CHANGED\n");
    RemoveFile(dir / "sub/b.bin");
    // There, but its reads fail (the memory of the process that reads it, at offset 0).
    ASSERT_EQ(::symlink("/proc/self/mem", (dir / "sub/b.bin").c_str()), 0);
    Execute();
    EXPECT_EQ(presenter.Texts(), std::vector<std::string>{c.box});
    EXPECT_EQ(DialogExitCode(session), kExitDiffers);
    EXPECT_EQ(Text(kIdStatusLine), c.verdict + "\n" + (dir / "sub/b.bin") + "\n" + c.sentence);
    // The report it wrote is the one Browse opens: it says Fail.
    EXPECT_TRUE(FileExists(dir / "check.tbl"));
  }
}

// Where the path of the file not read and the report's path are both long, the status line
// still holds the verdict, both paths (shortened, each ending in "...") and the whole report
// sentence, within its 305 bytes.
TEST_F(DialogTest, DifferenceThenErrorWithLongPathsStaysWithinTheStatusLine) {
  const std::string folder(200 - dir.path().size(), 'd');
  ASSERT_TRUE(MakeDirectory(dir / folder));
  WriteFile(dir / (folder + "/x.bin"), "x");
  const std::string result(250 - (dir.path().size() + 1), 'r');
  WriteFile(dir / "talven.ini", "[File]\nFilenameLength=240\nCheckTbl=talven.tbl\nResult=" + result +
                                    "\n[CheckFiles]\n1=a.txt\n2=" + folder + "/x.bin\n");
  MakeTable();
  Open();
  WriteFile(dir / "a.txt", "ALPHA CHANGED\n");
  RemoveFile(dir / (folder + "/x.bin"));
  ASSERT_EQ(::symlink("/proc/self/mem", (dir / (folder + "/x.bin")).c_str()), 0);
  Execute();
  const std::string status = Text(kIdStatusLine);
  EXPECT_LE(status.size(), 305u) << status;
  EXPECT_EQ(status.rfind("A file differs. << Integrity Check Failed >>\n" + dir.path() + "/ddd", 0),
            0u)
      << status;
  EXPECT_NE(status.find("d...\nReport is in " + dir.path() + "/rrr"), std::string::npos) << status;
  const std::string end = "r....  Press 'Browse' to view the report.";
  EXPECT_EQ(status.substr(status.size() - end.size()), end) << status;
  EXPECT_EQ(DialogExitCode(session), kExitDiffers);
}

// After a check that wrote no report, Browse does not open the file that stands at the
// report's place (an earlier check's, which may say it passed): a box names the report and
// why. The next check that writes its report opens in the viewer again.
TEST_F(DialogTest, BrowseAfterACheckThatWroteNoReportSaysSoInsteadOfOpeningTheOldOne) {
  FaultPlatform failing(platform);
  RunHarness held(failing, platform.RecordBoxes());
  dialogApp = &held.app;
  WriteSettingsWithRecordingViewer();
  MakeTable();
  Open();
  Execute();  // a passing report
  const std::string passed = ReadFile(dir / "check.tbl");
  WriteFile(dir / "a.txt", "ALPHA CHANGED\n");
  // The disk refuses the new report.
  failing.Arm(FaultPlan(Op::kCreateReplacement).FromCall(1).On(dir / "check.tbl"));
  Execute();
  EXPECT_EQ(presenter.Texts(),
            std::vector<std::string>{"Error: Open Check Result.\n" + (dir / "check.tbl")});
  EXPECT_EQ(Text(kIdStatusLine), dir / "check.tbl");
  EXPECT_EQ(ReadFile(dir / "check.tbl"), passed);
  presenter.boxes.clear();
  QTest::mouseClick(Button(kIdButton1000), Qt::LeftButton);
  EXPECT_EQ(presenter.Texts(),
            std::vector<std::string>{"The last check wrote no report to " + (dir / "check.tbl") +
                                     ".\nError: Open Check Result."});
  EXPECT_EQ(host->Logic().LastLaunch().command, "");
  EXPECT_FALSE(FileExists(dir / "seen"));

  failing.Reset();
  presenter.boxes.clear();
  Execute();
  QTest::mouseClick(Button(kIdButton1000), Qt::LeftButton);
  EXPECT_TRUE(presenter.boxes.empty());
  ASSERT_TRUE(WaitUntil([&] { return FileExists(dir / "seen"); }));
  EXPECT_EQ(ReadFile(dir / "seen"), dir / "check.tbl");
}

// Without its settings file the dialog opens on the defaults; the status line names the file
// it looked for, and so does the box of a check that then finds no table.
TEST_F(DialogTest, AMissingSettingsFileIsNamedWhenTheDialogOpensAndInTheBox) {
  for (bool japanese : {false, true}) {
    SCOPED_TRACE(japanese ? "Japanese" : "English");
    if (japanese) UseJapanese();
    RemoveFile(dir / "talven.ini");
    presenter.boxes.clear();
    Open();
    const std::string ini = dir / "talven.ini";
    EXPECT_EQ(Text(kIdStatusLine), (japanese ? "設定ﾌｧｲﾙが見つかりません: " : "Settings file not found: ") + ini);
    Execute();
    EXPECT_EQ(presenter.Texts(),
              std::vector<std::string>{
                  japanese ? "ﾁｪｯｸﾃｰﾌﾞﾙのｵｰﾌﾟﾝ時にｴﾗｰが起きました。\n設定ﾌｧｲﾙが見つかりません: " + ini
                           : "Error: Open Check Table.\nSettings file not found: " + ini});
    EXPECT_EQ(DialogExitCode(session), kExitRunError);
  }
}

// A check that stopped on an error leaves on the status line the path the error concerns,
// not the count and "Check the file." of a check that goes on.
TEST_F(DialogTest, ExecuteStoppedByAnErrorNamesWhatItConcernsOnTheStatusLine) {
  struct Case {
    const char* what;
    std::function<void()> spoil;  // after the table was made
    std::string box;
    std::string status;
  };
  const Case cases[] = {
      {"the table is gone", [&] { ::unlink((dir / "talven.tbl").c_str()); },
       "Error: Open Check Table.", dir / "talven.tbl"},
      {"a listed file cannot be read",
       [&] {
         ::unlink((dir / "sub/b.bin").c_str());
         ASSERT_EQ(::symlink("/proc/self/mem", (dir / "sub/b.bin").c_str()), 0);
       },
       "Error: Get Exe Info.", dir / "sub/b.bin"},
      {"the report cannot take the place of a folder",
       [&] { ASSERT_TRUE(MakeDirectory(dir / "check.tbl")); },
       "Error: Open Check Result.\n" + (dir / "check.tbl"), dir / "check.tbl"},
      {"the settings file is too large to read",
       [&] {
         ASSERT_TRUE(SetFileSize(dir / "talven.ini", static_cast<int64_t>(kMaxSettingsBytes) + 1));
       },
       "Error: Settings file not found.", dir / "talven.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveFile(dir / "sub/b.bin");
    RemoveFile(dir / "check.tbl");
    WriteFile(dir / "sub/b.bin", std::string(3000, '\x5a'));
    WriteSettings("MakeTbl=0");
    MakeTable();
    c.spoil();
    presenter.boxes.clear();
    history.clear();
    Open();
    Execute();
    EXPECT_EQ(presenter.Texts(), std::vector<std::string>{c.box});
    EXPECT_EQ(Text(kIdStatusLine), c.status);
    EXPECT_EQ(DialogExitCode(session), kExitRunError);
    EXPECT_TRUE(Enabled(kIdButton1000));
  }
}

// A listed file that is gone differs; the check goes on to the files after it.
TEST_F(DialogTest, AGoneFileFailsTheCheckAndTheRestIsChecked) {
  WriteSettings("MakeTbl=0");
  MakeTable();
  Open();
  ::unlink((dir / "a.txt").c_str());
  Execute();
  EXPECT_TRUE(presenter.boxes.empty());
  EXPECT_EQ(DialogExitCode(session), kExitDiffers);
  EXPECT_EQ(Text(kIdStatusLine).rfind(kFailedEnglish, 0), 0u) << Text(kIdStatusLine);
  std::vector<std::string> statuses = StatusHistory();
  ASSERT_GE(statuses.size(), 2u);
  statuses.pop_back();
  ExpectShownInOrder(statuses, {"1/3 Check the file. -> " + (dir / "a.txt"),
                                "2/3 Check the file. -> " + (dir / "sub/b.bin"),
                                "3/3 Check the file. -> " + (dir / "c.txt")});
}

// A list the table does not cover is never a pass in the dialog either: a name listed since
// the table was made stops Execute after every file of the table, a key the list never reads
// stops it before the first, and Make Table refuses such a list. The box names what to
// change; the status line the settings file.
TEST_F(DialogTest, AListTheTableDoesNotCoverShowsItsErrorInTheBox) {
  struct Case {
    const char* what;
    std::string mode;
    std::string added;  // lines added to the list after the table was made
    std::string box;
    int exitCode;
  };
  const Case cases[] = {
      {"Execute, a name listed since", "MakeTbl=0", "4=d.txt\n",
       "Error: The check table does not hold every listed file: make it again.\n"
       "Not in the check table: d.txt\nFiles not checked: 1",
       kExitRunError},
      {"Execute, a key after a gap", "MakeTbl=0", "5=d.txt\n",
       "Error: [CheckFiles] has a key the list never reads.\n"
       "Entry 5 is never read: the list ends at 3.",
       kExitRunError},
      {"Make Table, a second section", "MakeTbl=1", "[CheckFiles]\n4=d.txt\n",
       "Error: [CheckFiles] has a key the list never reads.\n"
       "Key 4 is in a second [CheckFiles] section, which is never read.",
       kExitNoCheck},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / "d.txt", "delta\n");
    WriteSettings(c.mode);
    MakeTable();
    const std::string table = ReadFile(dir / "talven.tbl");
    WriteFile(dir / "talven.ini", ReadFile(dir / "talven.ini") + c.added);
    presenter.boxes.clear();
    session.app.lastCheck.reset();
    Open();
    if (c.mode == "MakeTbl=0") {
      Execute();
    } else {
      RunAndWait([this] { QTest::mouseClick(Button(kIdButton1000), Qt::LeftButton); });
    }
    EXPECT_EQ(presenter.Texts(), std::vector<std::string>{c.box});
    EXPECT_EQ(Text(kIdStatusLine), dir / "talven.ini");
    EXPECT_EQ(DialogExitCode(session), c.exitCode);
    EXPECT_EQ(ReadFile(dir / "talven.tbl"), table);
    EXPECT_TRUE(Enabled(kIdExecute));
  }
}

TEST_F(DialogTest, EnterRunsExecuteAndEscapeCloses) {
  WriteSettings("MakeTbl=0");
  MakeTable();
  QtTalvenDialog& dlg = Open();
  // The key goes to the dialog and not to a button, so it is the default button that answers. The
  // dialog stays open after the run.
  RunAndWait([&] { QTest::keyClick(&dlg, Qt::Key_Return); });
  EXPECT_EQ(DialogExitCode(session), kExitPassed);
  EXPECT_TRUE(dlg.isVisible());
  QTest::keyClick(&dlg, Qt::Key_Escape);
  EXPECT_FALSE(dlg.isVisible());
  // Esc gives Rejected even after a check that passed. The program's exit code comes from the
  // session, not from the result of the dialog.
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

// Enter runs Execute each time it is pressed, after a check that passed, one that found a
// difference and one stopped by an error box alike: the run's end gives Execute the focus
// back, so no Enter reaches Cancel and closes the dialog.
TEST_F(DialogTest, EveryEnterRunsExecuteAgain) {
  WriteSettings("MakeTbl=0");
  MakeTable();
  QtTalvenDialog& dlg = Open();
  dlg.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  struct Press {
    const char* what;
    std::function<void()> before;
    int exitCode;
    std::vector<std::string> boxes;
  };
  const Press presses[] = {
      {"a check that passes", [] {}, kExitPassed, {}},
      {"a check that finds a difference", [&] { WriteFile(dir / "a.txt", "ALPHA CHANGED\n"); },
       kExitDiffers, {}},
      {"a check stopped by an error box", [&] { ::unlink((dir / "talven.tbl").c_str()); },
       kExitRunError, {"Error: Open Check Table."}},
  };
  for (const Press& press : presses) {
    SCOPED_TRACE(press.what);
    press.before();
    presenter.boxes.clear();
    // The key goes to the window, which hands it to the control that has the focus.
    QSignalSpy finished(&dlg, &QtTalvenDialog::RunFinished);
    QTest::keyClick(dlg.windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(dlg.Running() || finished.count() > 0) << "Enter started no check";
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60000)) << "the run did not end";
    EXPECT_EQ(DialogExitCode(session), press.exitCode);
    EXPECT_EQ(presenter.Texts(), press.boxes);
    ASSERT_TRUE(dlg.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), dlg.Item(kIdExecute));
  }
}

TEST_F(DialogTest, WhileARunShowsAMessageTheDialogTakesNoInput) {
  WriteSettings("MakeTbl=1");
  ::unlink((dir / "c.txt").c_str());
  Open();
  // Each flag starts with the opposite of what is expected below, so the test also fails if the
  // message is never shown and onShow never runs.
  bool running = false, executeEnabled = true, cancelEnabled = false, stillVisible = false;
  presenter.onShow = [&] {
    running = dialog->Running();
    executeEnabled = Enabled(kIdExecute);
    cancelEnabled = Enabled(kIdCancel);
    // Esc, the close box and Cancel cancel a run, never close the dialog during one; this
    // run has stopped already, and its error stands.
    dialog->reject();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    stillVisible = dialog->isVisible();
  };
  RunAndWait([this] { QTest::mouseClick(Button(kIdButton1000), Qt::LeftButton); });
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"Error: Open Exe."});
  EXPECT_TRUE(running);
  EXPECT_FALSE(executeEnabled);
  EXPECT_TRUE(cancelEnabled);
  EXPECT_TRUE(stillVisible);
  EXPECT_TRUE(Enabled(kIdCancel));
  EXPECT_TRUE(Enabled(kIdButton1000));
  // Making a table needs every listed file, so the missing c.txt is an error here and not a
  // difference as in a check. The status line then holds the path of that file in place of the
  // count.
  EXPECT_EQ(Text(kIdStatusLine), dir / "c.txt");
}

TEST_F(DialogTest, MakeTableModeWritesTheTableAndTheCopy) {
  for (const char* mode : {"MakeTbl=1", "MakeTbl=-1", "MakeTbl=2"}) {
    SCOPED_TRACE(mode);
    ::unlink((dir / "talven.tbl").c_str());
    ::unlink((dir / "out.ini").c_str());
    history.clear();
    WriteSettings(mode);
    Open();
    EXPECT_TRUE(host->Logic().MakeTableMode());
    EXPECT_EQ(Text(kIdButton1000), "Make Table");  // the template's own text
    EXPECT_TRUE(Enabled(kIdButton1000));
    RunAndWait([this] { QTest::mouseClick(Button(kIdButton1000), Qt::LeftButton); });
    EXPECT_TRUE(presenter.boxes.empty());
    EXPECT_EQ(DialogExitCode(session), kExitNoCheck);
    // The steps' texts each, the files' counts as often as the status line shows them.
    std::vector<std::string> shown = StatusHistory();
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0], "Creating INI file...");
    EXPECT_EQ(shown[1], "Making the check table...");
    EXPECT_EQ(shown.back(), "Finish a Make Table.");
    ExpectShownInOrder(std::vector<std::string>(shown.begin() + 2, shown.end() - 1),
                       {"1/3 Making the check table...", "2/3 Making the check table...",
                        "3/3 Making the check table..."});
    std::string table = ReadFile(dir / "talven.tbl");
    ASSERT_GE(table.size(), 4u);
    EXPECT_EQ(static_cast<unsigned char>(table[0]) | static_cast<unsigned char>(table[1]) << 8,
              3);
    std::string copy = ReadFile(dir / "out.ini");
    EXPECT_EQ(copy.find("[CheckFiles]"), std::string::npos);
    EXPECT_NE(copy.find("Name=Sample Tool"), std::string::npos);
    EXPECT_TRUE(Enabled(kIdButton1000));
  }
}

TEST_F(DialogTest, ExecuteInMakeTableModeLeavesButton1000Alone) {
  WriteSettings("MakeTbl=1");
  Open();
  // The table comes from the dialog's own button this time and not from MakeTable, so the check
  // that follows also shows that the dialog's table can be used at once.
  RunAndWait([this] { QTest::mouseClick(Button(kIdButton1000), Qt::LeftButton); });
  Execute();
  EXPECT_EQ(DialogExitCode(session), kExitPassed);
  EXPECT_EQ(Text(kIdButton1000), "Make Table");
  EXPECT_TRUE(Enabled(kIdButton1000));
  // No Browse button is shown in this mode: the closing text asks for no press of it.
  EXPECT_EQ(Text(kIdStatusLine), kPassedEnglish + ("Report is in " + (dir / "check.tbl") + "."));
}

TEST_F(DialogTest, BrowseStartsTheViewerOnTheReport) {
  WriteSettingsWithRecordingViewer();
  MakeTable();
  Open();
  Execute();
  QTest::mouseClick(Button(kIdButton1000), Qt::LeftButton);
  EXPECT_TRUE(presenter.boxes.empty());
  EXPECT_EQ(host->Logic().LastLaunch().result, 33);
  ASSERT_TRUE(WaitUntil([&] { return FileExists(dir / "seen"); }));
  EXPECT_EQ(ReadFile(dir / "seen"), dir / "check.tbl");
}

TEST_F(DialogTest, ViewerThatCannotStartShowsMessage9) {
  WriteSettings("MakeTbl=0", "Notepad=/no/such/dir/view --flag\n");
  MakeTable();
  Open();
  Execute();
  QTest::mouseClick(Button(kIdButton1000), Qt::LeftButton);
  // The message names the program alone, without its --flag, and ends in the code of the failed
  // start: 3 where the folder of the program does not exist, 2 in the next test for a bare name
  // that is found nowhere.
  EXPECT_EQ(presenter.Texts(),
            std::vector<std::string>{"Error: Exe file cannot be opened. ->/no/such/dir/view (3)"});
  EXPECT_TRUE(Enabled(kIdButton1000));
}

TEST_F(DialogTest, ViewerThatCannotStartInJapanese) {
  UseJapanese();
  WriteSettings("MakeTbl=0", "Notepad=no-such-viewer-program\n");
  MakeTable();
  Open();
  Execute();
  QTest::mouseClick(Button(kIdButton1000), Qt::LeftButton);
  EXPECT_EQ(presenter.Texts(),
            std::vector<std::string>{"起動できません。->no-such-viewer-program (2)"});
}

TEST_F(DialogTest, BrowseWithoutAResultPathShowsTheCheckResultErrorAndStartsNothing) {
  // A result name too long to join to the settings directory leaves no result path.
  WriteFile(dir / "talven.ini", "[File]\nCheckTbl=talven.tbl\nResult=" + std::string(300, 'r') +
                                    "\nNotepad=/bin/true\n[Mode]\nMakeTbl=0\n"
                                    "[CheckFiles]\n1=a.txt\n");
  MakeTable();
  ASSERT_EQ(session.config.resultPath, "");
  Open();
  Execute();  // the check cannot open its report either
  QTest::mouseClick(Button(kIdButton1000), Qt::LeftButton);
  // The check names the report it could not open; Browse says that check wrote none.
  const std::vector<std::string> boxes = presenter.Texts();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Error: Open Check Result.\n" + session.config.resultNamed);
  EXPECT_EQ(session.config.resultNamed.rfind(dir / "rrr", 0), 0u);
  EXPECT_EQ(boxes[1].rfind("The last check wrote no report to " + dir.path(), 0), 0u) << boxes[1];
  EXPECT_EQ(boxes[1].substr(boxes[1].size() - 29), "...\nError: Open Check Result.");
  ASSERT_EQ(presenter.boxes.size(), 2u);
  EXPECT_EQ(presenter.boxes[1].owner, dialog.get());
  EXPECT_EQ(host->Logic().LastLaunch().command, "");
  EXPECT_TRUE(Enabled(kIdButton1000));
}

TEST_F(DialogTest, MakeTableModeClosingTextNamesNoBrowseButtonInEitherLanguage) {
  struct Case {
    bool japanese;
    std::string closing;
  };
  const Case cases[] = {
      {false, kPassedEnglish + ("Report is in " + (dir / "check.tbl") + ".")},
      {true, "ﾁｪｯｸが完了しました。 << 改ざん無し >>\n結果は " + (dir / "check.tbl") + " にあります。"},
  };
  // The English case has to come first: UseJapanese is called for the second one and nothing sets
  // the language back.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.japanese ? "Japanese" : "English");
    if (c.japanese) UseJapanese();
    WriteSettings("MakeTbl=1");
    MakeTable();
    Open();
    Execute();
    EXPECT_EQ(Text(kIdStatusLine), c.closing);
  }
}

// A list long enough that a run is cancelled well before its end.
class CancelDialogTest : public DialogTest {
 protected:
  // CancelAtTheSecondFile looks for the literal text "2/40 ", so a change of this number needs the
  // same change there.
  static constexpr int kFiles = 40;

  // The dialog's runs open the files through a platform that can hold the run at the
  // second file until the cancel was given.
  CancelDialogTest() : gate(platform), held(gate, platform.RecordBoxes()) {
    dialogApp = &held.app;
    gate.Hook(Op::kOpenRead, dir / "f2.bin", [this] {
      if (!holding.load()) return;
      reachedTheSecondFile = true;
      for (int waited = 0; !cancelGiven.load() && waited < 60000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }

  void WriteLongList(const std::string& mode) {
    std::string list;
    for (int i = 1; i <= kFiles; ++i) {
      const std::string name = "f" + std::to_string(i) + ".bin";
      // Each file gets its own length, and the letter moves on with the number: f1.bin is 101
      // times 'b', f26.bin 126 times 'a'. The files are written anew for each round, since the
      // cancel test overwrites them all with "x".
      WriteFile(dir / name, std::string(100 + i, static_cast<char>('a' + i % 26)));
      list += std::to_string(i) + "=" + name + "\n";
    }
    WriteFile(dir / "talven.ini", "[Program]\nName=Sample Tool\n[File]\nCheckTbl=talven.tbl\n"
                                  "Result=check.tbl\n[Mode]\n" + mode + "\n[CheckFiles]\n" + list);
  }

  // Starts a run with start and cancels it the way cancel does once the status line shows
  // the count "2/N": the run is held as it opens file 2 until the cancel was given, so the
  // cancel comes while file 2 is being handled, and the run stops before file 3.
  void CancelAtTheSecondFile(const std::function<void()>& start,
                             const std::function<void()>& cancel) {
    bool cancelled = false;
    cancelGiven = false;
    reachedTheSecondFile = false;
    holding = true;
    QMetaObject::Connection hook =
        QObject::connect(dialog.get(), &QtTalvenDialog::ItemTextSet,
                         [&](int control, const QString& text) {
                           if (control != kIdStatusLine || cancelled) return;
                           if (!text.startsWith(QStringLiteral("2/40 "))) return;
                           cancelled = true;
                           EXPECT_TRUE(Enabled(kIdCancel));
                           cancel();
                           cancelGiven = true;
                         });
    RunAndWait(start);
    holding = false;
    QObject::disconnect(hook);
    EXPECT_TRUE(cancelled) << "the run showed no count 2/40";
    EXPECT_TRUE(reachedTheSecondFile.load()) << "the run was not held at file 2";
  }

  FaultPlatform gate;
  RunHarness held;
  std::atomic<bool> holding{false};
  std::atomic<bool> cancelGiven{false};
  std::atomic<bool> reachedTheSecondFile{false};
};

TEST_F(CancelDialogTest, CancelledRunLeavesTheTableAndTheReportAsTheyWere) {
  struct Way {
    const char* name;
    std::function<void(QtTalvenDialog&)> cancel;
  };
  const Way ways[] = {
      {"Cancel button",
       [this](QtTalvenDialog&) { QTest::mouseClick(Button(kIdCancel), Qt::LeftButton); }},
      {"Esc", [](QtTalvenDialog& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); }},
      {"close box", [](QtTalvenDialog& dlg) { dlg.close(); }},
  };
  for (const char* mode : {"MakeTbl=0", "MakeTbl=1"}) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(mode) + ", " + way.name);
      WriteLongList(mode);
      MakeTable();
      Open();
      Execute();  // a report of a finished check
      const std::string table = ReadFile(dir / "talven.tbl");
      const std::string report = ReadFile(dir / "check.tbl");
      const std::vector<std::string> names = NamesIn(dir.path());
      // Every file changed: a run that went on would write another table and report.
      for (int i = 1; i <= kFiles; ++i) WriteFile(dir / ("f" + std::to_string(i) + ".bin"), "x");

      QtTalvenDialog& dlg = *dialog;
      const bool makeTable = host->Logic().MakeTableMode();
      CancelAtTheSecondFile(
          [&] { QTest::mouseClick(Button(makeTable ? kIdButton1000 : kIdExecute), Qt::LeftButton); },
          [&] { way.cancel(dlg); });
      EXPECT_TRUE(dlg.isVisible()) << "a cancel closed the dialog";
      EXPECT_EQ(Text(kIdStatusLine),
                "Error: Cancelled. The table and the report were left as they were.");
      EXPECT_TRUE(presenter.boxes.empty());
      EXPECT_EQ(ReadFile(dir / "talven.tbl"), table);
      EXPECT_EQ(ReadFile(dir / "check.tbl"), report);
      EXPECT_EQ(NamesIn(dir.path()), names) << "a replacement file was left behind";
      if (!makeTable) {
        // The check stopped after its second file, as a run stopped on an error does.
        ASSERT_TRUE(held.app.lastCheck.has_value());
        EXPECT_EQ(held.app.lastCheck->code, kErrCancelled);
        EXPECT_EQ(held.app.lastCheck->checked, 2);
        EXPECT_EQ(held.app.lastCheck->verdict, Verdict::kFailed);
      }
      // The dialog takes input again, and the next run is not cancelled.
      EXPECT_TRUE(Enabled(kIdExecute));
      Execute();
      EXPECT_EQ(held.app.lastCheck->code, kOk);
      EXPECT_EQ(held.app.lastCheck->checked, kFiles);
      // Once no run goes on, Esc closes the dialog.
      QTest::keyClick(&dlg, Qt::Key_Escape);
      EXPECT_FALSE(dlg.isVisible());
      presenter.boxes.clear();
    }
  }
}

// The real viewer: the first Browse starts talven-view, which holds the viewer guard while
// its window is open; a second Browse is refused with message 102 until it is closed.
TEST_F(DialogTest, SecondBrowseIsRefusedWhileTheRealViewerIsOpen) {
  platform.programPath = TalvenProgram();  // the default viewer stands beside it
  std::string guards = dir / ".guards";
  const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
  std::string savedRuntime = oldRuntime ? oldRuntime : "";
  ::setenv("XDG_RUNTIME_DIR", guards.c_str(), 1);  // the viewer's guard beside the test's

  WriteSettings("MakeTbl=0");
  MakeTable();
  Open();
  Execute();
  QTest::mouseClick(Button(kIdButton1000), Qt::LeftButton);
  EXPECT_EQ(host->Logic().LastLaunch().command, ViewProgram() + " " + (dir / "check.tbl"));
  EXPECT_EQ(host->Logic().LastLaunch().result, 33);
  bool held = WaitUntil([&] { return GuardHeldElsewhere(platform, kViewerGuard); });

  // Find the viewer among this process's children, to close it afterwards.
  pid_t viewer = -1;
  if (DIR* proc = ::opendir("/proc")) {
    while (dirent* entry = ::readdir(proc)) {
      std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
      std::string pid, name, state;
      long parent = 0;
      if (stat >> pid >> name >> state >> parent && parent == ::getpid() &&
          name == "(talven-view)") {
        viewer = static_cast<pid_t>(std::stol(pid));
      }
    }
    ::closedir(proc);
  }
  if (savedRuntime.empty()) {
    ::unsetenv("XDG_RUNTIME_DIR");
  } else {
    ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
  }
  ASSERT_TRUE(held) << "talven-view did not take the viewer guard";

  QTest::mouseClick(Button(kIdButton1000), Qt::LeftButton);
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"This Application is already invoked."});
  ASSERT_FALSE(presenter.boxes.empty());
  EXPECT_EQ(presenter.boxes.back().icon, MessageIcon::kExclamation);

  ASSERT_GT(viewer, 0);
  ::kill(viewer, SIGTERM);
  ::waitpid(viewer, nullptr, 0);
  EXPECT_FALSE(GuardHeldElsewhere(platform, kViewerGuard));
}

TEST_F(DialogTest, SystemCommands16To31OpenTheAboutBox) {
  WriteSettings("MakeTbl=0");
  QtTalvenDialog& dlg = Open();
  // 15 and 32 lie just outside the range on either side. 0x10 | 0x20 is 48, which has the bit of
  // 16 set but is beyond 31, so a test of that bit alone would not pass.
  for (uint32_t command : {0u, 15u, 16u, 17u, 31u, 32u, 0xF060u, 0x0010u | 0x20u}) {
    SCOPED_TRACE(command);
    bool about = command >= 16 && command <= 31;
    QString title = ModalOpenedBy([&] { dlg.OnSysCommand(command, 0); });
    EXPECT_EQ(title.toStdString(), about ? "About TALVEN" : "");
  }
  EXPECT_TRUE(dlg.isVisible());
}

TEST_F(DialogTest, ContextMenuOffersTheAboutBoxInTheUsersLanguage) {
  struct Case {
    Language language;
    const char* entry;
    const char* title;
  } cases[] = {{Language::kEnglish, "About TALVEN...", "About TALVEN"},
               {Language::kJapanese, "バージョン情報(&A)...", "TALVEN のバージョン情報"}};
  WriteSettings("MakeTbl=0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    session.SetLanguage(c.language);
    QtTalvenDialog& dlg = Open();
    std::string entry;
    QString title;
    // Queued before the event is sent, since sendEvent does not return until the menu and the box
    // are closed. This handler runs in the menu's event loop; the inner one, queued before the
    // Return key, runs in the loop of the About box.
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      ASSERT_EQ(menu->actions().size(), 1);
      entry = menu->actions()[0]->text().toStdString();
      QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
          title = box->windowTitle();
          box->accept();
        }
      });
      menu->setActiveAction(menu->actions()[0]);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), dlg.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&dlg, &event);
    EXPECT_EQ(entry, c.entry);
    EXPECT_EQ(title.toStdString(), c.title);
  }
}

TEST_F(DialogTest, AboutBoxInBothLanguages) {
  struct Case {
    Language language;
    const char* title;
    std::vector<std::string> texts;
    int height;
  } cases[] = {
      {Language::kEnglish,
       "About TALVEN",
       {"TALVEN Version " TALVEN_VERSION, "File integrity checker"},
       55},
      {Language::kJapanese,
       "TALVEN のバージョン情報",
       {"TALVEN バージョン " TALVEN_VERSION, "ファイル改ざんチェッカー"},
       48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    CAboutDlg about(c.language, nullptr);
    // The box must be shown before windowHandle() is used below: a widget has no window of its own
    // to ask until it has been created on the platform.
    about.show();
    const DialogTemplate& layout = *FindDialogTemplate(kDialogAbout, c.language);
    DialogUnits units(TemplateFont(layout));
    EXPECT_EQ(about.windowTitle().toStdString(), c.title);
    EXPECT_EQ(about.size(), units.Size(217, c.height));
    EXPECT_FALSE(about.windowHandle()->flags() & Qt::WindowMaximizeButtonHint);
    std::vector<std::string> texts;
    bool icon = false;
    // The icon is a label too, told apart by its pixmap. The texts are compared in the order in
    // which findChildren gives the labels, so the order of the template's lines matters as well.
    for (QLabel* label : about.findChildren<QLabel*>()) {
      if (!label->pixmap().isNull()) icon = true;
      if (!label->text().isEmpty()) texts.push_back(label->text().toStdString());
    }
    EXPECT_TRUE(icon);
    EXPECT_EQ(texts, c.texts);
    auto buttons = about.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text().toStdString(), "OK");
    EXPECT_TRUE(buttons[0]->isDefault());
  }
}

TEST_F(DialogTest, IconHasBothSizesAndDiffersByLanguage) {
  QIcon english = ApplicationIcon(Language::kEnglish);
  QIcon japanese = ApplicationIcon(Language::kJapanese);
  for (const QIcon& icon : {english, japanese}) {
    QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
  }
  // Compared as images, pixel by pixel, because icons and pixmaps have no comparison of their
  // contents.
  EXPECT_NE(english.pixmap(32, 32).toImage(), japanese.pixmap(32, 32).toImage());
  WriteSettings("MakeTbl=0");
  QtTalvenDialog& dlg = Open();
  EXPECT_EQ(dlg.windowIcon().pixmap(16, 16).toImage(), english.pixmap(16, 16).toImage());
}

// The whole dialog run as the program makes it: the application object, the shell that
// loads the real dialog module from the build tree, and the module's window across the C
// boundary. The window is found as any modal dialog, since the module's classes are its own.
TEST_F(DialogTest, ApplicationExitCodesOfTheDialogRunThroughTheModule) {
  WriteSettings("MakeTbl=0");
  MakeTable();
  int argc = 0;
  char* argv[] = {nullptr};
  std::unique_ptr<Shell> shell = CreateNativeShell(TalvenProgram(), argc, argv);
  struct Case {
    const char* name;
    int executes;
    int expected;
  } cases[] = {{"closed without Execute", 0, kExitNoCheck}, {"one Execute", 1, kExitPassed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunHarness run(platform);
    Application app(run.app, shell.get());
    std::string status;
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr) << "the module showed no dialog";
      EXPECT_EQ(dlg->windowTitle().toStdString(), "Check the CheckData Files");
      for (int i = 0; i < c.executes; ++i) {
        QSignalSpy finished(dlg, SIGNAL(RunFinished()));
        for (QPushButton* button : dlg->findChildren<QPushButton*>()) {
          if (button->text() == "Execute") QTest::mouseClick(button, Qt::LeftButton);
        }
        ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
      }
      for (QLabel* label : dlg->findChildren<QLabel*>()) {
        if (label->text().startsWith("Check is finished.")) status = label->text().toStdString();
      }
      QTest::keyClick(dlg, Qt::Key_Escape);
    });
    app.Run({"-INI", dir / "talven.ini"});
    EXPECT_EQ(app.Finish(), c.expected);
    EXPECT_EQ(status, c.executes > 0 ? PassedStatus() : "");
  }
}

}  // namespace
}  // namespace talven::testing
