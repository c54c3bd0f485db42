// The window-less check as a real process: its standard output and its exit status.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "config/run_config.h"
#include "messages/messages.h"
#include "platform/platform.h"
#include "resources/string_ids.h"
#include "test_support.h"
#include "verify_cli_fixture.h"

namespace talven::testing {
namespace {

TEST_F(VerifyCliTest, PassingCheck) {
  ProcessResult made = Make();
  EXPECT_EQ(made.exitCode, 0);
  EXPECT_EQ(made.out, "");
  ProcessResult checked = Verify();
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-1));
  // Only the closing text: no per-file status lines.
  EXPECT_EQ(checked.out, StdoutText(Closing(true)));
  std::string report = Report();
  EXPECT_EQ(report.rfind("** Check the CheckData Files **\n\nProgram Name : Sample Tool\n"
                         "Version      : 2.1\nCheck Date   : ",
                         0),
            0u)
      << report;
  EXPECT_NE(report.find("\nc.bin                   Pass       Pass       Pass\n"),
            std::string::npos);
  EXPECT_EQ(report.substr(report.size() - 20), "Total        : Pass\n");
}

TEST_F(VerifyCliTest, OutcomesAndExitStatuses) {
  struct Case {
    const char* what;
    std::function<void(VerifyCliTest&)> spoil;
    int exitCode;
    std::string out;  // the whole output, or a line that differs ending in "\n" for a
                      // check that went through
  };
  const std::string bPath = dir / "b.bin", cPath = dir / "c.bin";
  const Case cases[] = {
      {"a file differs", [](VerifyCliTest& t) { WriteFile(t.dir / "b.bin", "short"); }, ExitCodeSeen(-2),
       "Differs: b.bin (size, check sum)\n"},
      {"a file is missing", [](VerifyCliTest& t) { RemoveFile(t.dir / "b.bin"); }, ExitCodeSeen(-2),
       "Differs: b.bin (size, date-time, check sum; file not found)\n"},
      {"a file differs, then one is missing",
       [](VerifyCliTest& t) {
         WriteFile(t.dir / "a.bin", "ALPHA ALPHA ALPHA");
         RemoveFile(t.dir / "c.bin");
       },
       ExitCodeSeen(-2),
       "Differs: a.bin (check sum)\nDiffers: c.bin (size, date-time, check sum; file not "
       "found)\n"},
      {"the first file is missing", [](VerifyCliTest& t) { RemoveFile(t.dir / "a.bin"); },
       ExitCodeSeen(-2), "Differs: a.bin (size, date-time, check sum; file not found)\n"},
      {"a directory stands where a file was",
       [](VerifyCliTest& t) {
         RemoveFile(t.dir / "b.bin");
         ASSERT_TRUE(MakeDirectory(t.dir / "b.bin"));
       },
       ExitCodeSeen(-2), "Differs: b.bin (size, date-time, check sum; not a regular file)\n"},
      {"a file differs, then a directory stands where one was",
       [](VerifyCliTest& t) {
         WriteFile(t.dir / "a.bin", "ALPHA ALPHA ALPHA");
         RemoveFile(t.dir / "c.bin");
         ASSERT_TRUE(MakeDirectory(t.dir / "c.bin"));
       },
       ExitCodeSeen(-2),
       "Differs: a.bin (check sum)\nDiffers: c.bin (size, date-time, check sum; not a regular "
       "file)\n"},
      {"a file was emptied", [](VerifyCliTest& t) { WriteFile(t.dir / "c.bin", ""); }, ExitCodeSeen(-2),
       "Differs: c.bin (size, check sum)\n"},
      {"the table is missing", [](VerifyCliTest& t) { RemoveFile(t.dir / "talven.tbl"); },
       ExitCodeSeen(-3), "Error :" + (dir / "talven.tbl") + "\nError: Open Check Table.\n"},
      {"the table's count was lowered",
       [](VerifyCliTest& t) {
         std::string table = ReadFile(t.dir / "talven.tbl");
         table[0] = 2;
         WriteFile(t.dir / "talven.tbl", table);
       },
       ExitCodeSeen(-3),
       "Error :" + (dir / "talven.tbl") + "\nError: Get Check Table Info.\nFiles not checked: 2\n"},
      {"the table was zero-filled",
       [](VerifyCliTest& t) {
         WriteFile(t.dir / "talven.tbl", std::string(ReadFile(t.dir / "talven.tbl").size(), '\0'));
       },
       ExitCodeSeen(-3), "Error :" + (dir / "talven.tbl") + "\nError: Get Check Table Info.\n"},
      {"the table was cut short",
       [](VerifyCliTest& t) {
         std::string table = ReadFile(t.dir / "talven.tbl");
         WriteFile(t.dir / "talven.tbl", table.substr(0, table.size() - 1));
       },
       ExitCodeSeen(-3),
       "Error :" + (dir / "talven.tbl") + "\nError: Get Check Table Info.\nFiles not checked: 3\n"},
      {"the report's directory is missing",
       [](VerifyCliTest& t) { t.Prepare("Result=absent/check.tbl\n"); }, ExitCodeSeen(-3),
       "Error :" + (dir / "absent/check.tbl") + "\nError: Open Check Result.\n"},
      {"the report would replace the settings file",
       [](VerifyCliTest& t) { t.Prepare("Result=talven.ini\n"); }, ExitCodeSeen(-3),
       "Error :" + (dir / "talven.ini") + "\nError: Open Check Result.\n"},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A directory a case left where a listed file belongs is moved out of the way.
    for (const char* name : {"b.bin", "c.bin"}) {
      std::rename((dir / name).c_str(), (dir / (std::to_string(++round) + name)).c_str());
    }
    Prepare();
    ASSERT_EQ(Make().exitCode, 0);
    c.spoil(*this);
    ProcessResult checked = Verify();
    EXPECT_EQ(checked.exitCode, c.exitCode);
    EXPECT_EQ(checked.out, StdoutText(c.out.rfind("Differs: ", 0) == 0 ? Closing(false, c.out) : c.out));
  }
}

// A file that is gone or has grown past the blocks a record carries is a difference of that
// file: a file gone fails every column of its row, a file grown its size and sums (its time
// did not change), and the files after it are still checked.
TEST_F(VerifyCliTest, GoneAndOverlongFilesFailTheirRowAndTheCheckGoesOn) {
  struct Case {
    const char* what;
    std::string settings;  // extra keys after [File]
    std::function<void(VerifyCliTest&)> spoil;
    std::string differs;
    std::string err;  // standard error
    std::string row;  // b.bin's row of the report
  };
  const Case cases[] = {
      {"gone", "", [](VerifyCliTest& t) { RemoveFile(t.dir / "b.bin"); },
       "Differs: b.bin (size, date-time, check sum; file not found)\n", "",
       "b.bin                   Fail       Fail       Fail\n"},
      {"grown past the block limit", "[CheckSum]\nBand=1\n",
       [](VerifyCliTest& t) { WriteFile(t.dir / "b.bin", std::string(40000, 'b')); },
       "Differs: b.bin (size, check sum; more blocks than a record holds)\n",
       "Warning: set [CheckSum] Band to 2 or more, then make the table again.\n",
       "b.bin                   Fail       Pass       Fail\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare(c.settings);
    ASSERT_EQ(Make().exitCode, 0);
    c.spoil(*this);
    ProcessResult checked = Verify();
    EXPECT_EQ(checked.exitCode, ExitCodeSeen(-2));
    EXPECT_EQ(checked.out, StdoutText(Closing(false, c.differs)));
    EXPECT_EQ(checked.err, StdoutText(c.err));
    const std::string report = Report();
    EXPECT_NE(report.find("\na.bin                   Pass       Pass       Pass\n" + c.row +
                          "c.bin                   Pass       Pass       Pass\n-----"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.substr(report.size() - 20), "Total        : Fail\n");
  }
}

// -RESULT puts the report where its value names (against the current directory), and the
// closing lines name it; [File] Result is left alone.
TEST_F(VerifyCliTest, ResultFlagWritesTheReportThere) {
  ASSERT_EQ(Make().exitCode, 0);
  TempDir elsewhere;
  ASSERT_TRUE(MakeDirectory(elsewhere / "out"));
  const std::string report = elsewhere / NativeSeparators("out/mine.res");
  struct Case {
    std::vector<std::string> arguments;
    std::string written;  // the report's path
  } cases[] = {
      {{"-VERIFY", "-INI", ini, "-RESULT", NativeSeparators("out/mine.res")}, report},
      {{"/result", "  " + report + " ", "-verify", "-INI", ini}, report},
      // Without a value RESULT takes none: the settings' report.
      {{"-VERIFY", "-INI", ini, "-RESULT"}, dir / "check.tbl"},
      {{"-VERIFY", "-RESULT", "-INI", ini}, dir / "check.tbl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[c.arguments.size() - 1]);
    RemoveFile(report);
    RemoveFile(dir / "check.tbl");
    ProcessResult checked = RunTalven(c.arguments, {elsewhere.path(), runtime, "C"});
    EXPECT_EQ(checked.exitCode, ExitCodeSeen(-1));
    EXPECT_EQ(checked.out,
              StdoutText("Check is finished. << Integrity Check Passed >>\nFiles checked: 3\n"
                         "Report is in " + c.written + ".\nShow it with: " +
                         BuiltProgram("talven-view") + " " + c.written + "\n"));
    EXPECT_TRUE(FileExists(c.written));
    EXPECT_EQ(FileExists(dir / "check.tbl"), c.written == dir / "check.tbl");
  }
  // A report that cannot be written there is the error it always was, naming that path.
  ProcessResult failed =
      RunTalven({"-VERIFY", "-INI", ini, "-RESULT", NativeSeparators("absent/mine.res")},
                {elsewhere.path(), runtime, "C"});
  EXPECT_EQ(failed.exitCode, ExitCodeSeen(-3));
  EXPECT_EQ(failed.out, StdoutText("Error :" + (elsewhere / NativeSeparators("absent/mine.res")) +
                                   "\nError: Open Check Result.\n"));
}

// Warnings go to standard error and change no table, report or exit code; the lines that
// name what an error stopped on go there too.
TEST_F(VerifyCliTest, WarningsPointAtTheSettingToChange) {
  const std::string longName = "a-rather-long-file-name-30.bin";  // 30 bytes
  // Twenty thousand keys after a gap.
  std::string manyAfterAGap = "1=a.bin\n2=b.bin\n";
  for (int n = 4; n < 20004; ++n) manyAfterAGap += std::to_string(n) + "=c.bin\n";
  struct Case {
    const char* what;
    std::string list;                  // the [CheckFiles] section's keys at making time
    std::string laterList;             // the list at checking time; empty: the same
    int madeExit;                      // of -MAKE -VERIFY
    std::string madeErr;               // its standard error
    int checkExit;                     // of a later -VERIFY
    std::string checkErr;              // its standard error; unchecked after a failed make
  };
  const Case cases[] = {
      {"a gap ends the list", "1=a.bin\n2=b.bin\n4=c.bin\n5=d.bin\n", "", -3,
       "Entry 4 is never read: the list ends at 2.\n", 0, ""},
      {"many keys after a gap", manyAfterAGap, "", -3,
       "Entry 4 is never read: the list ends at 2.\n", 0, ""},
      {"past MaxNumber", "MaxNumber=2\n1=a.bin\n3=c.bin\n", "", -1,
       "Warning: [CheckFiles] 3 is never read: it is past MaxNumber.\n", -1,
       "Warning: [CheckFiles] 3 is never read: it is past MaxNumber.\n"},
      {"many past MaxNumber", "MaxNumber=2\n1=a.bin\n3=c.bin\n4=c.bin\n9=c.bin\n", "", -1,
       "Warning: [CheckFiles] 3 is never read: it is past MaxNumber.\n"
       "Warning: 2 more [CheckFiles] key(s) after it are never read.\n",
       -1,
       "Warning: [CheckFiles] 3 is never read: it is past MaxNumber.\n"
       "Warning: 2 more [CheckFiles] key(s) after it are never read.\n"},
      {"entries added since the table was made", "1=a.bin\n", "1=a.bin\n2=b.bin\n3=c.bin\n", -1,
       "", -3, "Not in the check table: b.bin\nNot in the check table: c.bin\n"},
      {"the list reordered since, and an entry added", "1=a.bin\n2=b.bin\n",
       "1=b.bin\n2=a.bin\n3=c.bin\n", -1, "", -3, "Not in the check table: c.bin\n"},
      {"the list reordered since", "1=a.bin\n2=b.bin\n", "1=b.bin\n2=a.bin\n", -1, "", -1, ""},
      {"a key added after a gap since", "1=a.bin\n", "1=a.bin\n3=c.bin\n", -1, "", -3,
       "Entry 3 is never read: the list ends at 1.\n"},
      {"a name too long", "1=a.bin\n2=" + longName + "\n", "", -3,
       "Warning: set [File] FilenameLength to 30 or more.\n", 0, ""},
      {"a listed file that does not exist", "1=a.bin\n2=absent.bin\n", "", -3,
       "Reason: the file does not exist.\n", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare();
    WriteFile(dir / longName, "long");
    auto settings = [&](const std::string& list) {
      WriteFile(ini, "[File]\nFilenameLength=22\n[CheckFiles]\n" + list);
    };
    settings(c.list);
    RemoveFile(dir / "talven.tbl");
    // -VERIFY keeps a failing making run from waiting on a message box.
    ProcessResult made = Talven({"-MAKE", "-VERIFY", "-INI", ini});
    EXPECT_EQ(made.exitCode, ExitCodeSeen(c.madeExit)) << made.out;
    EXPECT_EQ(made.err, StdoutText(c.madeErr));
    if (c.madeExit != -1) {
      EXPECT_FALSE(FileExists(dir / "talven.tbl"));
      continue;
    }
    const std::string table = ReadFile(dir / "talven.tbl");
    if (!c.laterList.empty()) settings(c.laterList);
    ProcessResult checked = Verify();
    EXPECT_EQ(checked.exitCode, ExitCodeSeen(c.checkExit)) << checked.out;
    EXPECT_EQ(checked.err, StdoutText(c.checkErr));
    EXPECT_EQ(ReadFile(dir / "talven.tbl"), table);
  }
}

// A check reads the list of its settings file: a name listed since the table was made is
// not checked, and a key the list never reads could hide one. Neither is ever a pass; every
// file of the table is still compared (and its differences come first), while a key never
// read stops the check before any file. A check by the settings copy, which has no list,
// goes as it always did.
TEST_F(VerifyCliTest, AListTheTableDoesNotCoverIsNeverAPass) {
  const std::string notInTable =
      "Error :" + ini + "\nError: The check table does not hold every listed file: make it "
      "again.\nFiles not checked: ";
  const std::string totalNotInTable =
      "Error: The check table does not hold every listed file: make it again. Files not "
      "checked: ";
  struct Case {
    const char* what;
    std::string added;   // lines added to the list after the table was made
    bool changeC;        // c.bin changed as well
    int exitCode;
    std::string out, err;
    std::string total;   // the report's total; empty: the earlier report stays
  };
  const Case cases[] = {
      {"a name listed since", "4=new.bin\n", false, -3, notInTable + "1\n",
       "Not in the check table: new.bin\n", "Total        : " + totalNotInTable + "1\n"},
      {"two names listed since, and a file changed", "4=new.bin\n5=a.bin.new\n", true, -2,
       "Differs: c.bin (size, check sum)\n" + notInTable + "2\n",
       "Not in the check table: new.bin\nNot in the check table: a.bin.new\n",
       "Total        : Fail " + totalNotInTable + "2\n"},
      {"a name listed after a gap", "5=new.bin\n", false, -3,
       "Error :" + ini + "\nError: [CheckFiles] has a key the list never reads.\n",
       "Entry 5 is never read: the list ends at 3.\n", ""},
      {"a name under a second spelling of its number", "04=new.bin\n", true, -3,
       "Error :" + ini + "\nError: [CheckFiles] has a key the list never reads.\n",
       "Key 04 is not an entry number.\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare("CheckTblIni=" + (dir / "copy.ini") + "\n");
    WriteFile(dir / "new.bin", "new");
    ASSERT_EQ(Make().exitCode, 0);
    WriteFile(dir / "check.tbl", "an earlier report");
    WriteFile(ini, ReadFile(ini) + c.added);
    if (c.changeC) WriteFile(dir / "c.bin", "charlie, changed");
    ProcessResult checked = Verify();
    EXPECT_EQ(checked.exitCode, ExitCodeSeen(c.exitCode));
    EXPECT_EQ(checked.out, StdoutText(c.out));
    EXPECT_EQ(checked.err, StdoutText(c.err));
    if (c.total.empty()) {
      EXPECT_EQ(ReadFile(dir / "check.tbl"), "an earlier report");
    } else {
      const std::string report = Report();
      EXPECT_NE(report.find("\na.bin "), std::string::npos) << report;
      EXPECT_NE(report.find("\nc.bin "), std::string::npos) << report;
      EXPECT_EQ(report.substr(report.size() - c.total.size()), c.total);
    }
    // The settings copy has no list: its check compares the table alone.
    ProcessResult byCopy = Talven({"-VERIFY", "-INI", dir / "copy.ini"});
    EXPECT_EQ(byCopy.exitCode, ExitCodeSeen(c.changeC ? -2 : -1)) << byCopy.out;
    EXPECT_EQ(byCopy.err, "");
  }
}

// A listed file whose path cannot be formed (its name joined to the settings file's folder is
// longer than a path may be) is refused, never cut, and the reason says so, in the making run
// and in a check of a table whose settings file has moved deeper since.
TEST_F(VerifyCliTest, APathTooLongToFormIsToldAsTooLong) {
  // dir, a separator and this name: 250 bytes, which fits; a folder deeper it does not.
  const std::string fits(249 - dir.path().size(), 'n');
  const std::string tooLong(255, 'm');
  WriteFile(dir / fits, "fits");
  const std::string deeper = dir / "deeper";
  ASSERT_TRUE(MakeDirectory(deeper));
  struct Case {
    const char* what;
    std::string listed;
    bool checkDeeper;  // make the table beside the settings, then check from the deeper folder
    std::string out;
  };
  const Case cases[] = {
      {"a 255-byte name in its folder", tooLong, false,
       "Error :" + tooLong + "\nError: Open Exe.\n"},
      {"a stored name joined to a deeper folder", fits, true,
       "Error :" + fits + "\nError: Open Exe.\nFiles not checked: 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string settings = "[File]\nFilenameLength=255\n[CheckFiles]\n1=" + c.listed + "\n";
    WriteFile(ini, settings);
    RemoveFile(dir / "talven.tbl");
    ProcessResult run = Talven({"-MAKE", "-VERIFY", "-INI", ini});
    if (c.checkDeeper) {
      ASSERT_EQ(run.exitCode, ExitCodeSeen(-1)) << run.out << run.err;
      WriteFile(deeper + PathSeparator() + "talven.ini", settings);
      WriteFile(deeper + PathSeparator() + "talven.tbl", ReadFile(dir / "talven.tbl"));
      run = Talven({"-VERIFY", "-INI", deeper + PathSeparator() + "talven.ini"});
    } else {
      EXPECT_FALSE(FileExists(dir / "talven.tbl"));
    }
    EXPECT_EQ(run.exitCode, ExitCodeSeen(-3));
    EXPECT_EQ(run.out, StdoutText(c.out));
    EXPECT_EQ(run.err, StdoutText("Reason: the path is too long.\n"));
  }
}

// A settings file too large to read stops each run with the error of a settings file that
// cannot be read, and a reason line tells it apart from one that is not there.
TEST_F(VerifyCliTest, ASettingsFileTooLargeToReadSaysSo) {
  ASSERT_EQ(Make().exitCode, 0);
  const std::string table = ReadFile(dir / "talven.tbl");
  const std::string missing = dir / "missing.ini";
  // The list first, then zeros up to one byte past the limit (sparse where the system can).
  WriteFile(ini, "[File]\nFilenameLength=22\n[CheckFiles]\n1=a.bin\n");
  ASSERT_TRUE(SetFileSize(ini, static_cast<int64_t>(kMaxSettingsBytes) + 1));
  // The texts in the user's language ("Error: Settings file not found." and "Reason: the
  // settings file is larger than 64 MiB." in English).
  const Language language =
      CreateNativePlatform()->JapaneseUser() ? Language::kJapanese : Language::kEnglish;
  const std::string notFound =
      ToDisplay(language, LoadMessage(language, kStrErrorBase + kErrSettingsFile));
  const std::string mebibytes = "64";
  struct Case {
    std::string settings;
    std::string err;
  };
  const Case cases[] = {
      {ini, FormatString(language, kStrReasonSettingsTooLarge, &mebibytes, kMaxStatusText).display +
                "\n"},
      {missing, ""},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"-MAKE", "-VERIFY"}) {
      SCOPED_TRACE(c.settings + " " + mode);
      // -VERIFY keeps a failing making run from waiting on a message box.
      std::vector<std::string> arguments = {mode, "-INI", c.settings};
      if (mode[1] == 'M') arguments.push_back("-VERIFY");
      ProcessResult run = Talven(arguments);
      EXPECT_EQ(run.exitCode, ExitCodeSeen(-3));
      EXPECT_EQ(run.out, StdoutText("Error :" + c.settings + "\n" + notFound + "\n"));
      EXPECT_EQ(run.err, StdoutText(c.err));
    }
  }
  EXPECT_EQ(ReadFile(dir / "talven.tbl"), table);
  EXPECT_FALSE(FileExists(dir / "check.tbl"));
}

// The settings copy that cannot be written is named.
TEST_F(VerifyCliTest, AFailedSettingsCopyNamesItsPath) {
  const std::string copy = dir / NativeSeparators("absent/copy.ini");
  WriteFile(ini, "[File]\nFilenameLength=22\nCheckTblIni=" + copy + "\n[CheckFiles]\n1=a.bin\n");
  ProcessResult made = Talven({"-MAKE", "-VERIFY", "-INI", ini});
  EXPECT_EQ(made.exitCode, ExitCodeSeen(-3));
  // The message in the user's language ("Error: Failed to create INI file." in English).
  const Language language =
      CreateNativePlatform()->JapaneseUser() ? Language::kJapanese : Language::kEnglish;
  const std::string message =
      ToDisplay(language, LoadMessage(language, kStrErrorBase + kErrCreateIni));
  EXPECT_EQ(made.out, StdoutText("Error :" + copy + "\n" + message + "\n"));
}

TEST_F(VerifyCliTest, MissingTableLeavesAnEarlierReport) {
  WriteFile(dir / "check.tbl", "an earlier report");
  ProcessResult checked = Verify();
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-3));
  EXPECT_EQ(checked.out,
            StdoutText("Error :" + (dir / "talven.tbl") + "\nError: Open Check Table.\n"));
  EXPECT_EQ(ReadFile(dir / "check.tbl"), "an earlier report");
}

// (A making run over an empty list: verify_cli_posix_test.cpp.)
TEST_F(VerifyCliTest, ATableOfNoRecordPassesNothing) {
  WriteFile(dir / "talven.tbl", std::string("\0\0\0\4", 4));
  ProcessResult checked = Verify();
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-3));
  EXPECT_EQ(checked.out,
            StdoutText("Error :" + (dir / "talven.tbl") + "\nError: Get Check Table Info.\n"));
}

// Names taken against the current directory of the making run are stored so that every
// later check, started from anywhere, measures the very files the making run measured.
TEST_F(VerifyCliTest, NamesTakenAgainstTheCurrentDirectoryNameTheSameFilesAtEveryCheck) {
  TempDir other;
  ASSERT_TRUE(MakeDirectory(dir / "sub"));
  ASSERT_TRUE(MakeDirectory(dir / "elsewhere"));
  WriteFile(dir / "sub/app.bin", "application");
  WriteFile(dir / "sub/app.bin.bak", "a decoy beside it");
  WriteFile(dir / "app.bin", "a decoy in the settings directory");
  WriteFile(other / "outside.bin", "outside");
  // A path from the root: on Windows without its drive, which is the settings file's.
  const std::string outside = (other / "outside.bin").substr(kWindows ? 2 : 0);
  WriteFile(ini, "[File]\nFilenameLength=200\n[CheckFiles]\n1=./app.bin\n2=" + outside +
                     "\n3=../a.bin\n");
  ProcessResult made = RunTalven({"-MAKE", "-INI", ini}, {dir / "sub", runtime, "C"});
  ASSERT_EQ(made.exitCode, 0) << made.out;
  auto check = [&] { return RunTalven({"-VERIFY", "-INI", ini}, {dir / "elsewhere", runtime, "C"}); };
  ProcessResult checked = check();
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-1));
  EXPECT_EQ(checked.out, StdoutText(Closing(true)));
  // A change of the file listed as ./app.bin is found, not passed over for another file.
  WriteFile(dir / "sub/app.bin", "APPLICATION");
  checked = check();
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-2));
  EXPECT_EQ(checked.out, StdoutText(Closing(false, "Differs: " + NativeSeparators("sub/app.bin") +
                                                       " (check sum)\n")));
  // Such a name listed since is checked by none: from the making run's directory as from
  // another, where no record has its file name, the check does not pass.
  WriteFile(dir / "sub/app.bin", "application");
  WriteFile(dir / "sub/new.bin", "new");
  WriteFile(dir / "elsewhere/new.bin", "new");
  // Nor is one whose file name is that of a record another entry answers for: a record
  // stands for one entry.
  for (const std::string added : {"./new.bin", "./more/app.bin"}) {
    WriteFile(ini, "[File]\nFilenameLength=200\n[CheckFiles]\n1=./app.bin\n2=" + outside +
                       "\n3=../a.bin\n4=" + added + "\n");
    for (const std::string& from : {dir / "sub", dir / "elsewhere"}) {
      SCOPED_TRACE(from + " " + added);
      checked = RunTalven({"-VERIFY", "-INI", ini}, {from, runtime, "C"});
      EXPECT_EQ(checked.exitCode, ExitCodeSeen(-3));
      EXPECT_EQ(checked.out, StdoutText("Error :" + ini + "\nError: The check table does not hold "
                                        "every listed file: make it again.\nFiles not checked: 1\n"));
      EXPECT_EQ(checked.err, StdoutText("Not in the check table: " + added + "\n"));
    }
  }
}

TEST_F(VerifyCliTest, MakeAndVerifyTogether) {
  for (std::vector<std::string> flags : {std::vector<std::string>{"-MAKE", "-VERIFY"},
                                         std::vector<std::string>{"/verify", "-make"}}) {
    RemoveFile(dir / "talven.tbl");
    flags.insert(flags.end(), {"-INI", ini});
    ProcessResult both = Talven(flags);
    EXPECT_EQ(both.exitCode, ExitCodeSeen(-1)) << flags[0];
    EXPECT_EQ(both.out, StdoutText(Closing(true))) << flags[0];
    EXPECT_TRUE(FileExists(dir / "talven.tbl"));
  }
  // A making run that fails runs no check and says so by its status; no report.
  RemoveFile(dir / "check.tbl");
  RemoveFile(dir / "c.bin");
  ProcessResult failed = Talven({"-MAKE", "-VERIFY", "-INI", ini});
  EXPECT_EQ(failed.exitCode, ExitCodeSeen(-3));
  EXPECT_EQ(failed.out, StdoutText("Error :" + (dir / "c.bin") + "\nError: Open Exe.\n"));
  EXPECT_FALSE(FileExists(dir / "check.tbl"));
}

TEST_F(VerifyCliTest, PlainParameterBringsTheComponentAndChangesNothing) {
  ASSERT_EQ(Make().exitCode, 0);
  ProcessResult checked = Talven({"-VERIFY", "-INI", ini, "PROJECT1"});
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-1));
  EXPECT_EQ(checked.out, StdoutText(Closing(true)));
}

TEST_F(VerifyCliTest, AReportThatCannotBeWrittenPointsAtTheResultFlag) {
  Prepare(NativeSeparators("Result=no folder/check.tbl\n"));
  ASSERT_EQ(Make().exitCode, 0);
  const std::string hint =
      "Hint: the report cannot be written there; give -RESULT <file> to write it where you "
      "can.\n";
  ProcessResult checked = Verify();
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-3));
  EXPECT_NE(checked.out.find("Error: Open Check Result."), std::string::npos) << checked.out;
  EXPECT_EQ(checked.err, StdoutText(hint));
  // Where -RESULT names the place already, there is nothing to point at.
  ProcessResult named = Talven({"-VERIFY", "-INI", ini, "-RESULT", dir / NativeSeparators("none/r.tbl")});
  EXPECT_EQ(named.exitCode, ExitCodeSeen(-3));
  EXPECT_EQ(named.err, "");
  EXPECT_EQ(Talven({"-VERIFY", "-INI", ini, "-RESULT", dir / "r.tbl"}).exitCode,
            ExitCodeSeen(-1));
}

TEST_F(VerifyCliTest, TheReportsPathIsShownFolded) {
  ASSERT_TRUE(MakeDirectory(dir / "sub"));
  Prepare(NativeSeparators("Result=sub/../check.tbl\n"));
  ASSERT_EQ(Make().exitCode, 0);
  ProcessResult checked = Verify();
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-1));
  EXPECT_EQ(checked.out, StdoutText(Closing(true)));
}

TEST_F(VerifyCliTest, StatusFlagGivesTheStatusScriptsRead) {
  ProcessResult made = Talven({"-MAKE", "-STATUS", "-INI", ini});
  EXPECT_EQ(made.exitCode, 0);
  ProcessResult passed = Talven({"-VERIFY", "-INI", ini, "-status"});
  EXPECT_EQ(passed.exitCode, 0);
  EXPECT_EQ(passed.out, StdoutText(Closing(true)));
  WriteFile(dir / "b.bin", "short");
  EXPECT_EQ(Talven({"-VERIFY", "-STATUS", "-INI", ini}).exitCode, 1);
  RemoveFile(dir / "talven.tbl");
  EXPECT_EQ(Talven({"-VERIFY", "-STATUS", "-INI", ini}).exitCode, 2);
  // A making run that stops (with -VERIFY, whose runs show no message box to click).
  RemoveFile(dir / "c.bin");
  EXPECT_EQ(Talven({"-MAKE", "-VERIFY", "-STATUS", "-INI", ini}).exitCode, 2);
  // Without a display (these runs have none on POSIX; Windows always shows the dialog)
  // the dialog cannot be shown: nothing was checked, an error.
  if (!kWindows) {
    EXPECT_EQ(Talven({"-STATUS", "-INI", ini}).exitCode, 2);
  }
  // Without the flag the codes stay.
  EXPECT_EQ(Talven({"-MAKE", "-VERIFY", "-INI", ini}).exitCode, ExitCodeSeen(-3));
}

TEST_F(VerifyCliTest, UnknownFlagsAreNamedAndChangeNothing) {
  ASSERT_EQ(Make().exitCode, 0);
  ProcessResult checked = Talven({"-VERIFTY", "-VERIFY", "-AUTO", "-INI", ini, "/INI=x.ini"});
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-1));
  EXPECT_EQ(checked.out, StdoutText(Closing(true)));
  EXPECT_EQ(checked.err, StdoutText("talven: unknown flag -VERIFTY (ignored)\n"
                                    "talven: unknown flag /INI=x.ini (ignored)\n"));
}

TEST_F(VerifyCliTest, AChecksGuardIsItsTablesNotTheInstances) {
  ASSERT_EQ(Make().exitCode, 0);
  // The guards of this test's runs, held here as another run of the program holds them:
  // on POSIX in the runs' guard folder; on Windows by the names every run of the session
  // meets, where the instance guard is left alone (other tests may run beside this one).
  NativePlatformOptions options;
  if (!kWindows) options.guardDirectory = runtime;
  std::unique_ptr<Platform> other = CreateNativePlatform(options);
  bool held = false;
  if (!kWindows) {
    // A dialog or a making run elsewhere holds the instance guard: a check still runs.
    std::unique_ptr<NamedGuard> instance = other->TakeGuard(kInstanceGuard, &held);
    ASSERT_NE(instance, nullptr);
    ProcessResult checked = Verify();
    EXPECT_EQ(checked.exitCode, ExitCodeSeen(-1));
    EXPECT_EQ(checked.out, StdoutText(Closing(true)));
    // A making run does not.
    EXPECT_EQ(Make().exitCode, ExitCodeSeen(-3));
  }

  // A run that makes or checks this table holds its guard: neither a check nor a making
  // run of the same table starts, while a check of another table runs.
  const std::string table = dir / "talven.tbl";
  std::unique_ptr<NamedGuard> busy = other->TakeGuard(TableGuardName(table), &held);
  ASSERT_NE(busy, nullptr);
  const std::string refused = "This check table is in use by another run: " + table + "\n";
  for (ProcessResult run : {Verify(), Make(), Talven({"-MAKE", "-VERIFY", "-INI", ini})}) {
    EXPECT_EQ(run.exitCode, ExitCodeSeen(-3));
    EXPECT_EQ(run.out, StdoutText(refused));
  }
  EXPECT_EQ(Talven({"-VERIFY", "-STATUS", "-INI", ini}).exitCode, 2);
  const std::string second = dir / "second.ini";
  WriteFile(second, "[File]\nCheckTbl=second.tbl\nResult=second.res\n[CheckFiles]\n1=a.bin\n");
  ASSERT_EQ(Talven({"-MAKE", "-INI", second}).exitCode, 0);
  EXPECT_EQ(Talven({"-VERIFY", "-INI", second}).exitCode, ExitCodeSeen(-1));
  busy.reset();
  EXPECT_EQ(Verify().exitCode, ExitCodeSeen(-1));
}

}  // namespace
}  // namespace talven::testing
