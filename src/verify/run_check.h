// The verification run: measure every file of the check table again and compare.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <optional>

#include "resources/error_code.h"
#include "messages/messages.h"
#include "platform/platform.h"
#include "verify/report.h"

namespace talven {

struct Session;
struct CheckRecord;
class Window;

// What a check found, for a caller that reports it in its own way: how the run ended, how
// many files were compared, and each one that differs with what differs.
struct CheckedFile {
  std::string name;  // the stored name, as the report shows it
  bool size = false;
  bool time = false;
  bool sums = false;
};
struct CheckSummary {
  int16_t runState = 0;  // as RunContext::runState at the end of the run
  int32_t checked = 0;
  std::vector<CheckedFile> differing;
};

// The record of one checking run, shared with the report.
struct RunContext {
  int resultFd = -1;       // the open check-result file, or -1
  std::string resultTemp;  // its name until it is renamed onto ResultPath
  int16_t runState = 0;    // 0 passed, 1 a file differs, ErrorCode * 100 stopped on that code
  // The CompareFlags of the file compared last: 1 where it differs.
  int16_t sizeFlag = 0;
  int16_t timeFlag = 0;
  int16_t sumFlag = 0;
  // The report under construction, from BeginReport to FinishReport.
  std::optional<ReportBuffer> report;
};

// Checks every record of the table. Returns kOk when the run went through every record
// (whether the files passed is told by summary->runState, the report and the exit code),
// else the ErrorCode that stopped it, for the caller to show; kErrSettingsFile before
// anything is opened when the settings were not read in full (RunSettings::unreadValues).
// Writes the status line of window
// (none: nothing is shown) and sets the exit code to -2 as soon as a file differs.
ErrorCode RunCheck(Session& session, Window* window, CheckSummary* summary = nullptr);

// The check without a window, for the command line: the same run as RunCheck, but no
// status text is shown; when the run stops, "Error :" and the path concerned go to
// standard output. What the run found goes into *summary, for the caller to print.
ErrorCode RunWindowlessCheck(Session& session, CheckSummary* summary);

// The closing text of a finished check: "Check is finished. " and the verdict, a line
// break and the report sentence, at most 305 bytes (a long result path is shortened).
// Bytes of the string table's code page and UTF-8 for a person.
ComposedText ClosingText(Session& session, int16_t runState);

// Sets the three CompareFlags of context from the stored and the current record. Always 0.
ErrorCode CompareRecords(const CheckRecord& stored, const CheckRecord& current, RunContext& context,
                         Session& session);

// True when two last-write times count as different: more than a day apart, once both are
// cut to the whole second, unless the distance is exactly once or twice the zone's
// daylight bias.
bool FileTimesDiffer(Session& session, FileTime stored, FileTime current);

// The whole seconds that FileTimesDiffer compares for one time: the local calendar time
// read as standard time. Returns false for a time that has no calendar form (a FILETIME
// of 2^63 or more, or one that the local offset moves outside the calendar).
bool FileTimeSeconds(Session& session, FileTime time, int64_t* seconds);

}  // namespace talven
