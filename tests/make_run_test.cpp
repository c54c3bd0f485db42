// The making run: the stripped settings copy and the table of the listed files.
#include "checktable/make_run.h"

#include <vector>

#include "checktable/check_table.h"
#include "fault_platform.h"
#include "test_support.h"
#include "checktable/check_record.h"

namespace talven::testing {
namespace {

// The names stored in the table, in order.
std::vector<std::string> StoredNames(Session& session) {
  std::vector<std::string> names;
  CheckTableFile table;
  if (OpenCheckTable(session, table) != kOk) return {"<no table>"};
  for (int i = 0; i < static_cast<int16_t>(table.header.count); ++i) {
    CheckRecord record;
    if (ReadCheckRecord(session, table, record) != kOk) break;
    names.push_back(record.storedName);
  }
  CloseCheckTable(session, table);
  return names;
}

// --- CreateCheckIni ----------------------------------------------------------------------

class MakeRunTest : public SessionTest {};

TEST_F(MakeRunTest, NoCopyWithoutCheckTblIni) {
  for (const char* text : {"[File]\nCheckTbl=t.tbl\n", "[File]\nCheckTblIni=\n",
                           "[File]\nCheckTblIni=  \t \n", "[File]\nCheckTblIni=\"\"\n"}) {
    LoadSettingsText(text);
    CurrentDirectory cwd(dir.path());
    EXPECT_EQ(CreateCheckIni(session), kOk) << text;
    // Only the settings file and the guard directory are there.
    EXPECT_FALSE(FileExists(dir / "t.tbl"));
  }
}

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
  WriteFile(dir / "work/out/copy.ini", "old contents that are longer than nothing");
  LoadSettingsText(settings);
  // The copy's name is taken against the current directory, not the settings directory.
  CurrentDirectory cwd(dir / "work");
  ASSERT_EQ(CreateCheckIni(session), kOk);
  EXPECT_EQ(ReadFile(dir / "work/out/copy.ini"), stripped);
  EXPECT_EQ(ReadFile(dir / "talven.ini"), settings);
  // A dialog on the copy is in check mode and reads the same table.
  Session copy(platform);
  std::string path = dir / "work/out/copy.ini";
  LoadSettings(copy, path.c_str());
  LoadDialogSettings(copy);
  EXPECT_EQ(copy.settings.MakeTbl, 0);
  EXPECT_EQ(ReadSettingString(copy, "File", "CheckTblIni", "none", 1024), "none");
  EXPECT_EQ(ReadSettingInt(copy, "CheckFiles", "MaxNumber", -1), -1);
  EXPECT_EQ(ReadSettingInt(copy, "CheckSum", "Band", 0), 512);
}

TEST_F(MakeRunTest, CopyThatCannotBeWrittenGivesCode10AndTouchesNoTable) {
  WriteFile(dir / "a", "data");
  WriteFile(dir / "talven.tbl", "old table");
  const std::string list = "[CheckFiles]\n1=a\n";
  struct Case {
    std::string target;
  } cases[] = {
      {dir / "missing/copy.ini"},
      {dir / "talven.ini"},         // the settings file itself
      {dir / "./x/../talven.ini"},  // the same, spelled otherwise
      {dir.path()},                 // a directory
      {"/" + std::string(300, 'p')},
      // A link to it: make_run_posix_test.cpp.
  };
  for (const Case& c : cases) {
    const std::string settings = "[File]\nCheckTblIni=" + c.target + "\n" + list;
    LoadSettingsText(settings);
    RecordingWindow window;
    EXPECT_EQ(RunMakeTable(session, &window), kErrCreateIni) << c.target;
    EXPECT_EQ(window.boxes, std::vector<std::string>{"Error: Failed to create INI file."});
    EXPECT_EQ(window.history,
              (std::vector<std::pair<int, std::string>>{{kIdStatusLine, "Creating INI file..."}}));
    EXPECT_EQ(ReadFile(dir / "talven.ini"), settings);
    EXPECT_EQ(ReadFile(dir / "talven.tbl"), "old table");
  }
}

// --- MakeCheckTable -----------------------------------------------------------------------

TEST_F(MakeRunTest, ListNumberingDecidesTheRecords) {
  for (const char* name : {"a", "b", "d", "e"}) WriteFile(dir / name, name);
  struct Case {
    std::string list;
    std::vector<std::string> names;
  } cases[] = {
      {"MaxNumber=5\n1=a\n2=b\n4=d\n", {"a", "b", "d"}},
      {"1=a\n2=b\n4=d\n", {"a", "b"}},
      {"MaxNumber=2\n1=a\n2=b\n3=d\n", {"a", "b"}},
      {"MaxNumber=-3\n1=a\n3=d\n", {"a"}},
      {"MaxNumber=2147483647\n2=b\n1000000=d\n2000000000=e\n", {"b", "d", "e"}},
      {"MaxNumber=9\n", {}},
  };
  for (const Case& c : cases) {
    LoadSettingsText("[CheckFiles]\n" + c.list);
    ASSERT_EQ(MakeCheckTable(session, nullptr), kOk) << c.list;
    EXPECT_EQ(StoredNames(session), c.names) << c.list;
    EXPECT_EQ(platform.stdoutText, "");
  }
}

TEST_F(MakeRunTest, StatusLineShowsProgressAndTheEnd) {
  WriteFile(dir / "a", "a");
  LoadSettingsText("[CheckFiles]\n1=a\n");
  RecordingWindow window;
  ASSERT_EQ(MakeCheckTable(session, &window), kOk);
  EXPECT_EQ(window.history,
            (std::vector<std::pair<int, std::string>>{{kIdStatusLine, "Making the check table..."},
                                                      {kIdStatusLine, "Finish a Make Table."}}));
  EXPECT_TRUE(window.boxes.empty());

  UseJapanese();
  RecordingWindow japanese;
  ASSERT_EQ(RunMakeTable(session, &japanese), kOk);
  EXPECT_EQ(japanese.history, (std::vector<std::pair<int, std::string>>{
                                  {kIdStatusLine, "INIﾌｧｲﾙ作成中..."},
                                  {kIdStatusLine, "ﾁｪｯｸﾃｰﾌﾞﾙ作成中..."},
                                  {kIdStatusLine, "ﾃｰﾌﾞﾙ作成が完了しました。"}}));
}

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
  const std::string good = ReadFile(dir / "talven.tbl");
  for (const Case& c : cases) {
    LoadSettingsText("[CheckFiles]\n1=a\n2=b\n3=" + c.third + "\n4=a\n");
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
    EXPECT_EQ(window.history,
              (std::vector<std::pair<int, std::string>>{
                  {kIdStatusLine, "Making the check table..."}, {kIdStatusLine, dir / c.third}}));
    EXPECT_EQ(platform.stdoutText, "");
  }
}

TEST_F(MakeRunTest, TableThatCannotBeCreatedIsNamed) {
  WriteFile(dir / "a", "a");
  LoadSettingsText("[File]\nCheckTbl=missing/t.tbl\n[CheckFiles]\n1=a\n");
  EXPECT_EQ(MakeCheckTable(session, nullptr), kErrOpenCheckTable);
  EXPECT_EQ(platform.stdoutText, "Error :" + (dir / "missing/t.tbl") + "\n");
  // A table path too long to form is named as it was meant.
  const std::string longName(250, 't');
  LoadSettingsText("[File]\nCheckTbl=" + longName + "\n[CheckFiles]\n1=a\n");
  ASSERT_EQ(session.settings.TablePath, "");
  platform.stdoutText.clear();
  EXPECT_EQ(MakeCheckTable(session, nullptr), kErrOpenCheckTable);
  EXPECT_EQ(platform.stdoutText, "Error :" + (dir / longName) + "\n");
}

TEST_F(MakeRunTest, EmptyFilesHaveNoBlocksAndCheckAsSuch) {
  WriteFile(dir / "a", "a");
  WriteFile(dir / "empty", "");
  LoadSettingsText("[File]\nFilenameLength=22\n[CheckFiles]\n1=empty\n2=a\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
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
  // The copy was written before the table stopped.
  EXPECT_EQ(ReadFile(dir / "copy.ini"), "[File]\n");
}

TEST_F(MakeRunTest, TheListIsReadAnewAtEachEntry) {
  WriteFile(dir / "a", "a");
  WriteFile(dir / "b", "b");
  // The entry is added while the run is on its first file.
  FaultPlatform editing(platform);
  editing.Hook(Op::kOpenRead, dir / "a",
               [&] { WriteFile(dir / "talven.ini", "[CheckFiles]\n1=a\n2=b\n"); });
  Session run(editing);
  WriteFile(dir / "talven.ini", "[CheckFiles]\n1=a\n");
  std::string path = dir / "talven.ini";
  LoadSettings(run, path.c_str());
  ASSERT_EQ(MakeCheckTable(run, nullptr), kOk);
  EXPECT_EQ(StoredNames(run), (std::vector<std::string>{"a", "b"}));
}

TEST_F(MakeRunTest, ASettingsFileThatCannotBeReadStopsTheRun) {
  WriteFile(dir / "a", "a");
  WriteFile(dir / "b", "b");
  LoadSettingsText("[CheckFiles]\n1=a\n2=b\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  const std::string good = ReadFile(dir / "talven.tbl");
  // Mid-run: a list that cannot be read is no shorter list.
  // The settings file cannot be read any more once the first file is opened, as a failing
  // disk or a file replaced by a directory would have it.
  std::string path = dir / "talven.ini";
  FaultPlatform failing(platform);
  failing.Hook(Op::kOpenRead, dir / "a",
               [&] { failing.Arm(FaultPlan(Op::kStamp).FromCall(1).On(path)); });
  Session run(failing);
  LoadSettings(run, path.c_str());
  EXPECT_EQ(MakeCheckTable(run, nullptr), kErrSettingsFile);
  EXPECT_EQ(platform.stdoutText, "Error :" + path + "\n");
  EXPECT_EQ(ReadFile(dir / "talven.tbl"), good);
  EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});

  // From the dialog's make button: the same error over the window, before the copy.
  RemoveFile(path);
  Session dialog(platform);
  LoadSettings(dialog, path.c_str());
  RecordingWindow window;
  EXPECT_EQ(RunMakeTable(dialog, &window), kErrSettingsFile);
  EXPECT_EQ(window.texts[kIdStatusLine], path);
  EXPECT_EQ(window.boxes, std::vector<std::string>{"Error: Settings file not found."});
  EXPECT_EQ(ReadFile(dir / "talven.tbl"), good);
}

}  // namespace
}  // namespace talven::testing
