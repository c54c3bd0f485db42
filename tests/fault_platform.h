// A platform that counts the operating-system calls of a run and makes chosen ones fail, as
// a failing disk, a full disk, a file cut short or a signal would.
//
// Every other call reaches the platform it wraps. A fault is armed for one operation and
// strikes on its k-th call (counted from 1 over the calls that pass the fault's path
// filter), on every call from the k-th on, or on the call that reaches a byte count of the
// data moved by Read or Write. An action can also be hooked to a call, to change the world
// at a chosen moment of a run (edit the list while the first file is opened). Calls may come
// from several threads at once, as a run's workers make them.
#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace talven::testing {

// The calls of the platform that reach the file system, those of the files it opens (and
// the instance guard, which is a file as well).
enum class Op {
  kOpenRead,
  kCreateReplacement,
  kRenameFile,
  kRead,
  kWrite,
  kSeekStart,
  kClose,
  kUnlink,
  kFileLength,     // the open's status query could not tell the length
  kLastWriteTime,  // nor the time
  kStamp,
  kCurrentDirectory,
  kProgramPath,
  kTakeGuard,
  kSyncFile,
  kCheckPlace,
  kLinkFile,
  kListFolder,      // the reader of folders: the names in a folder
  kInspectPath,     // and what a path in it is
  kStartReadAhead,  // no reader of files ahead is had: the workers open the files themselves
};
constexpr int kOpCount = 20;
const char* OpName(Op op);

// How a call fails.
enum class Fault {
  // The call's failure, error EIO (ENOSPC for Write); nothing is done, except that Close
  // closes the file all the same, as close(2) does whatever it reports (and a file closed
  // by its destruction is closed, its failure unseen). Stamp reports kFailed, TakeGuard no
  // guard (and not that another process holds it).
  kError,
  // Read or Write moves half of what was asked and the data then runs out: later reads of
  // the file find its end, later writes fail with ENOSPC (a file cut short, a disk that
  // filled up), until it is closed.
  kShort,
  // Read or Write moves nothing and returns 0: a premature end of the file (or a write that
  // makes no progress); the file stays so until it is closed.
  kNothing,
  // Read or Write moves one byte (or the plan's Moving count) and returns it, as a call
  // interrupted by a signal after part of its transfer does; later calls go on as usual.
  // Must never change a result.
  kInterrupted,
};
constexpr int kFaultCount = 4;
const char* FaultName(Fault fault);
// Whether a fault can strike the operation: every one can fail; only Read and Write move
// part of their data.
bool FaultApplies(Op op, Fault fault);

// Which call fails, and how: FaultPlan(Op::kWrite, Fault::kShort).Call(3).On(path).
struct FaultPlan {
  explicit FaultPlan(Op o, Fault f = Fault::kError) : op(o), fault(f) {}
  // The k-th call (from 1) fails; the first one unless said otherwise.
  FaultPlan Call(int64_t n) const {
    FaultPlan p = *this;
    p.k = n;
    return p;
  }
  // Every call from the k-th on fails.
  FaultPlan FromCall(int64_t n) const {
    FaultPlan p = Call(n);
    p.every = true;
    return p;
  }
  // Read or Write: the calls move `bytes` bytes in all; see atByte.
  FaultPlan AtByte(int64_t bytes) const {
    FaultPlan p = *this;
    p.atByte = bytes;
    return p;
  }
  // kInterrupted: the call moves at most this many bytes instead of one.
  FaultPlan Moving(size_t bytes) const {
    FaultPlan p = *this;
    p.moving = bytes;
    return p;
  }
  // Only calls on this path, or on a file opened from it, count and fail.
  FaultPlan On(std::string file) const {
    FaultPlan p = *this;
    p.path = std::move(file);
    return p;
  }

  Op op;
  Fault fault;
  // The call that fails, from 1, counting only the calls that pass the path filter. With
  // atByte >= 0 (Read and Write only) the count is of bytes instead: calls move data up to
  // that many bytes in all, and the call that would go beyond it moves only what is left;
  // every call after that fails (kError) or moves nothing (kNothing).
  int64_t k = 1;
  int64_t atByte = -1;
  // Every matching call from the k-th on fails, not only the k-th.
  bool every = false;
  size_t moving = 1;
  // Empty: every call counts. Otherwise only calls on this path, or on a file opened from
  // it (by OpenRead, or by CreateReplacement of it), count and fail; for RenameFile, either
  // name.
  std::string path;
};

class FaultPlatform : public PlatformWrapper {
 public:
  explicit FaultPlatform(Platform& target) : PlatformWrapper(target) {}

  // Adds a fault; several may be armed at once, on different operations or calls. A fault
  // that cannot strike the operation (FaultApplies) fails the test.
  void Arm(const FaultPlan& plan);
  // Removes every fault and clears the call counts; the hooks stay. A file keeps the state a
  // fault left it in (its end reached, its disk full) until it is closed.
  void Reset();
  // Runs action right before every call of op on path (every call where path is empty),
  // on the thread that makes the call. An action may Arm a fault.
  void Hook(Op op, std::string path, std::function<void()> action);

  // The calls of an operation since the last Reset, whatever their filter.
  int64_t Calls(Op op) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_[static_cast<size_t>(op)];
  }
  std::array<int64_t, kOpCount> AllCalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  // How many times an armed fault has struck since the last Reset: on one operation, or
  // on any.
  int64_t Strikes(Op op) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return strikes_[static_cast<size_t>(op)];
  }
  int64_t Strikes() const;

  Status OpenRead(const std::string& path, std::unique_ptr<File>* file,
                  FileFacts* facts) override;
  // The files of the reader count and fail as those of OpenRead: its opens as OpenRead
  // calls (decided, and hooked, when each is started), their reads as Read calls.
  std::unique_ptr<ReadAhead> StartReadAhead(int depth) override;
  using FileSystem::CreateReplacement;
  Status CreateReplacement(const std::string& path, const std::string& modeFrom,
                           std::unique_ptr<File>* file, std::string* tempPath) override;
  Status RenameFile(const std::string& from, const std::string& to) override;
  Status LinkFile(const std::string& from, const std::string& to) override;
  Status Unlink(const std::string& path) override;
  Presence Stamp(const std::string& path, FileStamp* stamp) override;
  PlaceCheck CheckPlace(const std::string& path, PlaceUse use) override;
  std::string CurrentDirectory() override;
  std::string ProgramPath() override;
  std::unique_ptr<NamedGuard> TakeGuard(const std::string& name, bool* alreadyHeld) override;
  // The wrapped platform's reader of folders, its calls counted and failed as the others.
  DirectoryReader* Folders() override;

 private:
  struct Armed {
    FaultPlan plan;
    int64_t seen = 0;   // matching calls so far
    int64_t moved = 0;  // bytes moved by matching calls (atByte plans)
  };
  // What a call does: nothing special, or the fault of an armed plan (its fault and the bytes
  // a kInterrupted call moves). *limit is set for a byte plan to the bytes the call may still
  // move before the fault (SIZE_MAX: no limit). A filter matches path, or otherPath where
  // one is given. Runs the call's hooks first.
  struct Strike {
    Fault fault;
    size_t moving;
  };
  std::optional<Strike> Decide(Op op, const std::string& path, size_t* limit = nullptr,
                               const std::string* otherPath = nullptr);
  class FaultFile;
  class FaultFolders : public DirectoryReader {
   public:
    explicit FaultFolders(FaultPlatform& faults) : faults_(faults) {}
    Status Inspect(const std::string& path, bool followLink, EntryKind* kind,
                   int64_t* size) override;
    Status List(const std::string& path, std::vector<std::string>* names) override;
    // A spelling of a path, which cannot fail.
    std::string AsListed(const std::string& fullPath) override { return target->AsListed(fullPath); }
    DirectoryReader* target = nullptr;

   private:
    FaultPlatform& faults_;
  };
  FaultFolders folders_{*this};
  class FaultReadAhead;
  // Counts bytes that a Read or Write of a file of path moved, for the byte plans.
  void Moved(Op op, const std::string& path, size_t bytes);

  struct HookEntry {
    Op op;
    std::string path;
    std::function<void()> action;
  };
  std::vector<HookEntry> hooks_;
  mutable std::mutex mutex_;  // guards everything below
  std::array<int64_t, kOpCount> calls_{};
  std::vector<Armed> armed_;
  std::array<int64_t, kOpCount> strikes_{};
};

}  // namespace talven::testing
