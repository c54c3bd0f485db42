#include "checktable/entry_list.h"

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "settings/paths.h"

namespace talven {
namespace {

void StorePath(char* fullPath, const std::string& path) {
  if (path.size() > kMaxPath) return;  // refused, never cut
  std::memcpy(fullPath, path.c_str(), path.size() + 1);
}


// The path a name stands for by the rules a checking run applies to the names of its table;
// empty when it has none that fits.
std::string StoredNamePath(Platform& platform, const std::string& settingsDirectory,
                           const std::string& name) {
  static const char kWin[] = "<Win>";
  static const char kWinSys[] = "<Win.Sys>";
  if (name.compare(0, sizeof kWin - 1, kWin) == 0) {
    return JoinPath(platform.WindowsDirectory() + PathSeparator(),
                    name.substr(sizeof kWin - 1));
  }
  if (name.compare(0, sizeof kWinSys - 1, kWinSys) == 0) {
    return JoinPath(platform.SystemDirectory() + PathSeparator(),
                    name.substr(sizeof kWinSys - 1));
  }
  if (!IsCurrentDirectoryEntry(name)) return JoinPath(settingsDirectory, name);
  std::string full;
  if (name[0] == '.') {
    // Only a table made by an older rule holds such a name: it is taken, as it was then,
    // against the current directory.
    full = ResolveFullPath(platform, name);
  } else {
    // A name from the root: on Windows, on the settings directory's drive.
    full = ResolveFullPathIn(settingsDirectory, name);
  }
  return full.size() > kMaxPath ? std::string() : full;
}

}  // namespace

bool ResolveEntryPath(Platform& platform, const std::string& settingsDirectory, char* storedName,
                      char* fullPath) {
  std::string name(storedName);
  if (!IsCurrentDirectoryEntry(name)) {
    ResolveStoredName(platform, settingsDirectory, storedName, fullPath);
    return true;
  }
  std::string full = ResolveFullPath(platform, name);
  if (full.empty() || full.size() > kMaxPath) return true;  // the open fails, as for no file
  StorePath(fullPath, full);
  // The name stored is one that a checking run, wherever it is started, resolves to this
  // same path: the file name where that is enough, else the shortest form that is.
  for (const std::string& form : StoredNameForms(full, settingsDirectory)) {
    if (form[0] != '.' && form.size() <= kMaxPath && StoredNamePath(platform, settingsDirectory, form) == full) {
      std::memcpy(storedName, form.c_str(), form.size() + 1);
      return true;
    }
  }
  return false;
}

void ResolveStoredName(Platform& platform, const std::string& settingsDirectory,
                       const char* storedName, char* fullPath) {
  std::string name(storedName);
  if (name.empty() || (name[0] != '<' && !IsCurrentDirectoryEntry(name))) {
    // The common case, a name relative to the settings directory, is joined in place.
    JoinPathInto(fullPath, settingsDirectory, name);
    return;
  }
  StorePath(fullPath, StoredNamePath(platform, settingsDirectory, name));
}

}  // namespace talven
