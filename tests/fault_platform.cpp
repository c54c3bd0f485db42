/*
 * Puts counting and failing in front of a wrapped platform. An overridden call asks Decide, which
 * runs the hooks, counts the call and picks the armed plan that strikes, if there is one; the call
 * then either reports a made-up failure or goes on to PlatformWrapper. Opened files come back
 * wrapped in FaultFile, so their reads, writes, syncs and closes pass through Decide too, and
 * Transfer reports the bytes moved back through Moved for the byte plans. Plans and counters are
 * shared by all threads under mutex_, while the hook list is read without it.
 */
#include "fault_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <utility>

namespace talven::testing {

// The table is indexed by the enumerator's value, so its names must stay in the order of Op. An
// operation added without a name here leaves a null pointer in the last place.
const char* OpName(Op op) {
  static const char* const kNames[kOpCount] = {
      "OpenRead",         "CreateReplacement", "RenameFile",  "Read",
      "Write",            "SeekStart",         "Close",       "Unlink",
      "FileLength",       "LastWriteTime",     "Stamp",       "CurrentDirectory",
      "ProgramPath",      "TakeGuard",         "SyncFile",    "CheckPlace",
      "LinkFile",         "ListFolder",        "InspectPath", "StartReadAhead",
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
  // Reached only by a value that is none of the enumerators.
  return "?";
}

bool FaultApplies(Op op, Fault fault) {
  return fault == Fault::kError || op == Op::kRead || op == Op::kWrite;
}

void FaultPlatform::Arm(const FaultPlan& plan) {
  const bool moves = plan.op == Op::kRead || plan.op == Op::kWrite;
  // A byte count makes sense only where data moves, and only with a fault that Transfer can apply
  // once the count is reached: AtByte(100) with kShort or kInterrupted is reported as a test
  // failure, as is kShort on an operation such as kUnlink.
  if (!FaultApplies(plan.op, plan.fault) ||
      (plan.atByte >= 0 &&
       (!moves || (plan.fault != Fault::kError && plan.fault != Fault::kNothing)))) {
    ADD_FAILURE() << "no such fault: " << OpName(plan.op) << " " << FaultName(plan.fault)
                  << (plan.atByte >= 0 ? " at a byte count" : "");
  }
  std::lock_guard<std::mutex> lock(mutex_);
  armed_.push_back({plan});
}

// Decide walks hooks_ without the lock, so hooks have to be added before other threads start
// making calls, and not from inside an action.
void FaultPlatform::Hook(Op op, std::string path, std::function<void()> action) {
  hooks_.push_back({op, std::move(path), std::move(action)});
}

void FaultPlatform::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The seen and moved counts live in the armed entries and go with them, so a plan armed after
  // this counts from zero.
  armed_.clear();
  calls_ = {};
  strikes_ = {};
}

int64_t FaultPlatform::Strikes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The type of the starting value is the type of the sum, hence the explicit 64-bit zero.
  return std::accumulate(strikes_.begin(), strikes_.end(), int64_t{0});
}

std::optional<FaultPlatform::Strike> FaultPlatform::Decide(Op op, const std::string& path,
                                                           size_t* limit,
                                                           const std::string* otherPath) {
  // The hooks run before the lock is taken: an action may call Arm, which locks the same
  // non-recursive mutex and would deadlock if it were held here.
  for (const HookEntry& hook : hooks_) {
    if (hook.op == op && (hook.path.empty() || hook.path == path)) hook.action();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Counted before any plan is looked at, so Calls includes calls that no filter matches and calls
  // that go on to fail.
  ++calls_[static_cast<size_t>(op)];
  if (limit != nullptr) *limit = SIZE_MAX;
  const Armed* strike = nullptr;
  // The loop does not stop at the first strike: later plans must still count this call, or their k
  // would drift. Where several plans strike at once, the one armed first wins.
  for (Armed& a : armed_) {
    const FaultPlan& p = a.plan;
    if (p.op != op) continue;
    if (!p.path.empty() && p.path != path && (otherPath == nullptr || p.path != *otherPath)) {
      continue;
    }
    // With atByte 100 and 60 bytes moved, 40 are left and *limit becomes 40 at most; once 100 have
    // moved, left is 0 and the call strikes. Several byte plans give the smallest limit. Byte
    // plans leave seen and k alone.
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
    // With k = 3, the third matching call strikes; with every set, so do the fourth and all later
    // ones.
    if (strike == nullptr && (a.seen == p.k || (p.every && a.seen > p.k))) strike = &a;
  }
  if (strike == nullptr) return std::nullopt;
  // Counts one strike per call, however many plans matched it.
  ++strikes_[static_cast<size_t>(op)];
  // The fault is returned by value because armed_ may grow or be cleared by another thread once
  // the lock is released.
  return Strike{strike->plan.fault, strike->plan.moving};
}

// Kept apart from Decide because the number of bytes is known only after the wrapped call returns.
// The filter must match as it does in Decide, or a byte plan would never reach its count.
void FaultPlatform::Moved(Op op, const std::string& path, size_t bytes) {
  if (bytes == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  for (Armed& a : armed_) {
    if (a.plan.op == op && a.plan.atByte >= 0 && (a.plan.path.empty() || a.plan.path == path)) {
      a.moved += static_cast<int64_t>(bytes);
    }
  }
}

// A file of the wrapped platform whose calls count and fail as the plans say. Its path is
// the one it was opened from (for a replacement, the file it is to replace).
class FaultPlatform::FaultFile : public File {
 public:
  FaultFile(FaultPlatform& faults, std::unique_ptr<File> inner, std::string path)
      : faults_(faults), inner_(std::move(inner)), path_(std::move(path)) {}
  // A file closed by its destruction makes a Close call as well; a fault there is unseen,
  // as the failure of such a close is.
  ~FaultFile() override {
    // An explicit Close sets closed_ even when it reports a fault, so one file never counts as two
    // Close calls.
    if (!closed_) faults_.Decide(Op::kClose, path_);
  }

  Status Read(void* buffer, size_t n, size_t* got) override {
    // A file cut short reads as ended; a failing read is EIO.
    return Transfer(Op::kRead, n, got, &ended_, Status(), Failure::kOther,
                    [&](size_t count) { return inner_->Read(buffer, count, got); });
  }

  Status Write(const void* buffer, size_t n, size_t* put) override {
    // A full disk stays full; a failing write is ENOSPC.
    return Transfer(Op::kWrite, n, put, &full_, Status::Error(Failure::kNoSpace, path_),
                    Failure::kNoSpace,
                    [&](size_t count) { return inner_->Write(buffer, count, put); });
  }

  Status SeekStart() override {
    if (faults_.Decide(Op::kSeekStart, path_)) return Status::Error(Failure::kOther, path_);
    return inner_->SeekStart();
  }

  Status Sync() override {
    if (faults_.Decide(Op::kSyncFile, path_)) return Status::Error(Failure::kOther, path_);
    return inner_->Sync();
  }

  Status Close() override {
    // Decide comes before the wrapped close so that hooks still find the file open.
    const std::optional<Strike> strike = faults_.Decide(Op::kClose, path_);
    closed_ = true;
    // The file is closed either way, as close(2) closes it whatever it reports.
    Status status = inner_->Close();
    if (strike) return Status::Error(Failure::kOther, path_);
    return status;
  }

 private:
  // A Read or Write as the plans say: call(count) makes the wrapped call of count bytes,
  // setting *moved. A kNothing or kShort fault leaves the file *stuck, whose later calls
  // give stuckResult; a kError fault fails with error.
  Status Transfer(Op op, size_t n, size_t* moved, bool* stuck, const Status& stuckResult,
                  Failure error, const std::function<Status(size_t count)>& call) {
    *moved = 0;
    size_t limit = SIZE_MAX;
    const std::optional<Strike> strike = faults_.Decide(op, path_, &limit);
    // Tested after Decide, so calls on a stuck file are still counted and can still use up a
    // plan's k.
    if (*stuck) return stuckResult;
    // A byte plan not yet at its count shortens the call: n = 64 with 40 bytes left asks the
    // wrapped file for 40.
    size_t count = std::min(n, limit);
    if (strike) {
      switch (strike->fault) {
        case Fault::kError:
          return Status::Error(error, path_);
        case Fault::kNothing:
          *stuck = true;
          return Status();
        case Fault::kShort:
          *stuck = true;
          // A request of 200 moves 100 bytes and the next call finds the file stuck. A request of
          // 1 halves to 0 and returns at once, without a wrapped call.
          count = n / 2;
          if (count == 0) return Status();
          break;
        case Fault::kInterrupted:
          count = std::min(n, strike->moving);
          break;
      }
    }
    Status status = call(count);
    // *moved is the caller's own count, which the wrapped call has just set through the same
    // pointer; what was really moved is counted, not what was asked.
    faults_.Moved(op, path_, *moved);
    return status;
  }

  FaultPlatform& faults_;
  std::unique_ptr<File> inner_;
  std::string path_;
  bool ended_ = false;   // reads find the end of the file
  bool full_ = false;    // writes fail with ENOSPC
  bool closed_ = false;  // Close was called
};

Status FaultPlatform::OpenRead(const std::string& path, std::unique_ptr<File>* file,
                               FileFacts* facts) {
  file->reset();
  if (Decide(Op::kOpenRead, path)) return Status::Error(Failure::kOther, path);
  std::unique_ptr<File> inner;
  if (Status s = PlatformWrapper::OpenRead(path, &inner, facts); !s.ok()) return s;
  *file = std::make_unique<FaultFile>(*this, std::move(inner), path);
  // The open's status query tells the length and the time; either may be what fails.
  if (facts != nullptr) {
    // These two operations are counted only when the caller asks for facts and the open succeeded;
    // a length of -1 stands for one that could not be told.
    if (Decide(Op::kFileLength, path)) facts->length = -1;
    if (Decide(Op::kLastWriteTime, path)) facts->timeKnown = false;
  }
  return Status();
}

// Splits an open in two: Start decides whether it fails, and Finish applies that decision when the
// wrapped reader hands the file over. started_ carries the path and the decision between them, by
// tag.
class FaultPlatform::FaultReadAhead : public ReadAhead {
 public:
  FaultReadAhead(FaultPlatform& faults, std::unique_ptr<ReadAhead> inner)
      : faults_(faults), inner_(std::move(inner)) {}

  bool HasRoom() const override { return inner_->HasRoom(); }
  bool Busy() const override { return inner_->Busy(); }
  void Start(uint64_t tag, const char* path) override {
    // Decided here and not in Finish, so that the k-th open follows the order of the starts,
    // whatever order the files finish in.
    const bool fails = faults_.Decide(Op::kOpenRead, path).has_value();
    started_[tag] = {path, fails};
    // Started even when it is to fail, so that the wrapped reader still delivers the tag and
    // Finish can report the error under it.
    inner_->Start(tag, path);
  }
  bool Finish(uint64_t* tag, Status* status, std::unique_ptr<File>* file,
              FileFacts* facts) override {
    std::unique_ptr<File> inner;
    if (!inner_->Finish(tag, status, &inner, facts)) return false;
    auto found = started_.find(*tag);
    // Copies the entry, since the erase on the next line destroys it. The tag must come from a
    // Start and be unique among those pending, as found is used without a test.
    const auto [path, fails] = found->second;
    started_.erase(found);
    file->reset();
    // The armed fault overrides whatever the wrapped open reported; a file it did open is released
    // with inner on return.
    if (fails) {
      *status = Status::Error(Failure::kOther, path);
      return true;
    }
    if (!status->ok()) return true;
    *file = std::make_unique<FaultFile>(faults_, std::move(inner), path);
    if (faults_.Decide(Op::kFileLength, path)) facts->length = -1;
    if (faults_.Decide(Op::kLastWriteTime, path)) facts->timeKnown = false;
    return true;
  }

 private:
  FaultPlatform& faults_;
  std::unique_ptr<ReadAhead> inner_;
  std::map<uint64_t, std::pair<std::string, bool>> started_;  // path, and whether it fails
};

std::unique_ptr<ReadAhead> FaultPlatform::StartReadAhead(int depth) {
  // The path is empty here, so a plan with a path filter never matches this operation.
  if (Decide(Op::kStartReadAhead, {})) return nullptr;
  std::unique_ptr<ReadAhead> inner = PlatformWrapper::StartReadAhead(depth);
  if (!inner) return nullptr;
  return std::make_unique<FaultReadAhead>(*this, std::move(inner));
}

Status FaultPlatform::CreateReplacement(const std::string& path, const std::string& modeFrom,
                                        std::unique_ptr<File>* file, std::string* tempPath) {
  file->reset();
  if (Decide(Op::kCreateReplacement, path)) {
    // No temporary file was made, so no name is left that the caller could take for one.
    tempPath->clear();
    return Status::Error(Failure::kOther, path);
  }
  std::unique_ptr<File> inner;
  Status created = PlatformWrapper::CreateReplacement(path, modeFrom, &inner, tempPath);
  if (!created.ok()) return created;
  *file = std::make_unique<FaultFile>(*this, std::move(inner), path);
  return Status();
}

Status FaultPlatform::RenameFile(const std::string& from, const std::string& to) {
  // A filter naming either file matches.
  if (Decide(Op::kRenameFile, from, nullptr, &to)) return Status::Error(Failure::kOther, from);
  return PlatformWrapper::RenameFile(from, to);
}

Status FaultPlatform::Unlink(const std::string& path) {
  if (Decide(Op::kUnlink, path)) return Status::Error(Failure::kOther, path);
  return PlatformWrapper::Unlink(path);
}

Status FaultPlatform::LinkFile(const std::string& from, const std::string& to) {
  if (Decide(Op::kLinkFile, from, nullptr, &to)) return Status::Error(Failure::kOther, from);
  return PlatformWrapper::LinkFile(from, to);
}

PlaceCheck FaultPlatform::CheckPlace(const std::string& path, PlaceUse use) {
  // A place the file system cannot judge is not trusted.
  if (Decide(Op::kCheckPlace, path)) {
    PlaceCheck check;
    check.distrust = Distrust::kUnknown;
    check.path = path;
    check.failure = {Failure::kOther, NativeCode(Failure::kOther)};
    return check;
  }
  return PlatformWrapper::CheckPlace(path, use);
}

// The target is fetched anew on each call, and a platform without a reader of folders still shows
// as null. The object returned belongs to this platform and must not outlive it.
DirectoryReader* FaultPlatform::Folders() {
  folders_.target = PlatformWrapper::Folders();
  return folders_.target != nullptr ? &folders_ : nullptr;
}

Status FaultPlatform::FaultFolders::Inspect(const std::string& path, bool followLink,
                                           EntryKind* kind, int64_t* size) {
  if (faults_.Decide(Op::kInspectPath, path)) return Status::Error(Failure::kOther, path);
  return target->Inspect(path, followLink, kind, size);
}

Status FaultPlatform::FaultFolders::List(const std::string& path, std::vector<std::string>* names) {
  if (faults_.Decide(Op::kListFolder, path)) {
    names->clear();
    return Status::Error(Failure::kOther, path);
  }
  return target->List(path, names);
}

Presence FaultPlatform::Stamp(const std::string& path, FileStamp* stamp) {
  if (Decide(Op::kStamp, path)) return Presence::kFailed;
  return PlatformWrapper::Stamp(path, stamp);
}

std::string FaultPlatform::CurrentDirectory() {
  // An empty string is how this call reports failure, as it has no status to return.
  if (Decide(Op::kCurrentDirectory, {})) return {};
  return PlatformWrapper::CurrentDirectory();
}

std::string FaultPlatform::ProgramPath() {
  if (Decide(Op::kProgramPath, {})) return {};
  return PlatformWrapper::ProgramPath();
}

std::unique_ptr<NamedGuard> FaultPlatform::TakeGuard(const std::string& name, bool* alreadyHeld) {
  if (Decide(Op::kTakeGuard, name)) {
    *alreadyHeld = false;
    return nullptr;
  }
  return PlatformWrapper::TakeGuard(name, alreadyHeld);
}

}  // namespace talven::testing
