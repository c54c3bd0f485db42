// The check table: its byte layout, the writer and the reader.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "checktable/check_record.h"
#include "checktable/check_table.h"
#include "checktable/make_run.h"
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

void SetTime(const std::string& path) {
  struct timespec times[2] = {{kSeconds, 0}, {kSeconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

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
    CheckTableHeader header;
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
    CheckTableHeader back = DecodeTableHeader(c.bytes.data());
    EXPECT_EQ(back.count, c.header.count);
    EXPECT_EQ(back.blockSize, c.header.blockSize);
  }
}

TEST(TableFormatTest, RecordFixedPartBytes) {
  CheckRecord record;
  record.size = 0x01020304;
  record.lastWrite = 0x1122334455667788ULL;
  record.blockCount = 0xABCD;
  std::memcpy(record.storedName, "abc\0leftover", 12);
  record.storedName[255] = 'Z';
  Bytes out(36, 0xEE);
  EncodeRecordFixed(record, 36, out.data());
  Bytes expected = {0x04, 0x03, 0x02, 0x01, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33,
                    0x22, 0x11, 0xCD, 0xAB, 'a',  'b',  'c',  0,    'l',  'e',
                    'f',  't',  'o',  'v',  'e',  'r',  0,    0,    0,    0,
                    0,    0,    0,    0,    0,    0};
  EXPECT_EQ(out, expected);
  // The widest record holds the name field's first 255 bytes.
  Bytes wide(269);
  EncodeRecordFixed(record, 269, wide.data());
  EXPECT_EQ(wide[268], 0);
  EXPECT_EQ(wide[14 + 4], 'l');

  // Decoding a cut image leaves the missing fields as they were on the cleared record.
  for (size_t available : {0, 3, 12, 13, 14, 20, 36}) {
    CheckRecord back;
    DecodeRecordFixed(expected.data(), available, 36, back);
    Bytes image(36, 0);
    EncodeRecordFixed(back, 36, image.data());
    Bytes want(expected.begin(), expected.begin() + available);
    want.resize(36, 0);
    EXPECT_EQ(image, want) << available;
  }
}

class TableTest : public SessionTest {
 protected:
  Bytes Table() { return ToBytes(ReadFile(dir / "talven.tbl")); }

  // Reads the table the way a check does; the codes of OpenCheckTable and of each record.
  std::vector<ErrorCode> ReadBack(std::vector<std::string>* names = nullptr,
                                  std::vector<Bytes>* sums = nullptr) {
    std::vector<ErrorCode> codes;
    CheckTableFile table;
    ErrorCode code = OpenCheckTable(session, table);
    codes.push_back(code);
    if (code != kOk) {
      EXPECT_EQ(table.fd, -1);
      return codes;
    }
    for (int i = 0; i < static_cast<int16_t>(table.header.count); ++i) {
      CheckRecord record;
      code = ReadCheckRecord(session, table, record);
      codes.push_back(code);
      if (code != kOk) {
        EXPECT_EQ(record.sums, nullptr);
        break;
      }
      if (names) names->push_back(record.storedName);
      if (sums) sums->push_back(Bytes(record.sums, record.sums + record.blockCount));
    }
    CloseCheckTable(session, table);
    return codes;
  }
};

TEST_F(TableTest, EmptyListGivesTheHeaderAlone) {
  LoadSettingsText("[CheckFiles]\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  EXPECT_EQ(Table(), (Bytes{0x00, 0x00, 0x00, 0x04}));
  EXPECT_EQ(ReadBack(), std::vector<ErrorCode>{kOk});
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

TEST_F(TableTest, NamesOfNameWidthSurviveAndLongerOnesAreCut) {
  const std::string exact(22, 'e');
  const std::string longer(23, 'l');
  WriteFile(dir / exact, "1");
  WriteFile(dir / longer, "2");
  SetTime(dir / exact);
  SetTime(dir / longer);
  LoadSettingsText("[Mode]\nLocalFileTime=0\n[File]\nFilenameLength=22\n[CheckFiles]\n1=" +
                   exact + "\n2=" + longer + "\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  Bytes expected = {0x02, 0x00, 0x00, 0x04};
  for (const Bytes& r : {RecordBytes(1, 1, exact, {'1'}), RecordBytes(1, 1, longer.substr(0, 22), {'2'})}) {
    expected.insert(expected.end(), r.begin(), r.end());
  }
  EXPECT_EQ(Table(), expected);
  std::vector<std::string> names;
  std::vector<Bytes> sums;
  EXPECT_EQ(ReadBack(&names, &sums), (std::vector<ErrorCode>{kOk, kOk, kOk}));
  EXPECT_EQ(names, (std::vector<std::string>{exact, longer.substr(0, 22)}));
  EXPECT_EQ(sums, (std::vector<Bytes>{{'1'}, {'2'}}));
}

TEST_F(TableTest, LeftoverBytesOfARewrittenNameReachTheTable) {
  ASSERT_EQ(::mkdir((dir / "deep").c_str(), 0700), 0);
  WriteFile(dir / "deep/f.bin", "xy");
  SetTime(dir / "deep/f.bin");
  std::string entry = dir / "deep/f.bin";  // an absolute name: rewritten to "f.bin"
  LoadSettingsText("[Mode]\nLocalFileTime=0\n[File]\nFilenameLength=100\n[CheckFiles]\n1=" +
                   entry + "\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  std::string field = entry;
  std::memcpy(field.data(), "f.bin", 6);
  Bytes expected = {0x01, 0x00, 0x00, 0x04};
  Bytes r = RecordBytes(2, 1, Field(field, 100), {'x' + 'y'});
  expected.insert(expected.end(), r.begin(), r.end());
  EXPECT_EQ(Table(), expected);
  std::vector<std::string> names;
  EXPECT_EQ(ReadBack(&names), (std::vector<ErrorCode>{kOk, kOk}));
  EXPECT_EQ(names, std::vector<std::string>{"f.bin"});
}

TEST_F(TableTest, TablesCutAtEveryLengthReadWithoutHarm) {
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
      {1, {kErrOpenCheckTable}},
      {3, {kErrOpenCheckTable}},
      {4, {kOk, kErrNoMemory}},            // the first record is missing: blockCount 0
      {4 + 12, {kOk, kErrNoMemory}},       // blockCount missing
      {4 + 13, {kOk, kOk, kErrNoMemory}},  // its low byte is there: 2 blocks
      {4 + 36, {kOk, kOk, kErrNoMemory}},
      {4 + 38, {kOk, kOk, kErrNoMemory}},
      {4 + 38 + 14, {kOk, kOk, kOk}},
      {80, {kOk, kOk, kOk}},
  };
  for (const Case& c : pinned) {
    WriteFile(dir / "talven.tbl", std::string(whole.begin(), whole.begin() + c.length));
    EXPECT_EQ(ReadBack(), c.codes) << c.length;
  }
  // Sums that are missing read as 0.
  WriteFile(dir / "talven.tbl", std::string(whole.begin(), whole.begin() + 4 + 37));
  std::vector<Bytes> sums;
  ReadBack(nullptr, &sums);
  EXPECT_EQ(sums, std::vector<Bytes>{Bytes({0x04, 0x00})});
  for (size_t length = 0; length <= whole.size(); ++length) {
    WriteFile(dir / "talven.tbl", std::string(whole.begin(), whole.begin() + length));
    for (ErrorCode code : ReadBack()) {
      EXPECT_TRUE(code == kOk || code == kErrOpenCheckTable || code == kErrNoMemory) << length;
    }
  }
  ::unlink((dir / "talven.tbl").c_str());
  EXPECT_EQ(ReadBack(), std::vector<ErrorCode>{kErrOpenCheckTable});
}

TEST_F(TableTest, BandOutsideOneTo32767) {
  WriteFile(dir / "f", "abc");
  struct Case {
    std::string band;
    Bytes head;
    ErrorCode code;
  } cases[] = {
      {"1", {0x00, 0x00, 0x01, 0x00}, kOk},
      {"32767", {0x00, 0x00, 0xFF, 0x7F}, kOk},
      {"0", {0x00, 0x00, 0x00, 0x00}, kErrNoMemory},
      {"-1", {0x00, 0x00, 0xFF, 0xFF}, kErrNoMemory},
      {"-1024", {0x00, 0x00, 0x00, 0xFC}, kErrNoMemory},
      {"32768", {0x00, 0x00, 0x00, 0x80}, kErrNoMemory},
      {"65535", {0x00, 0x00, 0xFF, 0xFF}, kErrNoMemory},
      {"65536", {0x00, 0x00, 0x00, 0x00}, kErrNoMemory},
      {"66560", {0x00, 0x00, 0x00, 0x04}, kOk},  // 65536 + 1024
      {"abc", {0x00, 0x00, 0x00, 0x00}, kErrNoMemory},
  };
  for (const Case& c : cases) {
    Session fresh(platform);
    WriteFile(dir / "talven.ini", "[CheckSum]\nBand=" + c.band + "\n[CheckFiles]\n1=f\n");
    std::string path = dir / "talven.ini";
    LoadSettings(fresh, path.c_str());
    platform.stdoutText.clear();
    EXPECT_EQ(MakeCheckTable(fresh, nullptr), c.code) << c.band;
    Bytes table = Table();
    ASSERT_GE(table.size(), 4u);
    Bytes head(table.begin(), table.begin() + 4);
    if (c.code == kOk) head[0] = 0;  // the count of a finished table is 1
    EXPECT_EQ(head, c.head) << c.band;
    if (c.code != kOk) {
      EXPECT_EQ(table.size(), 4u);
      EXPECT_EQ(platform.stdoutText, "Error :" + (dir / "f") + "\n");
    }
  }
}

// A platform whose writes stop after a number of bytes, as a full disk does.
class FailingWrites : public PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  int64_t Write(int fd, const void* buffer, size_t n) override {
    if (written >= limit) return shortOnly ? 0 : -1;
    size_t allowed = std::min<size_t>(n, static_cast<size_t>(limit - written));
    int64_t put = PlatformWrapper::Write(fd, buffer, allowed);
    if (put > 0) written += put;
    return put;
  }
  int64_t written = 0;
  int64_t limit = INT64_MAX;
  bool shortOnly = false;
};

TEST_F(TableTest, WritingThatFailsPartWayLeavesAHeaderOfNoRecords) {
  for (const char* name : {"a", "b", "c"}) WriteFile(dir / name, std::string(1025, '\x07'));
  LoadSettingsText("[File]\nFilenameLength=22\n[CheckFiles]\n1=a\n2=b\n3=c\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  Bytes good = Table();
  ASSERT_EQ(good.size(), 4u + 38 * 3);
  good[0] = 0;  // what a stopped run leaves: the provisional header
  // Header 4, then records of 38 bytes: fail inside the third, inside the sums of the
  // second, at the header.
  struct Case {
    int64_t limit;
    bool shortOnly;
    ErrorCode code;
    size_t records;
  } cases[] = {
      {4 + 38 * 2 + 10, false, kErrWriteCheckTable, 2},
      {4 + 38 * 2 + 10, true, kErrWriteCheckTable, 2},
      {4 + 38 + 37, false, kErrWriteCheckTable, 1},
      {4 + 38 * 2, true, kErrWriteCheckTable, 2},
      {2, false, kErrOpenCheckTable, 0},
  };
  for (const Case& c : cases) {
    FailingWrites failing(platform);
    failing.limit = c.limit;
    failing.shortOnly = c.shortOnly;
    Session run(failing);
    std::string path = dir / "talven.ini";
    LoadSettings(run, path.c_str());
    EXPECT_EQ(MakeCheckTable(run, nullptr), c.code) << c.limit;
    Bytes table = Table();
    ASSERT_EQ(table.size(), static_cast<size_t>(c.limit)) << c.limit;
    if (table.size() >= 4) {
      EXPECT_EQ(Bytes(table.begin(), table.begin() + 4), (Bytes{0, 0, 0, 4}));
    }
    // What was written is there, byte for byte.
    EXPECT_EQ(table, Bytes(good.begin(), good.begin() + c.limit));
    if (c.code == kErrWriteCheckTable) {
      EXPECT_EQ(platform.stdoutText.substr(platform.stdoutText.rfind("Error :")),
                "Error :" + dir / std::string(1, static_cast<char>('a' + c.records)) + "\n");
    }
    // A table that claims no records reads as none.
    Session reader(platform);
    LoadSettings(reader, path.c_str());
    CheckTableFile t;
    if (table.size() >= 4) {
      ASSERT_EQ(OpenCheckTable(reader, t), kOk);
      EXPECT_EQ(t.header.count, 0);
      CloseCheckTable(reader, t);
    }
  }
}

TEST_F(TableTest, FileSizeLimitStopsTheTableWithCode6) {
  for (const char* name : {"a", "b", "c"}) WriteFile(dir / name, std::string(1025, '\x07'));
  LoadSettingsText("[File]\nFilenameLength=22\n[CheckFiles]\n1=a\n2=b\n3=c\n");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4 + 38 * 2 + 5, 4 + 38 * 2 + 5};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(90);
    ::_exit(MakeCheckTable(session, nullptr));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kErrWriteCheckTable);
  Bytes table = Table();
  ASSERT_EQ(table.size(), 4u + 38 * 2 + 5);
  EXPECT_EQ(Bytes(table.begin(), table.begin() + 4), (Bytes{0, 0, 0, 4}));
}

class FailingReads : public PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  int64_t Read(int fd, void* buffer, size_t n) override {
    if (reads++ >= okReads) return -1;
    return PlatformWrapper::Read(fd, buffer, n);
  }
  int reads = 0;
  int okReads = 0;
};

TEST_F(TableTest, ReadFailuresGiveCode8AndReleaseTheArea) {
  WriteFile(dir / "a", std::string(1025, '\x01'));
  LoadSettingsText("[CheckFiles]\n1=a\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  // Read 1: the header. Read 2: the fixed part. Read 3: the sums.
  struct Case {
    int okReads;
    ErrorCode open, record;
  } cases[] = {{0, kErrOpenCheckTable, kOk}, {1, kOk, kErrGetCheckTableInfo},
               {2, kOk, kErrGetCheckTableInfo}};
  for (const Case& c : cases) {
    FailingReads failing(platform);
    failing.okReads = c.okReads;
    Session run(failing);
    std::string path = dir / "talven.ini";
    LoadSettings(run, path.c_str());
    CheckTableFile table;
    ASSERT_EQ(OpenCheckTable(run, table), c.open);
    if (c.open != kOk) continue;
    CheckRecord record;
    EXPECT_EQ(ReadCheckRecord(run, table, record), c.record);
    EXPECT_EQ(record.sums, nullptr);
    EXPECT_NE(::fcntl(table.fd, F_GETFD), -1);  // still open for the caller to close
    CloseCheckTable(run, table);
  }
}

TEST_F(TableTest, ReadRecordResolvesTheStoredName) {
  ASSERT_EQ(::mkdir((dir / "bin").c_str(), 0700), 0);
  WriteFile(dir / "bin/app.exe", "z");
  LoadSettingsText("[CheckFiles]\n1=bin\\app.exe\n2=<Win>hosts\n");
  platform.windowsDirectory = dir.path();
  WriteFile(dir / "hosts", "h");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  CheckTableFile table;
  ASSERT_EQ(OpenCheckTable(session, table), kOk);
  ASSERT_EQ(table.header.count, 2);
  CheckRecord record;
  ASSERT_EQ(ReadCheckRecord(session, table, record), kOk);
  EXPECT_STREQ(record.storedName, "bin\\app.exe");
  EXPECT_EQ(std::string(record.fullPath), dir / "bin/app.exe");
  ASSERT_EQ(ReadCheckRecord(session, table, record), kOk);
  EXPECT_STREQ(record.storedName, "<Win>hosts");
  EXPECT_EQ(std::string(record.fullPath), dir / "hosts");
  CloseCheckTable(session, table);
}

}  // namespace
}  // namespace talven::testing
