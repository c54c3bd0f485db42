#include "platform/platform.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/checkrun_abi.h"
#include "platform/command_line.h"
#include "platform/file_io.h"
#include "platform/read_ahead.h"
#include "platform/read_ahead_posix.h"
#include "platform/replacement_name.h"

extern char** environ;

namespace talven {
namespace {

// Makes a system call again while a signal interrupts it; returns its last result.
template <class Call>
auto RetryOnSignal(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

int RetryOpen(const char* path, int flags, mode_t mode = 0) {
  return RetryOnSignal([&] { return ::open(path, flags | O_CLOEXEC, mode); });
}

// An errno of this backend as a Status (SystemError).
Status PosixError(const std::string& path, int error) { return SystemError(error, path); }

// A descriptor of the file system's, closed when the object goes.
class PosixFile : public File {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  Status Read(void* buffer, size_t n, size_t* got) override {
    return Moved(RetryOnSignal([&] { return ::read(fd_, buffer, n); }), got);
  }
  Status Write(const void* buffer, size_t n, size_t* put) override {
    return Moved(RetryOnSignal([&] { return ::write(fd_, buffer, n); }), put);
  }
  Status SeekStart() override {
    return ::lseek(fd_, 0, SEEK_SET) == 0 ? Status() : PosixError(path_, errno);
  }
  Status Sync() override {
    return RetryOnSignal([&] { return ::fsync(fd_); }) == 0 ? Status() : PosixError(path_, errno);
  }
  Status Close() override {
    // The descriptor is released whatever close reports: it is never closed twice.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? Status() : PosixError(path_, errno);
  }

 private:
  // The outcome of a read or write that gave count: *moved receives the bytes moved.
  Status Moved(ssize_t count, size_t* moved) {
    *moved = count > 0 ? static_cast<size_t>(count) : 0;
    return count < 0 ? PosixError(path_, errno) : Status();
  }

  int fd_;
  std::string path_;
};

class FlockGuard : public NamedGuard {
 public:
  explicit FlockGuard(int fd) : fd_(fd) {}
  ~FlockGuard() override { ::close(fd_); }

 private:
  int fd_;
};

// Holds the loaded component library and one reference to the component.
class LoadedComponent : public CheckRunComponent {
 public:
  LoadedComponent(void* library, TalvenCheckRun* component)
      : library_(library), component_(component) {}
  ~LoadedComponent() override {
    component_->vtbl->Release(component_);
    ::dlclose(library_);
  }
  int32_t Begin(const char* accessName, int32_t mode) override {
    return component_->vtbl->Begin(component_, accessName, mode);
  }
  int32_t End() override { return component_->vtbl->End(component_); }

 private:
  void* library_;
  TalvenCheckRun* component_;
};

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Where a path's directory and last component part: the directory to open ("." for a bare
// name), the prefix to put before a name of that directory, and the last component.
struct PathParts {
  std::string directory;
  std::string prefix;
  std::string name;
};

PathParts SplitPath(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", "", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(0, slash + 1),
          path.substr(slash + 1)};
}

// What the replacement of path may take over from the file there now. False (errno set)
// when the path must not be replaced: a symbolic link (ELOOP), not a regular file, or one
// this process may not write. *keep is set with *bits when the new file takes the old one's
// permission bits: only those of a regular file owned by this user, and never set-user-id,
// set-group-id or sticky.
bool ReplacementMode(const std::string& path, bool* keep, mode_t* bits) {
  *keep = false;
  *bits = 0;
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0) return errno == ENOENT;
  // Nothing is written at, through or in place of a link: the rename would put a regular
  // file where the link stood (/dev/stderr), and a writer might follow it elsewhere.
  if (S_ISLNK(named.st_mode)) {
    errno = ELOOP;
    return false;
  }
  // What the path names now must be a regular file this process may write. The probe opens
  // without blocking, so a FIFO without a reader is refused at once, and without following
  // a link put there since the look above.
  int old = RetryOpen(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (old < 0) return errno == ENOENT;
  struct stat st {};
  bool regular = ::fstat(old, &st) == 0 && S_ISREG(st.st_mode);
  ::close(old);
  if (!regular) {
    errno = EINVAL;
    return false;
  }
  if (st.st_uid == ::geteuid()) {
    *keep = true;
    *bits = st.st_mode & 0777;
  }
  return true;
}

// True when a file or folder of this owner may be trusted: the running user's or root's.
bool TrustedOwner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

// The verdict on folder (st its status) holding an entry of owner entryOwner on the way.
Distrust JudgeFolder(const struct stat& st, uid_t entryOwner) {
  if (!TrustedOwner(st.st_uid)) return Distrust::kForeignOwner;
  if ((st.st_mode & 022) == 0) return Distrust::kNone;
  // In a sticky folder only an entry's owner (and the folder's) may remove or rename it.
  if ((st.st_mode & S_ISVTX) != 0 && TrustedOwner(entryOwner)) return Distrust::kNone;
  return Distrust::kOthersWrite;
}

// FileSystem::CheckPlace on this system: the path walked component by component from the
// root, each folder judged for the entry it holds on the way, each link followed (its
// folder judged like any other) with its target put in its place.
PlaceCheck JudgePlace(const std::string& path, const std::string& currentDirectory,
                      PlaceUse use) {
  auto fail = [](Distrust why, std::string at, int error = 0) {
    PlaceCheck check;
    check.distrust = why;
    check.path = std::move(at);
    if (error != 0) check.failure = SystemError(error, {}).failure();
    return check;
  };
  std::deque<std::string> pending;
  auto push = [&pending](const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find('/', start);
      if (end == std::string::npos) end = text.size();
      if (end > start) parts.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    pending.insert(pending.begin(), parts.begin(), parts.end());
  };
  if (path.empty()) return {};
  push(path[0] == '/' ? path : currentDirectory + "/" + path);
  std::string folder;  // the real folder reached so far, without links; "" is the root
  int links = 0;
  while (!pending.empty()) {
    const std::string part = pending.front();
    pending.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      folder.resize(folder.empty() ? 0 : folder.rfind('/'));
      continue;
    }
    const bool last = pending.empty();
    const std::string shownFolder = folder.empty() ? "/" : folder;
    struct stat folderStat {};
    if (::lstat(shownFolder.c_str(), &folderStat) != 0) {
      return fail(Distrust::kUnknown, shownFolder, errno);
    }
    const std::string entry = folder + "/" + part;
    struct stat st {};
    if (::lstat(entry.c_str(), &st) != 0) {
      const int error = errno;
      if (error != ENOENT) return fail(Distrust::kUnknown, entry, error);
      // A file to be made here will be this user's: its folder must be safe for it.
      if (last && use == PlaceUse::kWrite) {
        if (Distrust why = JudgeFolder(folderStat, ::geteuid()); why != Distrust::kNone) {
          return fail(why, shownFolder);
        }
      }
      return {};
    }
    if (Distrust why = JudgeFolder(folderStat, st.st_uid); why != Distrust::kNone) {
      return fail(why, shownFolder);
    }
    if (S_ISLNK(st.st_mode)) {
      if (last && use == PlaceUse::kWrite) return fail(Distrust::kSymbolicLink, entry);
      if (++links > 40) return fail(Distrust::kUnknown, entry, ELOOP);
      std::string target(PATH_MAX, '\0');
      const ssize_t n = ::readlink(entry.c_str(), target.data(), target.size());
      if (n < 0) return fail(Distrust::kUnknown, entry, errno);
      target.resize(static_cast<size_t>(n));
      if (!target.empty() && target[0] == '/') folder.clear();
      push(target);
      continue;
    }
    if (last) {
      if (use == PlaceUse::kRead) {
        if (!TrustedOwner(st.st_uid)) return fail(Distrust::kForeignOwner, entry);
        if ((st.st_mode & 022) != 0) return fail(Distrust::kOthersWrite, entry);
      }
      return {};
    }
    // A file where a folder should be: opening the path fails on its own.
    if (!S_ISDIR(st.st_mode)) return {};
    folder = entry;
  }
  return {};
}

// True when a process of this id runs (or may: one of another user, or one that cannot be
// asked about).
bool ProcessRuns(uint32_t pid) {
  if (pid == 0 || pid > static_cast<uint32_t>(INT32_MAX)) return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// Removes the temporary files that earlier replacements of parts.name left in its directory:
// only names of this naming for this file, regular files of this user with one link, whose
// process no longer runs and that no one holds locked (a live writer holds its lock).
void RemoveStaleReplacements(const PathParts& parts) {
  DIR* dir = ::opendir(parts.directory.c_str());
  if (dir == nullptr) return;
  const auto self = static_cast<uint32_t>(::getpid());
  while (const dirent* entry = ::readdir(dir)) {
    uint32_t pid = 0;
    if (!ParseReplacementTempName(entry->d_name, parts.name, false, &pid)) continue;
    if (pid == self || ProcessRuns(pid)) continue;
    const std::string full = parts.prefix + entry->d_name;
    // Nothing but a regular file of this user is even opened (opening a device may act).
    struct stat named {};
    if (::lstat(full.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid()) {
      continue;
    }
    int fd = RetryOpen(full.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0 && errno == EACCES) {
      fd = RetryOpen(full.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    }
    if (fd < 0) continue;
    struct stat st {};
    struct stat now {};
    // Locked here, the name is removed only while it still names the file checked.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        st.st_nlink == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(full.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
      ::unlink(full.c_str());
    }
    ::close(fd);
  }
  ::closedir(dir);
}

// Makes a rename in directory durable. Some file systems cannot sync a directory; the rename
// is done all the same, so the result is not looked at.
void SyncDirectory(const std::string& directory) {
  int fd = RetryOpen(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

class PosixPlatform : public Platform {
 public:
  explicit PosixPlatform(NativePlatformOptions options);
  ~PosixPlatform() override;

  Status OpenRead(const std::string& path, std::unique_ptr<File>* file,
                  FileFacts* facts) override;
  // The kernel's submission queue where it gives one, else a small pool of I/O threads.
  std::unique_ptr<ReadAhead> StartReadAhead(int depth) override {
    std::unique_ptr<ReadAhead> reader = StartQueuedReadAhead(depth);
    if (!reader) reader = StartThreadedReadAhead(*this, depth, kReadAheadThreads);
    return reader;
  }
  using FileSystem::CreateReplacement;
  Status CreateReplacement(const std::string& path, const std::string& modeFrom,
                           std::unique_ptr<File>* file, std::string* tempPath) override;
  Status RenameFile(const std::string& from, const std::string& to) override;
  Status LinkFile(const std::string& from, const std::string& to) override {
    if (::link(from.c_str(), to.c_str()) != 0) return PosixError(from, errno);
    SyncDirectory(SplitPath(to).directory);
    return Status();
  }
  Status Unlink(const std::string& path) override;
  Presence Stamp(const std::string& path, FileStamp* stamp) override;
  Status Describe(const std::string& path, PathType* type, std::string* target) override;
  PlaceCheck CheckPlace(const std::string& path, PlaceUse use) override {
    return JudgePlace(path, CurrentDirectory(), use);
  }
  std::string CurrentDirectory() override;
  std::string ProgramPath() override;
  std::string WindowsDirectory() override { return options_.windowsDirectory; }
  std::string SystemDirectory() override { return options_.systemDirectory; }
  int64_t UtcOffsetNow() override;
  int DaylightBiasMinutes() override;
  LocalDateTime LocalNow() override;
  int UsableProcessors() override;
  std::unique_ptr<NamedGuard> TakeGuard(const std::string& name, bool* alreadyHeld) override;
  uint32_t StartProgram(const std::string& command, const std::string& lastArgument) override;
  std::unique_ptr<CheckRunComponent> CreateCheckRunComponent() override;
  bool JapaneseUser() override;
  void WriteStdout(const std::string& text) override;
  bool StderrIsTerminal() override { return ::isatty(STDERR_FILENO) == 1; }
  void WriteStderr(const std::string& text) override;
  DirectoryReader* Folders() override { return folders_.get(); }

  // The directory that holds the guards' lock files, created if need be; empty when no
  // safe one can be had.
  std::string GuardDirectory();

 private:
  // CreateReplacement, with the new file's permission bits kept within limit.
  Status OpenReplacement(const std::string& path, mode_t limit, std::unique_ptr<File>* file,
                         std::string* tempPath);
  // XDG_RUNTIME_DIR when it is a private folder of this user, else empty.
  static std::string RuntimeGuardDirectory();
  // The fallback guard folder, chosen once, whichever thread asks first (the instance guard
  // is taken on the main thread, the viewer's guard is probed on the dialog's worker).
  std::string FallbackGuardDirectory();
  std::string ChooseGuardDirectory();

  // The offset UtcOffsetNow gave last, and for which second and loaded zone.
  struct ZoneAnswer {
    time_t second = -1;
    const char* standardName = nullptr;
    const char* daylightName = nullptr;
    long standardOffset = 0;
    int hasDaylight = 0;
    int64_t offset = 0;
  };

  NativePlatformOptions options_;
  std::mutex zoneLock_;
  ZoneAnswer zoneAnswer_;
  std::once_flag guardChosen_;
  std::string guardDirectory_;
  bool guardFresh_ = false;  // guardDirectory_ is this process's own, removed at the end
  std::unique_ptr<DirectoryReader> folders_ = CreateNativeDirectoryReader();
};


PosixPlatform::PosixPlatform(NativePlatformOptions options) : options_(std::move(options)) {
  if (options_.windowsDirectory.empty()) options_.windowsDirectory = "/etc";
  if (options_.systemDirectory.empty()) options_.systemDirectory = "/usr/lib";
}

PosixPlatform::~PosixPlatform() {
  // A fresh guard folder of this process's own goes with it, with its lock files.
  if (!guardFresh_) return;
  if (DIR* dir = ::opendir(guardDirectory_.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0) {
        ::unlink((guardDirectory_ + "/" + name).c_str());
      }
    }
    ::closedir(dir);
  }
  ::rmdir(guardDirectory_.c_str());
}

}  // namespace

Status OpenRegularFile(const char* path, int* fd, FileFacts* facts) {
  *fd = -1;
  // Only regular files are measured, as the Windows run-time refuses to open a directory,
  // and anything else is never opened: opening a device may act on it (a tape rewinds),
  // and a FIFO would wait for a writer. The status query before the open tells (of the
  // path itself, and of what a link leads to only where it is one); O_NONBLOCK still guards
  // against a FIFO put in the file's place between the two. The flag has no effect on a
  // regular file's reads, so it stays set. The status query of the open file tells the type
  // again, the length and the time.
  struct stat before {};
  if (::lstat(path, &before) != 0) return PosixError(path, errno);
  const bool plain = S_ISREG(before.st_mode);
  if (S_ISLNK(before.st_mode) && ::stat(path, &before) != 0) return PosixError(path, errno);
  if (!S_ISREG(before.st_mode)) return PosixError(path, EISDIR);
  const int opened = RetryOpen(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (opened < 0) return PosixError(path, errno);
  struct stat st {};
  if (::fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(opened);
    return PosixError(path, EISDIR);
  }
  if (facts != nullptr) {
    facts->length = st.st_size;
    facts->device = st.st_dev;
    facts->inode = st.st_ino;
    facts->timeKnown = UnixTimeToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec, &facts->lastWrite);
    facts->mode = static_cast<uint32_t>(st.st_mode & 07777);
    facts->owner = static_cast<uint32_t>(st.st_uid);
    facts->group = static_cast<uint32_t>(st.st_gid);
    facts->plainRegular = plain && st.st_dev == before.st_dev && st.st_ino == before.st_ino;
  }
  *fd = opened;
  return Status();
}

namespace {

Status PosixPlatform::OpenRead(const std::string& path, std::unique_ptr<File>* file,
                               FileFacts* facts) {
  file->reset();
  int fd = -1;
  if (Status s = OpenRegularFile(path.c_str(), &fd, facts); !s.ok()) return s;
  *file = std::make_unique<PosixFile>(fd, path);
  return Status();
}

Status PosixPlatform::Describe(const std::string& path, PathType* type, std::string* target) {
  target->clear();
  *type = PathType::kOther;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return PosixError(path, errno);
  if (S_ISREG(st.st_mode)) {
    *type = PathType::kRegular;
  } else if (S_ISLNK(st.st_mode)) {
    *type = PathType::kLink;
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return PosixError(path, errno);
    buffer.resize(static_cast<size_t>(n));
    *target = std::move(buffer);
  } else if (S_ISDIR(st.st_mode)) {
    *type = PathType::kDirectory;
  } else if (S_ISFIFO(st.st_mode)) {
    *type = PathType::kFifo;
  } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    *type = PathType::kDevice;
  } else if (S_ISSOCK(st.st_mode)) {
    *type = PathType::kSocket;
  }
  return Status();
}

Status PosixPlatform::CreateReplacement(const std::string& path, const std::string& modeFrom,
                                        std::unique_ptr<File>* file, std::string* tempPath) {
  mode_t limit = 0777;
  if (!modeFrom.empty()) {
    file->reset();
    tempPath->clear();
    struct stat source {};
    if (::stat(modeFrom.c_str(), &source) != 0) return PosixError(modeFrom, errno);
    limit = source.st_mode & 0777;
  }
  return OpenReplacement(path, limit, file, tempPath);
}

Status PosixPlatform::OpenReplacement(const std::string& path, mode_t limit,
                                      std::unique_ptr<File>* file, std::string* tempPath) {
  file->reset();
  tempPath->clear();
  if (path.empty()) return PosixError(path, ENOENT);
  const PathParts parts = SplitPath(path);
  if (parts.name.empty()) return PosixError(path, EISDIR);
  // Only where no other user could swap the file or redirect its folders.
  if (PlaceCheck place = JudgePlace(path, CurrentDirectory(), PlaceUse::kWrite); !place.ok()) {
    if (place.distrust == Distrust::kUnknown) {
      return Status::Error(place.failure.kind, place.failure.code, place.path);
    }
    return PosixError(place.path, place.distrust == Distrust::kSymbolicLink ? ELOOP : EACCES);
  }
  bool keep = false;
  mode_t bits = 0;
  if (!ReplacementMode(path, &keep, &bits)) return PosixError(path, errno);
  RemoveStaleReplacements(parts);
  // A fresh name beside the file, so that the final rename stays on one file system.
  static std::atomic<unsigned> serial{0};
  const auto pid = static_cast<uint32_t>(::getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate =
        parts.prefix + ReplacementTempName(parts.name, false, pid, serial.fetch_add(1));
    int fd = RetryOpen(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_NOFOLLOW,
                       0666 & limit);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return PosixError(candidate, errno);
    }
    auto created = std::make_unique<PosixFile>(fd, candidate);
    // Held while the file is written, so that a later run never takes it for a leftover.
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (keep && ::fchmod(fd, bits & limit) != 0) {
      const int error = errno;
      created.reset();
      ::unlink(candidate.c_str());
      return PosixError(candidate, error);
    }
    *tempPath = candidate;
    *file = std::move(created);
    return Status();
  }
  return PosixError(path, EEXIST);
}

Status PosixPlatform::RenameFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return PosixError(from, errno);
  SyncDirectory(SplitPath(to).directory);
  return Status();
}

Status PosixPlatform::Unlink(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? Status() : PosixError(path, errno);
}

Presence PosixPlatform::Stamp(const std::string& path, FileStamp* stamp) {
  struct stat st {};
  if (path.empty()) return Presence::kMissing;
  if (::stat(path.c_str(), &st) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? Presence::kMissing : Presence::kFailed;
  }
  stamp->device = st.st_dev;
  stamp->inode = st.st_ino;
  stamp->size = st.st_size;
  stamp->mtimeNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  stamp->ctimeNs = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
  return Presence::kFound;
}

std::string PosixPlatform::CurrentDirectory() {
  std::string buffer(PATH_MAX, '\0');
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

std::string PosixPlatform::ProgramPath() {
  std::string buffer(PATH_MAX, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n < 0) return {};
  buffer.resize(static_cast<size_t>(n));
  return buffer;
}

int64_t PosixPlatform::UtcOffsetNow() {
  // Asked for every measured file. The offset in force changes only from one second to the
  // next, or when the zone is loaded anew (tzset, which localtime_r itself never does once a
  // zone is loaded): so it is worked out again only when the second or the loaded zone's
  // names and offsets have changed, and a run over many files asks the zone rules once a
  // second instead of once a file.
  // The last answer is the platform's, shared by the threads that ask, under its lock.
  std::lock_guard<std::mutex> hold(zoneLock_);
  ZoneAnswer& asked = zoneAnswer_;
  const time_t now = ::time(nullptr);
  if (now == asked.second && tzname[0] == asked.standardName &&
      tzname[1] == asked.daylightName && timezone == asked.standardOffset &&
      daylight == asked.hasDaylight) {
    return asked.offset;
  }
  struct tm local {};
  if (::localtime_r(&now, &local) == nullptr) return 0;
  asked = {now, tzname[0], tzname[1], timezone, daylight, local.tm_gmtoff};
  return local.tm_gmtoff;
}

int PosixPlatform::DaylightBiasMinutes() {
  // Look at noon UTC of every day of the present year: the zone's standard offset is the
  // one in force on a day without daylight saving, its daylight offset the one on a day
  // with it.
  time_t now = ::time(nullptr);
  struct tm today {};
  if (::gmtime_r(&now, &today) == nullptr) return 0;
  struct tm start {};
  start.tm_year = today.tm_year;
  start.tm_mday = 1;
  start.tm_hour = 12;
  time_t first = ::timegm(&start);
  bool haveStandard = false, haveDaylight = false;
  long standard = 0, daylight = 0;
  for (int day = 0; day < 366 && !(haveStandard && haveDaylight); ++day) {
    time_t t = first + static_cast<time_t>(day) * 86400;
    struct tm local {};
    if (::localtime_r(&t, &local) == nullptr) continue;
    if (local.tm_isdst > 0 && !haveDaylight) {
      daylight = local.tm_gmtoff;
      haveDaylight = true;
    } else if (local.tm_isdst == 0 && !haveStandard) {
      standard = local.tm_gmtoff;
      haveStandard = true;
    }
  }
  if (!haveStandard || !haveDaylight) return 0;
  return static_cast<int>((daylight - standard) / 60);
}

int PosixPlatform::UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

LocalDateTime PosixPlatform::LocalNow() {
  time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

// True when dir is a directory (not a link) of this user that only this user may enter.
bool PrivateFolder(const std::string& dir) {
  struct stat st {};
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 07777) == 0700;
}

std::string PosixPlatform::GuardDirectory() {
  if (!options_.guardDirectory.empty()) return options_.guardDirectory;
  std::string runtime = RuntimeGuardDirectory();
  return runtime.empty() ? FallbackGuardDirectory() : runtime;
}

std::string PosixPlatform::RuntimeGuardDirectory() {
  // The runtime folder only when it is this user's own, as the system makes it: one that
  // came with the environment of another user (su without a login) is that user's, who
  // could hold the guards there or plant their names; a link may be turned elsewhere.
  const char* runtime = ::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/' && PrivateFolder(runtime)) return runtime;
  return std::string();
}

std::string PosixPlatform::FallbackGuardDirectory() {
  std::call_once(guardChosen_, [this] { guardDirectory_ = ChooseGuardDirectory(); });
  return guardDirectory_;
}

std::string PosixPlatform::ChooseGuardDirectory() {
  const std::string base = options_.guardFallbackBase.empty() ? "/tmp" : options_.guardFallbackBase;
  const std::string uid = std::to_string(::getuid());
  // A private folder of the user's own; one that another user made, or that is open to
  // others, is not used: whoever made it could see or break the guards.
  const std::string first = base + "/talven-" + uid;
  ::mkdir(first.c_str(), 0700);
  if (PrivateFolder(first)) return first;
  // The second choice is a folder of fixed name in the user's home, which others cannot make
  // in the user's place, so that every instance still meets the others' guards there. Only a
  // home of this user (or root) that others may not write is taken.
  std::string chosen;
  std::string home = options_.guardHome;
  if (home.empty()) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
      home = found->pw_dir;
    }
  }
  struct stat homeStat {};
  if (!home.empty() && home[0] == '/' && ::stat(home.c_str(), &homeStat) == 0 &&
      S_ISDIR(homeStat.st_mode) && (homeStat.st_uid == ::getuid() || homeStat.st_uid == 0) &&
      (homeStat.st_mode & 022) == 0) {
    std::string second = (home == "/" ? "" : home) + "/.talven-guards";
    ::mkdir(second.c_str(), 0700);
    if (PrivateFolder(second)) chosen = second;
  }
  // Last, a fresh private folder of this process: the run goes on, but instances that end
  // up here do not see each other.
  if (chosen.empty()) {
    std::string fresh = first + "-XXXXXX";
    if (::mkdtemp(fresh.data()) != nullptr) {
      chosen = fresh;
      guardFresh_ = true;
    }
  }
  std::string line = "talven: " + first +
                     " is not a private folder of this user; the instance guard uses " +
                     (chosen.empty() ? std::string("no folder (not taken)") : chosen) + "\n";
  WriteStderr(line);
  return chosen;
}

// The lock file at path, opened (made when missing) for reading and writing: never through a
// link, and only a regular file of this user. -1 when none can be had; *taken tells that
// something else has the name (a link, another kind of file, a file of another user).
int OpenLockFile(const std::string& path, bool* taken) {
  *taken = false;
  int fd = RetryOpen(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
  struct stat st {};
  if (fd < 0) {
    *taken = ::lstat(path.c_str(), &st) == 0;
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
    *taken = true;
    ::close(fd);
    return -1;
  }
  return fd;
}

std::unique_ptr<NamedGuard> PosixPlatform::TakeGuard(const std::string& name, bool* alreadyHeld) {
  *alreadyHeld = false;
  const std::string file = "/" + name + ".lock";
  bool taken = false;
  int fd = -1;
  const std::string runtime = options_.guardDirectory.empty() ? RuntimeGuardDirectory() : "";
  if (!runtime.empty()) {
    fd = OpenLockFile(runtime + file, &taken);
    if (fd < 0 && taken) {
      // Something not of this user's making holds the name in the runtime folder: the guard
      // goes to the fallback folder, where every instance that finds it so goes as well.
      const std::string fallback = FallbackGuardDirectory();
      std::string line = "talven: " + runtime + file +
                         " is not a lock file of this user; the guard uses " +
                         (fallback.empty() ? std::string("no folder (not taken)") : fallback) +
                         "\n";
      WriteStderr(line);
      if (!fallback.empty()) fd = OpenLockFile(fallback + file, &taken);
    }
  } else {
    const std::string dir = GuardDirectory();
    if (!dir.empty()) fd = OpenLockFile(dir + file, &taken);
  }
  if (fd < 0) return nullptr;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *alreadyHeld = (errno == EWOULDBLOCK);
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FlockGuard>(fd);
}

uint32_t PosixPlatform::StartProgram(const std::string& command,
                                     const std::string& lastArgument) {
  std::vector<std::string> words = SplitCommandLine(command);
  if (words.empty() || words[0].empty()) return 2;
  // The last argument is one word whatever it holds (a report path with blanks or quotes).
  if (!lastArgument.empty()) words.push_back(lastArgument);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int error = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (error == 0) {
    // The program is not waited for; a thread of its own reaps it when it ends, so that no
    // finished viewer lingers as a zombie.
    std::thread([pid] {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return 33;
  }
  switch (error) {
    case ENOENT:
    case ENOTDIR: {
      // A name with a directory part whose directory is missing is "path not found".
      const std::string& program = words[0];
      size_t slash = program.rfind('/');
      if (slash != std::string::npos && slash > 0 && !IsDirectory(program.substr(0, slash))) {
        return 3;
      }
      return 2;
    }
    case EACCES:
    case EPERM:
      return 5;
    case ENOEXEC:
      return 11;
    default:
      return 0;
  }
}

std::unique_ptr<CheckRunComponent> PosixPlatform::CreateCheckRunComponent() {
  if (options_.componentLibrary.empty() || options_.componentLibrary[0] != '/') return nullptr;
  void* library = ::dlopen(options_.componentLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  auto factory =
      reinterpret_cast<TalvenCreateCheckRunFn>(::dlsym(library, TALVEN_CHECKRUN_FACTORY));
  TalvenCheckRun* component = nullptr;
  if (factory == nullptr ||
      factory(TALVEN_CHECKRUN_CLASS_ID, TALVEN_CHECKRUN_INTERFACE_ID, &component) < 0 ||
      component == nullptr || component->vtbl == nullptr) {
    ::dlclose(library);
    return nullptr;
  }
  return std::make_unique<LoadedComponent>(library, component);
}

bool PosixPlatform::JapaneseUser() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = ::getenv(name);
    if (value != nullptr && value[0] != '\0') {
      return value[0] == 'j' && value[1] == 'a';
    }
  }
  return false;
}

void PosixPlatform::WriteStdout(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void PosixPlatform::WriteStderr(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

std::unique_ptr<Platform> CreateNativePlatform(const NativePlatformOptions& options) {
  return std::make_unique<PosixPlatform>(options);
}

}  // namespace talven
