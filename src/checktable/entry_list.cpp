#include "checktable/entry_list.h"

#include <cstring>
#include <string>

#include "checktable/check_record.h"
#include "settings/session.h"
#include "settings/paths.h"

namespace talven {
namespace {

void StorePath(char* fullPath, const std::string& path) {
  if (path.size() > kMaxPath) return;  // refused, never cut
  std::memcpy(fullPath, path.c_str(), path.size() + 1);
}

}  // namespace

int ReadEntry(Session& session, int64_t number, CheckRecord& record, bool* end) {
  const int32_t maxNumber = session.settings.MaxNumber;
  if (maxNumber != 0 && number > maxNumber) {
    *end = true;
    return 0;
  }
  std::string key = std::to_string(number);
  ReadSettingText(session, "CheckFiles", key.c_str(), "", record.storedName, kTextBuffer);
  if (record.storedName[0] != '\0') {
    *end = false;
    ResolveEntryPath(session, record.storedName, record.fullPath);
    return 0;
  }
  *end = (maxNumber == 0);
  return *end ? 0 : 1;
}

int64_t NextListedNumber(Session& session, int64_t number) {
  const int64_t maxNumber = session.settings.MaxNumber;
  int64_t next = session.profiles.Get(session.settings.SettingsPath)
                     .NextNumberedKey("CheckFiles", number);
  return (next == 0 || next > maxNumber) ? maxNumber + 1 : next;
}

void ResolveEntryPath(Session& session, char* storedName, char* fullPath) {
  static const char kWin[] = "<Win>";
  static const char kWinSys[] = "<Win.Sys>";
  std::string name(storedName);
  if (name.compare(0, sizeof kWin - 1, kWin) == 0) {
    StorePath(fullPath, JoinPath(session.platform.WindowsDirectory() + PathSeparator(),
                                 name.substr(sizeof kWin - 1)));
  } else if (name.compare(0, sizeof kWinSys - 1, kWinSys) == 0) {
    StorePath(fullPath, JoinPath(session.platform.SystemDirectory() + PathSeparator(),
                                 name.substr(sizeof kWinSys - 1)));
  } else if (IsCurrentDirectoryEntry(name)) {
    std::string full = ResolveFullPath(session, name);
    if (full.empty() || full.size() > kMaxPath) return;
    StorePath(fullPath, full);
    std::string file = FileNamePart(full);
    std::memcpy(storedName, file.c_str(), file.size() + 1);
  } else {
    // Written straight into fullPath; nothing when the two do not fit.
    JoinPathInto(fullPath, session.settings.SettingsDirectory, name);
  }
}

}  // namespace talven
