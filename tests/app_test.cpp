// The application: the command line, the instance guard, the run mode and the exit code.
#include "app/application.h"
#include "app/command_line.h"
#include "app/exit_code.h"

#include <vector>

#include "fault_platform.h"
#include "test_support.h"
#include "runs/run_check.h"

namespace talven::testing {
namespace {

struct Parsed {
  bool make;
  std::string settingsArgument;
  std::string plainParameter;
  bool operator==(const Parsed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Parsed& p) {
  return out << "{make " << p.make << ", ini \"" << p.settingsArgument << "\", plain \""
             << p.plainParameter << "\"}";
}

Parsed Parse(const std::vector<std::string>& arguments) {
  CommandLine info;
  ParseCommandLine(info, arguments, PathStyle::kPosix);
  return {info.makeFlag, info.settingsArgument, info.plainParameter};
}

// The POSIX rules, on every system; those of Windows: windows_paths_test.cpp.
TEST(CommandLineTest, FlagsValuesAndPlainParameters) {
  struct Case {
    std::vector<std::string> arguments;
    Parsed parsed;
  } cases[] = {
      {{}, {false, "", ""}},
      {{"-MAKE"}, {true, "", ""}},
      {{"/make"}, {true, "", ""}},
      {{"-mAkE"}, {true, "", ""}},
      {{"/Make"}, {true, "", ""}},
      {{"-MAKEX"}, {false, "", ""}},
      {{"-MAK"}, {false, "", ""}},
      {{"MAKE"}, {false, "", "MAKE"}},
      {{"--MAKE"}, {false, "", ""}},
      {{"-INI", "  /w/talven.ini \t"}, {false, "/w/talven.ini", ""}},
      {{"/ini", "sub\\My.Ini"}, {false, "sub\\My.Ini", ""}},
      {{"-INI", "/srv/app/talven.ini", "-MAKE"}, {true, "/srv/app/talven.ini", ""}},
      {{"-INI", "/talven.ini", "/MAKE"}, {true, "/talven.ini", ""}},
      {{"/INI", "/srv/x.ini"}, {false, "/srv/x.ini", ""}},
      {{"/opt/tool"}, {false, "", "/opt/tool"}},
      {{"-INI"}, {false, "", ""}},
      {{"-MAKE", "-INI"}, {true, "", ""}},
      {{"-INI", "-MAKE", "x.ini"}, {true, "", "x.ini"}},
      {{"-INI=x.ini"}, {false, "", ""}},
      {{"-INI", "a.ini", "-INI", "b.ini"}, {false, "b.ini", ""}},
      {{"-INI", "a.ini", "b.ini"}, {false, "a.ini", "b.ini"}},
      {{"one", "two"}, {false, "", "two"}},
      {{"-CHK", "value"}, {false, "", ""}},
      {{"plain", "/chk", "value"}, {false, "", "plain"}},
      {{"-CHK", "-AUTO", "value"}, {false, "", "value"}},
      {{"-AUTO", "-PROJECT", "-other", "p"}, {false, "", "p"}},
      {{"-CHK", "v", "p"}, {false, "", "p"}},
      {{"-", "p"}, {false, "", "p"}},
      {{"p\""}, {false, "", "p\""}},  // the quote goes later, at start-up
      // The value after INI or CHK is taken whatever its first character, unless it is
      // one of the known flags.
      {{"-INI", "/opt/app"}, {false, "/opt/app", ""}},
      {{"-INI", "-x.ini", "-MAKE"}, {true, "-x.ini", ""}},
      {{"-CHK", "/v", "p"}, {false, "", "p"}},
      {{"-CHK", "-other", "p"}, {false, "", "p"}},
      // A flag joined to a value stays a flag, and is ignored, whatever the value.
      {{"/INI=s.ini"}, {false, "", ""}},
      {{"/INI=/srv/s.ini"}, {false, "", ""}},
      {{"/talven.ini"}, {false, "", ""}},
      {{"/srv/a=b"}, {false, "", "/srv/a=b"}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += "[" + a + "]";
    EXPECT_EQ(Parse(c.arguments), c.parsed) << shown;
  }
}

TEST(CommandLineTest, EveryFlagResetsThePendingValue) {
  CommandLine info;
  info.TakeArgument("INI", true);
  EXPECT_EQ(info.pendingValue, CommandLine::kIniValue);
  info.TakeArgument("unknown", true);
  EXPECT_EQ(info.pendingValue, CommandLine::kPlain);
  info.TakeArgument("CHK", true);
  EXPECT_EQ(info.pendingValue, CommandLine::kChkValue);
  info.TakeArgument("v", false);
  EXPECT_EQ(info.pendingValue, CommandLine::kPlain);
  EXPECT_EQ(info.plainParameter, "");
}

// A whole window-less run in a fresh session over the platform, as a new process makes it;
// its exit code.
int RunApp(Platform& platform, const std::vector<std::string>& arguments,
           AppMessageBox box = {}) {
  RunHarness fresh(platform, std::move(box));
  Application app(fresh.app, nullptr);
  app.Run(arguments);
  return app.Finish();
}
int RunApp(TestPlatform& platform, const std::vector<std::string>& arguments) {
  return RunApp(platform, arguments, platform.RecordBoxes());
}

// A shell that shows nothing; the doubles below record what the application asks of it.
class QuietShell : public Shell {
 public:
  bool DisplayAvailable() override { return true; }
  bool BoxesVisible() override { return false; }
  void ShowMessageBox(const std::string&) override {}
};

// Records the dialog runs that the application asks for.
class RecordingDialog : public QuietShell {
 public:
  bool RunDialog(const DialogContext&, const std::string& settingsArgument) override {
    runs.push_back(settingsArgument);
    return true;
  }
  std::vector<std::string> runs;
};

class AppTest : public HarnessTest {
 protected:
  int Run(const std::vector<std::string>& arguments, Shell* dialog = nullptr) {
    Application app(session.app, dialog);
    app.Run(arguments);
    return app.Finish();
  }
};

TEST_F(AppTest, PlainParameterLosesOneTrailingQuote) {
  struct Case {
    std::string argument;
    std::string plain;
  } cases[] = {
      {"comp", "comp"}, {"comp\"", "comp"}, {"comp\"\"", "comp\""},
      {"\"", ""},       {"\"\"", "\""},     {"a\"b", "a\"b"},
  };
  for (const Case& c : cases) {
    RecordingDialog dialog;
    EXPECT_EQ(Run({c.argument}, &dialog), kExitNoCheck);
    EXPECT_EQ(session.app.runOptions.checkRunComponent, !c.plain.empty()) << c.argument;
  }
}

TEST_F(AppTest, WithoutMakeTheDialogRunsOnTheSettingsArgument) {
  RecordingDialog dialog;
  EXPECT_EQ(Run({"-MAKEX", "-INI", " my.ini "}, &dialog), kExitNoCheck);
  EXPECT_EQ(dialog.runs, std::vector<std::string>{"my.ini"});
  EXPECT_FALSE(FileExists(dir / "talven.tbl"));

  // No dialog to show: said plainly on standard error, and nothing was checked.
  EXPECT_EQ(Run({}), kExitRunError);
  EXPECT_EQ(platform.stdoutText, "");
  EXPECT_NE(platform.stderrText.find("dialog"), std::string::npos);
}

// A dialog that cannot be shown checked nothing either.
TEST_F(AppTest, ADialogThatCannotBeShownEndsWithRunError) {
  class RefusingDialog : public QuietShell {
   public:
    bool RunDialog(const DialogContext&, const std::string&) override { return false; }
  } dialog;
  EXPECT_EQ(Run({"-INI", "my.ini"}, &dialog), kExitRunError);
}

// Where a check stopped before any file differed, no caller may read "passed": the dialog
// ends as the window-less run does.
TEST(ExitCodeForTest, EveryOutcomeInTheDialogAndWithoutAWindow) {
  auto outcome = [](ErrorCode code, Verdict verdict) {
    RunOutcome o;
    o.code = code;
    o.verdict = verdict;
    return std::optional<RunOutcome>(o);
  };
  struct Case {
    const char* what;
    std::optional<RunOutcome> last;
    int dialog;      // windowless false
    int windowless;  // windowless true
  } cases[] = {
      {"no check", std::nullopt, kExitNoCheck, kExitNoCheck},
      {"passed", outcome(kOk, Verdict::kPassed), kExitPassed, kExitPassed},
      {"failed", outcome(kOk, Verdict::kFailed), kExitDiffers, kExitDiffers},
      {"stopped before a difference", outcome(kErrOpenCheckTable, Verdict::kNone), kExitRunError,
       kExitRunError},
      {"stopped after a difference", outcome(kErrOpenExe, Verdict::kFailed), kExitDiffers,
       kExitDiffers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ExitCodeFor(c.last, false, false), c.dialog);
    EXPECT_EQ(ExitCodeFor(c.last, true, false), c.windowless);
    EXPECT_EQ(ExitCodeFor(c.last, true, true), kExitRunError);
  }
}

TEST_F(AppTest, MakingRunWritesCopyAndTableAndEndsWithZero) {
  WriteFile(dir / "a", "abc");
  WriteFile(dir / "talven.ini",
            "[File]\nCheckTblIni=" + (dir / "copy.ini") + "\n[CheckFiles]\n1=a\n");
  RecordingDialog dialog;
  EXPECT_EQ(Run({"/make", "-INI", dir / "talven.ini"}, &dialog), kExitNoCheck);
  EXPECT_TRUE(dialog.runs.empty());
  EXPECT_EQ(ReadFile(dir / "copy.ini"), "[File]\n");
  EXPECT_EQ(ReadFile(dir / "talven.tbl").size(), 4u + 54 + 1);
  EXPECT_EQ(platform.stdoutText, "");  // a successful run shows nothing
  EXPECT_TRUE(platform.appBoxes.empty());
}

TEST_F(AppTest, MakingRunFailuresPrintThePathThenTheMessage) {
  WriteFile(dir / "a", "abc");
  struct Case {
    std::string settings;
    std::string output;
  } cases[] = {
      {"[CheckFiles]\n1=a\n2=gone\n", "Error :" + (dir / "gone") + "\nError: Open Exe.\n"},
      {"[File]\nCheckTblIni=" + (dir / "no/copy.ini") + "\n[CheckFiles]\n1=a\n",
       "Error :" + NativeSeparators(dir / "no/copy.ini") + "\nError: Failed to create INI file.\n"},
  };
  for (const Case& c : cases) {
    RemoveFile(dir / "talven.tbl");
    WriteFile(dir / "talven.ini", c.settings);
    platform.stdoutText.clear();
    platform.appBoxes.clear();
    // A script tells a table that was not made by the exit code.
    EXPECT_EQ(RunApp(platform, {"-MAKE", "-INI", dir / "talven.ini"}), kExitRunError);
    EXPECT_EQ(platform.stdoutText, c.output);
    ASSERT_EQ(platform.appBoxes.size(), 1u);
    EXPECT_EQ(platform.appBoxes[0] + "\n", c.output.substr(c.output.rfind("Error: ")));
  }
  // The copy failed first: no table was made.
  EXPECT_FALSE(FileExists(dir / "talven.tbl"));
}

TEST_F(AppTest, MakingRunWithoutIniUsesTheDefaultSettingsFile) {
  WriteFile(dir / "a", "abc");
  WriteFile(dir / "prog.ini", "[File]\nCheckTbl=def.tbl\n[CheckFiles]\n1=a\n");
  platform.programPath = dir / "prog";
  EXPECT_EQ(Run({"-MAKE", "-INI"}), kExitNoCheck);
  EXPECT_EQ(ReadFile(dir / "def.tbl").size(), 4u + 54 + 1);
}

TEST_F(AppTest, WindowlessRunsStopWhenTheSettingsFileCannotBeRead) {
  ASSERT_TRUE(MakeDirectory(dir / "a-directory.ini"));
  // Where the system has them, also a FIFO and a link onto itself.
  std::vector<std::string> names = {"nosuch.ini", "a-directory.ini"};
  if (MakeFifo(dir / "fifo.ini")) names.push_back("fifo.ini");
  if (MakeLink(dir / "loop.ini", dir / "loop.ini")) names.push_back("loop.ini");
  for (const std::string& name : names) {
    for (const char* mode : {"-MAKE", "-VERIFY"}) {
      platform.stdoutText.clear();
      platform.appBoxes.clear();
      EXPECT_EQ(RunApp(platform, {mode, "-INI", dir / name}), kExitRunError) << name << " " << mode;
      EXPECT_EQ(platform.stdoutText,
                "Error :" + (dir / name) + "\nError: Settings file not found.\n")
          << name << " " << mode;
      // Only the run for scripts keeps from the box.
      EXPECT_EQ(platform.appBoxes.size(), std::string(mode) == "-MAKE" ? 1u : 0u);
    }
  }
  // Nothing was written from the defaults.
  EXPECT_FALSE(FileExists(dir / "talven.tbl"));
  EXPECT_FALSE(FileExists(dir / "check.tbl"));
}

// A read of the settings file that fails while the settings are loaded would leave a
// default in place of the file's value: another table, report or name width. A failed
// call is tried once more; a read that fails again stops the run with 11, whichever call
// it was, and writes nothing.
TEST_F(AppTest, ASettingsReadThatFailsWhileLoadingStopsTheRun) {
  WriteFile(dir / "a", "abc");
  const std::string settings = dir / "talven.ini";
  WriteFile(settings,
            "[Program]\nName=P\nVersion=1\n[File]\nCheckTbl=t.tbl\nResult=r.rpt\n"
            "FilenameLength=30\n[Mode]\nLocalFileTime=0\n[CheckFiles]\nMaxNumber=1\n1=a\n");
  ASSERT_EQ(Run({"-MAKE", "-INI", settings}), kExitNoCheck);
  const std::string table = ReadFile(dir / "t.tbl");
  // The calls that read the settings file: the stamps before and after, the open, the read.
  const std::vector<std::pair<Op, int>> calls = {
      {Op::kStamp, 1}, {Op::kOpenRead, 1}, {Op::kRead, 1}, {Op::kStamp, 2}};
  for (const char* mode : {"-MAKE", "-VERIFY"}) {
    for (auto [op, k] : calls) {
      SCOPED_TRACE(std::string(mode) + " " + OpName(op) + " #" + std::to_string(k) + " once");
      FaultPlatform faults(platform);
      faults.Arm(FaultPlan(op).Call(k).On(settings));
      platform.stdoutText.clear();
      EXPECT_EQ(RunApp(faults, {mode, "-INI", settings}),
                mode[1] == 'M' ? kExitNoCheck : kExitPassed);
      EXPECT_EQ(faults.Strikes(), 1);
    }
  }
  RemoveFile(dir / "r.rpt");
  struct Case {
    const char* mode;
    Op op;
  } cases[] = {
      {"-MAKE", Op::kStamp},   {"-MAKE", Op::kOpenRead},   {"-MAKE", Op::kRead},
      {"-VERIFY", Op::kStamp}, {"-VERIFY", Op::kOpenRead}, {"-VERIFY", Op::kRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " every " + OpName(c.op));
    FaultPlatform faults(platform);
    faults.Arm(FaultPlan(c.op).FromCall(1).On(settings));
    platform.stdoutText.clear();
    EXPECT_EQ(RunApp(faults, {c.mode, "-INI", settings}), kExitRunError);
    EXPECT_GE(faults.Strikes(), 2);
    EXPECT_EQ(platform.stdoutText, "Error :" + settings + "\nError: Settings file not found.\n");
    EXPECT_EQ(ReadFile(dir / "t.tbl"), table);
    EXPECT_EQ(NamesIn(dir.path()),
              (std::vector<std::string>{".guards", "a", "t.tbl", "talven.ini"}));
  }
  // The dialog's check, on settings loaded so, stops before it opens anything as well.
  FaultPlatform faults(platform);
  faults.Arm(FaultPlan(Op::kRead).FromCall(1).On(settings));
  RunHarness dialog(faults);
  LoadSettings(dialog, settings.c_str());
  RecordingWindow window;
  EXPECT_EQ(RunCheck(dialog, &window), kErrSettingsFile);
  EXPECT_FALSE(FileExists(dir / "r.rpt"));
}

// The guards that keep a table or a report from taking the place of the settings file or of
// the table ask the file system whether two names are one file. Where it cannot answer for
// a name, the run refuses instead of taking the two for different files.
TEST_F(AppTest, AGuardThatCannotTellTwoNamesApartRefuses) {
  WriteFile(dir / "a", "abc");
  ASSERT_TRUE(MakeDirectory(dir / "sub"));
  const std::string settings = dir / "talven.ini";
  const std::string list = "[CheckFiles]\n1=a\n";
  WriteFile(settings, "[File]\nCheckTbl=t.tbl\n" + list);
  ASSERT_EQ(Run({"-MAKE", "-INI", settings}), kExitNoCheck);
  const std::string table = ReadFile(dir / "t.tbl");
  struct Case {
    const char* mode;
    std::string fileKeys;  // naming the settings file, or the table, in another spelling
    std::string unknown;   // every stat of this name fails
    const char* message;
  } cases[] = {
      {"-MAKE", "CheckTbl=sub/../talven.ini\n", dir / "sub/../talven.ini",
       "Error: Open Check Table."},
      {"-VERIFY", "CheckTbl=t.tbl\nResult=sub/../talven.ini\n", dir / "sub/../talven.ini",
       "Error: Open Check Result."},
      {"-VERIFY", "CheckTbl=t.tbl\nResult=sub/../t.tbl\n", dir / "sub/../t.tbl",
       "Error: Open Check Result."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileKeys);
    const std::string text = "[File]\n" + c.fileKeys + list;
    WriteFile(settings, text);
    FaultPlatform faults(platform);
    faults.Arm(FaultPlan(Op::kStamp).FromCall(1).On(c.unknown));
    platform.stdoutText.clear();
    EXPECT_EQ(RunApp(faults, {c.mode, "-INI", settings}), kExitRunError);
    EXPECT_GT(faults.Strikes(), 0);
    EXPECT_EQ(platform.stdoutText, "Error :" + c.unknown + "\n" + c.message + "\n");
    EXPECT_EQ(ReadFile(settings), text);
    EXPECT_EQ(ReadFile(dir / "t.tbl"), table);
    EXPECT_EQ(NamesIn(dir.path()),
              (std::vector<std::string>{".guards", "a", "sub", "t.tbl", "talven.ini"}));
  }
}

TEST_F(AppTest, SecondInstanceIsRefusedWithMessage102) {
  bool held = false;
  std::unique_ptr<NamedGuard> first = platform.TakeGuard(kInstanceGuard, &held);
  ASSERT_NE(first, nullptr);
  WriteFile(dir / "a", "a");
  WriteFile(dir / "talven.ini", "[CheckFiles]\n1=a\n");
  // A window-less run that was refused tells its caller so.
  EXPECT_EQ(Run({"-MAKE", "-INI", dir / "talven.ini"}), kExitRunError);
  EXPECT_EQ(platform.stdoutText, "This Application is already invoked.\n");
  EXPECT_EQ(platform.appBoxes, std::vector<std::string>{"This Application is already invoked."});
  EXPECT_FALSE(FileExists(dir / "talven.tbl"));  // nothing ran
  // A check for a script takes its table's guard, not the instance's: it runs (and finds
  // no table here); the dialog run ends with 0.
  platform.stdoutText.clear();
  platform.appBoxes.clear();
  EXPECT_EQ(RunApp(platform, {"-VERIFY", "-INI", dir / "talven.ini"}), kExitRunError);
  EXPECT_EQ(platform.stdoutText.find("This Application is already invoked."), std::string::npos)
      << platform.stdoutText;
  EXPECT_TRUE(platform.appBoxes.empty());
  EXPECT_EQ(RunApp(platform, {"-INI", dir / "talven.ini"}), kExitNoCheck);

  // Once the first instance has gone, the program runs; its guard is released at exit.
  first.reset();
  platform.stdoutText.clear();
  EXPECT_EQ(RunApp(platform, {"-MAKE", "-INI", dir / "talven.ini"}), kExitNoCheck);
  EXPECT_EQ(platform.stdoutText, "");
  EXPECT_TRUE(FileExists(dir / "talven.tbl"));
  std::unique_ptr<NamedGuard> again = platform.TakeGuard(kInstanceGuard, &held);
  EXPECT_NE(again, nullptr);
  EXPECT_FALSE(held);
}

// An installer's run as SYSTEM, or a script's, would wait for ever on a box no one sees:
// -QUIET shows none in any run and opens no dialog; -STATUS shows none in a window-less run.
// What a run says on standard output stays.
TEST_F(AppTest, QuietAndStatusRunsShowNoBox) {
  WriteFile(dir / "a", "a");
  WriteFile(dir / "good.ini", "[CheckFiles]\n1=a\n");
  WriteFile(dir / "bad.ini", "[CheckFiles]\n1=a\n2=gone\n");
  const std::string failed = "Error :" + (dir / "gone") + "\nError: Open Exe.\n";
  const std::string refused = "This Application is already invoked.\n";
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    bool otherInstance;
    std::string out;
    bool box;     // the application's box is shown
    bool dialog;  // the dialog opens
    int code;
  };
  const std::string bad = dir / "bad.ini", good = dir / "good.ini";
  const Case cases[] = {
      {"a making run that stops", {"-MAKE", "-INI", bad}, false, failed, true, false,
       kExitRunError},
      {"... quiet", {"-MAKE", "-QUIET", "-INI", bad}, false, failed, false, false, kExitRunError},
      {"... for a script", {"-MAKE", "-STATUS", "-INI", bad}, false, failed, false, false, 2},
      {"a making run beside another instance", {"-MAKE", "-INI", good}, true, refused, true,
       false, kExitRunError},
      {"... quiet", {"/quiet", "-MAKE", "-INI", good}, true, refused, false, false,
       kExitRunError},
      {"... for a script", {"-MAKE", "-INI", good, "-STATUS"}, true, refused, false, false, 2},
      {"the dialog", {"-INI", good}, false, "", false, true, kExitNoCheck},
      {"... quiet: none", {"-QUIET", "-INI", good}, false, "", false, false, kExitRunError},
      {"... quiet, for a script", {"-QUIET", "-STATUS", "-INI", good}, false, "", false, false,
       2},
      // -STATUS means nothing to the dialog.
      {"... for a script", {"-STATUS", "-INI", good}, false, "", false, true, kExitNoCheck},
      // A refused second dialog ends as one closed without a check.
      {"the dialog beside another instance", {"-INI", good}, true, refused, true, false,
       kExitNoCheck},
      {"... quiet", {"-QUIET", "-INI", good}, true, refused, false, false, kExitNoCheck},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform.stdoutText.clear();
    platform.stderrText.clear();
    platform.appBoxes.clear();
    bool held = false;
    std::unique_ptr<NamedGuard> other =
        c.otherInstance ? platform.TakeGuard(kInstanceGuard, &held) : nullptr;
    RecordingDialog dialog;
    EXPECT_EQ(Run(c.arguments, &dialog), c.code);
    EXPECT_EQ(platform.stdoutText, c.out);
    EXPECT_EQ(platform.appBoxes.size(), c.box ? 1u : 0u);
    EXPECT_EQ(dialog.runs.size(), c.dialog ? 1u : 0u);
    // Both flags are the program's own: neither is named as unknown.
    EXPECT_EQ(platform.stderrText.find("unknown flag"), std::string::npos) << platform.stderrText;
    const bool quietDialog = !c.otherInstance && c.arguments[0] != "-MAKE" && !c.dialog;
    EXPECT_EQ(platform.stderrText.find("talven: -QUIET opens no dialog; give -MAKE or -VERIFY "
                                       "to run without a window.\n") != std::string::npos,
              quietDialog)
        << platform.stderrText;
  }
}

TEST_F(AppTest, TheGuardIsHeldWhileTheRunGoesOn) {
  // A dialog that looks whether another instance could start now.
  class ProbingDialog : public QuietShell {
   public:
    explicit ProbingDialog(Platform& p) : platform_(p) {}
    bool RunDialog(const DialogContext&, const std::string&) override {
      heldDuringRun = GuardHeldElsewhere(platform_, kInstanceGuard);
      return true;
    }
    bool heldDuringRun = false;

   private:
    Platform& platform_;
  } dialog(platform.real());
  EXPECT_EQ(Run({}, &dialog), kExitNoCheck);
  EXPECT_TRUE(dialog.heldDuringRun);
}

}  // namespace
}  // namespace talven::testing
