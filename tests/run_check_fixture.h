// The fixture of the tests of the check run: files with a fixed last-write time, their table
// over a platform that can fail on demand, and the report and status texts a run must give.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "checktable/check_table.h"
#include "runs/make_run.h"
#include "fault_platform.h"
#include "messages/messages.h"
#include "test_support.h"
#include "runs/run_check.h"

namespace talven::testing {

// A fixed last-write time, with a fraction of a second, and shifts of it.
constexpr int64_t kBaseSeconds = 1577880000;  // 2020-01-01 12:00:00 UTC
constexpr int64_t kBaseNanoseconds = 500000000;

inline void SetLastWrite(const std::string& path, int64_t shiftSeconds) {
  ASSERT_TRUE(SetLastWriteTime(path, kBaseSeconds + shiftSeconds, kBaseNanoseconds)) << path;
}

inline std::string Bytes(size_t n, uint8_t first, uint8_t step) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(first + step * i);
  return bytes;
}

// Every call of `op` on the file at `path` fails, from the first on.
inline FaultPlan FailEvery(Op op, const std::string& path, int64_t from = 1) {
  return FaultPlan(op).FromCall(from).On(path);
}

struct Flags {
  bool size, time, sum;
};

class RunCheckTest : public ::testing::Test {
 public:
  RunCheckTest() : platform(dir.path()), faulty(platform), session(faulty) {
    platform.utcOffset = 0;
    platform.daylightBias = 0;
  }

  // Writes the files (with the fixed last-write time) and a settings file listing them in
  // order, loads it as the dialog does, and makes the table.
  void Make(const std::vector<std::pair<std::string, std::string>>& files, int nameWidth = 22,
            const std::string& extraFileKeys = "") {
    std::string list;
    int n = 0;
    for (const auto& [name, bytes] : files) {
      WriteFile(dir / name, bytes);
      SetLastWrite(dir / name, 0);
      list += std::to_string(++n) + "=" + name + "\n";
    }
    WriteSettings(nameWidth, extraFileKeys, list);
    ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  }

  void WriteSettings(int nameWidth, const std::string& extraFileKeys, const std::string& list) {
    WriteFile(dir / "talven.ini",
              "[Program]\nName=Sample Tool\nVersion=2.1\n[File]\n"
              "FilenameLength=" +
                  std::to_string(nameWidth) + "\n" + extraFileKeys +
                  "[CheckSum]\nBand=16\n[CheckFiles]\n" + list);
    std::string path = dir / "talven.ini";
    LoadSettings(session, path.c_str());
  }

  // One run as Execute makes it: exit code -1, then RunCheck. Every descriptor the run
  // opened is closed when it returns.
  ErrorCode Check() {
    window = RecordingWindow();
    session.exitCode = kExitPassed;
    int before = OpenDescriptorCount();
    ErrorCode code = RunCheck(session, &window, &summary);
    EXPECT_EQ(OpenDescriptorCount(), before) << "a descriptor was left open";
    return code;
  }

  // The report text, after checking the file's header and reversing its bytes here.
  std::string ReportText() {
    std::string bytes = ReadFile(session.config.resultPath);
    EXPECT_GE(bytes.size(), 16u);
    if (bytes.size() < 16) return {};
    std::string text(bytes.rbegin(), bytes.rend() - 16);
    uint32_t words[4];
    std::memcpy(words, bytes.data(), 16);
    EXPECT_EQ(words[0], text.size() + 1);
    EXPECT_EQ(words[1], 1u);
    EXPECT_EQ(words[2], 0u);
    EXPECT_EQ(words[3], 1u);
    return text;
  }

  static std::string Line(const std::string& name, Flags f) {
    std::string line = name;
    if (line.size() < 22) line.resize(22, ' ');
    return line + (f.size ? "  Fail     " : "  Pass     ") +
           (f.time ? "  Fail     " : "  Pass     ") + (f.sum ? "  Fail\n" : "  Pass\n");
  }

  // The expected report for the name width 22.
  static std::string Report(const std::vector<std::string>& lines, const std::string& total) {
    const std::string rule(53, '-');
    std::string text =
        "** Check the CheckData Files **\n\nProgram Name : Sample Tool\nVersion      : 2.1\n"
        "Check Date   : 2012-06-04 09:05:01\n" +
        rule + "\nFilename              File.Size  Date.Time  Check.Sum\n";
    for (const std::string& line : lines) text += line;
    return text + rule + "\nTotal        : " + total + "\n";
  }

  std::string StatusOf(const std::string& name) { return "Check the file. -> " + (dir / name); }

  std::string Closing(bool passed) {
    return std::string("Check is finished. ") +
           (passed ? "<< Integrity Check Passed >>" : "<< Integrity Check Failed >>") +
           "\nReport is in " + session.config.resultPath +
           ".  Press 'Browse' to view the report.";
  }

  void PatchTable(size_t offset, std::initializer_list<uint8_t> bytes) {
    std::string table = ReadFile(session.config.tablePath);
    ASSERT_LE(offset + bytes.size(), table.size());
    for (uint8_t b : bytes) table[offset++] = static_cast<char>(b);
    WriteFile(session.config.tablePath, table);
  }

  // Reads of the check table fail once `goodBytes` bytes have arrived.
  void FailTableReads(int64_t goodBytes) {
    faulty.Arm(FaultPlan(Op::kRead).AtByte(goodBytes).On(session.config.tablePath));
  }

  TempDir dir;
  TestPlatform platform;
  FaultPlatform faulty;
  RunHarness session;
  RecordingWindow window;
  CheckSummary summary;  // of the last Check()
};

// a.bin: three blocks of 16 (the last of 8 bytes); b.bin: exactly two blocks, its last
// byte 0; c.bin: one short block.
inline const std::vector<std::pair<std::string, std::string>> kThreeFiles = {
    {"a.bin", Bytes(40, 1, 7)},
    {"b.bin", Bytes(31, 3, 5) + std::string(1, '\0')},
    {"c.bin", Bytes(10, 200, 3)},
};

}  // namespace talven::testing
