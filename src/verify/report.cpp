/*
 * Composes a check's report as plain text in memory and turns it into the stored byte form only at
 * the end. Begin must succeed first, because it opens the replacement file and loads the texts
 * that the line and total calls draw on. Lines then gather in text_ in the order they are added,
 * and Finish hands that text to EncodeReport and writes the result in one piece. DecodeReport
 * undoes the encoding and needs no writer.
 */
#include "verify/report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "checktable/table_format.h"
#include "config/run_config.h"
#include "messages/messages.h"
#include "messages/report_strings.h"
#include "platform/coding.h"
#include "platform/file_io.h"
#include "resources/string_ids.h"

namespace talven {
namespace {

void Put32(std::string& out, uint32_t v) {
  uint8_t bytes[4];
  EncodeFixed32(bytes, v);
  out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}  // namespace

// The fill goes in ahead of byte 22, so the later columns move right together: a width of 30
// inserts 8 characters. The width test also keeps the unsigned subtraction from wrapping, and a
// line shorter than 22 bytes comes back unchanged.
std::string WidenReportLine(std::string line, int32_t nameWidth, char fill) {
  if (nameWidth > static_cast<int32_t>(kReportNameColumn) && line.size() >= kReportNameColumn) {
    line.insert(kReportNameColumn, static_cast<size_t>(nameWidth) - kReportNameColumn, fill);
  }
  return line;
}

std::string FormatCheckDate(Platform& platform) {
  LocalDateTime now = platform.LocalNow();
  char text[64];
  std::snprintf(text, sizeof text, "%d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  return text;
}

ReportWriter::ReportWriter(Platform& platform, const RunConfig& config)
    : platform_(platform), config_(config) {}

ErrorCode ReportWriter::Begin() {
  // Clears the text and drops the file of an earlier Begin, so the refusals below leave nothing
  // pending.
  Abandon();
  const std::string& path = config_.resultPath;
  // The report never takes the place of the settings file or of the table being checked.
  if (SameFile(platform_, path, config_.settingsPath) ||
      SameFile(platform_, path, config_.tablePath)) {
    return kErrOpenCheckResult;
  }
  if (!result_.Begin(platform_, path).ok()) {
    return kErrOpenCheckResult;
  }
  const int32_t width = config_.format.nameWidth;
  texts_ = LoadReportStrings(config_.language);
  Append(texts_.title);
  Append(texts_.program + config_.programName + "\n");
  Append(texts_.version + config_.programVersion + "\n");
  Append(texts_.date + FormatCheckDate(platform_) + "\n");
  Append(WidenReportLine(texts_.rule, width, '-'));
  Append(WidenReportLine(texts_.head, width, ' '));
  return kOk;
}

void ReportWriter::AddLine(std::string_view name, const Comparison& comparison) {
  const auto width = static_cast<size_t>(config_.format.nameWidth);
  text_.append(name);
  // A name longer than the column is kept whole and pushes its verdicts to the right; without this
  // test the subtraction would wrap.
  if (name.size() < width) text_.append(width - name.size(), ' ');
  // Index 0 holds the text for a match, index 1 the one for a difference.
  text_ += texts_.column[comparison.size ? 1 : 0];
  text_ += texts_.column[comparison.time ? 1 : 0];
  text_ += texts_.lastColumn[comparison.sums ? 1 : 0];
}

void ReportWriter::AddAddedLine(const std::string& name) {
  std::string column = texts_.added;
  // Plain replacement rather than printf formatting, so a percent sign in a file name stays as it
  // is.
  if (size_t at = column.find("%s"); at != std::string::npos) column.replace(at, 2, name);
  AddLine(column, Comparison{true, true, true});
}

void ReportWriter::Reserve(int32_t files) {
  auto longer = [](const std::string (&texts)[2]) {
    return std::max(texts[0].size(), texts[1].size());
  };
  // Takes the longer text of each pair, so the estimate covers a line whatever its verdicts,
  // provided its name fits the column.
  const size_t line = static_cast<size_t>(config_.format.nameWidth) +
                      2 * longer(texts_.column) + longer(texts_.lastColumn);
  // The closing rule and total line, and the header that EncodeReport puts in front.
  constexpr size_t kClosingRoom = 1024;
  if (files > 0) {
    text_.reserve(text_.size() + static_cast<size_t>(files) * line + kClosingRoom +
                  kReportHeaderBytes);
  }
}

ErrorCode ReportWriter::Finish(const Total& total) {
  Append(WidenReportLine(texts_.rule, config_.format.nameWidth, '-'));
  std::string verdict;
  switch (total.kind) {
    case Total::Kind::kPassed:
      verdict = texts_.totalPass;
      break;
    case Total::Kind::kDiffers:
      verdict = texts_.totalFail;
      break;
    case Total::Kind::kStopped:
      verdict = ErrorText(config_.language, total.code);
      break;
  }
  // A check that went through its table but could not read some files names the error of
  // the first and how many there were.
  if (total.notChecked > 0 && total.kind == Total::Kind::kDiffers) {
    verdict += " " + ErrorText(config_.language, total.code);
  }
  if (total.notChecked > 0) verdict += " " + NotCheckedText(config_.language, total.notChecked);
  Append(texts_.total + verdict + "\n");
  ReportBuffer report;
  report.text = std::move(text_);
  // A moved-from string has unspecified contents, so it is emptied explicitly.
  text_.clear();
  std::string bytes = EncodeReport(std::move(report));
  // A report that is not on disk in full does not replace the previous one.
  Status committed = result_.Write(bytes);
  // Commit runs only after a complete write; otherwise the write's error is kept and decides the
  // return value.
  committed = committed.ok() ? result_.Commit() : committed;
  result_.Abandon();
  return committed.ok() ? kOk : kErrOpenCheckResult;
}

void ReportWriter::Abandon() {
  text_.clear();
  result_.Abandon();
}

std::string EncodeReport(ReportBuffer report) {
  // The text last byte first, eight bytes from each end at a time, in place.
  std::string bytes = std::move(report.text);
  char* text = bytes.data();
  size_t front = 0, back = bytes.size();
  // Both words are loaded before either is stored, and 16 remaining bytes keep them from
  // overlapping. With 20 bytes, one pass swaps the outer eight at each end and std::reverse turns
  // the middle four.
  for (; back - front >= 16; front += 8, back -= 8) {
    uint64_t first, last;
    std::memcpy(&first, text + front, sizeof first);
    std::memcpy(&last, text + back - 8, sizeof last);
    first = __builtin_bswap64(first);
    last = __builtin_bswap64(last);
    std::memcpy(text + front, &last, sizeof last);
    std::memcpy(text + back - 8, &first, sizeof first);
  }
  std::reverse(text + front, text + back);
  std::string header;
  Put32(header, static_cast<uint32_t>(bytes.size() + 1));
  for (uint32_t word : report.headerWords) Put32(header, word);
  // Inserted after the reversal, so the header itself stays in forward order.
  bytes.insert(0, header);
  return bytes;
}

bool DecodeReport(const std::string& bytes, std::string* text, std::string* error,
                  Language language) {
  if (bytes.size() < kReportHeaderBytes) {
    const std::string size = std::to_string(bytes.size());
    *error = FormatString(language, kStrViewTooShort, &size, kMaxStatusText).display;
    return false;
  }
  uint32_t textSize = DecodeFixed32(reinterpret_cast<const uint8_t*>(bytes.data()));
  // The stored size counts one byte more than the text, hence 15 rather than 16: a 5-byte text
  // stores 6 and makes a file of 21 bytes. The other header words are not examined.
  if (static_cast<uint64_t>(textSize) + 15 != bytes.size()) {
    *error = FormatString(language, kStrViewNotAReport, nullptr, kMaxStatusText).display;
    return false;
  }
  // Reading backwards and stopping 16 bytes before the start restores the text and leaves out the
  // header; a file of just the header with size 1 gives an empty text.
  text->assign(bytes.rbegin(), bytes.rend() - kReportHeaderBytes);
  return true;
}

}  // namespace talven
