// What only POSIX systems can do for the tests, behind test_support.h.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "test_support.h"

#include "text/text_encoding.h"

// Starts real child processes for the tests and collects how they ended, beside thin wrappers over
// file, iconv and /proc calls. A StartedProcess builds argument and environment arrays, spawns the
// child with its output going to files in a scratch directory, and keeps the pid and deadline in a
// Child. Running, Wait and Stop go through Child::Reap, which stores the wait status once. Result
// then combines that status with the two files, so it has meaning only after Reap has returned
// true.
extern char** environ;

namespace talven::testing {
namespace {

std::vector<std::string> ChildEnvironment(const RunOptions& options) {
  std::vector<std::string> env;
  if (!options.cleanEnvironment) {
    for (char** e = environ; *e != nullptr; ++e) {
      std::string entry(*e);
      // Inherited entries named in the changes are dropped here, so a changed name cannot appear
      // twice and an empty value removes it: LANG=C with LANG set to "" leaves no LANG.
      if (options.environment.count(entry.substr(0, entry.find('='))) == 0) {
        env.push_back(entry);
      }
    }
  }
  for (const auto& [name, value] : options.environment) {
    if (!value.empty()) env.push_back(name + "=" + value);
  }
  return env;
}

// The pointers lead into the strings of texts, which must stay alive and unchanged while they are
// used. The closing null is how posix_spawn finds the end of the array.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::filesystem::path NativePath(const std::string& path) { return path; }
std::string PathText(const std::filesystem::path& path) { return path.string(); }

bool SetLastWriteTime(const std::string& path, int64_t seconds, int64_t nanoseconds) {
  struct timespec times[2] = {{static_cast<time_t>(seconds), static_cast<long>(nanoseconds)},
                              {static_cast<time_t>(seconds), static_cast<long>(nanoseconds)}};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// truncate does not create a file, so a missing path gives false.
bool SetFileSize(const std::string& path, int64_t size) {
  return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

// Here both always exist: one that cannot be made fails the test.
bool MakeFifo(const std::string& path) {
  bool made = ::mkfifo(path.c_str(), 0644) == 0;
  EXPECT_TRUE(made) << path << ": " << std::strerror(errno);
  return made;
}

// The target is stored as text and not looked up; a relative one is resolved from the link's own
// folder.
bool MakeLink(const std::string& target, const std::string& path) {
  bool made = ::symlink(target.c_str(), path.c_str()) == 0;
  EXPECT_TRUE(made) << path << ": " << std::strerror(errno);
  return made;
}

// The count includes the descriptor that opendir itself holds, so compare two counts rather than
// reading one alone. It is -1 when the directory cannot be opened.
int OpenDescriptorCount() {
  int count = 0;
  DIR* fds = ::opendir("/proc/self/fd");
  if (fds == nullptr) return -1;
  while (struct dirent* entry = ::readdir(fds)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(fds);
  return count;
}

std::string Utf8ToCodePage932(const std::string& utf8) {
  iconv_t cd = ::iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv cannot convert to CP932";
    return {};
  }
  std::string in = utf8;
  // Code page 932 needs at most two bytes for a character, and UTF-8 at least one, so this always
  // suffices. A three-byte 表 gets 14 bytes and uses 2; outLeft ends at 12 and the resize below
  // keeps 2.
  std::string out(in.size() * 2 + 8, '\0');
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  if (::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
    ADD_FAILURE() << "cannot convert " << utf8 << ": errno " << errno;
  }
  ::iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}


uint32_t CurrentProcessId() { return static_cast<uint32_t>(::getpid()); }

std::string BuiltProgram(const std::string& name) {
  return std::string(TALVEN_BINARY_DIR) + "/" + name;
}

std::string SourceFile(const std::string& relative) {
  return std::string(TALVEN_SOURCE_DIR) + "/" + relative;
}

struct StartedProcess::Child {
  TempDir scratch;  // the files of its output
  pid_t pid = -1;
  std::chrono::steady_clock::time_point deadline;
  bool ended = false;
  int status = 0;  // the wait status, once ended
  bool killed = false;

  // Reaps the child: without waiting (and false while it runs), or until it ends.
  bool Reap(bool block) {
    // A reaped pid must not be waited for again: the system may already have given it to another
    // process.
    if (ended) return true;
    for (;;) {
      pid_t done = ::waitpid(pid, &status, block ? 0 : WNOHANG);
      if (done == pid) return ended = true;
      // Zero comes only with WNOHANG, so a blocking call never returns false.
      if (done == 0) return false;
      if (errno != EINTR) {
        status = -1;  // lost: neither an exit nor a signal
        return ended = true;
      }
    }
  }

  // Call only once ended is set: the initial status 0 would read as a normal exit with code 0.
  ProcessResult Result() {
    ProcessResult result;
    result.started = true;
    result.timedOut = killed;
    // A child that exits by itself just before the SIGKILL still counts as timed out, with
    // exitCode left at -1.
    if (WIFEXITED(status) && !killed) {
      result.exited = true;
      result.exitCode = WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.out = ReadFile(scratch / "out");
    result.err = ReadFile(scratch / "err");
    return result;
  }
};

StartedProcess::StartedProcess(std::unique_ptr<Child> child) : child_(std::move(child)) {}

StartedProcess::StartedProcess(const std::vector<std::string>& argv, const RunOptions& options) {
  if (argv.empty()) return;
  auto child = std::make_unique<Child>();
  std::vector<std::string> args = argv;
  std::vector<char*> argp = Pointers(args);
  std::vector<std::string> envs = ChildEnvironment(options);
  std::vector<char*> envp = Pointers(envs);

  // Output goes to files, so that neither stream can fill and block the child while the
  // other is being read.
  const std::string out = child->scratch / "out", err = child->scratch / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!options.workingDirectory.empty()) {
    // File actions run in order, before the program is loaded, so a relative argv[0] is looked up
    // from this directory.
    posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
  }
  // The error comes back as the return value, not in errno.
  int rc = ::posix_spawn(&child->pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(rc);
    return;
  }
  // Counted from the start, so time a test spends before calling Wait uses it up too.
  child->deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  // Set only after a successful spawn, so a null child_ means "not started" to the other methods.
  child_ = std::move(child);
}

// Keeps a child from outliving the test and the scratch directory its output goes to.
StartedProcess::~StartedProcess() {
  if (child_ && !child_->ended) Stop();
}

bool StartedProcess::started() const { return child_ != nullptr; }

uint32_t StartedProcess::id() const { return child_ ? static_cast<uint32_t>(child_->pid) : 0; }

bool StartedProcess::Running() { return child_ && !child_->Reap(false); }

ProcessResult StartedProcess::Wait() {
  if (!child_) return {};
  // Polls because waitpid has no time limit of its own.
  while (!child_->Reap(false)) {
    if (std::chrono::steady_clock::now() > child_->deadline) {
      child_->killed = true;
      ::kill(child_->pid, SIGKILL);
      child_->Reap(true);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return child_->Result();
}

// The deadline is not consulted here, so the child must end on SIGTERM. One without a handler
// reports signal 15; one that handles it and exits reports its exit code.
ProcessResult StartedProcess::Stop() {
  if (!child_) return {};
  if (!child_->Reap(false)) {
    ::kill(child_->pid, SIGTERM);
    child_->Reap(true);
  }
  return child_->Result();
}

std::string Shown(const std::string& utf8) { return utf8; }

bool IsWholeShownText(const std::string& text) { return IsValidUtf8(text); }

}  // namespace talven::testing
