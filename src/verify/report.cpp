#include "verify/report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "checktable/table_format.h"
#include "config/run_config.h"
#include "messages/messages.h"
#include "platform/coding.h"
#include "platform/file_io.h"
#include "resources/string_ids.h"

namespace talven {
namespace {

void Append(RunContext& context, const std::string& piece) {
  ReportBuffer& report = *context.report;
  report.text += piece;
  report.textSize = static_cast<uint32_t>(report.text.size() + 1);
}

void Put32(std::string& out, uint32_t v) {
  uint8_t bytes[4];
  EncodeFixed32(bytes, v);
  out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}  // namespace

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

ErrorCode BeginReport(Platform& platform, const RunConfig& config, RunContext& context) {
  const std::string& path = config.resultPath;
  // The report never takes the place of the settings file or of the table being checked.
  if (SameFile(platform, path, config.settingsPath) ||
      SameFile(platform, path, config.tablePath)) {
    return kErrOpenCheckResult;
  }
  if (!context.result.Begin(platform, path).ok()) {
    return kErrOpenCheckResult;
  }
  context.report.emplace();
  ReportBuffer& report = *context.report;
  const Language language = config.language;
  const int32_t width = config.format.nameWidth;
  report.size[0] = report.time[0] = LoadMessage(language, kStrColumnPass);
  report.size[1] = report.time[1] = LoadMessage(language, kStrColumnFail);
  report.sums[0] = LoadMessage(language, kStrLastColumnPass);
  report.sums[1] = LoadMessage(language, kStrLastColumnFail);
  Append(context, LoadMessage(language, kStrReportTitle));
  Append(context, LoadMessage(language, kStrReportProgram) + config.programName + "\n");
  Append(context, LoadMessage(language, kStrReportVersion) + config.programVersion + "\n");
  Append(context, LoadMessage(language, kStrReportDate) + FormatCheckDate(platform) + "\n");
  Append(context, WidenReportLine(LoadMessage(language, kStrReportRule), width, '-'));
  Append(context, WidenReportLine(LoadMessage(language, kStrReportHead), width, ' '));
  return kOk;
}

void AppendReportLine(const RunConfig& config, RunContext& context, const Fingerprint& stored) {
  ReportBuffer& report = *context.report;
  const size_t length = std::strlen(stored.Name());
  const auto width = static_cast<size_t>(config.format.nameWidth);
  report.text.append(stored.Name(), length);
  if (length < width) report.text.append(width - length, ' ');
  report.text += report.size[context.sizeFlag != 0 ? 1 : 0];
  report.text += report.time[context.timeFlag != 0 ? 1 : 0];
  report.text += report.sums[context.sumFlag != 0 ? 1 : 0];
  report.textSize = static_cast<uint32_t>(report.text.size() + 1);
}

void ReserveReportLines(const RunConfig& config, RunContext& context, int32_t files) {
  ReportBuffer& report = *context.report;
  auto longer = [](const std::string (&texts)[2]) {
    return std::max(texts[0].size(), texts[1].size());
  };
  const size_t line = static_cast<size_t>(config.format.nameWidth) + longer(report.size) +
                      longer(report.time) + longer(report.sums);
  // The closing rule and total line, and the header that EncodeReport puts in front.
  constexpr size_t kClosingRoom = 1024;
  if (files > 0) {
    report.text.reserve(report.text.size() + static_cast<size_t>(files) * line + kClosingRoom +
                        kReportHeaderBytes);
  }
}

ErrorCode FinishReport(Platform& /*platform*/, const RunConfig& config, RunContext& context) {
  const Language language = config.language;
  Append(context,
         WidenReportLine(LoadMessage(language, kStrReportRule), config.format.nameWidth, '-'));
  std::string total;
  if (context.runState == 0) {
    total = LoadMessage(language, kStrTotalPass);
  } else if (context.runState >= 100) {
    total = ErrorText(language, static_cast<ErrorCode>(context.runState / 100));
  } else {
    total = LoadMessage(language, kStrTotalFail);
  }
  Append(context, LoadMessage(language, kStrReportTotal) + total + "\n");
  std::string bytes = EncodeReport(std::move(*context.report));
  context.report.reset();
  // A report that is not on disk in full does not replace the previous one.
  Status committed = context.result.Write(bytes);
  committed = committed.ok() ? context.result.Commit() : committed;
  context.result.Abandon();
  return committed.ok() ? kOk : kErrOpenCheckResult;
}

void AbandonReport(Platform& /*platform*/, RunContext& context) {
  context.report.reset();
  context.result.Abandon();
}

std::string EncodeReport(ReportBuffer report) {
  // The text last byte first, eight bytes from each end at a time, in place.
  std::string bytes = std::move(report.text);
  char* text = bytes.data();
  size_t front = 0, back = bytes.size();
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
  bytes.insert(0, header);
  return bytes;
}

bool DecodeReport(const std::string& bytes, std::string* text, std::string* error) {
  if (bytes.size() < kReportHeaderBytes) {
    *error = "the file is too short to be a check result (" + std::to_string(bytes.size()) +
             " bytes; a check result has a 16-byte header)";
    return false;
  }
  uint32_t textSize = DecodeFixed32(reinterpret_cast<const uint8_t*>(bytes.data()));
  if (static_cast<uint64_t>(textSize) + 15 != bytes.size()) {
    *error = "the file is not a check result: its first word is " + std::to_string(textSize) +
             ", where a check result of " + std::to_string(bytes.size()) + " bytes holds " +
             std::to_string(bytes.size() - 15) + " (its size minus 15)";
    return false;
  }
  text->assign(bytes.rbegin(), bytes.rend() - kReportHeaderBytes);
  return true;
}

}  // namespace talven
