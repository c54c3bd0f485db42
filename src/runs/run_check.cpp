#include "runs/run_check.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "checktable/check_table.h"
#include "checktable/measurement.h"
#include "settings/paths.h"
#include "settings/profile.h"
#include "checktable/fingerprint_pipeline.h"
#include "config/run_config.h"
#include "platform/checkrun_abi.h"
#include "resources/string_ids.h"
#include "runs/run_places.h"
#include "verify/report.h"

namespace talven {
namespace {

constexpr int64_t kSecondsFrom1601To1900 = 9435484800LL;
constexpr int64_t kToleranceMinutes = 1440;

// The names of a table's records, in table order, in one buffer.
class StoredNames {
 public:
  void Add(const char* name) {
    starts_.push_back(bytes_.size());
    bytes_.append(name);
  }
  size_t size() const { return starts_.size(); }
  std::string_view operator[](size_t i) const {
    const size_t end = i + 1 < starts_.size() ? starts_[i + 1] : bytes_.size();
    return std::string_view(bytes_).substr(starts_[i], end - starts_[i]);
  }

 private:
  std::string bytes_;
  std::vector<size_t> starts_;
};

// One checking run: the records, table and report it owns, and what it found.
struct CheckRun {
  CheckRun(Platform& p, const RunConfig& c, const RunOptions& o, RunObserver& obs)
      : platform(p), config(c), options(o), observer(obs), reader(p, c.tablePath, c.format.nameWidth) {}

  Platform& platform;
  const RunConfig& config;
  const RunOptions& options;
  RunObserver& observer;
  RunOutcome outcome;
  TableReader reader;
  Fingerprint stored;
  Measurement current;
  RunContext context;

  ErrorCode Stop(ErrorCode code, const std::string& path) {
    outcome.code = code;
    outcome.path = path;
    return code;
  }

  // Abort A and B: the report is written with the error in its total line, the table
  // closed. The run's own error stands even when the report cannot be written as well.
  ErrorCode Abort(ErrorCode code, const std::string& path) {
    context.runState = static_cast<int16_t>(code * 100);
    if (FinishReport(platform, config, context) == kOk) outcome.reportPath = config.resultPath;
    reader.Close();
    return Stop(code, path);
  }

  // The files of the table not compared when the run stops now.
  void CountNotChecked(int32_t count) {
    outcome.notChecked = count > outcome.checked ? count - outcome.checked : 0;
  }

  // Notes the names of the settings file's list that the table does not hold: entries
  // added to the list since the table was made, which no check measures.
  void FindUnlisted(const StoredNames& names);

  ErrorCode CheckRecords();
};

void CheckRun::FindUnlisted(const StoredNames& names) {
  // A list and a table made from it hold the same names in the same order: each entry is
  // first compared with the record of its place, and only names found elsewhere are looked
  // up, in a sorted copy made when the first one is.
  std::vector<std::string_view> sorted;
  char name[kNameBuffer];
  char path[kTextBuffer];
  for (size_t i = 0; i < config.entries.size(); ++i) {
    const std::string& listed = config.entries[i];
    // The name as a making run would store it: a plain name as it stands.
    std::string_view form = listed;
    if (IsCurrentDirectoryEntry(listed) || listed.size() >= kNameBuffer) {
      CopyProfileText(listed, name, kNameBuffer);
      if (!ResolveEntryPath(platform, config.settingsDirectory, name, path)) continue;
      form = name;
    }
    if (i < names.size() && names[i] == form) continue;
    if (sorted.empty()) {
      for (size_t k = 0; k < names.size(); ++k) sorted.push_back(names[k]);
      std::sort(sorted.begin(), sorted.end());
    }
    if (!std::binary_search(sorted.begin(), sorted.end(), form)) {
      outcome.unlisted.push_back(listed);
    }
  }
}

// A listed file that is gone, or has grown past the blocks a record carries, has changed as
// surely as one whose size differs: it is a difference of that file, and the check goes on.
// Any other failure (a file there but not readable) leaves the file's state unknown and
// stops the run.
FileState MissedState(const Measurement& file, ErrorCode code) {
  if (code == kErrOpenExe && file.path[0] != '\0' && file.openError.kind == Failure::kNotFound) {
    return FileState::kGone;
  }
  if (code == kErrGetExeInfo && file.pastBlockLimit) return FileState::kPastBlockLimit;
  if (code == kErrGetExeInfo && file.lengthUnknown) return FileState::kLengthUnknown;
  return FileState::kMeasured;
}

ErrorCode CheckRun::CheckRecords() {
  // Settings that were not read in full may name another table or record layout: no
  // verdict is drawn from them.
  if (config.unreadValues) return Stop(kErrSettingsFile, config.settingsNamed);
  // The baseline is only as good as who may change it: the settings file and the table
  // must be this user's or root's, in folders no one else may change, and the report is
  // written only where no one else can redirect it.
  if (!PlaceAllowed(platform, config.settingsPath, PlaceUse::kRead, kErrSettingsFile, &outcome) ||
      !PlaceAllowed(platform, config.tablePath, PlaceUse::kRead, kErrOpenCheckTable, &outcome) ||
      !PlaceAllowed(platform, config.resultPath, PlaceUse::kWrite, kErrOpenCheckResult, &outcome)) {
    return outcome.code;
  }
  if (ErrorCode code = reader.Open(); code != kOk) {
    return Stop(code, config.tableNamed);
  }
  if (ErrorCode code = BeginReport(platform, config, context); code != kOk) {
    reader.Close();
    return Stop(code, config.resultNamed);
  }
  context.runState = 0;
  const auto count = static_cast<int16_t>(reader.header().count);
  ReserveReportLines(config, context, count);
  // A table is checked only when it is exactly the records it announces, and at least one:
  // a count that reads negative or zero, a record cut short or bytes after the last record
  // mean a table no making run finished, and no file is checked against it.
  if (ErrorCode code = reader.CheckExtent(); code != kOk) {
    CountNotChecked(count);
    return Abort(code, config.tableNamed);
  }
  // The table is read on this thread, record by record; a record that cannot be read stops
  // the run when its turn comes, after every file before it.
  int32_t next = 0;
  StoredNames storedNames;
  auto source = [&](Fingerprint& tableRecord, Measurement& file, ErrorCode* code) {
    if (next >= count) return PipelineStep::kEnd;
    ++next;
    if (ErrorCode read = reader.Next(&tableRecord); read != kOk) {
      *code = read;
      return PipelineStep::kStop;
    }
    file.Clear();
    file.fingerprint.name = tableRecord.name;
    if (!config.entries.empty()) storedNames.Add(tableRecord.Name());
    // A plain name's path is joined where its file is measured (JoinPlainEntryPath below).
    if (!IsPlainEntryName(tableRecord.Name())) {
      ResolveStoredName(platform, config.settingsDirectory, tableRecord.Name(), file.path);
    }
    return PipelineStep::kMeasure;
  };
  auto prepare = [this](Measurement& file) {
    JoinPlainEntryPath(config.settingsDirectory, file.fingerprint.Name(), file.path);
  };
  FingerprintPipeline pipeline(
      platform, {options.workers, reader.format().blockSize, config.localFileTime, count},
      stored, current, source, prepare);
  // The report never takes the place of a listed file.
  OutputFiles outputs;
  outputs.Add(platform, config.resultPath, kErrOpenCheckResult);
  // Kept from file to file, so that their texts are not made anew for each.
  std::string path;
  CheckedFile file;
  for (;;) {
    ErrorCode code = kOk;
    PipelineStep step = pipeline.Next(&code);
    if (step == PipelineStep::kEnd) {
      FindUnlisted(storedNames);
      break;
    }
    if (step == PipelineStep::kStop) {
      CountNotChecked(count);
      return Abort(code, config.tableNamed);
    }
    // A cancel stops the run before the next file: the new report is dropped, and the
    // one of an earlier run stays.
    if (options.Cancelled()) {
      CountNotChecked(count);
      AbandonReport(platform, context);
      reader.Close();
      return Stop(kErrCancelled, {});
    }
    path.assign(current.path);
    observer.OnProgress(outcome.checked + 1, count);
    observer.OnStatus(kStrChecking, &path);
    code = pipeline.Measure();
    ErrorCode outputCode = kOk;
    std::string outputPath;
    if ((code == kOk || current.openError.kind == Failure::kNotFound) &&
        outputs.Names(current, &outputCode, &outputPath)) {
      CountNotChecked(count);
      AbandonReport(platform, context);
      reader.Close();
      outcome.refusal = Refusal::kListedFile;
      return Stop(outputCode, outputPath);
    }
    file.name.assign(stored.Name());
    file.state = FileState::kMeasured;
    file.neededBlockSize = 0;
    if (code == kOk) {
      CompareRecords(platform, stored, current.fingerprint, context);
    } else {
      file.state = MissedState(current, code);
      if (file.state == FileState::kMeasured) {
        if (code == kErrOpenExe) outcome.openError = current.openError;
        CountNotChecked(count);
        return Abort(code, ShownPath(current));
      }
      if (file.state == FileState::kPastBlockLimit) {
        file.neededBlockSize = BlockSizeNeeded(current.opened.length);
      }
      context.sizeFlag = context.timeFlag = context.sumFlag = 1;
      // Bytes where the length said none: its size and sums differ, its time is known.
      if (file.state == FileState::kLengthUnknown) {
        context.timeFlag =
            FileTimesDiffer(platform, stored.lastWrite, current.fingerprint.lastWrite) ? 1 : 0;
      }
    }
    current.fingerprint.sums.clear();
    file.size = context.sizeFlag != 0;
    file.time = context.timeFlag != 0;
    file.sums = context.sumFlag != 0;
    if (file.size || file.time || file.sums) {
      context.runState = 1;
      outcome.verdict = Verdict::kFailed;
      outcome.differing.push_back(file);
    }
    ++outcome.checked;
    AppendReportLine(config, context, stored);
    observer.OnFileChecked(file);
  }
  ErrorCode written = FinishReport(platform, config, context);
  reader.Close();
  // The verdict is known, but without its report the run did not finish: no verdict is
  // shown, and the caller reports the code.
  if (written != kOk) return Stop(written, config.resultNamed);
  outcome.reportPath = config.resultPath;
  if (outcome.verdict == Verdict::kNone) outcome.verdict = Verdict::kPassed;
  return kOk;
}

}  // namespace

RunOutcome RunCheck(Platform& platform, const RunConfig& config, const RunOptions& options,
                    RunObserver& observer) {
  // The outside component brackets the run when a plain parameter was given; nothing in
  // the run depends on it.
  std::unique_ptr<CheckRunComponent> component;
  if (options.checkRunComponent) {
    component = platform.CreateCheckRunComponent();
    if (component && component->Begin(TALVEN_CHECKRUN_ACCESS_NAME, 1) < 0) component.reset();
  }
  CheckRun run(platform, config, options, observer);
  run.CheckRecords();
  run.outcome.runState = run.context.runState;
  if (component) {
    component->End();
    component.reset();
  }
  return std::move(run.outcome);
}

void CompareRecords(Platform& platform, const Fingerprint& stored, const Fingerprint& current,
                    RunContext& context) {
  context.sizeFlag = stored.size != current.size ? 1 : 0;
  context.timeFlag = FileTimesDiffer(platform, stored.lastWrite, current.lastWrite) ? 1 : 0;
  // A different block count is a difference of the sums as well.
  context.sumFlag = stored.sums != current.sums ? 1 : 0;
}


bool FileTimeSeconds(Platform& platform, FileTime time, int64_t* seconds) {
  // A FILETIME of 2^63 or more has no calendar form.
  if (time >= (FileTime{1} << 63)) return false;
  // The present offset may carry a time beyond the calendar (and past what 64 bits hold);
  // such a time has no calendar form either.
  int64_t shift = 0, local = 0;
  if (__builtin_mul_overflow(platform.UtcOffsetNow(), kFileTimeTicksPerSecond, &shift) ||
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

bool FileTimesDiffer(Platform& platform, FileTime stored, FileTime current) {
  if (stored == current) return false;
  int64_t storedSeconds = 0, currentSeconds = 0;
  // A time without a calendar form cannot be shown to match: it differs.
  if (!FileTimeSeconds(platform, stored, &storedSeconds) ||
      !FileTimeSeconds(platform, current, &currentSeconds)) {
    return true;
  }
  int64_t minutes = (currentSeconds - storedSeconds) / 60;
  if (minutes < 0) minutes = -minutes;
  int64_t bias = platform.DaylightBiasMinutes();
  if (bias < 0) bias = -bias;
  if (minutes == bias || minutes == 2 * bias) return false;
  return minutes > kToleranceMinutes;
}

}  // namespace talven
