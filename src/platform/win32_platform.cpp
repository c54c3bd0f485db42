// The Windows backend of the platform layer.
//
// Every text the tool keeps is bytes in the ANSI code page, as the A functions of the
// system take them; they become wide characters only at the system call. An open file holds
// a descriptor of the C run time (_open_osfhandle over a handle from CreateFileW), in binary
// mode.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "text/wide_text.h"
#include "text/code_page.h"

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <objbase.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/checkrun_abi.h"
#include "platform/checkrun_com_win32.h"
#include "platform/file_io.h"
#include "platform/platform.h"
#include "platform/read_ahead.h"
#include "platform/replacement_name.h"
#include "platform/windows_error_win32.h"
#include "text/utf8.h"

namespace talven {
namespace {


// A handle closed when the object goes.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (valid()) ::CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }

 private:
  HANDLE h_;
};

FileTime ToFileTime(const FILETIME& t) {
  return (static_cast<FileTime>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace

// The one place a system error of this backend becomes a Status: the errno that the C run
// time would give for it, and the path.
Status WindowsError(const std::string& path, unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return SystemError(ENOENT, path);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return SystemError(EACCES, path);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return SystemError(EEXIST, path);
    case ERROR_DIRECTORY:
      return SystemError(ENOTDIR, path);
    // A symbolic link that leads round in a loop, and a reparse point that the system cannot
    // follow to a file: links that lead to no file.
    case ERROR_CANT_RESOLVE_FILENAME:
    case ERROR_CANT_ACCESS_FILE:
      return SystemError(ELOOP, path);
    default:
      return SystemError(EIO, path);
  }
}

namespace {

Status LastError(const std::string& path) { return WindowsError(path, ::GetLastError()); }

// Opens a file through its wide name. Others may read, write, rename and delete it
// meanwhile, as the run time's _open allows.
HANDLE OpenHandle(const std::string& path, DWORD access, DWORD disposition, DWORD flags) {
  if (path.empty()) {
    ::SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return ::CreateFileW(AnsiToWide(path).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       disposition, flags, nullptr);
}

// True when path names a reparse point: a symbolic link or a junction.
bool IsReparsePoint(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attributes = ::GetFileAttributesW(AnsiToWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// True for a handle of a file on disk; a directory (opened with backup semantics), a
// console, a pipe or a device is none.
bool IsRegularFile(HANDLE h, BY_HANDLE_FILE_INFORMATION* info) {
  if (::GetFileType(h) != FILE_TYPE_DISK) return false;
  if (!::GetFileInformationByHandle(h, info)) return false;
  return (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A descriptor of the C run time, closed when the object goes.
class Win32File : public File {
 public:
  // attributes, where not 0, are given to the file once Close has closed it.
  Win32File(int fd, std::string path, DWORD attributes = 0)
      : fd_(fd), path_(std::move(path)), attributes_(attributes) {}
  ~Win32File() override {
    if (fd_ >= 0) ::_close(fd_);
  }

  Status Read(void* buffer, size_t n, size_t* got) override {
    *got = 0;
    unsigned count = n > INT_MAX ? INT_MAX : static_cast<unsigned>(n);
    int result = ::_read(fd_, buffer, count);
    if (result < 0) return SystemError(errno, path_);
    *got = static_cast<size_t>(result);
    return Status();
  }
  Status Write(const void* buffer, size_t n, size_t* put) override {
    *put = 0;
    unsigned count = n > INT_MAX ? INT_MAX : static_cast<unsigned>(n);
    int result = ::_write(fd_, buffer, count);
    if (result < 0) return SystemError(errno, path_);
    *put = static_cast<size_t>(result);
    return Status();
  }
  Status SeekStart() override {
    return ::_lseeki64(fd_, 0, SEEK_SET) == 0 ? Status() : SystemError(errno, path_);
  }
  Status Sync() override {
    auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
    if (h == INVALID_HANDLE_VALUE) return SystemError(EBADF, path_);
    return ::FlushFileBuffers(h) != 0 ? Status() : LastError(path_);
  }
  Status Close() override {
    // The descriptor is released whatever _close reports: it is never closed twice.
    const int fd = fd_;
    fd_ = -1;
    if (::_close(fd) != 0) return SystemError(errno, path_);
    if (attributes_ != 0 && !::SetFileAttributesW(AnsiToWide(path_).c_str(), attributes_)) {
      return LastError(path_);
    }
    return Status();
  }

 private:
  int fd_;
  std::string path_;
  DWORD attributes_;
};

// Hands a handle to the C run time as an open file of path; the handle is closed when the
// run time takes none.
Status ToFile(Handle& handle, int flags, const std::string& path, std::unique_ptr<File>* file,
              DWORD attributes = 0) {
  int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), flags | _O_BINARY);
  if (fd < 0) return SystemError(errno, path);
  handle.release();
  *file = std::make_unique<Win32File>(fd, path, attributes);
  return Status();
}

std::string AnsiFromWideBuffer(const wchar_t* text, size_t length) {
  bool lossless = true;
  std::string converted = WideToAnsi(std::wstring(text, length), &lossless);
  // A name the ANSI code page cannot spell is no name the tool can use.
  return lossless ? converted : std::string();
}

// A path's directory (to list), the prefix to put before a name of it, and its last name.
struct PathParts {
  std::string directory;
  std::string prefix;
  std::string name;
};

PathParts SplitPath(const std::string& path) {
  // The last separator among whole characters: the trail byte of a double-byte character
  // may be '\'.
  const unsigned codePage = AnsiCodePage();
  size_t slash = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsLeadByte(codePage, static_cast<unsigned char>(path[i]))) {
      ++i;
    } else if (path[i] == '\\' || path[i] == '/') {
      slash = i;
    }
  }
  if (slash == std::string::npos) return {".", "", path};
  return {path.substr(0, slash + 1), path.substr(0, slash + 1), path.substr(slash + 1)};
}

// True when a process of this id runs (or may: one that cannot be asked about).
bool ProcessRuns(DWORD pid) {
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  bool runs = !::GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
  ::CloseHandle(process);
  return runs;
}

// True when the file of handle h is owned by the owner that this process gives the files it
// makes (its token's owner, or its user).
bool OwnedByThisUser(HANDLE h) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool mine = false;
  HANDLE token = nullptr;
  if (owner != nullptr && ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
    for (TOKEN_INFORMATION_CLASS kind : {TokenOwner, TokenUser}) {
      DWORD size = 0;
      ::GetTokenInformation(token, kind, nullptr, 0, &size);
      std::string buffer(size, '\0');
      if (size == 0 || !::GetTokenInformation(token, kind, buffer.data(), size, &size)) continue;
      PSID sid = kind == TokenOwner ? reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner
                                    : reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
      if (sid != nullptr && ::EqualSid(sid, owner)) mine = true;
    }
    ::CloseHandle(token);
  }
  ::LocalFree(descriptor);
  return mine;
}

// Removes the temporary files that earlier replacements of parts.name left in its folder:
// only names of this naming for this file, files of this user whose process no longer runs
// and that no one has open (the writer keeps its file open until it renames it). The file
// is deleted through the handle that was checked.
void RemoveStaleReplacements(const PathParts& parts) {
  const DWORD self = ::GetCurrentProcessId();
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(
      AnsiToWide(parts.prefix + kReplacementPrefix + "*" + kReplacementSuffix).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    bool lossless = true;
    const std::string name = WideToAnsi(found.cFileName, &lossless);
    uint32_t pid = 0;
    if (!lossless || !ParseReplacementTempName(name, parts.name, true, &pid)) continue;
    if (pid == self || ProcessRuns(pid)) continue;
    Handle h(::CreateFileW(AnsiToWide(parts.prefix + name).c_str(), DELETE | READ_CONTROL, 0,
                           nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.valid()) continue;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!IsRegularFile(h.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        !OwnedByThisUser(h.get())) {
      continue;
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    ::SetFileInformationByHandle(h.get(), FileDispositionInfo, &disposition, sizeof disposition);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

class MutexGuard : public NamedGuard {
 public:
  explicit MutexGuard(HANDLE mutex) : mutex_(mutex) {}
  ~MutexGuard() override { ::CloseHandle(mutex_); }

 private:
  HANDLE mutex_;
};

// One reference to the component, released when the object goes.
class ComComponent : public CheckRunComponent {
 public:
  explicit ComComponent(ITalvenCheckRun* component) : component_(component) {}
  ~ComComponent() override { component_->Release(); }
  int32_t Begin(const char* accessName, int32_t mode) override {
    return component_->Begin(accessName, mode);
  }
  int32_t End() override { return component_->End(); }

 private:
  ITalvenCheckRun* component_;
};

class Win32Platform : public Platform {
 public:
  // The thread that makes the platform (the program's main thread) becomes a
  // single-threaded COM apartment, in which the check-run component is created and called.
  explicit Win32Platform(NativePlatformOptions options)
      : options_(std::move(options)),
        comEntered_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~Win32Platform() override {
    if (console_ != INVALID_HANDLE_VALUE) ::CloseHandle(console_);
    if (comEntered_) ::CoUninitialize();
  }

  // A small pool of I/O threads, each blocking on one file: Windows' overlapped reads need
  // files opened for them, and the opens and status queries, which the threads make as
  // well, have no such form.
  std::unique_ptr<ReadAhead> StartReadAhead(int depth) override {
    return StartThreadedReadAhead(*this, depth, kReadAheadThreads);
  }
  Status OpenRead(const std::string& path, std::unique_ptr<File>* file,
                  FileFacts* facts) override {
    file->reset();
    // A directory is refused before it is opened, as the POSIX backend refuses what is not
    // a regular file; what else is no file on disk (a device, a pipe) the query below tells.
    const DWORD kind = ::GetFileAttributesW(AnsiToWide(path).c_str());
    if (kind != INVALID_FILE_ATTRIBUTES && (kind & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return Status::Error(Failure::kNotRegular, path);
    }
    Handle h(OpenHandle(path, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (!h.valid()) return LastError(path);
    // One query tells the type, the length and the time. Only files on disk are measured.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!IsRegularFile(h.get(), &info)) return Status::Error(Failure::kNotRegular, path);
    if (Status s = ToFile(h, _O_RDONLY, path, file); !s.ok()) return s;
    if (facts != nullptr) {
      facts->length = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) |
                                           info.nFileSizeLow);
      facts->lastWrite = ToFileTime(info.ftLastWriteTime);
      facts->timeKnown = true;
      facts->device = info.dwVolumeSerialNumber;
      facts->inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
      facts->attributes = info.dwFileAttributes;
      facts->attributesKnown = true;
    }
    return Status();
  }

  Status Describe(const std::string& path, PathType* type, std::string* target) override {
    target->clear();
    *type = PathType::kOther;
    const DWORD attributes = ::GetFileAttributesW(AnsiToWide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError(path);
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      *type = PathType::kLink;
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      *type = PathType::kDirectory;
    } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
      *type = PathType::kDevice;
    } else {
      *type = PathType::kRegular;
    }
    return Status();
  }

  using FileSystem::CreateReplacement;
  Status CreateReplacement(const std::string& path, const std::string& modeFrom,
                           std::unique_ptr<File>* file, std::string* tempPath) override {
    file->reset();
    tempPath->clear();
    // A copy takes the attributes of the file it copies (read-only, hidden), as copying a
    // file does on Windows; they are set once it is written and closed.
    DWORD kept = 0;
    if (!modeFrom.empty()) {
      const DWORD attributes = ::GetFileAttributesW(AnsiToWide(modeFrom).c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) return LastError(modeFrom);
      kept = attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                           FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    }
    if (path.empty()) return Status::Error(Failure::kNotFound, path);
    // A link (a reparse point) is never written through nor replaced.
    if (IsReparsePoint(path)) return Status::Error(Failure::kLink, path);
    // What the path names now must be a file on disk this process may write, or nothing:
    // a directory, a device or a read-only file is never replaced.
    {
      Handle old(OpenHandle(path, GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
      if (old.valid()) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!IsRegularFile(old.get(), &info)) return SystemError(EINVAL, path);
        // A read-only file is refused even where the open for writing went through (an
        // administrator's process may open it so).
        if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
          return Status::Error(Failure::kDenied, path);
        }
      } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
        return LastError(path);
      }
    }
    const PathParts parts = SplitPath(path);
    if (parts.name.empty()) return Status::Error(Failure::kNotRegular, path);
    RemoveStaleReplacements(parts);
    // A fresh name beside the file, so that the final rename stays on one volume; of a fixed
    // length, so that a final name near the limit still leaves room for it.
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string candidate =
          parts.prefix +
          ReplacementTempName(parts.name, true, ::GetCurrentProcessId(), serial.fetch_add(1));
      Handle h(OpenHandle(candidate, GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL));
      if (!h.valid()) {
        if (::GetLastError() == ERROR_FILE_EXISTS) continue;
        return LastError(candidate);
      }
      if (Status s = ToFile(h, _O_WRONLY, candidate, file, kept); !s.ok()) {
        ::DeleteFileW(AnsiToWide(candidate).c_str());
        return s;
      }
      *tempPath = candidate;
      return Status();
    }
    return Status::Error(Failure::kExists, path);
  }

  Status RenameFile(const std::string& from, const std::string& to) override {
    // Written through: the move is on disk when it returns.
    if (!::MoveFileExW(AnsiToWide(from).c_str(), AnsiToWide(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return LastError(from);
    }
    return Status();
  }

  Status LinkFile(const std::string& from, const std::string& to) override {
    if (!::CreateHardLinkW(AnsiToWide(to).c_str(), AnsiToWide(from).c_str(), nullptr)) {
      return LastError(from);
    }
    return Status();
  }

  Status Unlink(const std::string& path) override {
    const std::wstring wide = AnsiToWide(path);
    if (::DeleteFileW(wide.c_str())) return Status();
    // What a run removes is its own unfinished file, which may carry the read-only
    // attribute of the file it copied.
    if (::GetLastError() == ERROR_ACCESS_DENIED &&
        ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL) && ::DeleteFileW(wide.c_str())) {
      return Status();
    }
    return LastError(path);
  }

  Presence Stamp(const std::string& path, FileStamp* stamp) override {
    if (path.empty()) return Presence::kMissing;
    // No access is asked for: the attributes and the file's identity can be had for any
    // file, and a directory opens with backup semantics.
    Handle h(OpenHandle(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
    if (!h.valid()) {
      DWORD error = ::GetLastError();
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                     error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH
                 ? Presence::kMissing
                 : Presence::kFailed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h.get(), &info)) return Presence::kFailed;
    // The change time (of the data or the attributes) where the file system keeps one.
    FILE_BASIC_INFO basic{};
    bool haveBasic = ::GetFileInformationByHandleEx(h.get(), FileBasicInfo, &basic,
                                                    sizeof basic) != 0;
    stamp->device = info.dwVolumeSerialNumber;
    stamp->inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp->size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) |
                                       info.nFileSizeLow);
    stamp->mtimeNs = static_cast<int64_t>(ToFileTime(info.ftLastWriteTime)) * 100;
    stamp->ctimeNs = haveBasic ? basic.ChangeTime.QuadPart * 100 : 0;
    return Presence::kFound;
  }

  PlaceCheck CheckPlace(const std::string& path, PlaceUse use) override {
    // Files carry no owner a run could judge cheaply here; the link rule holds.
    PlaceCheck check;
    if (use == PlaceUse::kWrite && IsReparsePoint(path)) {
      check.distrust = Distrust::kSymbolicLink;
      check.path = path;
    }
    return check;
  }

  std::string CurrentDirectory() override {
    wchar_t buffer[MAX_PATH * 4];
    DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(std::size(buffer)), buffer);
    if (n == 0 || n >= std::size(buffer)) return {};
    return AnsiFromWideBuffer(buffer, n);
  }

  std::string ProgramPath() override {
    wchar_t buffer[MAX_PATH * 4];
    DWORD n = ::GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    if (n == 0 || n >= std::size(buffer)) return {};
    return AnsiFromWideBuffer(buffer, n);
  }

  std::string WindowsDirectory() override {
    if (!options_.windowsDirectory.empty()) return options_.windowsDirectory;
    wchar_t buffer[MAX_PATH + 1];
    UINT n = ::GetWindowsDirectoryW(buffer, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH) return {};
    return AnsiFromWideBuffer(buffer, n);
  }

  std::string SystemDirectory() override {
    if (!options_.systemDirectory.empty()) return options_.systemDirectory;
    wchar_t buffer[MAX_PATH + 1];
    UINT n = ::GetSystemDirectoryW(buffer, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH) return {};
    return AnsiFromWideBuffer(buffer, n);
  }

  int64_t UtcOffsetNow() override {
    // Exactly the shift that FileTimeToLocalFileTime applies now.
    FILETIME now{}, local{};
    ::GetSystemTimeAsFileTime(&now);
    if (!::FileTimeToLocalFileTime(&now, &local)) return 0;
    auto difference =
        static_cast<int64_t>(ToFileTime(local)) - static_cast<int64_t>(ToFileTime(now));
    // Rounded to whole seconds: the two times are read from one clock value, but the
    // shift is whole minutes.
    return (difference + (difference >= 0 ? 5000000 : -5000000)) / kFileTimeTicksPerSecond;
  }

  int DaylightBiasMinutes() override {
    TIME_ZONE_INFORMATION zone{};
    if (::GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return 0;
    // A zone without a daylight-saving date has no daylight saving. The bias is what is
    // added to local time to get UTC, so the daylight offset exceeds the standard one by
    // its negation.
    if (zone.DaylightDate.wMonth == 0) return 0;
    return static_cast<int>(zone.StandardBias - zone.DaylightBias);
  }

  LocalDateTime LocalNow() override {
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
  }

  int UsableProcessors() override {
    DWORD_PTR process = 0, system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return 1;
    int count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count > 0 ? count : 1;
  }

  std::unique_ptr<NamedGuard> TakeGuard(const std::string& name, bool* alreadyHeld) override {
    *alreadyHeld = false;
    // Created, never owned: the mutex's existence alone marks the holder.
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, GuardName(name).c_str());
    DWORD error = ::GetLastError();
    if (mutex == nullptr) {
      *alreadyHeld = error == ERROR_ACCESS_DENIED;  // made by another user's process
      return nullptr;
    }
    if (error == ERROR_ALREADY_EXISTS) {
      ::CloseHandle(mutex);
      *alreadyHeld = true;
      return nullptr;
    }
    return std::make_unique<MutexGuard>(mutex);
  }

  uint32_t StartProgram(const std::string& command, const std::string& lastArgument) override {
    // WinExec takes one command line, the command, a blank and the last argument, as the
    // program has always been started; it splits the line itself, looks the program up as
    // Windows does and answers with its own result, above 31 for a start, which the caller
    // keeps as it is.
    const std::string commandLine = lastArgument.empty() ? command : command + " " + lastArgument;
    return ::WinExec(commandLine.c_str(), SW_SHOWNORMAL);
  }

  std::unique_ptr<CheckRunComponent> CreateCheckRunComponent() override {
    // The component is found by its class identifier through the registry, in-process
    // only. The calling thread must be in a single-threaded apartment (the main thread
    // entered one when the platform was made; a worker enters its own), or the creation
    // fails.
    ITalvenCheckRun* component = nullptr;
    HRESULT hr = ::CoCreateInstance(kTalvenCheckRunClass, nullptr, CLSCTX_INPROC_SERVER,
                                    kTalvenCheckRunInterface,
                                    reinterpret_cast<void**>(&component));
    if (FAILED(hr) || component == nullptr) return nullptr;
    return std::make_unique<ComComponent>(component);
  }

  bool JapaneseUser() override {
    return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE;
  }

  void WriteStdout(const std::string& text) override {
    // Text in the ANSI code page: a console is given it as UTF-16, a file or a pipe its
    // bytes, so that each stream holds one encoding.
    WriteOut(STD_OUTPUT_HANDLE, text, [](const std::string& t) { return AnsiToWide(t); });
  }

  void WriteStderr(const std::string& text) override {
    WriteOut(STD_ERROR_HANDLE, text, [](const std::string& t) { return AnsiToWide(t); });
  }

  void WriteStdoutUtf8(const std::string& text) override {
    // A file or a pipe gets the UTF-8 bytes, as the viewer writes them on every platform.
    WriteOut(STD_OUTPUT_HANDLE, text, [](const std::string& t) { return Utf8ToWide(t); });
  }

  bool StderrIsTerminal() override {
    HANDLE err = StandardHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    return err != nullptr && ::GetConsoleMode(err, &mode) != 0;
  }
  DirectoryReader* Folders() override { return folders_.get(); }

 private:
  // Standard output or standard error (which), a console's given the text converted by
  // toWide. A program of the Windows subsystem has standard handles only where its parent
  // gave them (a pipe, a file, or a console it shares); without them the text goes to the
  // console of the parent, a command prompt or PowerShell, where there is one.
  template <typename ToWide>
  void WriteOut(DWORD which, const std::string& text, ToWide toWide) {
    HANDLE out = StandardHandle(which);
    if (out == nullptr) return;
    std::fflush(which == STD_ERROR_HANDLE ? stderr : stdout);
    DWORD mode = 0;
    DWORD written = 0;
    if (::GetConsoleMode(out, &mode)) {
      std::wstring wide = toWide(text);
      ::WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
      return;
    }
    // Lines end in CR LF in a file or a pipe, as the C run time's text mode writes them.
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    for (char c : text) {
      if (c == '\n') lines += '\r';
      lines += c;
    }
    for (size_t at = 0; at < lines.size();) {
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(lines.size() - at, 1u << 30));
      if (!::WriteFile(out, lines.data() + at, chunk, &written, nullptr) || written == 0) return;
      at += written;
    }
  }

  // The handle of standard output or standard error; nullptr where there is none to write
  // to. Without one, both go to the parent's console.
  HANDLE StandardHandle(DWORD which) {
    HANDLE out = ::GetStdHandle(which);
    if (out != nullptr && out != INVALID_HANDLE_VALUE) {
      // A handle value copied from a parent that did not pass the handle itself names
      // nothing in this process.
      ::SetLastError(NO_ERROR);
      if (::GetFileType(out) != FILE_TYPE_UNKNOWN || ::GetLastError() == NO_ERROR) return out;
    }
    if (!consoleTried_) {
      consoleTried_ = true;
      // Fails where the parent has no console, and where this process has one already
      // (attached by its main); the console's output opens in the second case alone.
      ::AttachConsole(ATTACH_PARENT_PROCESS);
      console_ = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    }
    return console_ != INVALID_HANDLE_VALUE ? console_ : nullptr;
  }

  // Mutex names may not hold a backslash; a guard directory (tests give one of their own,
  // so that their guards meet no one else's) becomes part of the name with '/' for '\'.
  std::wstring GuardName(const std::string& name) const {
    std::wstring full = AnsiToWide(name);
    if (!options_.guardDirectory.empty()) {
      // Made wide first, so that only whole '\' characters change, never the trail byte of
      // a double-byte character.
      full = AnsiToWide(options_.guardDirectory) + L"/" + full;
      for (wchar_t& c : full) {
        if (c == L'\\') c = L'/';
      }
    }
    return full;
  }

  NativePlatformOptions options_;
  bool comEntered_;
  std::unique_ptr<DirectoryReader> folders_ = CreateNativeDirectoryReader();
  // The parent's console, attached at the first write that finds no standard output.
  bool consoleTried_ = false;
  HANDLE console_ = INVALID_HANDLE_VALUE;
};

}  // namespace

std::unique_ptr<Platform> CreateNativePlatform(const NativePlatformOptions& options) {
  return std::make_unique<Win32Platform>(options);
}

}  // namespace talven
