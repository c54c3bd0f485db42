#include "runs/make_run.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "checktable/check_table.h"
#include "checktable/fingerprint_pipeline.h"
#include "checktable/measurement.h"
#include "checktable/seal_format.h"
#include "config/run_config.h"
#include "platform/file_io.h"
#include "runs/run_places.h"
#include "settings/paths.h"
#include "settings/profile.h"

namespace talven {
namespace {

RunOutcome Stop(ErrorCode code, const std::string& path) {
  RunOutcome outcome;
  outcome.code = code;
  outcome.path = path;
  return outcome;
}

// True when an entry's name does not fit the table's name field: longer than its width, or
// so long that its buffer had to cut it (it would then name another file). *needed is then
// the FilenameLength that would hold it, or 0 where none would.
bool NameTooLong(const RunConfig& config, const std::string& listed, const Measurement& entry,
                 int32_t* needed) {
  const size_t length = std::strlen(entry.fingerprint.Name());
  const auto longest = static_cast<size_t>(kMaxNameWidth);  // what the name buffer holds
  *needed = 0;
  if (length >= longest && listed.size() > longest) return true;
  if (length <= static_cast<size_t>(config.format.nameWidth)) return false;
  if (length <= static_cast<size_t>(kMaxNameWidth)) *needed = static_cast<int32_t>(length);
  return true;
}

// The full path of the settings copy; empty where none is wanted or none can be formed.
std::string CopyPath(Platform& platform, const RunConfig& config) {
  return config.copyTarget.empty() ? std::string() : ResolveFullPath(platform, config.copyTarget);
}

// Writes the settings copy beside its place, to be put there once the table is: kOk (also
// where no copy is wanted), or kErrCreateIni, with the reason in *refused where one is known.
ErrorCode StageCheckIni(Platform& platform, const RunConfig& config, Replacement& staged,
                        RunOutcome* refused) {
  // A settings file that cannot be read says nothing about whether a copy is wanted.
  if (config.settings == Presence::kFailed) return kErrCreateIni;
  if (config.copyTarget.empty()) return kOk;
  std::string target = CopyPath(platform, config);
  if (target.empty()) return kErrCreateIni;
  // The settings file is never written: a copy named after the settings file itself fails
  // as a copy onto itself does.
  if (SameFile(platform, config.settingsPath, target)) return kErrCreateIni;
  if (config.settings != Presence::kFound) return kErrCreateIni;
  if (!PlaceAllowed(platform, target, PlaceUse::kWrite, kErrCreateIni, refused)) {
    return kErrCreateIni;
  }
  std::string copy;
  if (!SettingsCopyBytes(config.settingsText, &copy)) return kErrCreateIni;
  return staged.Stage(platform, target, copy, config.settingsPath).ok() ? kOk : kErrCreateIni;
}

}  // namespace

ErrorCode CreateCheckIni(Platform& platform, const RunConfig& config) {
  Replacement staged;
  RunOutcome refused;
  ErrorCode code = StageCheckIni(platform, config, staged, &refused);
  if (code == kOk && staged.pending() && !staged.Commit().ok()) code = kErrCreateIni;
  return code;
}

namespace {

// The stop of a making run on a listed file, with what a caller may point out about it.
RunOutcome FileStop(ErrorCode code, const Measurement& record, int32_t neededNameWidth) {
  RunOutcome outcome = Stop(code, ShownPath(record));
  if (code == kErrNameTooLong) outcome.neededNameWidth = neededNameWidth;
  if (code == kErrOpenExe) outcome.openError = record.openError;
  if (code == kErrGetExeInfo && record.pastBlockLimit) {
    outcome.neededBlockSize = BlockSizeNeeded(record.opened.length);
  }
  if (code == kErrGetExeInfo && record.lengthUnknown) outcome.refusal = Refusal::kLengthUnknown;
  return outcome;
}

// The list taken entry by entry: what can be decided without opening the file (one entry
// too many, a name too long) stops the run when its entry's turn comes, after every file
// before it. *neededNameWidth is set for a name too long.
std::function<PipelineStep(Fingerprint&, Measurement&, ErrorCode*)> ListSource(
    Platform& platform, const RunConfig& config, size_t& next, int32_t* neededNameWidth) {
  return [&platform, &config, &next, neededNameWidth](Fingerprint&, Measurement& entry,
                                                      ErrorCode* code) {
    if (next == config.entries.size()) return PipelineStep::kEnd;
    const std::string& listed = config.entries[next];
    entry.Clear();
    NameBuffer& name = entry.fingerprint.name;
    CopyProfileText(listed, name);
    // A plain name's path is joined to the settings directory (JoinPlainEntryPath); the
    // others are resolved, where the platform may be asked.
    if (!IsPlainEntryName(name.data()) &&
        !ResolveEntryPath(platform, config.settingsDirectory, name, entry.path)) {
      *code = kErrNameTooLong;
      return PipelineStep::kStop;
    }
    JoinPlainEntryPath(config.settingsDirectory, name.data(), entry.path);
    // Every entry before this one was written by the time it is measured.
    ErrorCode stop = kOk;
    if (next >= static_cast<size_t>(kMaxRecords)) {
      stop = kErrTooManyFiles;
    } else if (NameTooLong(config, listed, entry, neededNameWidth)) {
      stop = kErrNameTooLong;
    }
    if (stop != kOk) {
      *code = stop;
      return PipelineStep::kStop;
    }
    ++next;
    return PipelineStep::kMeasure;
  };
}

// A list with a key it never reads (a gap without a MaxNumber, a number spelt otherwise, one
// given twice, a second section) would make a table that leaves that file out, and every
// later check would pass without it: kErrUnreadListKey, naming the key. kOk where there is
// none.
RunOutcome UnreadKeyStop(const RunConfig& config) {
  if (config.unreadKey.kind == UnreadListKey::Kind::kNone) return {};
  RunOutcome outcome = Stop(kErrUnreadListKey, config.settingsNamed);
  outcome.unreadKey = config.unreadKey;
  return outcome;
}

// What stops a making run before it writes anything: a settings file not read as one
// version (no list to trust, not a shorter one), a Band the table's header cannot carry, a
// digest the program does not take, a key the list never reads, a place of the table or the seal that another user
// could change. An outcome of kOk where none does.
RunOutcome RefuseBeforeWriting(Platform& platform, const RunConfig& config) {
  if (config.settings == Presence::kFailed) return Stop(kErrSettingsFile, config.settingsNamed);
  if (config.band < 1 || config.band > INT16_MAX) return Stop(kErrBadBand, config.settingsNamed);
  if (config.digest == DigestSetting::kUnknown) return Stop(kErrSettingsFile, config.settingsNamed);
  if (RunOutcome unread = UnreadKeyStop(config); unread.code != kOk) return unread;
  RunOutcome refused;
  if (!PlaceAllowed(platform, config.tablePath, PlaceUse::kWrite, kErrOpenCheckTable, &refused)) {
    return refused;
  }
  // The seal is written where the table may be: the same rule for its place.
  if (config.digest == DigestSetting::kSha256) {
    if (config.sealPath.empty()) return Stop(kErrOpenCheckTable, config.sealNamed);
    if (!PlaceAllowed(platform, config.sealPath, PlaceUse::kWrite, kErrOpenCheckTable, &refused)) {
      return refused;
    }
  }
  return {};
}

// Puts the staged seal (where there is one) in place, then the settings copy (alongside,
// where given). The seal before this one keeps a second name until the copy is in place as
// well, so that a copy that fails puts it back beside the table put back.
// *sealFailed is set when the seal itself could not be put in place.
bool CommitSealThenCopy(Replacement& staged, const std::function<bool()>& alongside,
                        bool* sealFailed) {
  if (!staged.pending()) return !alongside || alongside();
  switch (staged.CommitThen(alongside, false)) {
    case Replacement::Then::kDone:
      return true;
    case Replacement::Then::kCommitFailed:
      *sealFailed = true;
      return false;
    case Replacement::Then::kThenFailed:
      break;
  }
  return false;
}

// Ends a making run that measured every file of its list: refuses a table of no file (it
// would pass every check: a list without entries, a section misspelt or forgotten), stages
// the seal (where seal is given) in full, and finishes the table, then puts the seal and the
// settings copy (alongside) in place right after it; a run that fails there puts the table
// before it back.
RunOutcome FinishTable(Platform& platform, const RunConfig& config, TableWriter& writer,
                       const std::string* seal, const std::function<bool()>& alongside) {
  if (writer.count() == 0) {
    writer.Abandon();
    return Stop(kErrNoFiles, config.settingsNamed);
  }
  Replacement staged;
  if (seal != nullptr && !staged.Stage(platform, config.sealPath, *seal, config.settingsPath).ok()) {
    writer.Abandon();
    return Stop(kErrWriteCheckTable, config.sealNamed);
  }
  bool sealFailed = false;
  std::function<bool()> withSeal = [&] {
    return CommitSealThenCopy(staged, alongside, &sealFailed);
  };
  // Without a seal or a copy nothing follows the table, and its old version is not kept.
  if (seal == nullptr && !alongside) withSeal = nullptr;
  if (ErrorCode code = writer.Finish(withSeal); code != kOk) {
    if (sealFailed) return Stop(kErrWriteCheckTable, config.sealNamed);
    return Stop(code, code == kErrCreateIni ? CopyPath(platform, config) : config.tableNamed);
  }
  return {};
}

// MakeCheckTable; alongside, where given, puts the settings copy in place right after the
// table (TableWriter::Finish).
RunOutcome MakeTable(Platform& platform, const RunConfig& config, const RunOptions& options,
                     RunObserver& observer, const std::function<bool()>& alongside) {
  TableWriter writer(platform, config.tablePath, config.format);
  Measurement record;
  observer.OnPhase(Phase::kMakingTable);
  if (RunOutcome refused = RefuseBeforeWriting(platform, config); refused.code != kOk) {
    return refused;
  }
  RunOutcome stopped;
  const bool sealed = config.digest == DigestSetting::kSha256;
  if (ErrorCode code = writer.Create(config.settingsPath); code != kOk) {
    return Stop(code, config.tableNamed);
  }
  // Neither the table nor the settings copy may take the place of a file of the list.
  OutputFiles outputs;
  outputs.Add(platform, config.tablePath, kErrOpenCheckTable);
  outputs.Add(platform, CopyPath(platform, config), kErrCreateIni);
  if (sealed) outputs.Add(platform, config.sealPath, kErrOpenCheckTable);
  // The seal's text, record by record in the table's order, staged once the table is full.
  std::string seal;
  if (sealed) seal = SealHead();
  size_t next = 0;
  int32_t neededNameWidth = 0;
  const auto total = static_cast<int32_t>(std::min<size_t>(config.entries.size(), kMaxRecords));
  MeasureCalls calls{ListSource(platform, config, next, &neededNameWidth),
                     [&](std::string_view path) {
                       // A cancel stops the run before the next file: the table being
                       // written is dropped, and the one of an earlier run stays.
                       if (options.Cancelled()) {
                         stopped = Stop(kErrCancelled, {});
                         return false;
                       }
                       observer.OnFile(writer.count() + 1, total, path);
                       return true;
                     },
                     [&](ErrorCode code) {
                       ErrorCode outputCode = kOk;
                       std::string outputPath;
                       if (code == kOk && outputs.Names(record, &outputCode, &outputPath)) {
                         stopped = Stop(outputCode, outputPath);
                         stopped.refusal = Refusal::kListedFile;
                         return false;
                       }
                       if (code == kOk) code = writer.Add(record.fingerprint);
                       if (code == kOk && sealed) {
                         EncodeSealRecord({record.path, record.digest, record.attributes}, &seal);
                       }
                       record.fingerprint.sums.clear();
                       if (code != kOk) stopped = FileStop(code, record, neededNameWidth);
                       return code == kOk;
                     }};
  Fingerprint noTableRecord;  // a making run reads none
  ErrorCode code = kOk;
  PipelineStep end = MeasureInOrder(
      platform, {options.workers, config.format.blockSize, config.localFileTime, total, sealed},
      noTableRecord, record, calls, &code);
  if (end != PipelineStep::kEnd) {
    writer.Abandon();
    return end == PipelineStep::kStop ? FileStop(code, record, neededNameWidth) : stopped;
  }
  RunOutcome finished = FinishTable(platform, config, writer, sealed ? &seal : nullptr, alongside);
  if (finished.code != kOk) return finished;
  observer.OnPhase(Phase::kTableMade);
  return {};
}

}  // namespace

RunOutcome MakeCheckTable(Platform& platform, const RunConfig& config, const RunOptions& options,
                          RunObserver& observer) {
  return MakeTable(platform, config, options, observer, {});
}

RunOutcome RunMakeTable(Platform& platform, const RunConfig& config, const RunOptions& options,
                        RunObserver& observer) {
  observer.OnPhase(Phase::kCopyingSettings);
  if (ErrorCode code = SettingsFileStatus(config); code != kOk) {
    return code == kErrUnreadListKey ? UnreadKeyStop(config) : Stop(code, config.settingsNamed);
  }
  // The copy is written first, so that a copy that cannot be written leaves the table as it
  // was, but put in place only after the table: a run that fails leaves the old copy
  // beside the old table, the pair that belong together.
  Replacement copy;
  RunOutcome refused;
  if (ErrorCode code = StageCheckIni(platform, config, copy, &refused); code != kOk) {
    if (refused.code != kOk) return refused;
    // The copy's path where one could be formed, else the target as the settings name it.
    std::string target = CopyPath(platform, config);
    return Stop(code, target.empty() ? config.copyTarget : target);
  }
  std::function<bool()> alongside;
  if (copy.pending()) alongside = [&copy] { return copy.Commit().ok(); };
  return MakeTable(platform, config, options, observer, alongside);
}

}  // namespace talven
