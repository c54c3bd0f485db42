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
  const std::string* listed =
      session.profiles.Get(session.settings.SettingsPath).FindNumbered("CheckFiles", number);
  CopyProfileText(listed != nullptr ? *listed : std::string(), record.storedName, kTextBuffer);
  if (record.storedName[0] != '\0') {
    *end = false;
    return ResolveEntryPath(session, record.storedName, record.fullPath) ? 0 : kEntryUnstorable;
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

namespace {

// The path a name stands for by the rules a checking run applies to the names of its table;
// empty when it has none that fits.
std::string StoredNamePath(Session& session, const std::string& name) {
  static const char kWin[] = "<Win>";
  static const char kWinSys[] = "<Win.Sys>";
  if (name.compare(0, sizeof kWin - 1, kWin) == 0) {
    return JoinPath(session.platform.WindowsDirectory() + PathSeparator(),
                    name.substr(sizeof kWin - 1));
  }
  if (name.compare(0, sizeof kWinSys - 1, kWinSys) == 0) {
    return JoinPath(session.platform.SystemDirectory() + PathSeparator(),
                    name.substr(sizeof kWinSys - 1));
  }
  if (!IsCurrentDirectoryEntry(name)) return JoinPath(session.settings.SettingsDirectory, name);
  std::string full;
  if (name[0] == '.') {
    // Only a table made by an older rule holds such a name: it is taken, as it was then,
    // against the current directory.
    full = ResolveFullPath(session, name);
  } else {
    // A name from the root: on Windows, on the settings directory's drive.
    full = ResolveFullPathIn(session.settings.SettingsDirectory, name);
  }
  return full.size() > kMaxPath ? std::string() : full;
}

}  // namespace

bool ResolveEntryPath(Session& session, char* storedName, char* fullPath) {
  std::string name(storedName);
  if (!IsCurrentDirectoryEntry(name)) {
    ResolveStoredName(session, storedName, fullPath);
    return true;
  }
  std::string full = ResolveFullPath(session, name);
  if (full.empty() || full.size() > kMaxPath) return true;  // the open fails, as for no file
  StorePath(fullPath, full);
  // The name stored is one that a checking run, wherever it is started, resolves to this
  // same path: the file name where that is enough, else the shortest form that is.
  for (const std::string& form : StoredNameForms(full, session.settings.SettingsDirectory)) {
    if (form[0] != '.' && form.size() <= kMaxPath && StoredNamePath(session, form) == full) {
      std::memcpy(storedName, form.c_str(), form.size() + 1);
      return true;
    }
  }
  return false;
}

void ResolveStoredName(Session& session, const char* storedName, char* fullPath) {
  std::string name(storedName);
  if (name.empty() || (name[0] != '<' && !IsCurrentDirectoryEntry(name))) {
    // The common case, a name relative to the settings directory, is joined in place.
    JoinPathInto(fullPath, session.settings.SettingsDirectory, name);
    return;
  }
  StorePath(fullPath, StoredNamePath(session, name));
}

}  // namespace talven
