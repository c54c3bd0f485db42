#include "checktable/make_run.h"

#include <cstring>
#include <string>

#include "checktable/check_record.h"
#include "checktable/check_table.h"
#include "settings/session.h"
#include "checktable/fingerprint_pipeline.h"
#include "messages/messages.h"
#include "messages/window.h"
#include "platform/file_io.h"
#include "checktable/entry_list.h"
#include "settings/paths.h"
#include "settings/profile.h"
#include "resources/string_ids.h"

namespace talven {
namespace {

// Ends a making run that stopped on a code, naming the path concerned.
ErrorCode StopWith(Session& session, Window* window, ErrorCode code, const std::string& path) {
  ShowErrorPath(session, window, path);
  return code;
}

// True when entry n's name does not fit the table's name field: longer than NameWidth, or
// so long that the settings reader had to cut it (it would then name another file).
bool NameTooLong(Session& session, int64_t n, const CheckRecord& record) {
  size_t length = std::strlen(record.storedName);
  if (length > static_cast<size_t>(session.settings.NameWidth)) return true;
  if (length < kMaxPath) return false;
  const std::string* listed =
      session.profiles.Get(session.settings.SettingsPath).Find("CheckFiles", std::to_string(n));
  return listed != nullptr && listed->size() > kMaxPath;
}

}  // namespace

ErrorCode RequireSettingsFile(Session& session, Window* window) {
  ErrorCode code = CheckSettingsFile(session);
  if (code != kOk) ShowErrorPath(session, window, session.settings.SettingsNamed);
  return code;
}

ErrorCode CreateCheckIni(Session& session) {
  Platform& platform = session.platform;
  const std::string& source = session.settings.SettingsPath;
  session.profiles.ClearFailure();
  std::string value = TrimBlanks(ReadProfileText(session, "File", "CheckTblIni", source));
  // A settings file that cannot be read says nothing about whether a copy is wanted.
  if (session.profiles.failed()) return kErrCreateIni;
  if (value.empty()) return kOk;
  std::string target = ResolveFullPath(session, value);
  if (target.empty()) return kErrCreateIni;
  // The settings file is never written: a copy named after the settings file itself fails
  // as a copy onto itself does.
  if (SameFile(platform, source, target)) return kErrCreateIni;
  // The copy is made from the same version of the settings file that the run reads its
  // list and its values from.
  const std::string* text = session.profiles.Text(source);
  if (text == nullptr) return kErrCreateIni;
  return platform.ReplaceWholeFile(target, StripSettingsCopy(*text), source) ? kOk
                                                                              : kErrCreateIni;
}

ErrorCode MakeCheckTable(Session& session, Window* window) {
  Platform& platform = session.platform;
  const RunSettings& settings = session.settings;
  CheckTableFile writer;
  CheckRecord record;
  ProfileCache::RunScope snapshot(session.profiles);
  SetStatusText(session, window, kIdStatusLine, kStrMakingTable, nullptr);
  session.profiles.ClearFailure();
  if (ErrorCode code = CreateCheckTable(session, writer); code != kOk) {
    return StopWith(session, window, code, settings.TableNamed);
  }
  // The list is read on this thread, entry by entry; what can be decided without opening the
  // file (the settings file unreadable, one entry too many, a name too long) stops the run
  // when its entry's turn comes, after every file before it.
  int64_t n = 1;
  int64_t listed = 0;
  auto source = [&](CheckRecord&, CheckRecord& entry, ErrorCode* code) {
    for (;;) {
      entry.Clear();
      bool end = false;
      int found = ReadEntry(session, n, entry, &end);
      // A list that could not be read is no shorter list: the run stops.
      if (session.profiles.failed()) {
        *code = kErrSettingsFile;
        return PipelineStep::kStop;
      }
      if (found == 1) {
        // A gap in a list bounded by MaxNumber: go straight to the next number that has an
        // entry, which is what stepping through every number would find.
        n = NextListedNumber(session, n + 1);
        continue;
      }
      if (end) return PipelineStep::kEnd;
      if (found == kEntryUnstorable) {
        *code = kErrNameTooLong;
        return PipelineStep::kStop;
      }
      // Every entry before this one was written by the time it is measured.
      if (listed >= kMaxRecords) {
        *code = kErrTooManyFiles;
      } else if (NameTooLong(session, n, entry)) {
        *code = kErrNameTooLong;
      } else {
        ++listed;
        ++n;
        return PipelineStep::kMeasure;
      }
      return PipelineStep::kStop;
    }
  };
  CheckRecord noTableRecord;  // a making run reads none
  FingerprintPipeline pipeline(session, session.fingerprintWorkers, writer.header.blockSize,
                               noTableRecord, record, source);
  for (;;) {
    ErrorCode code = kOk;
    PipelineStep step = pipeline.Next(&code);
    if (step == PipelineStep::kEnd) {
      // A table of no file would pass every check: a list without entries (a section
      // misspelt or forgotten) makes none, and names the settings file.
      if (writer.header.count == 0) {
        AbandonCheckTable(session, writer);
        return StopWith(session, window, kErrNoFiles, settings.SettingsNamed);
      }
      code = FinishCheckTable(session, writer);
      if (code != kOk) {
        return StopWith(session, window, code, settings.TableNamed);
      }
      break;
    }
    if (step == PipelineStep::kMeasure) {
      code = pipeline.Measure();
      if (code == kOk) code = WriteCheckRecord(session, writer, record);
      record.ReleaseSums();
      // Open when it was opened and measured here; a worker closes the files it measures.
      if (record.fd >= 0) platform.Close(record.fd);
    }
    if (code != kOk) {
      AbandonCheckTable(session, writer);
      // A list that could not be read names the settings file; every other stop the entry.
      return StopWith(session, window, code,
                      step == PipelineStep::kStop && code == kErrSettingsFile
                          ? settings.SettingsNamed
                          : ShownPath(record));
    }
    ++writer.header.count;
  }
  SetStatusText(session, window, kIdStatusLine, kStrTableMade, nullptr);
  return kOk;
}

ErrorCode RunMakeTable(Session& session, Window* window) {
  ProfileCache::RunScope snapshot(session.profiles);
  SetStatusText(session, window, kIdStatusLine, kStrCreatingIni, nullptr);
  ErrorCode code = RequireSettingsFile(session, window);
  if (code == kOk) code = CreateCheckIni(session);
  if (code == kOk) code = MakeCheckTable(session, window);
  if (code != kOk) ShowError(session, window, code);
  return code;
}

}  // namespace talven
