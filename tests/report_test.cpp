// The check-result report: its text in both languages, the widening for long names, the
// file's header and reversed bytes, and the reader that turns a file back into text.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "messages/messages.h"
#include "fault_platform.h"
#include "test_support.h"
#include "runs/run_check.h"
#include "verify/report.h"
#include "checktable/measurement.h"

namespace talven::testing {
namespace {

std::string Le32(uint32_t v) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  return bytes;
}

// The file bytes a report text must become.
std::string FileOf(const std::string& text) {
  return Le32(static_cast<uint32_t>(text.size() + 1)) + Le32(1) + Le32(0) + Le32(1) +
         std::string(text.rbegin(), text.rend());
}

struct FileLine {
  std::string name;
  int16_t size, time, sum;
};

class ReportTest : public HarnessTest {
 protected:
  void Settings(int nameWidth, const std::string& extra = "") {
    LoadSettingsText("[Program]\nName=Sample Tool\nVersion=2.1\n[File]\nFilenameLength=" +
                     std::to_string(nameWidth) + "\n" + extra);
  }

  // Composes a whole report as a run does and returns the file's bytes.
  std::string Compose(const std::vector<FileLine>& lines, int16_t runState) {
    RunContext context;
    EXPECT_EQ(BeginReport(session, context), kOk);
    for (const FileLine& line : lines) {
      auto record = std::make_unique<Fingerprint>();
      std::memcpy(record->name.data(), line.name.c_str(), line.name.size() + 1);
      context.sizeFlag = line.size;
      context.timeFlag = line.time;
      context.sumFlag = line.sum;
      AppendReportLine(session.config, context, *record);
    }
    context.runState = runState;
    EXPECT_EQ(FinishReport(session, context), kOk);
    EXPECT_FALSE(context.report.has_value());
    EXPECT_FALSE(context.result.pending());
    return ReadFile(session.config.resultPath);
  }
};

const char kEnglishExample[] =
    "** Check the CheckData Files **\n"
    "\n"
    "Program Name : Sample Tool\n"
    "Version      : 2.1\n"
    "Check Date   : 2012-06-04 09:05:01\n"
    "-----------------------------------------------------\n"
    "Filename              File.Size  Date.Time  Check.Sum\n"
    "sample.ini              Pass       Pass       Pass\n"
    "tool.exe                Fail       Pass       Fail\n"
    "-----------------------------------------------------\n"
    "Total        : Fail\n";

TEST_F(ReportTest, EnglishExampleByteForByte) {
  Settings(22);
  std::string file = Compose({{"sample.ini", 0, 0, 0}, {"tool.exe", 1, 0, 1}}, 1);
  const std::string text = kEnglishExample;
  ASSERT_EQ(text.size(), 398u);
  EXPECT_EQ(file, FileOf(text));
  EXPECT_EQ(file.size(), 414u);
  EXPECT_EQ(file.substr(0, 16), std::string("\x8f\x01\0\0\1\0\0\0\0\0\0\0\1\0\0\0", 16));
  // Read from its last byte back to offset 16, the file starts with the title.
  EXPECT_EQ(std::string(file.rbegin(), file.rbegin() + 8), "** Check");
}

TEST_F(ReportTest, TotalWordFollowsRunState) {
  Settings(22);
  struct {
    int16_t runState;
    const char* total;
  } cases[] = {
      {0, "Pass"},
      {1, "Fail"},
      {300, "Error: Open Exe."},
      {400, "Error: Get Exe Info."},
      {500, "Error: No Memory."},
      {800, "Error: Get Check Table Info."},
      {399, "Error: Open Exe."},  // whole-number division
  };
  for (const auto& c : cases) {
    std::string file = Compose({}, c.runState);
    std::string tail = std::string(53, '-') + "\nTotal        : " + c.total + "\n";
    std::string text(file.rbegin(), file.rend() - 16);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << c.runState;
  }
}

TEST_F(ReportTest, EmptyTable) {
  Settings(22);
  const std::string rule(53, '-');
  EXPECT_EQ(Compose({}, 0),
            FileOf("** Check the CheckData Files **\n\nProgram Name : Sample Tool\n"
                   "Version      : 2.1\nCheck Date   : 2012-06-04 09:05:01\n" +
                   rule + "\nFilename              File.Size  Date.Time  Check.Sum\n" + rule +
                   "\nTotal        : Pass\n"));
}

TEST_F(ReportTest, EmptyProgramNameAndVersion) {
  LoadSettingsText("[File]\nFilenameLength=22\n");
  std::string file = Compose({}, 0);
  std::string text(file.rbegin(), file.rend() - 16);
  EXPECT_NE(text.find("\n\nProgram Name : \nVersion      : \nCheck Date   : "), std::string::npos)
      << text;
}

TEST_F(ReportTest, NameColumnWidensWithNameWidth) {
  for (int width : {22, 23, 40, 100, 255}) {
    SCOPED_TRACE("NameWidth " + std::to_string(width));
    Settings(width);
    const auto w = static_cast<size_t>(width);
    const std::string exact(w, 'n');
    // Stored names hold at most 255 bytes: at the widest, "longer" is exactly as wide.
    const std::string longer = std::string(std::min<size_t>(w + 4, 255) - 7, 'x') + ".longer";
    std::string file = Compose({{"short", 0, 0, 0}, {exact, 0, 1, 0}, {longer, 1, 1, 1}}, 1);
    std::string text(file.rbegin(), file.rend() - 16);
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end + 1 - at));
      at = end + 1;
    }
    ASSERT_EQ(lines.size(), 12u);
    const std::string rule = std::string(w + 31, '-') + "\n";
    EXPECT_EQ(lines[5], rule);
    EXPECT_EQ(lines[6], "Filename" + std::string(w - 8, ' ') + "File.Size  Date.Time  Check.Sum\n");
    EXPECT_EQ(lines[6].find("File.Size"), w);
    EXPECT_EQ(lines[6].find("Date.Time"), w + 11);
    EXPECT_EQ(lines[6].find("Check.Sum"), w + 22);
    EXPECT_EQ(lines[5].size(), w + 32);
    EXPECT_EQ(lines[6].size(), w + 32);
    EXPECT_EQ(lines[7], "short" + std::string(w - 5, ' ') + "  Pass       Pass       Pass\n");
    // A name of exactly the width is followed directly by the size column's blanks; a
    // longer one is not cut.
    EXPECT_EQ(lines[8], exact + "  Pass       Fail       Pass\n");
    EXPECT_EQ(lines[9], longer + "  Fail       Fail       Fail\n");
    EXPECT_EQ(lines[10], rule);
    EXPECT_EQ(lines[11], "Total        : Fail\n");
  }
}

// The Japanese texts in code page 932 bytes, as the file must hold them.
#define JP_TITLE "** CheckData\x82\xcc\x89\xfc\x82\xb4\x82\xf1\xc1\xaa\xaf\xb8 **\n\n"
#define JP_NAME "\xcc\xdf\xdb\xb8\xde\xd7\xd1\x96\xbc : "
#define JP_VERSION "\xca\xde\xb0\xbc\xde\xae\xdd   : "
#define JP_DATE "\x8c\x9f\x8d\xb8\x93\xfa\x8e\x9e  : "
#define JP_HEAD_LEFT "\xcc\xa7\xb2\xd9\x96\xbc                "
#define JP_HEAD_RIGHT                                                      \
  "\xcc\xa7\xb2\xd9\xbb\xb2\xbd\xde   \xcc\xa7\xb2\xd9\x93\xfa\x8e\x9e   " \
  "\xc1\xaa\xaf\xb8\xbb\xd1\n"
#define JP_TOTAL "\xc4\xb0\xc0\xd9      : "
#define JP_OPEN_EXE                                                                         \
  "EXE\xcc\xa7\xb2\xd9\x82\xcc\xb5\xb0\xcc\xdf\xdd\x8e\x9e\x82\xc9\xb4\xd7\xb0\x82\xaa\x8b" \
  "N\x82\xab\x82\xdc\x82\xb5\x82\xbd\x81"                                                   \
  "B"

TEST_F(ReportTest, JapaneseReportInCodePage932) {
  UseJapanese();
  const std::string head = std::string(JP_HEAD_LEFT) + JP_HEAD_RIGHT;
  ASSERT_EQ(head.size(), 51u);
  const std::string top = std::string(JP_TITLE) + JP_NAME + "Sample Tool\n" + JP_VERSION + "2.1\n" +
                          JP_DATE + "2012-06-04 09:05:01\n";
  struct {
    int width;
    int16_t runState;
    const char* total;
  } cases[] = {{22, 0, "OK"}, {22, 1, "NG"}, {40, 300, JP_OPEN_EXE}};
  for (const auto& c : cases) {
    SCOPED_TRACE("NameWidth " + std::to_string(c.width) + ", RunState " +
                 std::to_string(c.runState));
    Settings(c.width);
    const auto e = static_cast<size_t>(c.width - 22);
    const std::string rule = std::string(53 + e, '-') + "\n";
    const std::string widened = head.substr(0, 22) + std::string(e, ' ') + head.substr(22);
    auto name = [&](std::string n) { return n + std::string(22 + e - n.size(), ' '); };
    const std::string ok = "   OK      ", ng = "   NG      ";
    std::string expected = top + rule + widened +                      //
                           name("sample.ini") + ok + ok + "   OK\n" +  //
                           name("tool.exe") + ng + ok + "   NG\n" +    //
                           rule + JP_TOTAL + c.total + "\n";
    EXPECT_EQ(Compose({{"sample.ini", 0, 0, 0}, {"tool.exe", 1, 0, 1}}, c.runState),
              FileOf(expected));
  }
}

TEST_F(ReportTest, ANewReportReplacesTheOldOnlyWhenWrittenInFull) {
  Settings(22);
  WriteFile(dir / "check.tbl", std::string(1000, 'x'));
  RunContext context;
  ASSERT_EQ(BeginReport(session, context), kOk);
  // Until FinishReport the earlier report stays as it was.
  EXPECT_EQ(ReadFile(dir / "check.tbl"), std::string(1000, 'x'));
  ASSERT_TRUE(context.report.has_value());
  EXPECT_EQ(context.report->textSize, context.report->text.size() + 1);
  EXPECT_EQ(context.report->text.rfind("** Check the CheckData Files **\n\n", 0), 0u);
  // A second BeginReport starts over instead of appending to what it finds.
  context.result.Abandon();
  ASSERT_EQ(BeginReport(session, context), kOk);
  const std::string text = context.report->text;
  EXPECT_EQ(text.find("** Check"), text.rfind("** Check"));
  context.runState = 0;
  EXPECT_EQ(FinishReport(session, context), kOk);
  EXPECT_EQ(ReadFile(dir / "check.tbl").size(), text.size() + 16 + 53 + 1 + 20);
  EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
}

TEST_F(ReportTest, AReportNotWrittenInFullIsCodeSevenAndKeepsTheOldOne) {
  Settings(22);
  WriteFile(dir / "check.tbl", "earlier");
  struct Case {
    int64_t limit;
    bool failClose, failRename;
  } cases[] = {{0, false, false},
               {16, false, false},
               {100, false, false},
               {INT64_MAX, true, false},
               {INT64_MAX, false, true}};
  // Writes that fail after a number of bytes, and a close or a rename that fails, as a full
  // disk gives.
  const std::string report = dir / "check.tbl";
  for (const Case& c : cases) {
    FaultPlatform failing(platform);
    if (c.limit != INT64_MAX) failing.Arm(FaultPlan(Op::kWrite).AtByte(c.limit).On(report));
    if (c.failClose) failing.Arm(FaultPlan(Op::kClose).On(report));
    if (c.failRename) failing.Arm(FaultPlan(Op::kRenameFile).On(report));
    RunHarness run(failing);
    std::string path = dir / "talven.ini";
    LoadSettings(run, path.c_str());
    RunContext context;
    ASSERT_EQ(BeginReport(run, context), kOk);
    context.runState = 0;
    EXPECT_EQ(FinishReport(run, context), kErrOpenCheckResult) << c.limit;
    EXPECT_EQ(ReadFile(dir / "check.tbl"), "earlier");
    EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
    EXPECT_FALSE(context.report.has_value());
  }
}

TEST_F(ReportTest, BeginReportFailsWithSevenAndComposesNothing) {
  WriteFile(dir / "t.tbl", "table");
  ASSERT_TRUE(MakeDirectory(dir / "adir"));
  // A missing directory, a directory, the settings file, the table being checked; where
  // the system has them, a FIFO (never waited on) and the settings file by a second name.
  std::vector<std::string> results = {"absent/check.tbl", "adir", "talven.ini", "./t.tbl"};
  if (MakeFifo(dir / "fifo")) results.push_back("fifo");
  if (MakeLink(dir / "talven.ini", dir / "link")) results.push_back("link");
  for (const std::string& result : results) {
    SCOPED_TRACE(result);
    Settings(22, std::string("Result=") + result + "\nCheckTbl=t.tbl\n");
    const std::string settings = ReadFile(dir / "talven.ini");
    RunContext context;
    EXPECT_EQ(BeginReport(session, context), kErrOpenCheckResult);
    EXPECT_FALSE(context.report.has_value());
    EXPECT_FALSE(context.result.pending());
    EXPECT_EQ(ReadFile(dir / "talven.ini"), settings);
  }
  EXPECT_FALSE(FileExists(dir / "absent"));
  EXPECT_EQ(ReadFile(dir / "t.tbl"), "table");
  EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
}

TEST_F(ReportTest, FormatCheckDate) {
  struct {
    LocalDateTime now;
    const char* text;
  } cases[] = {
      {{2012, 6, 4, 9, 5, 1}, "2012-06-04 09:05:01"},
      {{1999, 12, 31, 23, 59, 59}, "1999-12-31 23:59:59"},
      {{2024, 1, 1, 0, 0, 0}, "2024-01-01 00:00:00"},
      {{999, 10, 10, 10, 10, 10}, "999-10-10 10:10:10"},
      {{10000, 2, 29, 12, 0, 0}, "10000-02-29 12:00:00"},
  };
  for (const auto& c : cases) {
    platform.localNow = c.now;
    EXPECT_EQ(FormatCheckDate(session.platform), c.text);
  }
}

TEST(EncodeReportTest, EveryTextLengthIsStoredLastByteFirst) {
  // The text is turned round eight bytes from each end at a time: every remainder of the
  // middle, with and without room reserved for the header.
  for (size_t length = 0; length <= 70; ++length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('!' + (i * 7) % 90);
    for (bool reserved : {false, true}) {
      ReportBuffer report;
      if (reserved) report.text.reserve(length + kReportHeaderBytes);
      report.text = text;
      EXPECT_EQ(EncodeReport(std::move(report)), FileOf(text)) << length;
    }
  }
}

TEST_F(ReportTest, DecodeReportRestoresReadingOrder) {
  Settings(22);
  const std::string file = Compose({{"sample.ini", 0, 0, 0}, {"tool.exe", 1, 0, 1}}, 1);
  std::string text, error;
  ASSERT_TRUE(DecodeReport(file, &text, &error)) << error;
  EXPECT_EQ(text, kEnglishExample);

  // Every shorter piece of the file, and a longer file, is refused with a reason.
  for (size_t length = 0; length <= file.size() + 1; ++length) {
    if (length == file.size()) continue;
    std::string bytes = file.substr(0, length);
    if (length > file.size()) bytes += '\0';
    error.clear();
    EXPECT_FALSE(DecodeReport(bytes, &text, &error)) << length;
    EXPECT_FALSE(error.empty()) << length;
  }
  // A wrong first word.
  for (uint32_t word : {0u, 1u, 398u, 400u, 414u, 0xffffffffu, 0x80000000u}) {
    std::string bytes = Le32(word) + file.substr(4);
    error.clear();
    EXPECT_FALSE(DecodeReport(bytes, &text, &error)) << word;
    EXPECT_FALSE(error.empty()) << word;
  }
  // The smallest check result: a header whose first word is 1 and no text.
  ASSERT_TRUE(DecodeReport(FileOf(""), &text, &error)) << error;
  EXPECT_EQ(text, "");
  // Bytes that happen to have the right first word decode; Japanese bytes come back in
  // their order, a double-byte character whole again.
  ASSERT_TRUE(DecodeReport(FileOf("\x82\xcc\n"), &text, &error));
  EXPECT_EQ(text, "\x82\xcc\n");
}

}  // namespace
}  // namespace talven::testing
