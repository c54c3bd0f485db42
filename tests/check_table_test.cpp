// The check table: its byte layout, the writer and the reader.
#include "checktable/check_table.h"

#include <cstring>
#include <vector>

#include "settings/paths.h"
#include "checktable/measurement.h"
#include "runs/make_run.h"
#include "fault_platform.h"
#include "test_support.h"

namespace talven::testing {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

void Append16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Append32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// 2001-02-03 04:05:06 UTC as a FILETIME, and the file times set to it.
constexpr int64_t kSeconds = 981173106;
constexpr FileTime kFileTime = (kSeconds + 11644473600ULL) * 10000000ULL;

void SetTime(const std::string& path) { ASSERT_TRUE(SetLastWriteTime(path, kSeconds)); }

// One record as the table must hold it.
Bytes RecordBytes(int32_t size, uint16_t blockCount, const std::string& nameField,
                  const Bytes& sums) {
  Bytes out;
  Append32(out, static_cast<uint32_t>(size));
  Append32(out, static_cast<uint32_t>(kFileTime));
  Append32(out, static_cast<uint32_t>(kFileTime >> 32));
  Append16(out, blockCount);
  out.insert(out.end(), nameField.begin(), nameField.end());
  out.insert(out.end(), sums.begin(), sums.end());
  return out;
}

// name padded with zeros to width bytes.
std::string Field(const std::string& name, size_t width) {
  std::string field = name.substr(0, width);
  field.resize(width, '\0');
  return field;
}

TEST(TableFormatTest, HeaderBytes) {
  struct Case {
    TableHeader header;
    Bytes bytes;
  } cases[] = {
      {{0, 1024}, {0x00, 0x00, 0x00, 0x04}},
      {{0x0102, 0x0304}, {0x02, 0x01, 0x04, 0x03}},
      {{0xFFFF, -1}, {0xFF, 0xFF, 0xFF, 0xFF}},
      {{1, INT16_MIN}, {0x01, 0x00, 0x00, 0x80}},
  };
  for (const Case& c : cases) {
    uint8_t out[kTableHeaderBytes];
    EncodeTableHeader(c.header, out);
    EXPECT_EQ(Bytes(out, out + 4), c.bytes);
    TableHeader back = DecodeTableHeader(c.bytes.data());
    EXPECT_EQ(back.count, c.header.count);
    EXPECT_EQ(back.blockSize, c.header.blockSize);
  }
}

TEST(TableFormatTest, RecordBytes) {
  Fingerprint record;
  record.size = 0x01020304;
  record.lastWrite = 0x1122334455667788ULL;
  record.sums = {0x5A, 0xA5};
  std::memcpy(record.name.data(), "abc\0leftover", 12);
  record.name[255] = 'Z';
  std::string out;
  EncodeRecord(record, TableFormatFor(22, 1024), &out);
  Bytes expected = {0x04, 0x03, 0x02, 0x01, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,
                    0x02, 0x00, 'a',  'b',  'c',  0,    'l',  'e',  'f',  't',  'o',  'v',
                    'e',  'r',  0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                    0x5A, 0xA5};
  EXPECT_EQ(ToBytes(out), expected);
  // The widest record holds the name buffer's first 255 bytes.
  std::string wide;
  EncodeRecord(record, TableFormatFor(255, 1024), &wide);
  ASSERT_EQ(wide.size(), 269u + 2);
  EXPECT_EQ(wide[268], 0);
  EXPECT_EQ(wide[14 + 4], 'l');

  // Decoding gives the fields back, and the block count the sums that follow.
  Fingerprint back;
  back.name.fill('X');
  EXPECT_EQ(DecodeRecordFixed(expected.data(), TableFormatFor(22, 1024), &back), 2);
  EXPECT_EQ(back.size, record.size);
  EXPECT_EQ(back.lastWrite, record.lastWrite);
  EXPECT_EQ(std::string(back.name.data(), 22), std::string("abc\0leftover\0\0\0\0\0\0\0\0\0\0", 22));
  EXPECT_EQ(back.name[22], '\0');  // beyond the field: cleared
}

class TableTest : public HarnessTest {
 protected:
  Bytes Table() { return ToBytes(ReadFile(dir / "talven.tbl")); }
  // Files that a writer left under a name of its own.
  std::vector<std::string> Leftovers() { return TemporaryFilesIn(dir.path()); }

  // Reads the table the way a check does; the codes of OpenCheckTable and of each record.
  std::vector<ErrorCode> ReadBack(std::vector<std::string>* names = nullptr,
                                  std::vector<Bytes>* sums = nullptr) {
    std::vector<ErrorCode> codes;
    TableReader table(platform, session.config.tablePath, session.config.format.nameWidth);
    ErrorCode code = table.Open();
    codes.push_back(code);
    if (code != kOk) {
      EXPECT_FALSE(table.open());
      return codes;
    }
    for (int i = 0; i < static_cast<int16_t>(table.header().count); ++i) {
      Fingerprint record;
      code = table.Next(&record);
      codes.push_back(code);
      if (code != kOk) {
        EXPECT_TRUE(record.sums.empty());
        break;
      }
      if (names) names->push_back(record.Name());
      if (sums) sums->push_back(record.sums);
    }
    return codes;
  }
};

TEST_F(TableTest, EmptyListGivesNoTable) {
  LoadSettingsText("[CheckFiles]\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kErrNoFiles);
  EXPECT_FALSE(FileExists(dir / "talven.tbl"));
  EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
}

TEST_F(TableTest, OneFileOf1025BytesWithNameWidth40) {
  std::string data(1025, '\x03');
  WriteFile(dir / "app.exe", data);
  SetTime(dir / "app.exe");
  LoadSettingsText("[Mode]\nLocalFileTime=0\n[CheckFiles]\n1=app.exe\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  Bytes expected = {0x01, 0x00, 0x00, 0x04};
  Bytes record = RecordBytes(1025, 2, Field("app.exe", 40), {0x00, 0x03});
  expected.insert(expected.end(), record.begin(), record.end());
  EXPECT_EQ(Table().size(), 60u);
  EXPECT_EQ(Table(), expected);
}

TEST_F(TableTest, NamesOfNameWidthSurviveAndLongerOnesStopTheRun) {
  const std::string exact(22, 'e');
  const std::string longer(23, 'l');
  WriteFile(dir / exact, "1");
  WriteFile(dir / longer, "2");
  SetTime(dir / exact);
  LoadSettingsText("[Mode]\nLocalFileTime=0\n[File]\nFilenameLength=22\n[CheckFiles]\n1=" + exact +
                   "\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  Bytes expected = {0x01, 0x00, 0x00, 0x04};
  Bytes r = RecordBytes(1, 1, exact, {'1'});
  expected.insert(expected.end(), r.begin(), r.end());
  EXPECT_EQ(Table(), expected);
  std::vector<std::string> names;
  EXPECT_EQ(ReadBack(&names), (std::vector<ErrorCode>{kOk, kOk}));
  EXPECT_EQ(names, std::vector<std::string>{exact});

  // A stored name cut to the field would name another file at every check: the run stops
  // at it, and the table made before stays as it was.
  LoadSettingsText("[Mode]\nLocalFileTime=0\n[File]\nFilenameLength=22\n[CheckFiles]\n1=" + exact +
                   "\n2=" + longer + "\n");
  platform.stdoutText.clear();
  EXPECT_EQ(MakeCheckTable(session, nullptr), kErrNameTooLong);
  EXPECT_EQ(platform.stdoutText, "Error :" + (dir / longer) + "\n");
  EXPECT_EQ(Table(), expected);

  // So does a name too long for the settings reader, which would cut it to 255 bytes.
  LoadSettingsText("[File]\nFilenameLength=255\n[CheckFiles]\n1=" + std::string(300, 'n') + "\n");
  platform.stdoutText.clear();
  EXPECT_EQ(MakeCheckTable(session, nullptr), kErrNameTooLong);
  EXPECT_EQ(platform.stdoutText, "Error :" + std::string(255, 'n') + "\n");
}

TEST_F(TableTest, LeftoverBytesOfARewrittenNameReachTheTable) {
  ASSERT_TRUE(MakeDirectory(dir / "deep"));
  WriteFile(dir / "deep/f.bin", "xy");
  SetTime(dir / "deep/f.bin");
  // A name taken against the current directory: rewritten to its path below the settings
  // directory.
  const std::string entry = "./deep/../deep/f.bin";
  CurrentDirectory cwd(dir.path());
  LoadSettingsText("[Mode]\nLocalFileTime=0\n[File]\nFilenameLength=100\n[CheckFiles]\n1=" + entry +
                   "\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  std::string field = entry;
  const std::string stored = NativeSeparators("deep/f.bin");
  std::memcpy(field.data(), stored.c_str(), stored.size() + 1);
  Bytes expected = {0x01, 0x00, 0x00, 0x04};
  Bytes r = RecordBytes(2, 1, Field(field, 100), {'x' + 'y'});
  expected.insert(expected.end(), r.begin(), r.end());
  EXPECT_EQ(Table(), expected);
  std::vector<std::string> names;
  EXPECT_EQ(ReadBack(&names), (std::vector<ErrorCode>{kOk, kOk}));
  EXPECT_EQ(names, std::vector<std::string>{stored});
}

TEST_F(TableTest, TablesCutShortAreUnreadableNeverZeros) {
  // Two records of 36 + 2 bytes: 80 bytes in all.
  WriteFile(dir / "a", "\x05" + std::string(1024, '\x01'));  // sums 4 and 1
  WriteFile(dir / "b", std::string(1025, '\x02'));
  LoadSettingsText("[File]\nFilenameLength=22\n[CheckFiles]\n1=a\n2=b\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  const Bytes whole = Table();
  ASSERT_EQ(whole.size(), 80u);
  struct Case {
    size_t length;
    std::vector<ErrorCode> codes;
  } pinned[] = {
      {0, {kErrOpenCheckTable}},
      {3, {kErrOpenCheckTable}},
      {4, {kOk, kErrGetCheckTableInfo}},       // the first record is missing
      {4 + 13, {kOk, kErrGetCheckTableInfo}},  // cut inside its block count
      {4 + 36, {kOk, kErrGetCheckTableInfo}},  // its sums are missing
      {4 + 37, {kOk, kErrGetCheckTableInfo}},  // one of its sums is missing
      {4 + 38, {kOk, kOk, kErrGetCheckTableInfo}},
      {4 + 38 + 14, {kOk, kOk, kErrGetCheckTableInfo}},
      {79, {kOk, kOk, kErrGetCheckTableInfo}},
      {80, {kOk, kOk, kOk}},
  };
  for (const Case& c : pinned) {
    WriteFile(dir / "talven.tbl", std::string(whole.begin(), whole.begin() + c.length));
    EXPECT_EQ(ReadBack(), c.codes) << c.length;
  }
  for (size_t length = 0; length < whole.size(); ++length) {
    WriteFile(dir / "talven.tbl", std::string(whole.begin(), whole.begin() + length));
    std::vector<ErrorCode> codes = ReadBack();
    EXPECT_NE(codes.back(), kOk) << length;
  }
  RemoveFile(dir / "talven.tbl");
  EXPECT_EQ(ReadBack(), std::vector<ErrorCode>{kErrOpenCheckTable});
}

TEST_F(TableTest, BandOutsideOneTo32767) {
  WriteFile(dir / "f", "abc");
  struct Case {
    std::string band;
    Bytes head;
    ErrorCode code;
  } cases[] = {
      {"1", {0x01, 0x00, 0x01, 0x00}, kOk},
      {"32767", {0x01, 0x00, 0xFF, 0x7F}, kOk},
      {"0", {}, kErrBadBand},
      {"-1", {}, kErrBadBand},
      {"-1024", {}, kErrBadBand},
      {"32768", {}, kErrBadBand},
      {"65535", {}, kErrBadBand},
      {"65536", {}, kErrBadBand},
      {"65537", {}, kErrBadBand},
      {"abc", {}, kErrBadBand},
  };
  for (const Case& c : cases) {
    RemoveFile(dir / "talven.tbl");
    RunHarness fresh(platform);
    WriteFile(dir / "talven.ini", "[CheckSum]\nBand=" + c.band + "\n[CheckFiles]\n1=f\n");
    std::string path = dir / "talven.ini";
    LoadSettings(fresh, path.c_str());
    platform.stdoutText.clear();
    EXPECT_EQ(MakeCheckTable(fresh, nullptr), c.code) << c.band;
    if (c.code == kOk) {
      Bytes table = Table();
      ASSERT_GE(table.size(), 4u);
      EXPECT_EQ(Bytes(table.begin(), table.begin() + 4), c.head) << c.band;
    } else {
      // No table at all rather than one that a check would read as empty; the error names
      // the settings file that gives the Band.
      EXPECT_FALSE(FileExists(dir / "talven.tbl")) << c.band;
      EXPECT_EQ(platform.stdoutText, "Error :" + (dir / "talven.ini") + "\n");
    }
  }
}

TEST_F(TableTest, WritingThatFailsLeavesTheOldTableAndNoOther) {
  for (const char* name : {"a", "b", "c"}) WriteFile(dir / name, std::string(1025, '\x07'));
  LoadSettingsText("[File]\nFilenameLength=22\n[CheckFiles]\n1=a\n2=b\n3=c\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  const Bytes good = Table();
  ASSERT_EQ(good.size(), 4u + 38 * 3);
  // Header 4, then records of 38 bytes (written together when the table is finished),
  // then the header again: fail inside the third record, inside the sums of the second,
  // at the first header, at the final one. Each failure names the table.
  const std::string table = dir / "talven.tbl";
  struct Case {
    int64_t limit;
    bool shortOnly;
    ErrorCode code;
    std::string path;
  } cases[] = {
      {4 + 38 * 2 + 10, false, kErrWriteCheckTable, table},
      {4 + 38 * 2 + 10, true, kErrWriteCheckTable, table},
      {4 + 38 + 37, false, kErrWriteCheckTable, table},
      {4 + 38 * 2, true, kErrWriteCheckTable, table},
      {2, false, kErrOpenCheckTable, table},
      {4 + 38 * 3, false, kErrWriteCheckTable, table},
      {4 + 38 * 3 + 2, true, kErrWriteCheckTable, table},
  };
  for (const Case& c : cases) {
    // Writes stop after c.limit bytes, as on a full disk: then fail, or write nothing.
    FaultPlatform failing(platform);
    failing.Arm(
        FaultPlan(Op::kWrite, c.shortOnly ? Fault::kNothing : Fault::kError).AtByte(c.limit));
    RunHarness run(failing);
    std::string path = dir / "talven.ini";
    LoadSettings(run, path.c_str());
    platform.stdoutText.clear();
    EXPECT_EQ(MakeCheckTable(run, nullptr), c.code) << c.limit;
    EXPECT_EQ(platform.stdoutText, "Error :" + c.path + "\n") << c.limit;
    EXPECT_EQ(Table(), good) << c.limit;
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << c.limit;
  }
}

// A read-only table and the file size limit: check_table_posix_test.cpp.
TEST_F(TableTest, ATableNeverTakesThePlaceOfWhatItMayNotReplace) {
  WriteFile(dir / "f", "abc");
  ASSERT_TRUE(MakeDirectory(dir / "dir.tbl"));
  // Where the system has them, also a FIFO and a link to the settings file.
  std::vector<std::string> tables = {"dir.tbl", "talven.ini", "./talven.ini"};
  if (MakeFifo(dir / "fifo.tbl")) tables.push_back("fifo.tbl");
  if (MakeLink(dir / "talven.ini", dir / "link.tbl")) tables.push_back("link.tbl");
  for (const std::string& table : tables) {
    const std::string settings = "[File]\nCheckTbl=" + table + "\n[CheckFiles]\n1=f\n";
    LoadSettingsText(settings);
    platform.stdoutText.clear();
    EXPECT_EQ(MakeCheckTable(session, nullptr), kErrOpenCheckTable) << table;
    EXPECT_EQ(platform.stdoutText, "Error :" + session.config.tablePath + "\n") << table;
    EXPECT_EQ(ReadFile(dir / "talven.ini"), settings) << table;
  }
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(TableTest, TheCountStopsAtTheLargestASignedHeaderHolds) {
  WriteFile(dir / "f", "abc");
  std::string list = "[File]\nFilenameLength=22\n[CheckFiles]\n";
  for (int n = 1; n <= kMaxRecords; ++n) list += std::to_string(n) + "=f\n";
  LoadSettingsText(list);
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  Bytes table = Table();
  ASSERT_EQ(table.size(), 4u + 37u * kMaxRecords);
  EXPECT_EQ(Bytes(table.begin(), table.begin() + 2), (Bytes{0xFF, 0x7F}));
  // One more would read back as a negative count: the run stops at it instead.
  LoadSettingsText(list + "32768=f\n32769=f\n");
  platform.stdoutText.clear();
  EXPECT_EQ(MakeCheckTable(session, nullptr), kErrTooManyFiles);
  EXPECT_EQ(platform.stdoutText, "Error :" + (dir / "f") + "\n");
  EXPECT_EQ(Table(), table);
}

TEST_F(TableTest, ReadFailuresGiveCode8AndReleaseTheArea) {
  WriteFile(dir / "a", std::string(1025, '\x01'));
  LoadSettingsText("[CheckFiles]\n1=a\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  // The header, then the fixed part of 54 bytes, then the 2 sums.
  struct Case {
    size_t okBytes;
    ErrorCode open, record;
  } cases[] = {{0, kErrOpenCheckTable, kOk},         {3, kErrOpenCheckTable, kOk},
               {4, kOk, kErrGetCheckTableInfo},      {4 + 53, kOk, kErrGetCheckTableInfo},
               {4 + 54, kOk, kErrGetCheckTableInfo}, {4 + 55, kOk, kErrGetCheckTableInfo}};
  for (const Case& c : cases) {
    FaultPlatform failing(platform);
    failing.Arm(FaultPlan(Op::kRead).AtByte(static_cast<int64_t>(c.okBytes)).On(dir / "talven.tbl"));
    RunHarness run(failing);
    std::string path = dir / "talven.ini";
    LoadSettings(run, path.c_str());
    TableReader table(failing, run.config.tablePath, run.config.format.nameWidth);
    ASSERT_EQ(table.Open(), c.open);
    if (c.open != kOk) continue;
    Fingerprint record;
    EXPECT_EQ(table.Next(&record), c.record);
    EXPECT_TRUE(record.sums.empty());
    EXPECT_TRUE(table.open());  // still open until the reader goes
  }
}

TEST_F(TableTest, ACheckResolvesTheStoredNames) {
  ASSERT_TRUE(MakeDirectory(dir / "bin"));
  WriteFile(dir / "bin/app.exe", "z");
  LoadSettingsText("[CheckFiles]\n1=bin\\app.exe\n2=<Win>hosts\n");
  platform.windowsDirectory = dir.path();
  WriteFile(dir / "hosts", "h");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  std::vector<Fingerprint> records = ReadTable(session);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_STREQ(records[0].Name(), "bin\\app.exe");
  EXPECT_STREQ(records[1].Name(), "<Win>hosts");
  std::string path;
  ResolveStoredName(platform, session.config.settingsDirectory, records[0].Name(), path);
  EXPECT_EQ(std::string(path), dir / NativeSeparators("bin/app.exe"));
  ResolveStoredName(platform, session.config.settingsDirectory, records[1].Name(), path);
  EXPECT_EQ(std::string(path), dir / "hosts");
}

}  // namespace
}  // namespace talven::testing
