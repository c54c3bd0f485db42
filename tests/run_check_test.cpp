// The verification run end to end: a table made from real files, the files changed in
// place, then RunCheck with a recording window; the report read back from its file.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runs/make_run.h"
#include "fault_platform.h"
#include "messages/messages.h"
#include "run_check_fixture.h"
#include "test_support.h"
#include "runs/run_check.h"
#include "checktable/check_table.h"

namespace talven::testing {
namespace {


TEST_F(RunCheckTest, PassingRun) {
  Make(kThreeFiles);
  ASSERT_EQ(Check(), kOk);
  EXPECT_EQ(summary.total, Total::Passed());
  EXPECT_EQ(session.exitCode, kExitPassed);
  EXPECT_EQ(ReportText(),
            Report({Line("a.bin", {0, 0, 0}), Line("b.bin", {0, 0, 0}), Line("c.bin", {0, 0, 0})},
                   "Pass"));
  // One status line per file, in table order, then the closing text.
  std::vector<std::pair<int, std::string>> expected = {
      {kIdStatusLine, StatusOf("a.bin")},
      {kIdStatusLine, StatusOf("b.bin")},
      {kIdStatusLine, StatusOf("c.bin")},
      {kIdStatusLine, Closing(true)},
  };
  EXPECT_EQ(window.history, expected);
  EXPECT_EQ(Closing(true), "Check is finished. << Integrity Check Passed >>\nReport is in " +
                               (dir / "check.tbl") + ".  Press 'Browse' to view the report.");
}

TEST_F(RunCheckTest, ChangedFileIsFlaggedAndTheRunGoesOn) {
  struct Case {
    const char* what;
    std::function<std::string(std::string)> change;  // the new content of b.bin
    int64_t shiftSeconds;                            // its new last-write time
    Flags flags;
  } cases[] = {
      {"unchanged", [](std::string b) { return b; }, 0, {0, 0, 0}},
      {"one zero byte fewer", [](std::string b) { return b.substr(0, 31); }, 0, {1, 0, 0}},
      {"one byte more, across a block boundary",
       [](std::string b) { return b + '\0'; },
       0,
       {1, 0, 1}},
      {"shrunk into the second block", [](std::string b) { return b.substr(0, 20); }, 0, {1, 0, 1}},
      {"grown by many blocks",
       [](std::string b) { return b + std::string(100, 'x'); },
       0,
       {1, 0, 1}},
      {"same size, a byte changed",
       [](std::string b) {
         b[3] = 'z';
         return b;
       },
       0,
       {0, 0, 1}},
      {"same size, last block changed",
       [](std::string b) { return b.replace(31, 1, 1, 5); },
       0,
       {0, 0, 1}},
      {"same size, bytes swapped in a block",
       [](std::string b) {
         std::swap(b[0], b[1]);
         return b;
       },
       0,
       {0, 0, 0}},
      {"same size, the block sum kept",
       [](std::string b) {
         b[20] = static_cast<char>(b[20] + 9);
         b[21] = static_cast<char>(b[21] - 9);
         return b;
       },
       0,
       {0, 0, 0}},
      {"written 1441 minutes later", [](std::string b) { return b; }, 1441 * 60, {0, 1, 0}},
      {"written 1441 minutes earlier", [](std::string b) { return b; }, -1441 * 60, {0, 1, 0}},
      {"written 1440 minutes 59 seconds later",
       [](std::string b) { return b; },
       1440 * 60 + 59,
       {0, 0, 0}},
      {"written 59 seconds later", [](std::string b) { return b; }, 59, {0, 0, 0}},
      {"everything", [](std::string b) { return b + "more"; }, 3 * 86400, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make(kThreeFiles);
    WriteFile(dir / "b.bin", c.change(kThreeFiles[1].second));
    SetLastWrite(dir / "b.bin", c.shiftSeconds);
    ASSERT_EQ(Check(), kOk);
    bool differs = c.flags.size || c.flags.time || c.flags.sum;
    EXPECT_EQ(summary.total, differs ? Total::Differs() : Total::Passed());
    EXPECT_EQ(session.exitCode, differs ? kExitDiffers : kExitPassed);
    EXPECT_EQ(ReportText(),
              Report({Line("a.bin", {0, 0, 0}), Line("b.bin", c.flags), Line("c.bin", {0, 0, 0})},
                     differs ? "Fail" : "Pass"));
    EXPECT_EQ(window.texts[kIdStatusLine], Closing(!differs));
  }
}

// The table holds local times (LocalFileTime 1 by default), shifted by the offset in force
// when it was made: a check after a change of offset sees the files moved by that much.
TEST_F(RunCheckTest, OffsetChangedSinceTheTableWasMade) {
  struct {
    int64_t madeOffset, checkOffset;
    bool timeFails;
  } cases[] = {
      {7200, 3600, false},  // summer to winter time
      {3600, 7200, false},
      {-12 * 3600, 12 * 3600, false},  // 1440 minutes
      {-12 * 3600, 12 * 3600 + 60, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.madeOffset) + " -> " + std::to_string(c.checkOffset));
    platform.utcOffset = c.madeOffset;
    Make(kThreeFiles);
    platform.utcOffset = c.checkOffset;
    ASSERT_EQ(Check(), kOk);
    Flags f{false, c.timeFails, false};
    EXPECT_EQ(ReportText(), Report({Line("a.bin", f), Line("b.bin", f), Line("c.bin", f)},
                                   c.timeFails ? "Fail" : "Pass"));
  }
}

TEST_F(RunCheckTest, RunCheckOnlyEverSetsTheExitCodeToMinusTwo) {
  Make(kThreeFiles);
  for (int preset : {kExitNoCheck, kExitDiffers}) {
    session.exitCode = preset;
    ASSERT_EQ(RunCheck(session, &window), kOk);
    EXPECT_EQ(session.exitCode, preset);
  }
  // A failing check followed by a passing one: RunState starts afresh.
  WriteFile(dir / "c.bin", "changed");
  ASSERT_EQ(Check(), kOk);
  EXPECT_EQ(summary.total, Total::Differs());
  WriteFile(dir / "c.bin", kThreeFiles[2].second);
  SetLastWrite(dir / "c.bin", 0);
  ASSERT_EQ(Check(), kOk);
  EXPECT_EQ(summary.total, Total::Passed());
  EXPECT_EQ(session.exitCode, kExitPassed);
}

// A listed file that is now a directory differs in all three columns, and is never opened.
TEST_F(RunCheckTest, FirstFileDiffersAndThirdIsNowADirectory) {
  Make(kThreeFiles);
  WriteFile(dir / "a.bin", Bytes(40, 2, 7));
  SetLastWrite(dir / "a.bin", 0);
  ASSERT_TRUE(RemoveFile(dir / "c.bin"));
  ASSERT_TRUE(MakeDirectory(dir / "c.bin"));
  EXPECT_EQ(Check(), kOk);
  EXPECT_EQ(summary.total, Total::Differs());
  EXPECT_EQ(session.exitCode, kExitDiffers);
  EXPECT_EQ(ReportText(), Report({Line("a.bin", {0, 0, 1}), Line("b.bin", {0, 0, 0}),
                                  Line("c.bin", {1, 1, 1})},
                                 "Fail"));
  EXPECT_EQ(summary.checked, 3);
  EXPECT_EQ(summary.notChecked, 0);
  ASSERT_EQ(summary.differing.size(), 2u);
  EXPECT_EQ(summary.differing[1].state, FileState::kNotAFile);
  ASSERT_EQ(window.history.size(), 4u);
  EXPECT_EQ(window.history[2].second, StatusOf("c.bin"));
  EXPECT_TRUE(window.boxes.empty()) << "the caller shows the message";
}

// A file that is gone fails every column of its row; one grown past the blocks a record
// carries fails its size and sums, and its time as any other file's. The files after it
// are checked; with workers as on the run's own thread.
TEST_F(RunCheckTest, GoneAndOverlongFilesDifferAndTheRunGoesOn) {
  struct Case {
    const char* what;
    std::function<void(RunCheckTest&)> spoil;
    FileState state;
    int64_t neededBlockSize;
    Flags flags;
  } cases[] = {
      {"gone", [](RunCheckTest& t) { RemoveFile(t.dir / "b.bin"); }, FileState::kGone, 0,
       {1, 1, 1}},
      {"its directory gone",
       [](RunCheckTest& t) {
         RemoveFile(t.dir / "sub.moved/b.bin");
         RemoveFile(t.dir / "sub.moved");
         ASSERT_EQ(std::rename((t.dir / "sub").c_str(), (t.dir / "sub.moved").c_str()), 0);
       },
       FileState::kGone, 0, {1, 1, 1}},
      // Band 16: 16 * 32767 bytes is the most a record carries.
      {"one byte past the block limit",
       [](RunCheckTest& t) {
         WriteFile(t.dir / "b.bin", std::string(16 * 32767 + 1, 'b'));
         SetLastWrite(t.dir / "b.bin", 0);
       },
       FileState::kPastBlockLimit, 17, {1, 0, 1}},
      {"one byte past the block limit, written three days later",
       [](RunCheckTest& t) {
         WriteFile(t.dir / "b.bin", std::string(16 * 32767 + 1, 'b'));
         SetLastWrite(t.dir / "b.bin", 3 * 86400);
       },
       FileState::kPastBlockLimit, 17, {1, 1, 1}},
  };
  for (int workers : {1, 4}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", workers " + std::to_string(workers));
      session.app.runOptions.workers = workers;
      const bool inSub = std::string(c.what) == "its directory gone";
      if (inSub) {
        ASSERT_TRUE(MakeDirectory(dir / "sub") || FileExists(dir / "sub"));
      }
      const std::string bName = inSub ? "sub/b.bin" : "b.bin";
      Make({{"a.bin", "alpha"}, {bName, std::string(16 * 32767, 'b')}, {"c.bin", "charlie"}});
      c.spoil(*this);
      ASSERT_EQ(Check(), kOk);
      EXPECT_EQ(summary.total, Total::Differs());
      EXPECT_EQ(summary.verdict, Verdict::kFailed);
      EXPECT_EQ(summary.checked, 3);
      EXPECT_EQ(summary.notChecked, 0);
      EXPECT_EQ(session.exitCode, kExitDiffers);
      ASSERT_EQ(summary.differing.size(), 1u);
      EXPECT_EQ(summary.differing[0].name, bName);
      EXPECT_EQ(summary.differing[0].state, c.state);
      EXPECT_EQ(summary.differing[0].neededBlockSize, c.neededBlockSize);
      EXPECT_EQ(ReportText(), Report({Line("a.bin", {0, 0, 0}), Line(bName, c.flags),
                                      Line("c.bin", {0, 0, 0})},
                                     "Fail"));
      ASSERT_GE(window.history.size(), 2u);
      EXPECT_EQ(window.history[window.history.size() - 2].second, StatusOf("c.bin"));
      EXPECT_TRUE(window.boxes.empty());
    }
  }
}

TEST_F(RunCheckTest, MissingTableLeavesAnEarlierResultAlone) {
  Make(kThreeFiles);
  ASSERT_EQ(Check(), kOk);
  const std::string earlier = ReadFile(session.config.resultPath);
  ASSERT_TRUE(RemoveFile(session.config.tablePath));
  EXPECT_EQ(Check(), kErrOpenCheckTable);
  EXPECT_EQ(ReadFile(session.config.resultPath), earlier);
  EXPECT_EQ(session.exitCode, kExitPassed);
  EXPECT_TRUE(window.history.empty());
}

TEST_F(RunCheckTest, ResultInAMissingDirectory) {
  Make(kThreeFiles);
  WriteSettings(22, "Result=absent/check.tbl\n", "1=a.bin\n");
  EXPECT_EQ(Check(), kErrOpenCheckResult);
  EXPECT_FALSE(FileExists(dir / "absent"));
  EXPECT_EQ(session.exitCode, kExitPassed);
  EXPECT_TRUE(window.history.empty());
}

// A table of no record, or one with bytes after the records its count announces (a count
// lowered, a table zero-filled), would pass files it never measured: no file is checked.
TEST_F(RunCheckTest, ATableIsExactlyItsRecordsAndAtLeastOne) {
  Make(kThreeFiles);
  const std::string table = ReadFile(session.config.tablePath);
  ASSERT_EQ(table.size(), 4u + (36 + 3) + (36 + 2) + (36 + 1));
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no record", std::string("\0\0\x10\0", 4)},
      {"count 0, the records still there", std::string("\0\0", 2) + table.substr(2)},
      {"count lowered to 2", "\x02" + table.substr(1)},
      {"one byte after the records", table + "x"},
      {"zero-filled", std::string(table.size(), '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(session.config.tablePath, c.bytes);
    faulty.Reset();
    EXPECT_EQ(Check(), kErrGetCheckTableInfo);
    EXPECT_EQ(faulty.Calls(Op::kOpenRead), 1);  // the table, and no listed file
    EXPECT_EQ(summary.total, Total::Stopped(kErrGetCheckTableInfo));
    EXPECT_EQ(summary.checked, 0);
    EXPECT_EQ(session.exitCode, kExitPassed);
    EXPECT_EQ(ReportText(), Report({}, "Error: Get Check Table Info."));
    EXPECT_TRUE(window.history.empty());
  }
  // The table as made checks as before.
  WriteFile(session.config.tablePath, table);
  ASSERT_EQ(Check(), kOk);
  EXPECT_EQ(summary.checked, 3);
}

// Every way a run can stop after the report was begun, and the tables it cannot read.
TEST_F(RunCheckTest, StoppedRunsWriteTheReportWithTheError) {
  const std::string a = dir / "a.bin", b = dir / "b.bin";
  struct Case {
    const char* what;
    std::function<void(RunCheckTest&)> spoil;
    ErrorCode code;
    std::vector<std::string> lines;
    std::string lastStatus;  // the file the status line names at the end; "" none
  } cases[] = {
      {"count beyond the records",
       [](RunCheckTest& t) {
         t.PatchTable(0, {4, 0});
       },
       8,
       {},
       ""},
      {"block size 0",
       [](RunCheckTest& t) {
         t.PatchTable(2, {0, 0});
       },
       5,
       {},
       "a.bin"},
      {"block size -1",
       [](RunCheckTest& t) {
         t.PatchTable(2, {0xff, 0xff});
       },
       5,
       {},
       "a.bin"},
      {"block size -32768",
       [](RunCheckTest& t) {
         t.PatchTable(2, {0x00, 0x80});
       },
       5,
       {},
       "a.bin"},
      // A directory or a FIFO: a difference, FirstFileDiffersAndThirdIsNowADirectory and
      // run_check_posix_test.cpp; a file that cannot be read: UnreadableFilesAreNotChecked.
      {"first record unreadable", [](RunCheckTest& t) { t.FailTableReads(4); }, 8, {}, ""},
      {"first record's sums unreadable",
       [](RunCheckTest& t) { t.FailTableReads(4 + 36 + 1); },
       8,
       {},
       ""},
      {"second record unreadable",
       [](RunCheckTest& t) { t.FailTableReads(4 + 36 + 3 + 10); },
       8,
       {},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveFile(b);
    faulty.Reset();
    Make(kThreeFiles);
    c.spoil(*this);
    EXPECT_EQ(Check(), c.code);
    faulty.Reset();
    EXPECT_EQ(summary.total, Total::Stopped(c.code));
    EXPECT_EQ(session.exitCode, kExitPassed);
    EXPECT_EQ(ReportText(), Report(c.lines, ErrorText(session.app.language, c.code)));
    if (c.lastStatus.empty()) {
      EXPECT_TRUE(window.history.empty());
    } else {
      ASSERT_FALSE(window.history.empty());
      EXPECT_EQ(window.history.back().second, StatusOf(c.lastStatus));
    }
  }
}

// A file that cannot be opened or read is not checked, and the check goes on to the end of
// its table: no pass, the first one's error, and the total line names how many.
TEST_F(RunCheckTest, UnreadableFilesAreNotCheckedAndTheCheckGoesOn) {
  const std::string a = dir / "a.bin";
  const std::string b = dir / "b.bin";
  struct Case {
    const char* what;
    std::function<void(RunCheckTest&)> spoil;
    ErrorCode code;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"b.bin cannot be opened",
       [b](RunCheckTest& t) { t.faulty.Arm(FailEvery(Op::kOpenRead, b)); },
       3,
       {Line("a.bin", {0, 0, 0}), Line("c.bin", {0, 0, 0})}},
      {"b.bin cannot be read",
       [b](RunCheckTest& t) { t.faulty.Arm(FailEvery(Op::kRead, b)); },
       4,
       {Line("a.bin", {0, 0, 0}), Line("c.bin", {0, 0, 0})}},
      {"b.bin cannot be measured",
       [b](RunCheckTest& t) { t.faulty.Arm(FailEvery(Op::kFileLength, b)); },
       4,
       {Line("a.bin", {0, 0, 0}), Line("c.bin", {0, 0, 0})}},
      {"b.bin's time cannot be told",
       [b](RunCheckTest& t) { t.faulty.Arm(FailEvery(Op::kLastWriteTime, b)); },
       4,
       {Line("a.bin", {0, 0, 0}), Line("c.bin", {0, 0, 0})}},
      {"a.bin cannot be opened",
       [a](RunCheckTest& t) { t.faulty.Arm(FailEvery(Op::kOpenRead, a)); },
       3,
       {Line("b.bin", {0, 0, 0}), Line("c.bin", {0, 0, 0})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    faulty.Reset();
    Make(kThreeFiles);
    c.spoil(*this);
    EXPECT_EQ(Check(), c.code);
    faulty.Reset();
    EXPECT_EQ(summary.total, Total::Stopped(c.code, 1));
    EXPECT_EQ(summary.checked, 2);
    EXPECT_EQ(summary.notChecked, 1);
    ASSERT_EQ(summary.unchecked.size(), 1u);
    EXPECT_EQ(session.exitCode, kExitPassed);
    EXPECT_EQ(ReportText(),
              Report(c.lines, ErrorText(session.app.language, c.code) + " Files not checked: 1"));
    // The run went on to the last file.
    ASSERT_FALSE(window.history.empty());
    EXPECT_EQ(window.history.back().second, StatusOf("c.bin"));
  }
  // A difference besides fails the check, and the total line still names the files not
  // checked.
  faulty.Reset();
  Make(kThreeFiles);
  WriteFile(dir / "c.bin", "changed");
  faulty.Arm(FailEvery(Op::kOpenRead, b));
  EXPECT_EQ(Check(), kErrOpenExe);
  faulty.Reset();
  EXPECT_EQ(summary.verdict, Verdict::kFailed);
  EXPECT_EQ(ReportText(), Report({Line("a.bin", {0, 0, 0}), Line("c.bin", {1, 1, 1})},
                                 "Fail Error: Open Exe. Files not checked: 1"));
}

TEST_F(RunCheckTest, NegativeCountIsAnUnreadableTable) {
  for (uint8_t high : {0x80, 0xff}) {
    Make(kThreeFiles);
    PatchTable(0, {0xff, high});
    ASSERT_EQ(Check(), kErrGetCheckTableInfo);
    EXPECT_EQ(ReportText(), Report({}, "Error: Get Check Table Info."));
    EXPECT_EQ(session.exitCode, kExitPassed);
    EXPECT_NE(window.texts[kIdStatusLine].find("Passed"), 0u);
  }
}

TEST_F(RunCheckTest, EmptyFilesCheckAndAnEmptiedFileDiffers) {
  Make({{"a.bin", ""}, {"b.bin", Bytes(20, 9, 11)}});
  ASSERT_EQ(Check(), kOk);
  EXPECT_EQ(summary.total, Total::Passed());
  EXPECT_EQ(ReportText(), Report({Line("a.bin", {0, 0, 0}), Line("b.bin", {0, 0, 0})}, "Pass"));
  // Emptied, with its time put back: the size and the block count differ.
  WriteFile(dir / "b.bin", "");
  SetLastWrite(dir / "b.bin", 0);
  ASSERT_EQ(Check(), kOk);
  EXPECT_EQ(session.exitCode, kExitDiffers);
  EXPECT_EQ(ReportText(), Report({Line("a.bin", {0, 0, 0}), Line("b.bin", {1, 0, 1})}, "Fail"));
}

TEST_F(RunCheckTest, TableCutAtEveryLength) {
  // a.bin one block, b.bin two: 4 + (36 + 1) + (36 + 2) = 79 bytes.
  Make({{"a.bin", Bytes(10, 1, 3)}, {"b.bin", Bytes(20, 9, 11)}});
  const std::string table = ReadFile(session.config.tablePath);
  ASSERT_EQ(table.size(), 79u);
  for (size_t length = 0; length < table.size(); ++length) {
    SCOPED_TRACE("table cut to " + std::to_string(length) + " bytes");
    WriteFile(session.config.tablePath, table.substr(0, length));
    WriteFile(session.config.resultPath, "earlier");
    ErrorCode code = Check();
    if (length < 4) {
      EXPECT_EQ(code, kErrOpenCheckTable);
      EXPECT_EQ(ReadFile(session.config.resultPath), "earlier");
      continue;
    }
    // What the table ends before is unknown: never zeros, never a pass, and no file is
    // checked against a table that is not whole.
    EXPECT_EQ(code, kErrGetCheckTableInfo);
    EXPECT_EQ(summary.total, Total::Stopped(kErrGetCheckTableInfo));
    EXPECT_EQ(ReportText(), Report({}, "Error: Get Check Table Info."));
  }
}

TEST_F(RunCheckTest, TableReadWithAnotherNameWidth) {
  const std::vector<std::pair<std::string, std::string>> files = {{"a.bin", Bytes(10, 1, 3)},
                                                                  {"b.bin", Bytes(20, 9, 11)}};
  // Made at 40, read at 22: the records read short and leave bytes after the last one;
  // made at 22, read at 40: the table ends before the records it promises. Either way the
  // table does not fit the name width, and no file is checked against it.
  for (auto [made, read] : {std::pair{40, 22}, std::pair{22, 40}}) {
    SCOPED_TRACE(std::to_string(made) + " read at " + std::to_string(read));
    Make(files, made);
    WriteSettings(read, "", "");
    EXPECT_EQ(Check(), kErrGetCheckTableInfo);
    EXPECT_EQ(summary.total, Total::Stopped(kErrGetCheckTableInfo));
    EXPECT_EQ(summary.checked, 0);
    EXPECT_EQ(session.exitCode, kExitPassed);
    std::string text = ReportText();
    EXPECT_NE(text.find("Check.Sum\n" + std::string(read + 31, '-') +
                        "\nTotal        : Error: Get Check Table Info.\n"),
              std::string::npos)
        << text;
  }
}

TEST_F(RunCheckTest, LongResultPathIsShortenedInTheClosingText) {
  Make(kThreeFiles);
  // A report path of 250 bytes, whatever the length of the scratch directory's.
  WriteSettings(22, "Result=" + std::string(250 - (dir.path().size() + 1), 'r') + "\n",
                "1=a.bin\n");
  ASSERT_EQ(session.config.resultPath.size(), 250u);
  ASSERT_EQ(Check(), kOk);
  const std::string closing = window.texts[kIdStatusLine];
  EXPECT_EQ(closing.size(), 305u);
  EXPECT_EQ(closing.rfind("Check is finished. << Integrity Check Passed >>\nReport is in " +
                              session.config.resultPath.substr(0, 100),
                          0),
            0u);
  // The cut shows: the path ends in "..." before the sentence's own full stop.
  EXPECT_NE(closing.find("rrr....  Press 'Browse' to view the report."), std::string::npos)
      << closing;
  EXPECT_FALSE(ReportText().empty());
}

TEST_F(RunCheckTest, JapaneseClosingTextNamesNoPath) {
  platform.japanese = true;
  session.SetLanguage(Language::kJapanese);
  Make(kThreeFiles);
  ASSERT_EQ(Check(), kOk);
  EXPECT_EQ(window.texts[kIdStatusLine],
            Shown("ﾁｪｯｸが完了しました。 << 改ざん無し >>\n「参照」ボタンを押すと，結果を参照できます。"));
  EXPECT_EQ(window.history.front().second, (dir / "a.bin") + Shown(" をﾁｪｯｸしています... "));
  WriteFile(dir / "a.bin", "other");
  ASSERT_EQ(Check(), kOk);
  EXPECT_EQ(window.texts[kIdStatusLine],
            Shown("ﾁｪｯｸが完了しました。 << 改ざん有り >>\n「参照」ボタンを押すと，結果を参照できます。"));
}

}  // namespace
}  // namespace talven::testing
