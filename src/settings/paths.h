// The path rules of the tool, in one place.
//
// Paths are '/'-separated. A '\' in a name read from the settings file or from a check
// table also separates, so that a list written for Windows ("bin\app.exe") works as it is.
// Every path the tool keeps holds at most kMaxPath bytes: a join that would be longer is
// refused (the result is empty) rather than cut, so that the file operation using it fails
// with its own error code instead of touching another file.
#pragma once

#include <string>

namespace talven {

constexpr size_t kMaxPath = 255;      // a path buffer holds this many bytes and a NUL
constexpr size_t kMaxFullPath = 259;  // the most a full-path resolution may produce

// The absolute form of path, taken against currentDirectory when relative: '\' and '/'
// separate, "." and ".." are folded, a trailing separator is kept, no link is followed
// and the file need not exist.
// Empty when the result would be longer than kMaxFullPath or currentDirectory is unusable.
std::string ResolveFullPathIn(const std::string& currentDirectory, const std::string& path);

// a followed by b, with every '\' of b made a '/'; empty when longer than kMaxPath.
std::string JoinPath(const std::string& a, const std::string& b);

// The directory part of a path up to and including its last separator; empty when it has
// none.
std::string DirectoryPart(const std::string& path);

// The last component of a path (file name and extension).
std::string FileNamePart(const std::string& path);

// The default settings file of a program: its path with the extension replaced by ".ini",
// or ".ini" appended where the file name has none.
std::string DefaultSettingsPath(const std::string& programPath);

}  // namespace talven
