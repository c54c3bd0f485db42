// The making run: the stripped settings copy and the table of the listed files.
#include "runs/make_run.h"

#include <optional>
#include <vector>

#include "checktable/check_table.h"
#include "fault_platform.h"
#include "test_support.h"
#include "checktable/measurement.h"

namespace talven::testing {
namespace {

// The names stored in the table, in order.
std::vector<std::string> StoredNames(RunHarness& session) {
  // The names keep the table's record order, so that comparing lists also checks the order of the
  // records.
  std::vector<std::string> names;
  for (const Fingerprint& record : ReadTable(session)) names.push_back(record.Name());
  // A table without records gives this marker instead of an empty list, so a failed comparison
  // prints something readable.
  if (names.empty()) return {"<no table>"};
  return names;
}

// --- CreateCheckIni ----------------------------------------------------------------------

class MakeRunTest : public HarnessTest {};

// A CheckTblIni that is missing, empty, blank or an empty pair of quotes asks for no copy. That is
// a success, not an error.
TEST_F(MakeRunTest, NoCopyWithoutCheckTblIni) {
  // None of these texts turns on making a table either, and the first names t.tbl to show that
  // CreateCheckIni leaves the table alone.
  for (const char* text : {"[File]\nCheckTbl=t.tbl\n", "[File]\nCheckTblIni=\n",
                           "[File]\nCheckTblIni=  \t \n", "[File]\nCheckTblIni=\"\"\n"}) {
    LoadSettingsText(text);
    CurrentDirectory cwd(dir.path());
    EXPECT_EQ(CreateCheckIni(session), kOk) << text;
    // Only the settings file and the guard directory are there.
    EXPECT_FALSE(FileExists(dir / "t.tbl"));
  }
}

// The settings mix line ends, letter case, comments and bytes above 0x7F, because the copy has to
// be cut from the raw bytes rather than written anew from parsed values.
TEST_F(MakeRunTest, CopyKeepsEveryByteButTheDeletions) {
  const std::string settings =
      "; comment first\r\n"
      "[Program]\r\n"
      "Name = \x83\x54\x83\x93\x83\x76\x83\x8b  \r\n"
      "\r\n"
      "[file]\n"
      "CheckTbl=t.tbl\n"
      "  checktblini =  out\\copy.ini  \n"
      "Result=r.tbl ; not a comment\n"
      "[Mode]\n"
      "LocalFileTime=1\n"
      "MAKETBL=1\n"
      "[CheckFiles]\n"
      "MaxNumber=3\n"
      "1=a\n"
      "; a comment inside the list\n"
      "[CheckSum]\n"
      "Band=512\n"
      "[Extra]\n"
      "MakeTbl=kept\n"
      "trailing line without end";
  // Three things are gone: the checktblini line of [file], the MAKETBL line of [Mode], and the
  // whole of [CheckFiles] with the comment inside it. Section and key names match in any letter
  // case. MakeTbl under [Extra] stays, since the key counts only in its own section.
  const std::string stripped =
      "; comment first\r\n"
      "[Program]\r\n"
      "Name = \x83\x54\x83\x93\x83\x76\x83\x8b  \r\n"
      "\r\n"
      "[file]\n"
      "CheckTbl=t.tbl\n"
      "Result=r.tbl ; not a comment\n"
      "[Mode]\n"
      "LocalFileTime=1\n"
      "[CheckSum]\n"
      "Band=512\n"
      "[Extra]\n"
      "MakeTbl=kept\n"
      "trailing line without end";
  ASSERT_TRUE(MakeDirectory(dir / "work"));
  ASSERT_TRUE(MakeDirectory(dir / "work/out"));
  // The copy's file exists beforehand, so the exact comparison below also shows that none of its
  // old contents survive.
  WriteFile(dir / "work/out/copy.ini", "old contents that are longer than nothing");
  LoadSettingsText(settings);
  // The copy's name is taken against the current directory, not the settings directory.
  CurrentDirectory cwd(dir / "work");
  ASSERT_EQ(CreateCheckIni(session), kOk);
  EXPECT_EQ(ReadFile(dir / "work/out/copy.ini"), stripped);
  EXPECT_EQ(ReadFile(dir / "talven.ini"), settings);
  // A dialog on the copy is in check mode and reads the same table.
  RunHarness copy(platform);
  std::string path = dir / "work/out/copy.ini";
  LoadSettings(copy, path.c_str());
  // With the MAKETBL line cut, the setting falls back to 0.
  EXPECT_EQ(copy.config.makeTable, 0);
  // The defaults "none" and -1 come back only if the keys are really gone, while Band=512 differs
  // from its default 0 and so proves that the rest can still be read.
  EXPECT_EQ(ReadSettingString(copy, "File", "CheckTblIni", "none", 1024), "none");
  EXPECT_EQ(ReadSettingInt(copy, "CheckFiles", "MaxNumber", -1), -1);
  EXPECT_EQ(ReadSettingInt(copy, "CheckSum", "Band", 0), 512);
}

// The copy is made before the table, so a copy that fails must end the run with the existing table
// unchanged. Each case gives a target that cannot be written and the path the user should see for
// it.
TEST_F(MakeRunTest, CopyThatCannotBeWrittenGivesCode10AndTouchesNoTable) {
  WriteFile(dir / "a", "data");
  WriteFile(dir / "talven.tbl", "old table");
  const std::string list = "[CheckFiles]\n1=a\n";
  struct Case {
    std::string target;
    std::string shown;  // the path line: the copy's full path
  } cases[] = {
      {dir / "missing/copy.ini", NativeSeparators(dir / "missing/copy.ini")},
      {dir / "talven.ini", dir / "talven.ini"},         // the settings file itself
      {dir / "./x/../talven.ini", dir / "talven.ini"},  // the same, spelled otherwise
      {dir.path(), dir.path()},                         // a directory
      // Too long for a path: named as the settings name it.
      {"/" + std::string(300, 'p'), "/" + std::string(300, 'p')},
      // A link to it: make_run_posix_test.cpp.
  };
  for (const Case& c : cases) {
    // The target goes into the settings text itself, so the file is written and loaded anew for
    // each case.
    const std::string settings = "[File]\nCheckTblIni=" + c.target + "\n" + list;
    LoadSettingsText(settings);
    RecordingWindow window;
    EXPECT_EQ(RunMakeTable(session, &window), kErrCreateIni) << c.target;
    EXPECT_EQ(window.boxes, std::vector<std::string>{"Error: Failed to create INI file."});
    // The path of the copy follows the progress text on the same status line, so it is what
    // remains visible beside the message box.
    EXPECT_EQ(window.history, (std::vector<std::pair<int, std::string>>{
                                  {kIdStatusLine, "Creating INI file..."},
                                  {kIdStatusLine, c.shown}}));
    // In the cases that aim the copy at the settings file, this shows that the stripped text did
    // not overwrite its own source.
    EXPECT_EQ(ReadFile(dir / "talven.ini"), settings);
    EXPECT_EQ(ReadFile(dir / "talven.tbl"), "old table");
  }
}

// A making run that cannot put its seal or its settings copy in place leaves the table,
// the copy and the seal of the run before it, the three that belong together.
TEST_F(MakeRunTest, ASealOrCopyThatCannotBePutInPlaceLeavesTheOldThree) {
  const std::string settings =
      "[File]\nCheckTblIni=copy.ini\n[CheckSum]\nDigest=SHA256\n[CheckFiles]\n1=a\n";
  const std::string seal = dir / "talven.tbl.sha256";
  for (const std::string& failing : {seal, dir / "copy.ini"}) {
    SCOPED_TRACE(failing);
    WriteFile(dir / "a", "first");
    LoadSettingsText(settings);
    CurrentDirectory cwd(dir.path());
    RecordingWindow window;
    ASSERT_EQ(RunMakeTable(session, &window), kOk);
    const std::string table = ReadFile(dir / "talven.tbl");
    const std::string copy = ReadFile(dir / "copy.ini");
    const std::string sealed = ReadFile(seal);
    ASSERT_NE(sealed, "");
    // Another list, other contents: the table, the copy and the seal would all change.
    WriteFile(dir / "a", "second, longer");
    WriteFile(dir / "talven.ini", settings + "; edited\n");
    FaultPlatform faults(platform);
    faults.Arm(FaultPlan(Op::kRenameFile).On(failing));
    RunHarness run(faults);
    LoadSettings(run, (dir / "talven.ini").c_str());
    EXPECT_NE(RunMakeTable(run, &window), kOk);
    EXPECT_EQ(ReadFile(dir / "talven.tbl"), table);
    EXPECT_EQ(ReadFile(dir / "copy.ini"), copy);
    EXPECT_EQ(ReadFile(seal), sealed);
    EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
  }
}

// --- MakeCheckTable -----------------------------------------------------------------------

TEST_F(MakeRunTest, ListNumberingDecidesTheRecords) {
  for (const char* name : {"a", "b", "d", "e"}) WriteFile(dir / name, name);
  struct Case {
    std::string list;
    std::vector<std::string> names;  // empty: no table is made
  } cases[] = {
      {"MaxNumber=5\n1=a\n2=b\n4=d\n", {"a", "b", "d"}},
      // Without a MaxNumber a gap would leave d out of every check: no table.
      {"1=a\n2=b\n4=d\n", {}},
      {"MaxNumber=2\n1=a\n2=b\n3=d\n", {"a", "b"}},
      {"MaxNumber=-3\n1=a\n3=d\n", {}},
      {"MaxNumber=2147483647\n2=b\n1000000=d\n2000000000=e\n", {"b", "d", "e"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    RemoveFile(dir / "talven.tbl");
    platform.stdoutText.clear();
    LoadSettingsText("[CheckFiles]\n" + c.list);
    if (c.names.empty()) {
      EXPECT_EQ(MakeCheckTable(session, nullptr), kErrUnreadListKey);
      EXPECT_FALSE(FileExists(dir / "talven.tbl"));
      continue;
    }
    ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
    EXPECT_EQ(StoredNames(session), c.names);
    EXPECT_EQ(platform.stdoutText, "");
  }
}

// MakeCheckTable reports its start and its end. RunMakeTable puts the text for the settings copy
// before them, and does so even here, where no copy is asked for.
TEST_F(MakeRunTest, StatusLineShowsProgressAndTheEnd) {
  WriteFile(dir / "a", "a");
  LoadSettingsText("[CheckFiles]\n1=a\n");
  RecordingWindow window;
  ASSERT_EQ(MakeCheckTable(session, &window), kOk);
  EXPECT_EQ(window.history,
            (std::vector<std::pair<int, std::string>>{{kIdStatusLine, "Making the check table..."},
                                                      {kIdStatusLine, "Finish a Make Table."}}));
  EXPECT_TRUE(window.boxes.empty());

  // The language is switched between the two runs, and the same session then reports in Japanese
  // without its settings being loaded again.
  UseJapanese();
  RecordingWindow japanese;
  ASSERT_EQ(RunMakeTable(session, &japanese), kOk);
  EXPECT_EQ(japanese.history, (std::vector<std::pair<int, std::string>>{
                                  {kIdStatusLine, Shown("INIﾌｧｲﾙ作成中...")},
                                  {kIdStatusLine, Shown("ﾁｪｯｸﾃｰﾌﾞﾙ作成中...")},
                                  {kIdStatusLine, Shown("ﾃｰﾌﾞﾙ作成が完了しました。")}}));
}

// The failing entry is third of four: two files have been read by then, and their records must not
// reach the table on disk. The cases are a name that does not exist, a directory, and a name that
// starts with a bracketed word.
TEST_F(MakeRunTest, FailingFileStopsTheRunAndNamesItsPath) {
  WriteFile(dir / "a", std::string(100, 'a'));
  WriteFile(dir / "b", std::string(2000, 'b'));
  ASSERT_TRUE(MakeDirectory(dir / "sub"));
  struct Case {
    std::string third;
    ErrorCode code;
  } cases[] = {
      {"missing", kErrOpenExe},
      {"sub", kErrOpenExe},
      {"<win>x", kErrOpenExe},
  };
  // The table of a complete run: a run that stops leaves it as it was.
  LoadSettingsText("[CheckFiles]\n1=a\n2=b\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  // These bytes are the reference for every case below. An error that left a partial table would
  // show as a difference.
  const std::string good = ReadFile(dir / "talven.tbl");
  for (const Case& c : cases) {
    LoadSettingsText("[CheckFiles]\n1=a\n2=b\n3=" + c.third + "\n4=a\n");
    // The platform collects output across runs, so it is emptied before each one.
    platform.stdoutText.clear();
    EXPECT_EQ(MakeCheckTable(session, nullptr), c.code) << c.third;
    EXPECT_EQ(platform.stdoutText, "Error :" + (dir / c.third) + "\n");
    EXPECT_TRUE(platform.appBoxes.empty());  // the caller shows the message
    EXPECT_EQ(ReadFile(dir / "talven.tbl"), good) << c.third;
    EXPECT_EQ(StoredNames(session), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});

    RecordingWindow window;
    platform.stdoutText.clear();
    EXPECT_EQ(MakeCheckTable(session, &window), c.code);
    // With a window the failing path goes to the status line and nothing is printed. Without one,
    // as above, it is printed after "Error :".
    EXPECT_EQ(window.history,
              (std::vector<std::pair<int, std::string>>{
                  {kIdStatusLine, "Making the check table..."}, {kIdStatusLine, dir / c.third}}));
    EXPECT_EQ(platform.stdoutText, "");
  }
}

TEST_F(MakeRunTest, TableThatCannotBeCreatedIsNamed) {
  WriteFile(dir / "a", "a");
  LoadSettingsText("[File]\nCheckTbl=missing/t.tbl\n[CheckFiles]\n1=a\n");
  // The listed file is present, so the error can come only from the table, whose folder does not
  // exist.
  EXPECT_EQ(MakeCheckTable(session, nullptr), kErrOpenCheckTable);
  EXPECT_EQ(platform.stdoutText, "Error :" + (dir / "missing/t.tbl") + "\n");
  // A table path too long to form is named as it was meant.
  const std::string longName(250, 't');
  LoadSettingsText("[File]\nCheckTbl=" + longName + "\n[CheckFiles]\n1=a\n");
  // This checks the setup: the name of 250 characters plus the directory does not fit, and the
  // configuration holds an empty path. The error below therefore cannot take its path from there.
  ASSERT_EQ(session.config.tablePath, "");
  platform.stdoutText.clear();
  EXPECT_EQ(MakeCheckTable(session, nullptr), kErrOpenCheckTable);
  EXPECT_EQ(platform.stdoutText, "Error :" + (dir / longName) + "\n");
}

TEST_F(MakeRunTest, EmptyFilesHaveNoBlocksAndCheckAsSuch) {
  WriteFile(dir / "a", "a");
  WriteFile(dir / "empty", "");
  LoadSettingsText("[File]\nFilenameLength=22\n[CheckFiles]\n1=empty\n2=a\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  // The header takes 4 bytes. A record takes 4 for the length, 8 for the time, 2 for the block
  // count, 22 for the name, and one byte per block. The empty file has no block and takes 36; the
  // file of one byte has one block and takes 37.
  EXPECT_EQ(ReadFile(dir / "talven.tbl").size(), 4u + 36 + 37);
  EXPECT_EQ(StoredNames(session), (std::vector<std::string>{"empty", "a"}));
}

TEST_F(MakeRunTest, RunMakeTableShowsItsErrorInTheWindow) {
  WriteFile(dir / "a", "a");
  LoadSettingsText("[File]\nCheckTblIni=copy.ini\n[CheckFiles]\n1=a\n2=gone\n");
  CurrentDirectory cwd(dir.path());
  RecordingWindow window;
  EXPECT_EQ(RunMakeTable(session, &window), kErrOpenExe);
  EXPECT_EQ(window.boxes, std::vector<std::string>{"Error: Open Exe."});
  EXPECT_EQ(window.texts[kIdStatusLine], dir / "gone");
  EXPECT_EQ(window.history.front().second, "Creating INI file...");
  EXPECT_EQ(platform.stdoutText, "");
  EXPECT_TRUE(platform.appBoxes.empty());
  // The copy is put in place only with its table: a run that stopped leaves none.
  EXPECT_FALSE(FileExists(dir / "copy.ini"));
  EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
}

TEST_F(MakeRunTest, ARunReadsOneVersionOfTheSettingsFile) {
  WriteFile(dir / "a", "a");
  WriteFile(dir / "b", "b");
  const std::string path = dir / "talven.ini";
  const std::string first = "[File]\nCheckTblIni=copy.ini\n[CheckFiles]\n1=a\n";
  // The list grows while the run is on its first file, as an editor saving would have it:
  // the run keeps the version it started with, for its table and its copy alike.
  FaultPlatform editing(platform);
  // Opening the first listed file is the moment of the edit: the run has read its list by then but
  // has not finished its table.
  editing.Hook(Op::kOpenRead, dir / "a", [&] {
    WriteFile(path, "[File]\nCheckTblIni=copy.ini\nResult=x\n[CheckFiles]\n1=a\n2=b\n");
  });
  RunHarness run(editing);
  WriteFile(path, first);
  LoadSettings(run, path.c_str());
  CurrentDirectory cwd(dir.path());
  RecordingWindow window;
  ASSERT_EQ(RunMakeTable(run, &window), kOk);
  // Had the run read the settings again after the hook, b would be in the table and the line
  // Result=x in the copy.
  EXPECT_EQ(StoredNames(run), (std::vector<std::string>{"a"}));
  EXPECT_EQ(ReadFile(dir / "copy.ini"), "[File]\n");
  // The next run reads the file anew.
  ASSERT_EQ(RunMakeTable(run, &window), kOk);
  EXPECT_EQ(StoredNames(run), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ReadFile(dir / "copy.ini"), "[File]\nResult=x\n");
}

// A read that comes up short, fails or overlaps a rewrite is tried once more. If the second
// attempt is spoiled as well, the run ends with kErrSettingsFile and writes neither copy nor
// table.
TEST_F(MakeRunTest, ASettingsFileReadShortOrChangingIsReadAgainOrStopsTheRun) {
  WriteFile(dir / "a", "a");
  WriteFile(dir / "b", "b");
  const std::string path = dir / "talven.ini";
  const std::string list = "[File]\nCheckTblIni=copy.ini\n[CheckFiles]\n1=a\n2=b\n";
  // The old table lists only b, so it cannot be mistaken for the table of a and b that a
  // successful case makes.
  LoadSettingsText("[CheckFiles]\n1=b\n");
  CurrentDirectory cwd(dir.path());
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  const std::string old = ReadFile(dir / "talven.tbl");
  struct Case {
    const char* what;
    std::optional<FaultPlan> fault;  // on the reads of the settings file
    int rewrites;                    // how many of its reads find it rewritten first
    ErrorCode code;
  };
  // A plan with FromCall(1) goes on from the first read, so the second attempt meets the fault
  // too. The plans without it spoil one read only.
  const Case cases[] = {
      {"cut short once", FaultPlan(Op::kRead, Fault::kShort).On(path), 0, kOk},
      {"ends early once", FaultPlan(Op::kRead, Fault::kNothing).On(path), 0, kOk},
      {"fails once", FaultPlan(Op::kRead).On(path), 0, kOk},
      {"rewritten during the first read", std::nullopt, 1, kOk},
      {"cut short twice", FaultPlan(Op::kRead, Fault::kShort).FromCall(1).On(path), 0,
       kErrSettingsFile},
      {"ends early twice", FaultPlan(Op::kRead, Fault::kNothing).FromCall(1).On(path), 0,
       kErrSettingsFile},
      {"rewritten during both reads", std::nullopt, 2, kErrSettingsFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the same state: no copy and the old table, whatever the case before
    // it left behind.
    RemoveFile(dir / "copy.ini");
    WriteFile(dir / "talven.tbl", old);
    // The list is edited after the settings were loaded, so the run reads it anew.
    RunHarness run(platform);
    LoadSettings(run, path.c_str());
    WriteFile(path, list);
    FaultPlatform faults(platform);
    // This counts the rewrites that took place, which also tells how many semicolons the copy must
    // begin with.
    int rewrites = 0;
    // Each rewrite changes the file's length, so that it shows whatever the clock's grain.
    faults.Hook(Op::kRead, path, [&] {
      if (rewrites < c.rewrites) WriteFile(path, std::string(++rewrites, ';') + "\n" + list);
    });
    if (c.fault) faults.Arm(*c.fault);
    RunHarness faulty(faults);
    // The configuration is taken over instead of loaded through the faulty platform, since loading
    // would read the settings file and use up the fault or the rewrite meant for the run.
    faulty.config = run.config;
    RecordingWindow window;
    EXPECT_EQ(RunMakeTable(faulty, &window), c.code);
    if (c.code == kOk) {
      EXPECT_EQ(StoredNames(faulty), (std::vector<std::string>{"a", "b"}));
      // The added line is a comment and so stays in the copy: after one rewrite the copy is ";", a
      // line end and "[File]".
      EXPECT_EQ(ReadFile(dir / "copy.ini"),
                (rewrites > 0 ? std::string(rewrites, ';') + "\n" : "") + "[File]\n");
    } else {
      EXPECT_EQ(window.texts[kIdStatusLine], path);
      EXPECT_EQ(ReadFile(dir / "talven.tbl"), old);
      EXPECT_FALSE(FileExists(dir / "copy.ini"));
    }
    EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
  }
}

// A list with a key it never reads would make a table that leaves that file out of every
// check: the run stops before it writes anything, from the dialog's button as without a
// window, and the box names the key.
TEST_F(MakeRunTest, UnreadListKeysMakeNoTable) {
  for (const char* name : {"a", "b", "c"}) WriteFile(dir / name, name);
  LoadSettingsText("[CheckFiles]\n1=a\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  const std::string good = ReadFile(dir / "talven.tbl");
  WriteFile(dir / "copy.ini", "an older copy");
  const std::string ini = dir / "talven.ini";
  struct Case {
    std::string list;
    std::string line;
  } cases[] = {
      {"1=a\n2=b\n4=c\n", "Entry 4 is never read: the list ends at 2."},
      {"2=a\n", "Entry 2 is never read: the list has no entry 1."},
      {"1=a\n+2=b\n", "Key +2 is not an entry number."},
      {"MaxNumber=3\n1=a\n1=b\n", "Entry 1 is never read: an earlier line gives the same number."},
      {"1=a\n[CheckFiles]\n2=b\n", "Key 2 is in a second [CheckFiles] section, which is never read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    LoadSettingsText("[File]\nCheckTblIni=" + (dir / "copy.ini") + "\n[CheckFiles]\n" + c.list);
    RecordingWindow window;
    EXPECT_EQ(RunMakeTable(session, &window), kErrUnreadListKey);
    EXPECT_EQ(window.boxes, std::vector<std::string>{
                                "Error: [CheckFiles] has a key the list never reads.\n" + c.line});
    EXPECT_EQ(window.texts[kIdStatusLine], ini);
    platform.stdoutText.clear();
    EXPECT_EQ(MakeCheckTable(session, nullptr), kErrUnreadListKey);
    EXPECT_EQ(platform.stdoutText, "Error :" + ini + "\n");
    EXPECT_EQ(ReadFile(dir / "talven.tbl"), good);
    EXPECT_EQ(ReadFile(dir / "copy.ini"), "an older copy");
    EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
  }
  UseJapanese();
  RecordingWindow japanese;
  EXPECT_EQ(RunMakeTable(session, &japanese), kErrUnreadListKey);
  EXPECT_EQ(japanese.boxes,
            std::vector<std::string>{Shown("[CheckFiles] に読まれないｷｰがあります。\n"
                                           "ｷｰ 2 は2つ目の [CheckFiles] ｾｸｼｮﾝにあり、読まれません。")});
}

TEST_F(MakeRunTest, AListWithoutEntriesMakesNoTable) {
  WriteFile(dir / "a", "a");
  LoadSettingsText("[CheckFiles]\n1=a\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  const std::string good = ReadFile(dir / "talven.tbl");
  // A section misspelt, forgotten, or a list cut before its first entry. (One that starts
  // after a gap without a MaxNumber has a key it never reads: UnreadListKeysMakeNoTable.)
  for (const char* text : {"[File]\nCheckTbl=talven.tbl\n", "[CheckFile]\n1=a\n",
                           "[CheckFiles]\nMaxNumber=3\n4=a\n", "[CheckFiles]\nMaxNumber=9\n"}) {
    SCOPED_TRACE(text);
    platform.stdoutText.clear();
    LoadSettingsText(text);
    EXPECT_EQ(MakeCheckTable(session, nullptr), kErrNoFiles);
    EXPECT_EQ(platform.stdoutText, "Error :" + (dir / "talven.ini") + "\n");
    EXPECT_EQ(ReadFile(dir / "talven.tbl"), good);
    EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
  }
  RecordingWindow window;
  EXPECT_EQ(RunMakeTable(session, &window), kErrNoFiles);
  EXPECT_EQ(window.boxes, std::vector<std::string>{"Error: No files to check."});
}

TEST_F(MakeRunTest, ASettingsFileThatCannotBeReadStopsTheRun) {
  WriteFile(dir / "a", "a");
  WriteFile(dir / "b", "b");
  LoadSettingsText("[CheckFiles]\n1=a\n2=b\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  const std::string good = ReadFile(dir / "talven.tbl");
  // A settings file edited since the settings were loaded, that cannot be read when the run
  // reads it anew (a failing disk), is no shorter list.
  std::string path = dir / "talven.ini";
  FaultPlatform failing(platform);
  RunHarness run(failing);
  LoadSettings(run, path.c_str());
  WriteFile(path, "[CheckFiles]\n1=a\n2=b\n3=a\n");
  // Every read of the settings file fails from the first one on, so trying again cannot help.
  failing.Arm(FaultPlan(Op::kRead).FromCall(1).On(path));
  EXPECT_EQ(MakeCheckTable(run, nullptr), kErrSettingsFile);
  EXPECT_EQ(platform.stdoutText, "Error :" + path + "\n");
  EXPECT_EQ(ReadFile(dir / "talven.tbl"), good);
  EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});

  // From the dialog's make button: the same error over the window, before the copy.
  RemoveFile(path);
  // The settings are loaded when the file is already gone. Loading reports nothing here, and the
  // error appears once the run needs the list.
  RunHarness dialog(platform);
  LoadSettings(dialog, path.c_str());
  RecordingWindow window;
  EXPECT_EQ(RunMakeTable(dialog, &window), kErrSettingsFile);
  EXPECT_EQ(window.texts[kIdStatusLine], path);
  EXPECT_EQ(window.boxes, std::vector<std::string>{"Error: Settings file not found."});
  EXPECT_EQ(ReadFile(dir / "talven.tbl"), good);
}

}  // namespace
}  // namespace talven::testing
