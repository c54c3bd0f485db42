// The path rules of the tool, in one place, for both kinds of system.
//
// POSIX: paths are '/'-separated. A '\' in a name read from the settings file or from a
// check table also separates, so that a list written for Windows ("bin\app.exe") works as
// it is.
// Windows: '\' and '/' separate; a full path starts with a drive ("C:\") or is a UNC path
// ("\\server\share\..."); the paths the tool makes use '\', as the system's full-path
// resolution gives them.
// Every path the tool forms or keeps holds at most kMaxPath bytes: a join that would be
// longer is refused (the result is empty) rather than cut, so that the file operation using
// it fails with its own error code instead of touching another file.
//
// A double-byte character of the code page (a lead byte and its trail byte, which may be
// '\') is one character to every rule: it is never split, and its trail byte never
// separates.
//
// Each function takes the rules to follow and the code page; by default those of the system
// the program runs on, so that tests on either system can check both.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/code_page.h"

namespace talven {

class Platform;

// A full path to show a person, its "." and ".." folded lexically
// ("/etc/talven/../../var/lib/talven/check.tbl" is "/var/lib/talven/check.tbl") where the
// folded path names the same existing file (a ".." after a symbolic link to a folder may
// not); else the path as it is.
std::string ShownPath(Platform& platform, const std::string& path);

// The absolute form of a path against the process's current directory; empty when it
// cannot be resolved.
std::string ResolveFullPath(Platform& platform, const std::string& path);

enum class PathStyle { kPosix, kWindows };

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::kWindows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::kPosix;
#endif

// The separator of the paths the tool makes.
constexpr char PathSeparator(PathStyle style = kNativePathStyle) {
  return style == PathStyle::kWindows ? '\\' : '/';
}

// The longest path a run forms or keeps: a join, the path of a listed or stored entry, the
// settings file, the table and the report. A longer one is refused, never cut.
constexpr size_t kMaxPath = 255;
// The longest full path the system's calls take: the most a full-path resolution may
// produce, and the most of a file name that the settings give ([File] Result and CheckTbl)
// that is kept (a longer one is cut to it, then refused when joined).
constexpr size_t kMaxFullPath = 259;

// True when path names the same file whatever the current directory: on POSIX one that
// starts with a separator; on Windows one with a drive and a separator after it ("C:\x"),
// or a UNC path ("\\server\share").
bool IsFullPath(const std::string& path, PathStyle style = kNativePathStyle);

// The absolute form of path, taken against currentDirectory when relative: '\' and '/'
// separate, "." and ".." are folded, a trailing separator is kept, no link is followed
// and the file need not exist.
// On Windows, as the system's full-path resolution does it: a path that starts with one
// separator is taken on the current directory's drive (or UNC share); a drive-relative path
// ("D:x") against the current directory when that is on the same drive, else against that
// drive's root; ".." never climbs above a drive's root or a UNC share; the result is
// '\'-separated.
// Empty when the result would be longer than kMaxFullPath, or when currentDirectory is
// needed but is no full path.
std::string ResolveFullPathIn(const std::string& currentDirectory, const std::string& path,
                              PathStyle style = kNativePathStyle,
                              unsigned codePage = AnsiCodePage());

// a followed by b; empty when longer than kMaxPath. On POSIX every '\' of b is made a '/';
// on Windows b stays as it is, since both separate there.
std::string JoinPath(const std::string& a, const std::string& b,
                     PathStyle style = kNativePathStyle);
// JoinPath assigned into out, whose room is kept from one join to the next; false (and out
// empty) when the join is too long.
bool JoinPathInto(std::string& out, std::string_view a, std::string_view b,
                  PathStyle style = kNativePathStyle);

// True for an entry name that is taken against the current directory and stored as its
// bare file name: one beginning with "." or "\" (on POSIX also "/").
bool IsCurrentDirectoryEntry(std::string_view name, PathStyle style = kNativePathStyle);

// The names a full path may be stored under, for a list whose names are relative to
// settingsDirectory, shortest first: its file name; its path below settingsDirectory, when
// it lies there; its path from the root (on Windows without the drive, and only when that is
// settingsDirectory's drive). Whether a name names the path again is for the caller to
// confirm by its own resolution.
std::vector<std::string> StoredNameForms(const std::string& fullPath,
                                         const std::string& settingsDirectory,
                                         PathStyle style = kNativePathStyle,
                                         unsigned codePage = AnsiCodePage());

// The directory part of a path up to and including its last separator; empty when it has
// none.
std::string DirectoryPart(const std::string& path, unsigned codePage = AnsiCodePage());

// The last component of a path (file name and extension).
std::string FileNamePart(const std::string& path, unsigned codePage = AnsiCodePage());

// True when a full path ends in a separator: on POSIX systems a '/'; on Windows a whole '\\'
// or '/' character, not the trail byte of a double-byte one.
bool EndsInSeparator(const std::string& path);

// A full path without the trailing separator that a folder's name may carry; a root ("/",
// "C:\") keeps its own.
std::string WithoutTrailingSeparator(std::string path);

// The default settings file of a program: its path with the extension replaced by ".ini",
// or ".ini" appended where the file name has none.
std::string DefaultSettingsPath(const std::string& programPath,
                                unsigned codePage = AnsiCodePage());

// --- Entry names: the rules that turn a listed or stored entry name into the path of the
// file to open.

// Turns a listed name into the path to open, and into the name the table stores (storedName,
// a name buffer read up to its NUL). settingsDirectory ends in a separator, or is empty:
//   "<Win>rest"      the Windows directory, a separator, rest   (storedName unchanged)
//   "<Win.Sys>rest"  the system directory, a separator, rest    (storedName unchanged)
//   ".", "/" or ""  first: the name resolved against the current directory; storedName is
//                    overwritten in place (bytes after its NUL stay as they were) by the
//                    shortest name that ResolveStoredName takes back to that same path,
//                    wherever a check is started: the file name when the file lies right in
//                    the settings directory, else its path below the settings directory,
//                    else its path from the root (on Windows without the drive, when on the
//                    settings directory's drive). Returns false when there is none, or
//                    when it and its NUL would not fit in storedName.
//   anything else    settingsDirectory followed by the name
// A path longer than kMaxPath leaves fullPath empty, so the open fails.
bool ResolveEntryPath(Platform& platform, const std::string& settingsDirectory,
                      std::span<char> storedName, std::string& fullPath);

// The shortest name that ResolveStoredName takes back to fullPath (a full path, as
// ResolveFullPath gives it) wherever a check is started: the name ResolveEntryPath stores
// for it, and so a name to list it under. Empty when there is none (a path too long, or one
// that no form names again).
std::string StoredNameFor(Platform& platform, const std::string& settingsDirectory,
                          const std::string& fullPath);

// True for a name whose path is the settings directory followed by it (no placeholder, no
// name from the current directory or the root): forming that path calls nothing of the
// platform's, so any thread may join it (JoinPathInto).
bool IsPlainEntryName(std::string_view name);
// Forms fullPath for a plain name whose path a run left to be joined where the file is
// measured: only when fullPath is still empty and the name plain. The join is assigned into
// fullPath, so that a path reused from file to file keeps its room.
void JoinPlainEntryPath(const std::string& settingsDirectory, std::string_view name,
                        std::string& fullPath);

// The path to open for a name stored in a check table, by the rules of a checking run:
// placeholders and names relative to the settings directory as above; a name from the root
// as it stands (on Windows on the settings directory's drive); a name beginning with "."
// (from a table made by the former rule, which stored bare file names) against the current
// directory. fullPath is left empty when the path has no form of at most kMaxPath bytes.
void ResolveStoredName(Platform& platform, const std::string& settingsDirectory,
                       std::string_view storedName, std::string& fullPath);

}  // namespace talven
