#include "verify/run_check.h"

#include <cstring>
#include <memory>

#include "settings/session.h"
#include "checktable/fingerprint_pipeline.h"
#include "messages/messages.h"
#include "messages/window.h"
#include "platform/checkrun_abi.h"
#include "checktable/check_table.h"
#include "verify/report.h"
#include "resources/string_ids.h"

namespace talven {
namespace {

constexpr int64_t kSecondsFrom1601To1900 = 9435484800LL;
constexpr int64_t kToleranceMinutes = 1440;

// One checking run: where its texts go (the dialog's status line, or standard output and a
// summary), and the records, table and report it owns.
struct CheckRun {
  Session& session;
  Window* window;
  CheckSummary* summary;
  bool console;  // without a window: error paths and the summary for standard output
  CheckTableFile reader;
  CheckRecord stored;
  CheckRecord current;
  RunContext context;

  // Without a window, an error names the file it concerns on standard output; with one, the
  // status line keeps what it showed.
  void ShowPath(const std::string& path) {
    if (console) ShowErrorPath(session, nullptr, path);
  }

  // Abort A and B: the report is written with the error in its total line, the table
  // closed. The run's own error stands even when the report cannot be written as well.
  ErrorCode Abort(ErrorCode code) {
    context.runState = static_cast<int16_t>(code * 100);
    FinishReport(session, context);
    CloseCheckTable(session, reader);
    return code;
  }

  ErrorCode CheckRecords();
};

ErrorCode CheckRun::CheckRecords() {
  Platform& platform = session.platform;
  const RunSettings& settings = session.settings;

  // Settings that were not read in full may name another table or record layout: no
  // verdict is drawn from them.
  if (settings.unreadValues) {
    ShowPath(settings.SettingsNamed);
    return kErrSettingsFile;
  }
  if (ErrorCode code = OpenCheckTable(session, reader); code != kOk) {
    ShowPath(settings.TableNamed);
    return code;
  }
  if (ErrorCode code = BeginReport(session, context); code != kOk) {
    CloseCheckTable(session, reader);
    ShowPath(settings.ResultNamed);
    return code;
  }
  context.runState = 0;
  const auto count = static_cast<int16_t>(reader.header.count);
  // A table is checked only when it is exactly the records it announces, and at least one:
  // a count that reads negative or zero, a record cut short or bytes after the last record
  // mean a table no making run finished, and no file is checked against it.
  if (ErrorCode code = CheckTableExtent(session, reader); code != kOk) {
    ShowPath(settings.TableNamed);
    return Abort(code);
  }
  // The table is read on this thread, record by record; a record that cannot be read stops
  // the run when its turn comes, after every file before it.
  int32_t next = 0;
  auto source = [&](CheckRecord& tableRecord, CheckRecord& file, ErrorCode* code) {
    if (next >= count) return PipelineStep::kEnd;
    ++next;
    if (ErrorCode read = ReadCheckRecord(session, reader, tableRecord); read != kOk) {
      *code = read;
      return PipelineStep::kStop;
    }
    file.Clear();
    std::memcpy(file.fullPath, tableRecord.fullPath, sizeof file.fullPath);
    std::memcpy(file.storedName, tableRecord.storedName, sizeof file.storedName);
    return PipelineStep::kMeasure;
  };
  FingerprintPipeline pipeline(session, session.fingerprintWorkers, reader.header.blockSize,
                               stored, current, source);
  for (;;) {
    ErrorCode code = kOk;
    PipelineStep step = pipeline.Next(&code);
    if (step == PipelineStep::kEnd) break;
    if (step == PipelineStep::kStop) {
      ShowPath(settings.TableNamed);
      return Abort(code);
    }
    if (!console) {
      std::string path = current.fullPath;
      SetStatusText(session, window, kIdStatusLine, kStrChecking, &path);
    }
    code = pipeline.Measure();
    // Open when it was opened and measured here; a worker closes the files it measures.
    if (current.fd >= 0) platform.Close(current.fd);
    if (code != kOk) {
      ShowPath(ShownPath(current));
      stored.ReleaseSums();
      return Abort(code);
    }
    CompareRecords(stored, current, context, session);
    current.ReleaseSums();
    stored.ReleaseSums();
    if (context.sizeFlag != 0 || context.timeFlag != 0 || context.sumFlag != 0) {
      context.runState = 1;
      session.exitCode = kExitDiffers;
      summary->differing.push_back({stored.storedName, context.sizeFlag != 0,
                                    context.timeFlag != 0, context.sumFlag != 0});
    }
    ++summary->checked;
    AppendReportLine(session, context, stored);
  }
  ErrorCode written = FinishReport(session, context);
  CloseCheckTable(session, reader);
  // The verdict is known, but without its report the run did not finish: no verdict is
  // shown, and the caller reports the code.
  if (written != kOk) {
    ShowPath(settings.ResultNamed);
    return written;
  }

  if (window != nullptr) {
    window->SetItemText(kIdStatusLine, ClosingText(session, context.runState).display);
  }
  return kOk;
}

ErrorCode Check(Session& session, Window* window, CheckSummary* summary, bool console) {
  ProfileCache::RunScope snapshot(session.profiles);
  // The outside component brackets the run when a plain parameter was given; nothing in
  // the run depends on it.
  std::unique_ptr<CheckRunComponent> component;
  if (!session.plainParameter.empty()) {
    component = session.platform.CreateCheckRunComponent();
    if (component && component->Begin(TALVEN_CHECKRUN_ACCESS_NAME, 1) < 0) component.reset();
  }
  CheckSummary unused;
  *(summary != nullptr ? summary : &unused) = CheckSummary();
  CheckRun run{session, window, summary != nullptr ? summary : &unused, console, {}, {}, {}, {}};
  ErrorCode code = run.CheckRecords();
  run.summary->runState = run.context.runState;
  if (component) {
    component->End();
    component.reset();
  }
  return code;
}

}  // namespace

ErrorCode RunCheck(Session& session, Window* window, CheckSummary* summary) {
  return Check(session, window, summary, false);
}

ErrorCode RunWindowlessCheck(Session& session, CheckSummary* summary) {
  return Check(session, nullptr, summary, true);
}

ComposedText ClosingText(Session& session, int16_t runState) {
  std::string head =
      LoadMessage(session, kStrCheckFinished) + LoadMessage(session, runState == 0 ? kStrPassed : kStrFailed) + "\n";
  size_t room = kMaxStatusText > head.size() ? kMaxStatusText - head.size() : 0;
  ComposedText tail = FormatString(session, kStrReportIsIn, &session.settings.ResultPath, room);
  return {head + tail.bytes, ToDisplay(session, head) + tail.display};
}

ErrorCode CompareRecords(const CheckRecord& stored, const CheckRecord& current, RunContext& context,
                         Session& session) {
  context.sizeFlag = stored.size != current.size ? 1 : 0;
  context.timeFlag = FileTimesDiffer(session, stored.lastWrite, current.lastWrite) ? 1 : 0;
  if (stored.blockCount != current.blockCount) {
    context.sumFlag = 1;
  } else {
    context.sumFlag = 0;
    if (stored.blockCount != 0 && std::memcmp(stored.sums, current.sums, stored.blockCount) != 0) {
      context.sumFlag = 1;
    }
  }
  return kOk;
}

bool FileTimeSeconds(Session& session, FileTime time, int64_t* seconds) {
  // A FILETIME of 2^63 or more has no calendar form.
  if (time >= (FileTime{1} << 63)) return false;
  // The present offset may carry a time beyond the calendar (and past what 64 bits hold);
  // such a time has no calendar form either.
  int64_t shift = 0, local = 0;
  if (__builtin_mul_overflow(session.platform.UtcOffsetNow(), kFileTimeTicksPerSecond, &shift) ||
      __builtin_add_overflow(static_cast<int64_t>(time), shift, &local)) {
    return false;
  }
  // Before 1601 once the offset is applied: a year before 1900.
  if (local < 0) {
    *seconds = 0;
    return true;
  }
  int64_t whole = local / kFileTimeTicksPerSecond;  // milliseconds and below dropped
  // A calendar year before 1900 counts as 0 seconds. Every other time counts as its true
  // distance from 1970, also in the years 1900 to 1969 and after 3000, so that two times
  // compare by their real difference.
  *seconds = whole < kSecondsFrom1601To1900 ? 0 : whole - kSecondsFrom1601To1970;
  return true;
}

bool FileTimesDiffer(Session& session, FileTime stored, FileTime current) {
  if (stored == current) return false;
  int64_t storedSeconds = 0, currentSeconds = 0;
  // A time without a calendar form cannot be shown to match: it differs.
  if (!FileTimeSeconds(session, stored, &storedSeconds) ||
      !FileTimeSeconds(session, current, &currentSeconds)) {
    return true;
  }
  int64_t minutes = (currentSeconds - storedSeconds) / 60;
  if (minutes < 0) minutes = -minutes;
  int64_t bias = session.platform.DaylightBiasMinutes();
  if (bias < 0) bias = -bias;
  if (minutes == bias || minutes == 2 * bias) return false;
  return minutes > kToleranceMinutes;
}

}  // namespace talven
