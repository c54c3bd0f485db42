// The Windows directory reader: names as the system lists them (FindFirstFileExW), in the
// ANSI code page the tool keeps its paths in; kinds from the attributes of the name itself.
//
// A reparse point (a symbolic link, a junction, or a file a file-system filter stands in
// for) is reported as a link and followed only when asked: opening it without
// FILE_FLAG_OPEN_REPARSE_POINT goes where a check's open of that name goes.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cerrno>

#include "platform/file_tree.h"
#include "platform/windows_error_win32.h"
#include "text/wide_text.h"

namespace talven {
namespace {

int64_t SizeOf(DWORD high, DWORD low) {
  return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}

EntryKind KindOf(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::kLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::kDirectory;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::kOther;
  return EntryKind::kRegular;
}

// True for a name that a path of the system's calls names as it is. The system cuts the
// dots and blanks at the end of every name of a path ("a." opens "a"), so such a name,
// which another system or a path of the "\\?\" form can give a file, names another file
// or none.
bool NameSurvivesPaths(const std::wstring& name) {
  return !name.empty() && name.back() != L'.' && name.back() != L' ';
}

class Win32DirectoryReader : public DirectoryReader {
 public:
  Status Inspect(const std::string& path, bool followLink, EntryKind* kind,
                 int64_t* size) override {
    *size = 0;
    const std::wstring wide = AnsiToWide(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
      return WindowsError(path, ::GetLastError());
    }
    *kind = KindOf(data.dwFileAttributes);
    if (*kind == EntryKind::kRegular) *size = SizeOf(data.nFileSizeHigh, data.nFileSizeLow);
    if (*kind != EntryKind::kLink || !followLink) return {};

    // Where the reparse point leads: what an open of its name reaches. No access to the
    // data is asked for, so a file others hold open unshared still answers; a directory
    // opens with backup semantics.
    HANDLE h = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return WindowsError(path, ::GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    const bool onDisk = ::GetFileType(h) == FILE_TYPE_DISK;
    const bool known = onDisk && ::GetFileInformationByHandle(h, &info);
    const DWORD error = ::GetLastError();
    ::CloseHandle(h);
    if (!onDisk) {
      *kind = EntryKind::kOther;
      return {};
    }
    if (!known) return WindowsError(path, error);
    // The attributes of the end of the way: a link there is a file a filter serves.
    *kind = KindOf(info.dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT));
    *size = *kind == EntryKind::kRegular ? SizeOf(info.nFileSizeHigh, info.nFileSizeLow) : 0;
    return {};
  }

  Status List(const std::string& path, std::vector<std::string>* names) override {
    names->clear();
    // Made wide first, so that only a whole '\' ends the path, never the trail byte of a
    // double-byte character.
    std::wstring pattern = AnsiToWide(path);
    const bool separated = !pattern.empty() && (pattern.back() == L'\\' || pattern.back() == L'/');
    const std::string prefix = separated ? path : path + "\\";
    pattern += separated ? L"*" : L"\\*";
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      // A drive's root holds no "." and "..": an empty one has no name at all.
      if (error == ERROR_FILE_NOT_FOUND) return {};
      return WindowsError(path, error);
    }
    Status status;
    do {
      const std::wstring wide = found.cFileName;
      if (wide == L"." || wide == L"..") continue;
      bool lossless = true;
      std::string name = WideToAnsi(wide, &lossless);
      // A name the ANSI code page cannot spell, or one the system's paths do not name as it
      // is, would be listed as the name of another file or of none: the list is refused,
      // naming it as near as the code page can.
      if (!lossless) {
        status = SystemError(EILSEQ, prefix + name);
        break;
      }
      if (!NameSurvivesPaths(wide)) {
        status = SystemError(EINVAL, prefix + name);
        break;
      }
      names->push_back(std::move(name));
    } while (::FindNextFileW(search, &found));
    if (status.ok() && ::GetLastError() != ERROR_NO_MORE_FILES) {
      status = WindowsError(path, ::GetLastError());
    }
    ::FindClose(search);
    if (!status.ok()) names->clear();
    return status;
  }

  std::string AsListed(const std::string& fullPath) override {
    // Split wide, so that the trail byte '\' of a double-byte character separates nothing.
    std::wstring wide = AnsiToWide(fullPath);
    auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    size_t root = 0;
    if (wide.size() >= 3 && wide[1] == L':' && separator(wide[2])) {
      if (wide[0] >= L'a' && wide[0] <= L'z') wide[0] = static_cast<wchar_t>(wide[0] - L'a' + L'A');
      root = 3;
    } else if (wide.size() >= 2 && separator(wide[0]) && separator(wide[1])) {
      // \\server\share\: names of another machine, kept as given.
      size_t server = wide.find_first_of(L"\\/", 2);
      size_t share = server == std::wstring::npos ? server : wide.find_first_of(L"\\/", server + 1);
      root = share == std::wstring::npos ? wide.size() : share + 1;
    } else {
      return fullPath;
    }
    std::wstring spelt = wide.substr(0, root);
    bool found = true;
    for (size_t at = root; at < wide.size();) {
      size_t end = at;
      while (end < wide.size() && !separator(wide[end])) ++end;
      std::wstring name = wide.substr(at, end - at);
      // A wildcard would match other names; "." and ".." a full path does not hold.
      found = found && !name.empty() && name.find_first_of(L"*?") == std::wstring::npos &&
              name != L"." && name != L"..";
      if (found) {
        WIN32_FIND_DATAW entry{};
        HANDLE search = ::FindFirstFileExW((spelt + name).c_str(), FindExInfoBasic, &entry,
                                           FindExSearchNameMatch, nullptr, 0);
        found = search != INVALID_HANDLE_VALUE;
        if (found) {
          name = entry.cFileName;
          ::FindClose(search);
        }
      }
      spelt += name;
      if (end < wide.size()) spelt += wide[end];
      at = end + 1;
    }
    bool lossless = true;
    std::string narrow = WideToAnsi(spelt, &lossless);
    return lossless ? narrow : fullPath;
  }
};

}  // namespace

std::unique_ptr<DirectoryReader> CreateNativeDirectoryReader() {
  return std::make_unique<Win32DirectoryReader>();
}

}  // namespace talven
