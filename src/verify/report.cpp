#include "verify/report.h"

#include <cstdio>
#include <cstring>

#include "checktable/check_record.h"
#include "settings/session.h"
#include "messages/messages.h"
#include "platform/coding.h"
#include "platform/file_io.h"
#include "verify/run_check.h"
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

std::string FormatCheckDate(Session& session) {
  LocalDateTime now = session.platform.LocalNow();
  char text[64];
  std::snprintf(text, sizeof text, "%d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  return text;
}

ErrorCode BeginReport(Session& session, RunContext& context) {
  Platform& platform = session.platform;
  const std::string& path = session.settings.ResultPath;
  // The report never takes the place of the settings file or of the table being checked.
  if (SameFile(platform, path, session.settings.SettingsPath) ||
      SameFile(platform, path, session.settings.TablePath)) {
    return kErrOpenCheckResult;
  }
  context.resultFd = platform.CreateReplacement(path, &context.resultTemp);
  if (context.resultFd < 0) return kErrOpenCheckResult;
  context.report.emplace();
  ReportBuffer& report = *context.report;
  report.size[0] = report.time[0] = LoadMessage(session, kStrColumnPass);
  report.size[1] = report.time[1] = LoadMessage(session, kStrColumnFail);
  report.sums[0] = LoadMessage(session, kStrLastColumnPass);
  report.sums[1] = LoadMessage(session, kStrLastColumnFail);
  const RunSettings& s = session.settings;
  Append(context, LoadMessage(session, kStrReportTitle));
  Append(context, LoadMessage(session, kStrReportProgram) + s.ProgramName + "\n");
  Append(context, LoadMessage(session, kStrReportVersion) + s.ProgramVersion + "\n");
  Append(context, LoadMessage(session, kStrReportDate) + FormatCheckDate(session) + "\n");
  Append(context, WidenReportLine(LoadMessage(session, kStrReportRule), s.NameWidth, '-'));
  Append(context, WidenReportLine(LoadMessage(session, kStrReportHead), s.NameWidth, ' '));
  return kOk;
}

ErrorCode AppendReportLine(Session& session, RunContext& context, const CheckRecord& stored) {
  ReportBuffer& report = *context.report;
  const size_t length = std::strlen(stored.storedName);
  const auto width = static_cast<size_t>(session.settings.NameWidth);
  report.text.append(stored.storedName, length);
  if (length < width) report.text.append(width - length, ' ');
  report.text += report.size[context.sizeFlag != 0 ? 1 : 0];
  report.text += report.time[context.timeFlag != 0 ? 1 : 0];
  report.text += report.sums[context.sumFlag != 0 ? 1 : 0];
  report.textSize = static_cast<uint32_t>(report.text.size() + 1);
  return kOk;
}

ErrorCode FinishReport(Session& session, RunContext& context) {
  Append(context, WidenReportLine(LoadMessage(session, kStrReportRule), session.settings.NameWidth, '-'));
  std::string total;
  if (context.runState == 0) {
    total = LoadMessage(session, kStrTotalPass);
  } else if (context.runState >= 100) {
    total = ErrorText(session, static_cast<ErrorCode>(context.runState / 100));
  } else {
    total = LoadMessage(session, kStrTotalFail);
  }
  Append(context, LoadMessage(session, kStrReportTotal) + total + "\n");
  Platform& platform = session.platform;
  std::string bytes = EncodeReport(*context.report);
  context.report.reset();
  // On disk before the rename, so that a crash after it finds the new report whole.
  bool written = WriteFully(platform, context.resultFd, bytes.data(), bytes.size()) &&
                 platform.SyncFile(context.resultFd);
  bool closed = platform.Close(context.resultFd) == 0;
  context.resultFd = -1;
  // A report that is not on disk in full does not replace the previous one.
  if (!written || !closed ||
      !platform.RenameFile(context.resultTemp, session.settings.ResultPath)) {
    platform.Unlink(context.resultTemp);
    context.resultTemp.clear();
    return kErrOpenCheckResult;
  }
  context.resultTemp.clear();
  return kOk;
}

std::string EncodeReport(const ReportBuffer& report) {
  std::string bytes;
  bytes.reserve(kReportHeaderBytes + report.text.size());
  Put32(bytes, static_cast<uint32_t>(report.text.size() + 1));
  for (uint32_t word : report.headerWords) Put32(bytes, word);
  // The text last byte first, eight bytes at a time.
  const size_t n = report.text.size();
  bytes.resize(kReportHeaderBytes + n);
  const char* in = report.text.data();
  char* out = bytes.data() + kReportHeaderBytes;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, in + n - i - 8, sizeof word);
    word = __builtin_bswap64(word);
    std::memcpy(out + i, &word, sizeof word);
  }
  for (; i < n; ++i) out[i] = in[n - 1 - i];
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
