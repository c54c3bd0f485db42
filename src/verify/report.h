// The check-result report.
//
// The file holds a 16-byte header and then the report text stored last byte first:
//   offset 0   text size  uint32  length of the text + 1
//   offset 4   1          uint32
//   offset 8   0          uint32
//   offset 12  1          uint32
//   offset 16  the text's bytes in reverse order, without a terminating NUL
// The text is in the code page of the string table's language, each line ending in "\n".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_io.h"
#include "resources/error_code.h"

namespace talven {

class Platform;
struct Fingerprint;
struct RunConfig;

constexpr size_t kReportHeaderBytes = 16;
// The column heads and the rule are laid out for a name column of this many bytes.
constexpr size_t kReportNameColumn = 22;

// The report under construction, from BeginReport to FinishReport.
struct ReportBuffer {
  uint32_t textSize = 1;  // length of the text + 1
  uint32_t headerWords[3] = {1, 0, 1};
  std::string text;
  // The texts of a file line's three columns, [0] passed and [1] failed, loaded once when
  // the report is begun.
  std::string size[2];
  std::string time[2];
  std::string sums[2];
};

// The record of one checking run, shared with the report.
struct RunContext {
  Replacement result;      // the new check-result file, from BeginReport to FinishReport
  int16_t runState = 0;    // 0 passed, 1 a file differs, ErrorCode * 100 stopped on that code
  // The CompareFlags of the file compared last: 1 where it differs.
  int16_t sizeFlag = 0;
  int16_t timeFlag = 0;
  int16_t sumFlag = 0;
  // The report under construction, from BeginReport to FinishReport.
  std::optional<ReportBuffer> report;
};

// Starts a new check-result file beside ResultPath, under a name of its own, and composes
// the report head. kOk, or kErrOpenCheckResult when it cannot be created, or when ResultPath
// names the settings
// file, the check table, or something that is not a regular file this process may write
// (nothing is composed then, and nothing at ResultPath changes).
ErrorCode BeginReport(Platform& platform, const RunConfig& config, RunContext& context);
// Adds one file's line from its stored name and the CompareFlags.
void AppendReportLine(const RunConfig& config, RunContext& context, const Fingerprint& stored);
// Adds the closing rule and the total line, writes the file, closes it and renames it onto
// ResultPath. kOk, or kErrOpenCheckResult when any of that fails: the new report is then
// removed and the one
// of an earlier run stays as it was.
ErrorCode FinishReport(Platform& platform, const RunConfig& config, RunContext& context);

// Drops the report begun by BeginReport: its file is closed and removed, and whatever stands
// at ResultPath stays as it was.
void AbandonReport(Platform& platform, RunContext& context);

// Widens a rule or the column head to a name width: from byte 22 on, the line moves right
// and the gap is filled with fill. A narrower width leaves the line as it is.
std::string WidenReportLine(std::string line, int32_t nameWidth, char fill);

// The present local date and time as "%d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d".
std::string FormatCheckDate(Platform& platform);

// Makes room in the report for the lines of that many files, so that a long report is not
// copied as it grows.
void ReserveReportLines(const RunConfig& config, RunContext& context, int32_t files);

// The file bytes of a finished report text, made in the text's own room.
std::string EncodeReport(ReportBuffer report);

// Reads a check-result file's bytes back into its text in reading order. Returns false,
// with a reason in *error, when the bytes are not a check result.
bool DecodeReport(const std::string& bytes, std::string* text, std::string* error);

}  // namespace talven
