#include "checktable/make_run.h"

#include "app/session.h"
#include "messages/messages.h"
#include "messages/window.h"
#include "settings/entry_list.h"
#include "settings/profile.h"

namespace talven {
namespace {

// Ends a making run that stopped on a code: the path goes to the status line, or to
// standard output without a window.
ErrorCode StopWith(Session& session, Window* window, ErrorCode code) {
  const char* path = session.makingRecord.fullPath;
  if (window != nullptr) {
    window->SetItemText(kIdStatusLine, path);
  } else {
    session.platform.WriteStdout(std::string("Error :") + path + "\n");
  }
  return code;
}

}  // namespace

ErrorCode CreateCheckIni(Session& session) {
  Platform& platform = session.platform;
  const std::string& source = session.settings.SettingsPath;
  std::string value = TrimBlanks(ReadProfileText(session, "File", "CheckTblIni", source));
  if (value.empty()) return kOk;
  std::string target = ResolveFullPath(session, value);
  if (target.empty()) return kErrCreateIni;
  // The settings file is never written: a copy named after the settings file itself fails
  // as a copy onto itself does.
  FileStamp from, to;
  if (platform.Stamp(source, &from) && platform.Stamp(target, &to) &&
      from.device == to.device && from.inode == to.inode) {
    return kErrCreateIni;
  }
  std::string text;
  if (!platform.ReadWholeFile(source, &text)) return kErrCreateIni;
  text = DeleteProfileKey(text, "Mode", "MakeTbl");
  text = DeleteProfileKey(text, "File", "CheckTblIni");
  text = DeleteProfileSection(text, "CheckFiles");
  return platform.ReplaceFile(target, text, source) ? kOk : kErrCreateIni;
}

ErrorCode MakeCheckTable(Session& session, Window* window) {
  Platform& platform = session.platform;
  CheckTableFile& writer = session.writer;
  CheckRecord& record = session.makingRecord;
  SetStatusText(session, window, kIdStatusLine, 1011, nullptr);
  writer.Clear();
  if (ErrorCode code = CreateCheckTable(session, writer); code != kOk) {
    return StopWith(session, window, code);
  }
  for (int64_t n = 1;;) {
    record.Clear();
    bool end = false;
    if (ReadEntry(session, n, record, &end) == 1) {
      // A gap in a list bounded by MaxNumber: go straight to the next number that has an
      // entry, which is what stepping through every number would find.
      n = NextListedNumber(session, n + 1);
      continue;
    }
    if (end) {
      FinishCheckTable(session, writer);
      break;
    }
    ErrorCode code = OpenCheckFile(session, record);
    if (code == kOk) {
      code = FingerprintFile(session, record, writer.header.blockSize);
      if (code == kOk) code = WriteCheckRecord(session, writer, record);
      record.ReleaseSums();
      platform.Close(record.fd);
    }
    if (code != kOk) {
      platform.Close(writer.fd);
      writer.fd = -1;
      return StopWith(session, window, code);
    }
    ++writer.header.count;
    ++n;
  }
  SetStatusText(session, window, kIdStatusLine, 1012, nullptr);
  return kOk;
}

ErrorCode RunMakeTable(Session& session, Window* window) {
  SetStatusText(session, window, kIdStatusLine, 1013, nullptr);
  ErrorCode code = CreateCheckIni(session);
  if (code == kOk) code = MakeCheckTable(session, window);
  if (code != kOk) ShowError(session, window, code);
  return code;
}

}  // namespace talven
