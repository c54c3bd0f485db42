#include "settings/paths.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace talven {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The bytes of the character at i: two for a lead byte of the code page with a byte after
// it, else one. A trail byte is never read as a character of its own, so that the '\' of a
// double-byte character (the second byte of ソ, 表, 能 in code page 932) is no separator.
size_t CharacterLength(const std::string& path, size_t i, unsigned codePage) {
  return IsLeadByte(codePage, static_cast<unsigned char>(path[i])) && i + 1 < path.size() ? 2
                                                                                          : 1;
}

// The first separator at or after from (a character boundary); npos when there is none.
size_t FindSeparator(const std::string& path, size_t from, unsigned codePage) {
  for (size_t i = from; i < path.size(); i += CharacterLength(path, i, codePage)) {
    if (IsSeparator(path[i])) return i;
  }
  return std::string::npos;
}

// The last separator of path; npos when there is none.
size_t FindLastSeparator(const std::string& path, unsigned codePage) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < path.size(); i += CharacterLength(path, i, codePage)) {
    if (IsSeparator(path[i])) last = i;
  }
  return last;
}

bool EndsInSeparator(const std::string& path, unsigned codePage) {
  return !path.empty() && FindLastSeparator(path, codePage) == path.size() - 1;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasDrive(const std::string& path) {
  return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
}

bool IsUnc(const std::string& path) {
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

// Folds "." and ".." of the separated components of rest onto parts; ".." at the top stays
// there.
void FoldComponents(const std::string& rest, std::vector<std::string>& parts,
                    unsigned codePage) {
  std::string part;
  auto flush = [&] {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (size_t i = 0; i < rest.size();) {
    const size_t length = CharacterLength(rest, i, codePage);
    if (length == 1 && IsSeparator(rest[i])) flush();
    else part.append(rest, i, length);
    i += length;
  }
  flush();
}

std::string ResolvePosix(const std::string& currentDirectory, const std::string& path,
                         unsigned codePage) {
  std::string whole;
  if (!path.empty() && IsSeparator(path[0])) {
    whole = path;
  } else {
    if (currentDirectory.empty() || currentDirectory[0] != '/') return {};
    whole = currentDirectory;
    whole += '/';
    whole += path;
  }
  std::vector<std::string> parts;
  FoldComponents(whole, parts, codePage);
  std::string result;
  for (const std::string& p : parts) {
    result += '/';
    result += p;
  }
  // A trailing separator stays: "f.bin/" names a directory, never the file f.bin.
  if (result.empty()) {
    result.push_back('/');
  } else if (EndsInSeparator(path, codePage)) {
    result.push_back('/');
  }
  return result;
}

// A full Windows path split into its root ("C:" or "\\server\share", without a trailing
// separator) and the rest. False when the path is no full path.
bool SplitWindowsRoot(const std::string& path, std::string* root, std::string* rest,
                      unsigned codePage) {
  if (IsUnc(path)) {
    // The server and the share are the root; ".." never climbs above them.
    size_t server = 2;
    size_t serverEnd = FindSeparator(path, server, codePage);
    if (serverEnd == std::string::npos || serverEnd == server) return false;
    size_t share = serverEnd + 1;
    size_t shareEnd = FindSeparator(path, share, codePage);
    if (shareEnd == std::string::npos) shareEnd = path.size();
    if (shareEnd == share) return false;
    *root = "\\\\" + path.substr(server, serverEnd - server) + "\\" +
            path.substr(share, shareEnd - share);
    *rest = path.substr(shareEnd);
    return true;
  }
  if (HasDrive(path) && path.size() >= 3 && IsSeparator(path[2])) {
    *root = path.substr(0, 2);
    *rest = path.substr(2);
    return true;
  }
  return false;
}

std::string ResolveWindows(const std::string& currentDirectory, const std::string& path,
                           unsigned codePage) {
  std::string root, rest;
  if (!SplitWindowsRoot(path, &root, &rest, codePage)) {
    std::string cwdRoot, cwdRest;
    bool cwdFull = SplitWindowsRoot(currentDirectory, &cwdRoot, &cwdRest, codePage);
    if (HasDrive(path)) {
      // "D:x": against the current directory when it is on drive D, else against the root
      // of D (the current directory of another drive is not known here).
      bool sameDrive = cwdFull && HasDrive(cwdRoot) &&
                       (cwdRoot[0] | 0x20) == (path[0] | 0x20);
      root = sameDrive ? cwdRoot : path.substr(0, 2);
      rest = (sameDrive ? cwdRest + "\\" : std::string("\\")) + path.substr(2);
    } else if (!cwdFull) {
      return {};
    } else if (!path.empty() && IsSeparator(path[0])) {
      root = cwdRoot;  // the current drive, or the current share
      rest = path;
    } else {
      root = cwdRoot;
      rest = cwdRest + "\\" + path;
    }
  }
  const bool trailingSeparator = EndsInSeparator(path, codePage);
  std::vector<std::string> parts;
  FoldComponents(rest, parts, codePage);
  // Windows file names end in neither a dot nor a blank: the resolution drops them from the
  // last component ("a." and "a. " name the file a).
  if (!parts.empty() && !path.empty() && !trailingSeparator) {
    std::string& last = parts.back();
    size_t keep = last.find_last_not_of(". ");
    if (keep == std::string::npos) {
      parts.pop_back();
    } else {
      last.resize(keep + 1);
    }
  }
  std::string result = root;
  for (const std::string& p : parts) {
    result += '\\';
    result += p;
  }
  if (parts.empty() || trailingSeparator) result += '\\';
  return result;
}

}  // namespace

bool IsFullPath(const std::string& path, PathStyle style) {
  if (style == PathStyle::kPosix) return !path.empty() && IsSeparator(path[0]);
  return IsUnc(path) || (HasDrive(path) && path.size() >= 3 && IsSeparator(path[2]));
}

std::string ResolveFullPathIn(const std::string& currentDirectory, const std::string& path,
                              PathStyle style, unsigned codePage) {
  std::string result = style == PathStyle::kWindows
                           ? ResolveWindows(currentDirectory, path, codePage)
                           : ResolvePosix(currentDirectory, path, codePage);
  if (result.size() > kMaxFullPath) return {};
  return result;
}

bool JoinPathInto(std::string& out, std::string_view a, std::string_view b, PathStyle style) {
  if (a.size() + b.size() > kMaxPath) {
    out.clear();
    return false;
  }
  out.assign(a);
  out.append(b);
  if (style == PathStyle::kPosix) std::replace(out.begin() + a.size(), out.end(), '\\', '/');
  return true;
}

std::string JoinPath(const std::string& a, const std::string& b, PathStyle style) {
  std::string joined;
  JoinPathInto(joined, a, b, style);
  return joined;
}

bool IsCurrentDirectoryEntry(std::string_view name, PathStyle style) {
  if (name.empty()) return false;
  return name[0] == '.' || name[0] == '\\' || (style == PathStyle::kPosix && name[0] == '/');
}

std::vector<std::string> StoredNameForms(const std::string& fullPath,
                                         const std::string& settingsDirectory,
                                         PathStyle style, unsigned codePage) {
  std::vector<std::string> forms;
  auto add = [&](std::string form) {
    if (!form.empty()) forms.push_back(std::move(form));
  };
  add(FileNamePart(fullPath, codePage));
  if (!settingsDirectory.empty() && fullPath.size() > settingsDirectory.size() &&
      fullPath.compare(0, settingsDirectory.size(), settingsDirectory) == 0) {
    add(fullPath.substr(settingsDirectory.size()));
  }
  if (style == PathStyle::kPosix) {
    add(fullPath);
  } else if (HasDrive(fullPath) && HasDrive(settingsDirectory) &&
             (fullPath[0] | 0x20) == (settingsDirectory[0] | 0x20)) {
    add(fullPath.substr(2));
  }
  return forms;
}

std::string DirectoryPart(const std::string& path, unsigned codePage) {
  size_t last = FindLastSeparator(path, codePage);
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

std::string FileNamePart(const std::string& path, unsigned codePage) {
  size_t last = FindLastSeparator(path, codePage);
  return last == std::string::npos ? path : path.substr(last + 1);
}

bool EndsInSeparator(const std::string& path) {
  if (kNativePathStyle == PathStyle::kPosix) return !path.empty() && path.back() == '/';
  return !path.empty() && FileNamePart(path).empty();
}

std::string WithoutTrailingSeparator(std::string path) {
  while (path.size() > 1 && EndsInSeparator(path) &&
         IsFullPath(path.substr(0, path.size() - 1))) {
    path.pop_back();
  }
  return path;
}

std::string DefaultSettingsPath(const std::string& programPath, unsigned codePage) {
  std::string directory = DirectoryPart(programPath, codePage);
  std::string name = FileNamePart(programPath, codePage);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return directory + name + ".ini";
}

std::string ShownPath(Platform& platform, const std::string& path) {
  if (!IsFullPath(path)) return path;
  std::string folded = ResolveFullPathIn("", path);
  if (folded.empty() || folded == path) return path;
  FileStamp a, b;
  bool same = platform.Stamp(folded, &a) == Presence::kFound &&
              platform.Stamp(path, &b) == Presence::kFound && a.device == b.device &&
              a.inode == b.inode;
  return same ? folded : path;
}

std::string ResolveFullPath(Platform& platform, const std::string& path) {
  std::string cwd;
  if (!IsFullPath(path)) cwd = platform.CurrentDirectory();
  return ResolveFullPathIn(cwd, path);
}

namespace {

void StorePath(std::string& fullPath, const std::string& path) {
  if (path.size() > kMaxPath) {
    fullPath.clear();  // refused, never cut
    return;
  }
  fullPath = path;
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

bool ResolveEntryPath(Platform& platform, const std::string& settingsDirectory,
                      std::span<char> storedName, std::string& fullPath) {
  const std::string_view buffer(storedName.data(), storedName.size());
  const std::string_view name = buffer.substr(0, buffer.find('\0'));
  if (!IsCurrentDirectoryEntry(name)) {
    ResolveStoredName(platform, settingsDirectory, name, fullPath);
    return true;
  }
  std::string full = ResolveFullPath(platform, std::string(name));
  if (full.empty() || full.size() > kMaxPath) {
    fullPath.clear();  // the open fails, as for no file
    return true;
  }
  StorePath(fullPath, full);
  std::string form = StoredNameFor(platform, settingsDirectory, full);
  if (form.empty() || form.size() >= storedName.size()) return false;
  std::memcpy(storedName.data(), form.c_str(), form.size() + 1);
  return true;
}

std::string StoredNameFor(Platform& platform, const std::string& settingsDirectory,
                          const std::string& fullPath) {
  // The file name where that is enough, else the shortest form that names the same path.
  for (const std::string& form : StoredNameForms(fullPath, settingsDirectory)) {
    if (form[0] != '.' && form.size() <= kMaxPath &&
        StoredNamePath(platform, settingsDirectory, form) == fullPath) {
      return form;
    }
  }
  return {};
}

bool IsPlainEntryName(std::string_view name) {
  return name.empty() || (name[0] != '<' && !IsCurrentDirectoryEntry(name));
}

void JoinPlainEntryPath(const std::string& settingsDirectory, std::string_view name,
                        std::string& fullPath) {
  if (fullPath.empty() && IsPlainEntryName(name)) {
    JoinPathInto(fullPath, settingsDirectory, name);
  }
}

void ResolveStoredName(Platform& platform, const std::string& settingsDirectory,
                       std::string_view storedName, std::string& fullPath) {
  if (IsPlainEntryName(storedName)) {
    // The common case, a name relative to the settings directory, is joined into fullPath's
    // room.
    JoinPathInto(fullPath, settingsDirectory, storedName);
    return;
  }
  StorePath(fullPath, StoredNamePath(platform, settingsDirectory, std::string(storedName)));
}

}  // namespace talven
