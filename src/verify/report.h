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
#include <string>
#include <string_view>

#include "messages/report_strings.h"
#include "platform/file_io.h"
#include "resources/error_code.h"
#include "verify/comparison.h"

namespace talven {

class Platform;
struct RunConfig;

constexpr size_t kReportHeaderBytes = 16;
// The column heads and the rule are laid out for a name column of this many bytes.
constexpr size_t kReportNameColumn = 22;

// Writes one check's report: Begin starts a new check-result file beside ResultPath, under
// a name of its own, and composes the head; AddLine adds one file's line; Finish adds the
// closing rule and the total line, writes the file and puts it at ResultPath. A report
// begun and not finished is abandoned when the writer goes (or by Abandon): its file is
// removed, and whatever stands at ResultPath stays as it was.
class ReportWriter {
 public:
  ReportWriter(Platform& platform, const RunConfig& config);
  ~ReportWriter() { Abandon(); }
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // kOk, or kErrOpenCheckResult when the file cannot be created, or when ResultPath names
  // the settings file, the check table, or something that is not a regular file this
  // process may write (nothing is composed then, and nothing at ResultPath changes). A
  // second Begin starts over.
  ErrorCode Begin();
  // Makes room for the lines of that many files, so that a long report is not copied as it
  // grows.
  void Reserve(int32_t files);
  // Adds the line of the file of that stored name, its columns as compared.
  void AddLine(std::string_view name, const Comparison& comparison);
  // Adds the line of a file that a walked folder holds and the table does not, after the
  // table's lines: "Added: <name>" in the name column, and every column failed.
  void AddAddedLine(const std::string& name);
  // Adds the closing rule and the total line, writes the file, closes it and renames it onto
  // ResultPath. kOk, or kErrOpenCheckResult when any of that fails: the new report is then
  // removed and the one of an earlier run stays as it was.
  ErrorCode Finish(const Total& total);
  // Drops the report begun: its file is closed and removed.
  void Abandon();
  // Whether a report is begun and neither finished nor abandoned.
  bool open() const { return result_.pending(); }
  // The text composed so far, in reading order.
  const std::string& text() const { return text_; }

 private:
  void Append(const std::string& piece) { text_ += piece; }

  Platform& platform_;
  const RunConfig& config_;
  Replacement result_;  // the new check-result file, from Begin until Finish or Abandon
  std::string text_;    // the report text composed so far
  // The report's texts in its language, loaded once when the report is begun.
  ReportStrings texts_;
};

// Widens a rule or the column head to a name width: from byte 22 on, the line moves right
// and the gap is filled with fill. A narrower width leaves the line as it is.
std::string WidenReportLine(std::string line, int32_t nameWidth, char fill);

// The present local date and time as "%d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d".
std::string FormatCheckDate(Platform& platform);

// A report's text and the header words after its size, as the file holds them.
struct ReportBuffer {
  std::string text;
  uint32_t headerWords[3] = {1, 0, 1};
};

// The file bytes of a report, made in the text's own room: the one place, with
// DecodeReport, that knows the report's bytes.
std::string EncodeReport(ReportBuffer report);

// Reads a check-result file's bytes back into its text in reading order. Returns false,
// with a reason in *error (in language, the platform's text encoding), when the bytes are
// not a check result.
bool DecodeReport(const std::string& bytes, std::string* text, std::string* error,
                  Language language = Language::kEnglish);

}  // namespace talven
