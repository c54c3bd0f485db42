#include "runs/run_check.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "checktable/check_table.h"
#include "checktable/measurement.h"
#include "checktable/seal_format.h"
#include "platform/file_io.h"
#include "settings/paths.h"
#include "settings/profile.h"
#include "checktable/fingerprint_pipeline.h"
#include "config/run_config.h"
#include "listing/folder_walk.h"
#include "platform/checkrun_abi.h"
#include "runs/run_places.h"
#include "verify/report.h"

namespace talven {
namespace {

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
      : platform(p),
        config(c),
        options(o),
        observer(obs),
        reader(p, c.tablePath, c.format.nameWidth),
        report(p, c) {}

  Platform& platform;
  const RunConfig& config;
  const RunOptions& options;
  RunObserver& observer;
  RunOutcome outcome;
  TableReader reader;
  ReportWriter report;
  Fingerprint stored;
  Measurement current;
  // The records of the table, and the count of them it announces.
  int32_t count = 0;
  // Kept from file to file, so that its name is not made anew for each.
  CheckedFile file;
  // Where the settings ask for digests: the seal's records, one for each of the table's.
  bool sealed = false;
  std::vector<SealRecord> seal;
  // The run stopped because the seal names another file than the table's record.
  bool sealMismatch = false;

  ErrorCode Stop(ErrorCode code, const std::string& path) {
    outcome.code = code;
    outcome.path = path;
    return code;
  }

  // Abort A and B: the report is written with the error in its total line, the table
  // closed. The run's own error stands even when the report cannot be written as well.
  ErrorCode Abort(ErrorCode code, const std::string& path) {
    CountNotChecked();
    outcome.total = Total::Stopped(code);
    if (report.Finish(outcome.total) == kOk) outcome.reportPath = config.resultPath;
    reader.Close();
    return Stop(code, path);
  }

  // A stop that writes no report: the new one is dropped, and the one of an earlier run
  // stays.
  ErrorCode Drop(ErrorCode code, const std::string& path) {
    CountNotChecked();
    report.Abandon();
    reader.Close();
    return Stop(code, path);
  }

  // The files of the table not compared when the run stops now.
  void CountNotChecked() {
    outcome.notChecked = count > outcome.checked ? count - outcome.checked : 0;
  }

  // Notes the names of the settings file's list that the table does not hold: entries
  // added to the list since the table was made, which this check did not measure.
  void FindUnlisted(const StoredNames& names);
  // Where the settings name the folders the list was made from ([Folders]): walks them and
  // adds a line for each file there that the table does not hold (tablePaths, the paths
  // its records were opened by). Each one differs; a folder that cannot be walked (gone, no
  // folder now, unreadable) is not checked, as a file that cannot be read is not.
  void FindAdded(const std::unordered_set<std::string>& tablePaths);

  // The checks before the first file: the places of the baseline and the report, the
  // table's open and extent, the report begun. kOk, or the code the run stopped on.
  ErrorCode Open();
  // Reads the seal beside the table: kOk, or kErrGetCheckTableInfo when it is missing,
  // cannot be read as a seal, or holds another count of records than the table.
  ErrorCode ReadSeal();
  ErrorCode CheckRecords();
  // The run comes to the file at path: kOk to go on, else the code the run stopped on.
  ErrorCode ComeTo(std::string_view path);
  // Compares the file measured with code and adds its line: kOk to go on, else the code
  // the run stopped on.
  ErrorCode CheckFile(ErrorCode code, const OutputFiles& outputs);
  // What differs of a file whose measurement gave code, in state.
  Comparison Judge(ErrorCode code, FileState state);
};

void CheckRun::FindUnlisted(const StoredNames& names) {
  // A list and a table made from it hold the same names in the same order: each entry is
  // first compared with the record of its place, and only the others are looked up among
  // the records that no entry took yet. A record answers for one entry at most, so a name
  // listed since the table was made cannot ride on the record of another.
  struct Pending {
    size_t entry;
    std::string form;  // the name as a making run would store it
    std::string path;  // where it resolved to, for a name taken against the current directory
  };
  std::vector<Pending> pending;
  std::vector<bool> taken(names.size(), false);
  NameBuffer name{};
  for (size_t i = 0; i < config.entries.size(); ++i) {
    const std::string& listed = config.entries[i];
    // A plain name as it stands.
    std::string_view form = listed;
    std::string path;
    if (IsCurrentDirectoryEntry(listed) || listed.size() >= name.size()) {
      CopyProfileText(listed, name);
      if (!ResolveEntryPath(platform, config.settingsDirectory, name, path)) continue;
      form = name.data();
    }
    if (i < names.size() && names[i] == form) {
      taken[i] = true;
      continue;
    }
    pending.push_back({i, std::string(form), std::move(path)});
  }
  if (pending.empty()) return;

  // The records no entry took at its place, by name, in table order within a name.
  std::multimap<std::string_view, size_t> free;
  for (size_t k = 0; k < names.size(); ++k) {
    if (!taken[k]) free.emplace(names[k], k);
  }
  std::vector<const Pending*> unmatched;
  for (const Pending& entry : pending) {
    auto found = free.find(entry.form);
    if (found == free.end()) {
      unmatched.push_back(&entry);
      continue;
    }
    taken[found->second] = true;
    free.erase(found);
  }
  // A name taken against the current directory names another file from a check started
  // elsewhere than the making run, whose directory no table records: there a record of the
  // same file name that no other entry took counts.
  std::multimap<std::string, size_t> freeByFileName;
  bool byFileNameMade = false;
  for (const Pending* entry : unmatched) {
    const std::string& listed = config.entries[entry->entry];
    if (listed[0] == '.' && !entry->path.empty()) {
      if (!byFileNameMade) {
        for (const auto& [record, k] : free) {
          if (!taken[k]) freeByFileName.emplace(FileNamePart(std::string(record)), k);
        }
        byFileNameMade = true;
      }
      auto found = freeByFileName.find(FileNamePart(entry->path));
      if (found != freeByFileName.end()) {
        taken[found->second] = true;
        freeByFileName.erase(found);
        continue;
      }
    }
    outcome.unlisted.push_back(listed);
  }
}

void CheckRun::FindAdded(const std::unordered_set<std::string>& tablePaths) {
  if (!config.haveFolders) return;
  DirectoryReader* folders = platform.Folders();
  RunOwnFiles own(platform, folders, config);
  // The settings file the check reads (the settings copy, in a check made from it).
  own.Add(config.settingsPath, "the settings file of the check");
  std::set<std::string> added;
  std::vector<std::string> unmatched;  // files found that no table path names as it stands
  auto notWalked = [&](const std::string& path, FailureCode failure) {
    outcome.unchecked.push_back({path, kErrOpenExe, failure});
  };
  for (const std::string& name : config.folders) {
    std::string path;
    ResolveStoredName(platform, config.settingsDirectory, name, path);
    path = WithoutTrailingSeparator(std::move(path));
    if (path.empty()) {
      notWalked(config.settingsDirectory + name, {Failure::kNameTooLong, NativeCode(Failure::kNameTooLong)});
      continue;
    }
    if (folders == nullptr) {
      outcome.foldersUnwalkable = true;
      notWalked(path, {});
      continue;
    }
    // Spelt as the walk spells what it finds, so that its files compare with the table's.
    path = folders->AsListed(path);
    // The folder itself as it is now: a link put in its place is not walked through.
    EntryKind kind;
    int64_t size = 0;
    if (Status s = folders->Inspect(path, false, &kind, &size); !s.ok()) {
      notWalked(path, s.failure());
      continue;
    }
    if (kind != EntryKind::kDirectory) {
      notWalked(path, {Failure::kNotAFolder, NativeCode(Failure::kNotAFolder)});
      continue;
    }
    FolderWalk walk;
    WalkFolder(*folders, path, own, config.folderExclusions, &walk);
    for (const Status& failure : walk.failures) notWalked(failure.path(), failure.failure());
    for (const WalkedFile& found : walk.files) {
      if (tablePaths.count(found.path) == 0) unmatched.push_back(found.path);
    }
  }
  // A name of the table may be spelt otherwise than its folder lists it (on Windows in
  // another case, or in its short form): only where a file found matches none as it
  // stands are the table's paths spelt as the reader lists them.
  if (!unmatched.empty() && folders != nullptr) {
    std::unordered_set<std::string> listed;
    listed.reserve(tablePaths.size());
    for (const std::string& tablePath : tablePaths) listed.insert(folders->AsListed(tablePath));
    for (const std::string& found : unmatched) {
      if (listed.count(found) != 0) continue;
      std::string shown = StoredNameFor(platform, config.settingsDirectory, found);
      added.insert(shown.empty() ? found : shown);
    }
  }
  for (const std::string& name : added) {
    report.AddAddedLine(name);
    outcome.added.push_back(name);
  }
  if (!added.empty()) {
    outcome.total = Total::Differs();
    outcome.verdict = Verdict::kFailed;
  }
}

// A listed file that is gone, is now no regular file (a directory, a FIFO, a device), or has
// grown past the blocks a record carries, has changed as surely as one whose size differs:
// it is a difference of that file, and the check goes on. A file there but not readable
// leaves its state unknown (kMeasured, with the code): it is not checked.
FileState MissedState(const Measurement& file, ErrorCode code) {
  if (code == kErrOpenExe && !file.path.empty() && file.openError.kind == Failure::kNotFound) {
    return FileState::kGone;
  }
  if (code == kErrOpenExe && file.openError.kind == Failure::kNotRegular) {
    return FileState::kNotAFile;
  }
  if (code == kErrGetExeInfo && file.pastBlockLimit) return FileState::kPastBlockLimit;
  if (code == kErrGetExeInfo && file.lengthUnknown) return FileState::kLengthUnknown;
  return FileState::kMeasured;
}

ErrorCode CheckRun::Open() {
  // Settings that were not read in full may name another table or record layout: no
  // verdict is drawn from them.
  if (config.unreadValues) return Stop(kErrSettingsFile, config.settingsNamed);
  // A digest this program does not take is never read as no digest at all.
  if (config.digest == DigestSetting::kUnknown) return Stop(kErrSettingsFile, config.settingsNamed);
  // A list with a key it never reads could hide a file added to it from the names compared
  // with the table's.
  if (config.unreadKey.kind != UnreadListKey::Kind::kNone) {
    outcome.unreadKey = config.unreadKey;
    return Stop(kErrUnreadListKey, config.settingsNamed);
  }
  sealed = config.digest == DigestSetting::kSha256;
  // The baseline is only as good as who may change it: the settings file and the table
  // must be this user's or root's, in folders no one else may change, and the report is
  // written only where no one else can redirect it.
  if (!PlaceAllowed(platform, config.settingsPath, PlaceUse::kRead, kErrSettingsFile, &outcome) ||
      !PlaceAllowed(platform, config.tablePath, PlaceUse::kRead, kErrOpenCheckTable, &outcome) ||
      (sealed && !PlaceAllowed(platform, config.sealPath, PlaceUse::kRead, kErrGetCheckTableInfo,
                               &outcome)) ||
      !PlaceAllowed(platform, config.resultPath, PlaceUse::kWrite, kErrOpenCheckResult, &outcome)) {
    return outcome.code;
  }
  if (ErrorCode code = reader.Open(); code != kOk) {
    return Stop(code, config.tableNamed);
  }
  if (ErrorCode code = report.Begin(); code != kOk) {
    reader.Close();
    return Stop(code, config.resultNamed);
  }
  count = static_cast<int16_t>(reader.header().count);
  report.Reserve(count);
  // A table is checked only when it is exactly the records it announces, and at least one:
  // a count that reads negative or zero, a record cut short or bytes after the last record
  // mean a table no making run finished, and no file is checked against it.
  if (ErrorCode code = reader.CheckExtent(); code != kOk) return Abort(code, config.tableNamed);
  if (sealed) {
    if (ErrorCode code = ReadSeal(); code != kOk) return Abort(code, config.sealNamed);
  }
  return kOk;
}

ErrorCode CheckRun::ReadSeal() {
  // A seal is as long as its records: the table's limit of records, each of two lines of at
  // most a few paths.
  constexpr size_t kMaxSealBytes = size_t{64} << 20;
  std::string bytes, error;
  FileStamp stamp;
  if (config.sealPath.empty() ||
      ReadSnapshot(platform, config.sealPath, &bytes, &stamp, kMaxSealBytes) != Presence::kFound ||
      !DecodeSeal(bytes, &seal, &error) || seal.size() != static_cast<size_t>(count)) {
    return kErrGetCheckTableInfo;
  }
  return kOk;
}

Comparison CheckRun::Judge(ErrorCode code, FileState state) {
  if (code == kOk) return Compare(stored, current.fingerprint, platform);
  // A file that is gone differs in all three. One grown past the blocks a record carries,
  // or with bytes where its length said none, differs in size and sums; its time is
  // compared as any other, where the open could tell it.
  Comparison differs{true, true, true};
  if (state != FileState::kGone && current.opened.timeKnown) {
    differs.time = FileTimesDiffer(platform, stored.lastWrite, current.fingerprint.lastWrite);
  }
  return differs;
}

ErrorCode CheckRun::ComeTo(std::string_view path) {
  // A cancel stops the run before the next file: the new report is dropped, and the
  // one of an earlier run stays.
  if (options.Cancelled()) return Drop(kErrCancelled, {});
  observer.OnFile(outcome.checked + 1, count, path);
  return kOk;
}

ErrorCode CheckRun::CheckFile(ErrorCode code, const OutputFiles& outputs) {
  ErrorCode outputCode = kOk;
  std::string outputPath;
  // The report never takes the place of a listed file.
  if ((code == kOk || current.openError.kind == Failure::kNotFound) &&
      outputs.Names(current, &outputCode, &outputPath)) {
    outcome.refusal = Refusal::kListedFile;
    return Drop(outputCode, outputPath);
  }
  file.name.assign(stored.Name());
  file.state = code == kOk ? FileState::kMeasured : MissedState(current, code);
  file.neededBlockSize = 0;
  // The seal's record of this file: records are compared in table order, one each.
  const size_t index = static_cast<size_t>(outcome.checked) + outcome.unchecked.size();
  if (code != kOk && file.state == FileState::kMeasured) {
    // A file that cannot be read (permission denied, an I/O error) is noted as not checked,
    // and the check goes on; a name from which no path is formed, or no memory, stops it.
    const bool unreadable =
        code == kErrGetExeInfo ||
        (code == kErrOpenExe && current.openError.kind != Failure::kNameTooLong);
    if (unreadable) {
      outcome.unchecked.push_back(
          {ShownPath(current), code, code == kErrOpenExe ? current.openError : FailureCode()});
      current.fingerprint.sums.clear();
      return kOk;
    }
    if (code == kErrOpenExe) outcome.openError = current.openError;
    return Abort(code, ShownPath(current));
  }
  if (file.state == FileState::kPastBlockLimit) {
    file.neededBlockSize = BlockSizeNeeded(current.opened.length);
  }
  static_cast<Comparison&>(file) = Judge(code, file.state);
  file.sealChanges.clear();
  if (sealed && code == kOk) {
    const SealRecord& record = seal[index];
    file.sealChanges = CompareSeal(record, current.digestTaken, current.digest, current.attributes);
    if (!file.sealChanges.empty()) file.sums = true;
  } else if (sealed && file.state == FileState::kNotAFile) {
    // What it is now, never opened.
    PathType type = PathType::kOther;
    std::string target;
    if (!platform.Describe(current.path, &type, &target).ok()) type = PathType::kOther;
    const std::string found = PathTypeName(type);
    if (found != seal[index].attributes.type) {
      file.sealChanges.push_back({"type", seal[index].attributes.type, found});
    }
  }
  current.fingerprint.sums.clear();
  if (file.Differs()) {
    outcome.total = Total::Differs();
    outcome.verdict = Verdict::kFailed;
    outcome.differing.push_back(file);
  }
  ++outcome.checked;
  report.AddLine(file.name, file);
  observer.OnCompared(file);
  return kOk;
}

ErrorCode CheckRun::CheckRecords() {
  if (ErrorCode code = Open(); code != kOk) return code;
  observer.OnPhase(Phase::kChecking);
  // The table is read on this thread, record by record; a record that cannot be read stops
  // the run when its turn comes, after every file before it.
  int32_t next = 0;
  StoredNames storedNames;
  std::unordered_set<std::string> tablePaths;
  if (config.haveFolders) tablePaths.reserve(static_cast<size_t>(std::max(count, 0)));
  auto source = [&](Fingerprint& tableRecord, Measurement& entry, ErrorCode* code) {
    if (next >= count) return PipelineStep::kEnd;
    ++next;
    if (ErrorCode read = reader.Next(&tableRecord); read != kOk) {
      *code = read;
      return PipelineStep::kStop;
    }
    entry.Clear();
    entry.fingerprint.name = tableRecord.name;
    if (!config.entries.empty()) storedNames.Add(tableRecord.Name());
    if (IsPlainEntryName(tableRecord.Name())) {
      JoinPlainEntryPath(config.settingsDirectory, tableRecord.Name(), entry.path);
    } else {
      ResolveStoredName(platform, config.settingsDirectory, tableRecord.Name(), entry.path);
    }
    // Folded as a walk forms paths ('\\' on Windows, no "." or ".."), to be compared with
    // the files found in the folders.
    if (config.haveFolders) tablePaths.insert(ResolveFullPathIn(config.settingsDirectory, entry.path));
    // The seal holds the same files in the same order, by the paths the making run opened.
    if (sealed && seal[static_cast<size_t>(next - 1)].path != entry.path) {
      sealMismatch = true;
      *code = kErrGetCheckTableInfo;
      return PipelineStep::kStop;
    }
    return PipelineStep::kMeasure;
  };
  OutputFiles outputs;
  outputs.Add(platform, config.resultPath, kErrOpenCheckResult);
  ErrorCode stop = kOk;
  MeasureCalls calls{source, [&](std::string_view entryPath) {
                       return (stop = ComeTo(entryPath)) == kOk;
                     },
                     [&](ErrorCode measured) {
                       return (stop = CheckFile(measured, outputs)) == kOk;
                     }};
  ErrorCode code = kOk;
  PipelineStep end = MeasureInOrder(
      platform, {options.workers, reader.format().blockSize, config.localFileTime, count, sealed},
      stored, current, calls, &code);
  if (end == PipelineStep::kMeasure) return stop;
  if (end == PipelineStep::kStop) {
    return Abort(code, sealMismatch ? config.sealNamed : config.tableNamed);
  }
  FindUnlisted(storedNames);
  FindAdded(tablePaths);
  // Files that could not be read, and listed names the table does not hold, leave the check
  // without a pass: a difference still fails it, else the first file's error stands (or
  // that of the names), and the total line names how many files were not checked.
  const auto unchecked = static_cast<int32_t>(outcome.unchecked.size());
  const auto unlisted = static_cast<int32_t>(outcome.unlisted.size());
  if (unchecked > 0 || unlisted > 0) {
    const ErrorCode first =
        unchecked > 0 ? outcome.unchecked.front().code : ErrorCode{kErrNotInTable};
    outcome.total = {outcome.verdict == Verdict::kFailed ? Total::Kind::kDiffers
                                                         : Total::Kind::kStopped,
                     first, unchecked + unlisted};
    outcome.notChecked = unchecked + unlisted;
  }
  ErrorCode written = report.Finish(outcome.total);
  reader.Close();
  // The verdict is known, but without its report the run did not finish: no verdict is
  // shown, and the caller reports the code.
  if (written != kOk) return Stop(written, config.resultNamed);
  outcome.reportPath = config.resultPath;
  if (unchecked > 0) {
    const UncheckedFile& first = outcome.unchecked.front();
    if (first.code == kErrOpenExe) outcome.openError = first.failure;
    return Stop(first.code, first.path);
  }
  if (unlisted > 0) return Stop(kErrNotInTable, config.settingsNamed);
  if (outcome.verdict == Verdict::kNone) outcome.verdict = Verdict::kPassed;
  return kOk;
}

}  // namespace

RunOutcome RunCheck(Platform& platform, const RunConfig& config, const RunOptions& options,
                    RunObserver& observer) {
  // The outside component brackets the run when a plain parameter was given; nothing in
  // the run depends on it.
  // Where it is asked for but cannot be used, the check goes on without it, and its outcome
  // says so.
  std::unique_ptr<CheckRunComponent> component;
  ComponentUse use = ComponentUse::kNotAsked;
  int32_t status = 0;
  if (options.checkRunComponent) {
    component = platform.CreateCheckRunComponent();
    use = component ? ComponentUse::kUsed : ComponentUse::kMissing;
    if (component && (status = component->Begin(TALVEN_CHECKRUN_ACCESS_NAME, 1)) < 0) {
      component.reset();
      use = ComponentUse::kRefused;
    }
  }
  CheckRun run(platform, config, options, observer);
  run.outcome.component = use;
  if (use == ComponentUse::kRefused) run.outcome.componentStatus = status;
  run.CheckRecords();
  if (component) {
    component->End();
    component.reset();
  }
  return std::move(run.outcome);
}

}  // namespace talven
