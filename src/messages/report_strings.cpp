#include "messages/report_strings.h"

#include "messages/messages.h"
#include "resources/string_ids.h"

namespace talven {

ReportStrings LoadReportStrings(Language language) {
  ReportStrings t;
  t.title = LoadMessage(language, kStrReportTitle);
  t.program = LoadMessage(language, kStrReportProgram);
  t.version = LoadMessage(language, kStrReportVersion);
  t.date = LoadMessage(language, kStrReportDate);
  t.rule = LoadMessage(language, kStrReportRule);
  t.head = LoadMessage(language, kStrReportHead);
  t.column[0] = LoadMessage(language, kStrColumnPass);
  t.column[1] = LoadMessage(language, kStrColumnFail);
  t.lastColumn[0] = LoadMessage(language, kStrLastColumnPass);
  t.lastColumn[1] = LoadMessage(language, kStrLastColumnFail);
  t.added = LoadMessage(language, kStrSummaryAdded);
  t.total = LoadMessage(language, kStrReportTotal);
  t.totalPass = LoadMessage(language, kStrTotalPass);
  t.totalFail = LoadMessage(language, kStrTotalFail);
  return t;
}

std::string NotCheckedText(Language language, int32_t count) {
  const std::string number = std::to_string(count);
  return FormatString(language, kStrSummaryNotChecked, &number, kMaxMessage).bytes;
}

}  // namespace talven
