#include "fault_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <numeric>

namespace talven::testing {

const char* OpName(Op op) {
  static const char* const kNames[kOpCount] = {
      "OpenRead",         "CreateReplacement", "RenameFile",  "Read",
      "Write",            "SeekStart",         "Close",       "Unlink",
      "FileLength",       "LastWriteTime",     "Stamp",       "ReplaceWholeFile",
      "CurrentDirectory", "ProgramPath",       "TakeGuard",   "SyncFile",
  };
  return kNames[static_cast<size_t>(op)];
}

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::kError:
      return "error";
    case Fault::kShort:
      return "short";
    case Fault::kNothing:
      return "nothing";
    case Fault::kInterrupted:
      return "interrupted";
  }
  return "?";
}

bool FaultApplies(Op op, Fault fault) {
  return fault == Fault::kError || op == Op::kRead || op == Op::kWrite;
}

void FaultPlatform::Arm(const FaultPlan& plan) {
  const bool moves = plan.op == Op::kRead || plan.op == Op::kWrite;
  if (!FaultApplies(plan.op, plan.fault) ||
      (plan.atByte >= 0 &&
       (!moves || (plan.fault != Fault::kError && plan.fault != Fault::kNothing)))) {
    ADD_FAILURE() << "no such fault: " << OpName(plan.op) << " " << FaultName(plan.fault)
                  << (plan.atByte >= 0 ? " at a byte count" : "");
  }
  std::lock_guard<std::mutex> lock(mutex_);
  armed_.push_back({plan});
}

void FaultPlatform::Hook(Op op, std::string path, std::function<void()> action) {
  hooks_.push_back({op, std::move(path), std::move(action)});
}

void FaultPlatform::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  armed_.clear();
  calls_ = {};
  strikes_ = {};
  opened_.clear();
  ended_.clear();
  full_.clear();
}

int64_t FaultPlatform::Strikes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::accumulate(strikes_.begin(), strikes_.end(), int64_t{0});
}

std::string FaultPlatform::PathOf(int fd) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = opened_.find(fd);
  return it != opened_.end() ? it->second : std::string();
}

std::optional<FaultPlatform::Strike> FaultPlatform::Decide(Op op, const std::string& path,
                                                           size_t* limit,
                                                           const std::string* otherPath) {
  for (const HookEntry& hook : hooks_) {
    if (hook.op == op && (hook.path.empty() || hook.path == path)) hook.action();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  ++calls_[static_cast<size_t>(op)];
  if (limit != nullptr) *limit = SIZE_MAX;
  const Armed* strike = nullptr;
  for (Armed& a : armed_) {
    const FaultPlan& p = a.plan;
    if (p.op != op) continue;
    if (!p.path.empty() && p.path != path && (otherPath == nullptr || p.path != *otherPath)) {
      continue;
    }
    if (p.atByte >= 0) {
      // A byte plan: the call may move what is left before the count; at the count it fails.
      int64_t left = std::max<int64_t>(0, p.atByte - a.moved);
      if (left == 0) {
        if (strike == nullptr) strike = &a;
      } else if (limit != nullptr) {
        *limit = std::min(*limit, static_cast<size_t>(left));
      }
      continue;
    }
    ++a.seen;
    if (strike == nullptr && (a.seen == p.k || (p.every && a.seen > p.k))) strike = &a;
  }
  if (strike == nullptr) return std::nullopt;
  ++strikes_[static_cast<size_t>(op)];
  return Strike{strike->plan.fault, strike->plan.moving};
}

void FaultPlatform::Opened(int fd, const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  opened_[fd] = path;
}

bool FaultPlatform::InSet(const std::set<int>& set, int fd) {
  std::lock_guard<std::mutex> lock(mutex_);
  return set.count(fd) != 0;
}

void FaultPlatform::AddTo(std::set<int>& set, int fd) {
  std::lock_guard<std::mutex> lock(mutex_);
  set.insert(fd);
}

void FaultPlatform::Moved(Op op, int fd, int64_t bytes) {
  if (bytes <= 0) return;
  const std::string path = PathOf(fd);
  std::lock_guard<std::mutex> lock(mutex_);
  for (Armed& a : armed_) {
    if (a.plan.op == op && a.plan.atByte >= 0 && (a.plan.path.empty() || a.plan.path == path)) {
      a.moved += bytes;
    }
  }
}

int64_t FaultPlatform::Fail(int error) {
  errno = error;
  return -1;
}

bool FaultPlatform::Failed(int error) {
  errno = error;
  return false;
}

int FaultPlatform::OpenRead(const std::string& path, FileFacts* facts) {
  if (Decide(Op::kOpenRead, path)) return static_cast<int>(Fail(EIO));
  int fd = PlatformWrapper::OpenRead(path, facts);
  if (fd < 0) return fd;
  Opened(fd, path);
  // The open's status query tells the length and the time; either may be what fails.
  if (facts != nullptr) {
    if (Decide(Op::kFileLength, path)) facts->length = -1;
    if (Decide(Op::kLastWriteTime, path)) facts->timeKnown = false;
  }
  return fd;
}

int FaultPlatform::CreateReplacement(const std::string& path, std::string* tempPath) {
  if (Decide(Op::kCreateReplacement, path)) {
    tempPath->clear();
    return static_cast<int>(Fail(EIO));
  }
  int fd = PlatformWrapper::CreateReplacement(path, tempPath);
  if (fd >= 0) Opened(fd, path);
  return fd;
}

bool FaultPlatform::SyncFile(int fd) {
  if (Decide(Op::kSyncFile, PathOf(fd))) return Failed(EIO);
  return PlatformWrapper::SyncFile(fd);
}

bool FaultPlatform::RenameFile(const std::string& from, const std::string& to) {
  // A filter naming either file matches.
  if (Decide(Op::kRenameFile, from, nullptr, &to)) return Failed(EIO);
  return PlatformWrapper::RenameFile(from, to);
}

int64_t FaultPlatform::Read(int fd, void* buffer, size_t n) {
  size_t limit = SIZE_MAX;
  const std::optional<Strike> strike = Decide(Op::kRead, PathOf(fd), &limit);
  if (InSet(ended_, fd)) return 0;
  if (!strike) {
    int64_t got = PlatformWrapper::Read(fd, buffer, std::min(n, limit));
    Moved(Op::kRead, fd, got);
    return got;
  }
  int64_t got = 0;
  switch (strike->fault) {
    case Fault::kError:
      return Fail(EIO);
    case Fault::kNothing:
      AddTo(ended_, fd);
      return 0;
    case Fault::kShort:
      if (n / 2 > 0) got = PlatformWrapper::Read(fd, buffer, n / 2);
      AddTo(ended_, fd);
      break;
    case Fault::kInterrupted:
      got = PlatformWrapper::Read(fd, buffer, std::min(n, strike->moving));
      break;
  }
  Moved(Op::kRead, fd, got);
  return got;
}

int64_t FaultPlatform::Write(int fd, const void* buffer, size_t n) {
  size_t limit = SIZE_MAX;
  const std::optional<Strike> strike = Decide(Op::kWrite, PathOf(fd), &limit);
  if (InSet(full_, fd)) return Fail(ENOSPC);
  if (!strike) {
    int64_t put = PlatformWrapper::Write(fd, buffer, std::min(n, limit));
    Moved(Op::kWrite, fd, put);
    return put;
  }
  int64_t put = 0;
  switch (strike->fault) {
    case Fault::kError:
      return Fail(ENOSPC);
    case Fault::kNothing:
      AddTo(full_, fd);
      return 0;
    case Fault::kShort:
      if (n / 2 > 0) put = PlatformWrapper::Write(fd, buffer, n / 2);
      AddTo(full_, fd);
      break;
    case Fault::kInterrupted:
      put = PlatformWrapper::Write(fd, buffer, std::min(n, strike->moving));
      break;
  }
  Moved(Op::kWrite, fd, put);
  return put;
}

bool FaultPlatform::SeekStart(int fd) {
  if (Decide(Op::kSeekStart, PathOf(fd))) return Failed(EIO);
  return PlatformWrapper::SeekStart(fd);
}

int FaultPlatform::Close(int fd) {
  const std::optional<Strike> strike = Decide(Op::kClose, PathOf(fd));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    opened_.erase(fd);
    ended_.erase(fd);
    full_.erase(fd);
  }
  // The descriptor is released either way, as close(2) releases it whatever it reports.
  int result = PlatformWrapper::Close(fd);
  if (strike) return static_cast<int>(Fail(EIO));
  return result;
}

void FaultPlatform::Unlink(const std::string& path) {
  if (Decide(Op::kUnlink, path)) return;
  PlatformWrapper::Unlink(path);
}

Presence FaultPlatform::Stamp(const std::string& path, FileStamp* stamp) {
  if (Decide(Op::kStamp, path)) {
    errno = EIO;
    return Presence::kFailed;
  }
  return PlatformWrapper::Stamp(path, stamp);
}

bool FaultPlatform::ReplaceWholeFile(const std::string& path, const std::string& contents,
                                const std::string& modeFrom) {
  if (Decide(Op::kReplaceWholeFile, path)) return Failed(ENOSPC);
  return PlatformWrapper::ReplaceWholeFile(path, contents, modeFrom);
}

std::string FaultPlatform::CurrentDirectory() {
  if (Decide(Op::kCurrentDirectory, {})) {
    errno = EIO;
    return {};
  }
  return PlatformWrapper::CurrentDirectory();
}

std::string FaultPlatform::ProgramPath() {
  if (Decide(Op::kProgramPath, {})) {
    errno = EIO;
    return {};
  }
  return PlatformWrapper::ProgramPath();
}

std::unique_ptr<NamedGuard> FaultPlatform::TakeGuard(const std::string& name, bool* alreadyHeld) {
  if (Decide(Op::kTakeGuard, name)) {
    *alreadyHeld = false;
    errno = EIO;
    return nullptr;
  }
  return PlatformWrapper::TakeGuard(name, alreadyHeld);
}

}  // namespace talven::testing
