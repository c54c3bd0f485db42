#include "platform/platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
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
#include <ctime>
#include <thread>

#include "platform/checkrun_abi.h"
#include "platform/command_line.h"
#include "platform/file_io.h"

extern char** environ;

namespace talven {
namespace {

int RetryOpen(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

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

class PosixPlatform : public Platform {
 public:
  explicit PosixPlatform(NativePlatformOptions options);

  int OpenRead(const std::string& path, FileFacts* facts) override;
  int CreateReplacement(const std::string& path, std::string* tempPath) override;
  bool RenameFile(const std::string& from, const std::string& to) override;
  int64_t Read(int fd, void* buffer, size_t n) override;
  int64_t Write(int fd, const void* buffer, size_t n) override;
  bool SeekStart(int fd) override;
  int Close(int fd) override;
  void Unlink(const std::string& path) override;
  bool ReadWholeFile(const std::string& path, std::string* contents) override;
  Presence Stamp(const std::string& path, FileStamp* stamp) override;
  bool ReplaceWholeFile(const std::string& path, const std::string& contents,
                   const std::string& modeFrom) override;
  std::string CurrentDirectory() override;
  std::string ProgramPath() override;
  std::string WindowsDirectory() override { return options_.windowsDirectory; }
  std::string SystemDirectory() override { return options_.systemDirectory; }
  int64_t UtcOffsetNow() override;
  int DaylightBiasMinutes() override;
  LocalDateTime LocalNow() override;
  int UsableProcessors() override;
  std::unique_ptr<NamedGuard> TakeGuard(const std::string& name, bool* alreadyHeld) override;
  bool GuardHeldElsewhere(const std::string& name) override;
  uint32_t StartProgram(const std::string& commandLine) override;
  std::unique_ptr<CheckRunComponent> CreateCheckRunComponent() override;
  bool JapaneseUser() override;
  void WriteStdout(const std::string& text) override;

  // The directory that holds the guards' lock files, created if need be; empty when no
  // safe one can be had.
  std::string GuardDirectory();

 private:
  NativePlatformOptions options_;
};


PosixPlatform::PosixPlatform(NativePlatformOptions options) : options_(std::move(options)) {
  if (options_.windowsDirectory.empty()) options_.windowsDirectory = "/etc";
  if (options_.systemDirectory.empty()) options_.systemDirectory = "/usr/lib";
}

int PosixPlatform::OpenRead(const std::string& path, FileFacts* facts) {
  // O_NONBLOCK so that a FIFO in the list cannot hang the run; only regular files are
  // measured, as the Windows run-time refuses to open a directory. The flag has no effect
  // on a regular file's reads, so it stays set. One status query tells the type, the
  // length and the time.
  int fd = RetryOpen(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  if (facts != nullptr) {
    facts->length = st.st_size;
    facts->timeKnown = UnixTimeToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec, &facts->lastWrite);
  }
  return fd;
}

int PosixPlatform::CreateReplacement(const std::string& path, std::string* tempPath) {
  tempPath->clear();
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  // What the path names now must be a regular file this process may write, or nothing. The
  // probe opens without blocking, so a FIFO without a reader is refused at once.
  mode_t mode = 0666;
  bool keepMode = false;
  int old = RetryOpen(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
  if (old >= 0) {
    struct stat st {};
    bool regular = ::fstat(old, &st) == 0 && S_ISREG(st.st_mode);
    ::close(old);
    if (!regular) {
      errno = EINVAL;
      return -1;
    }
    mode = st.st_mode & 07777;
    keepMode = true;
  } else if (errno != ENOENT) {
    return -1;
  }
  // A fresh name beside the file, so that the final rename stays on one file system.
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate =
        path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1));
    int fd = RetryOpen(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    if (keepMode && ::fchmod(fd, mode) != 0) {
      ::close(fd);
      ::unlink(candidate.c_str());
      return -1;
    }
    *tempPath = candidate;
    return fd;
  }
  errno = EEXIST;
  return -1;
}

bool PosixPlatform::RenameFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

int64_t PosixPlatform::Read(int fd, void* buffer, size_t n) {
  ssize_t got;
  do {
    got = ::read(fd, buffer, n);
  } while (got < 0 && errno == EINTR);
  return got;
}

int64_t PosixPlatform::Write(int fd, const void* buffer, size_t n) {
  ssize_t put;
  do {
    put = ::write(fd, buffer, n);
  } while (put < 0 && errno == EINTR);
  return put;
}

bool PosixPlatform::SeekStart(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }

int PosixPlatform::Close(int fd) { return ::close(fd); }

void PosixPlatform::Unlink(const std::string& path) { ::unlink(path.c_str()); }

bool PosixPlatform::ReadWholeFile(const std::string& path, std::string* contents) {
  int fd = OpenRead(path, nullptr);
  if (fd < 0) return false;
  bool read = ReadToEnd(*this, fd, contents);
  ::close(fd);
  return read;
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

bool PosixPlatform::ReplaceWholeFile(const std::string& path, const std::string& contents,
                                const std::string& modeFrom) {
  struct stat source {};
  if (::stat(modeFrom.c_str(), &source) != 0) return false;
  std::string temp = path + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, source.st_mode & 07777) == 0 &&
            WriteFully(*this, fd, contents.data(), contents.size());
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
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
  time_t now = ::time(nullptr);
  struct tm local {};
  if (::localtime_r(&now, &local) == nullptr) return 0;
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

std::string PosixPlatform::GuardDirectory() {
  if (!options_.guardDirectory.empty()) return options_.guardDirectory;
  const char* runtime = ::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/' && IsDirectory(runtime)) return runtime;
  // A private directory of the user's own; one that another user made, or that is open
  // to others, is not used.
  std::string dir = "/tmp/talven-" + std::to_string(::getuid());
  ::mkdir(dir.c_str(), 0700);
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0) {
    return {};
  }
  return dir;
}

std::unique_ptr<NamedGuard> PosixPlatform::TakeGuard(const std::string& name, bool* alreadyHeld) {
  *alreadyHeld = false;
  std::string dir = GuardDirectory();
  if (dir.empty()) return nullptr;
  int fd = RetryOpen((dir + "/" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *alreadyHeld = (errno == EWOULDBLOCK);
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FlockGuard>(fd);
}

bool PosixPlatform::GuardHeldElsewhere(const std::string& name) {
  bool held = false;
  std::unique_ptr<NamedGuard> probe = TakeGuard(name, &held);
  return held;
}

uint32_t PosixPlatform::StartProgram(const std::string& commandLine) {
  std::vector<std::string> words = SplitCommandLine(commandLine);
  if (words.empty() || words[0].empty()) return 2;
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

}  // namespace

std::unique_ptr<Platform> CreateNativePlatform(const NativePlatformOptions& options) {
  return std::make_unique<PosixPlatform>(options);
}

}  // namespace talven
