/*
 * Keeps a file system in a map from path to shared node, so tests can open, replace, rename and
 * link files without touching the disk. An open file holds the node and not its path, which is why
 * later changes to the map do not disturb it. Creating a node and writing to one both take their
 * time from one clock that moves on a second per use. The open-file count and the guard set are
 * shared through pointers, so the objects handed out can release their share by themselves when
 * destroyed.
 */
#include "memory_platform.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace talven::testing {
namespace {

// 2012-06-04 00:05:01 UTC: every file made here is first stamped with it.
constexpr FileTime kStartTime =
    static_cast<FileTime>(1338768301 + kSecondsFrom1601To1970) * kFileTimeTicksPerSecond;

// Holds a name for as long as the object lives. It shares the set with the platform, so the erase
// in the destructor works on live memory even if the platform was destroyed first.
class MemoryGuard : public NamedGuard {
 public:
  MemoryGuard(std::shared_ptr<std::set<std::string>> held, std::string name)
      : held_(std::move(held)), name_(std::move(name)) {}
  ~MemoryGuard() override { held_->erase(name_); }

 private:
  std::shared_ptr<std::set<std::string>> held_;
  std::string name_;
};

// Records its calls in a log it shares with the platform, so a test can read the order of calls
// after the component is gone; destruction is logged as "Release".
class MemoryComponent : public CheckRunComponent {
 public:
  explicit MemoryComponent(std::shared_ptr<std::vector<std::string>> calls)
      : calls_(std::move(calls)) {}
  ~MemoryComponent() override { calls_->push_back("Release"); }
  // Returns 0 whatever it is given. accessName must not be null, because a std::string is built
  // from it.
  int32_t Begin(const char* accessName, int32_t mode) override {
    calls_->push_back("Begin " + std::string(accessName) + " " + std::to_string(mode));
    return 0;
  }
  int32_t End() override {
    calls_->push_back("End");
    return 0;
  }

 private:
  std::shared_ptr<std::vector<std::string>> calls_;
};

}  // namespace

// An open file: the node it reads or writes and its position.
class MemoryPlatform::MemoryFile : public File {
 public:
  // Counts itself in through its own pointer to the counter, so it can count itself out later
  // without going through the platform. Write still calls platform_.Tick(), so the platform must
  // outlive a file being written.
  MemoryFile(MemoryPlatform& platform, std::shared_ptr<Node> node, bool writing, std::string path)
      : platform_(platform),
        openFiles_(platform.openFiles_),
        node_(std::move(node)),
        writing_(writing),
        path_(std::move(path)) {
    ++*openFiles_;
  }
  ~MemoryFile() override {
    // Close has already emptied node_ and counted the file out, so only a file destroyed while
    // still open is counted here.
    if (node_) --*openFiles_;
  }

  Status Read(void* buffer, size_t n, size_t* got) override {
    *got = 0;
    if (!node_ || writing_) return Status::Error(Failure::kOther, path_);
    const std::string& bytes = node_->bytes;
    // The comparison comes before the subtraction because size_t would wrap below zero. With 10
    // bytes and position 8, a read of 5 gets 2; the next read gets 0 with a good status, which is
    // how the end of the file shows.
    size_t available = position_ < bytes.size() ? bytes.size() - position_ : 0;
    *got = std::min(n, available);
    if (*got != 0) std::memcpy(buffer, bytes.data() + position_, *got);
    position_ += *got;
    return Status();
  }
  Status Write(const void* buffer, size_t n, size_t* put) override {
    *put = 0;
    if (!node_ || !writing_) return Status::Error(Failure::kOther, path_);
    std::string& bytes = node_->bytes;
    // Grows the file only when the write reaches past its end and never shortens it: after
    // SeekStart, writing 4 bytes into a file of 10 replaces the first 4 and leaves the size at 10.
    if (bytes.size() < position_ + n) bytes.resize(position_ + n, '\0');
    if (n != 0) std::memcpy(bytes.data() + position_, buffer, n);
    position_ += n;
    // A write of no bytes stamps the file and moves the clock on too.
    node_->lastWrite = platform_.Tick();
    *put = n;
    return Status();
  }
  Status SeekStart() override {
    if (!node_) return Status::Error(Failure::kOther, path_);
    position_ = 0;
    return Status();
  }
  // Files in memory are on no disk to flush to.
  Status Sync() override { return node_ ? Status() : Status::Error(Failure::kOther, path_); }
  Status Close() override {
    if (!node_) return Status::Error(Failure::kOther, path_);
    // An empty node_ is the mark of a closed file: later calls fail on it, and a second Close
    // cannot lower the count again.
    node_.reset();
    --*openFiles_;
    return Status();
  }

 private:
  MemoryPlatform& platform_;
  std::shared_ptr<size_t> openFiles_;
  std::shared_ptr<Node> node_;  // empty once closed
  bool writing_;
  std::string path_;
  size_t position_ = 0;
};

MemoryPlatform::MemoryPlatform() : clock_(kStartTime) {}

// Hands out the time before moving on, so the first node is stamped with kStartTime itself and the
// next change with one second later.
FileTime MemoryPlatform::Tick() {
  FileTime now = clock_;
  clock_ += kFileTimeTicksPerSecond;
  return now;
}

std::shared_ptr<MemoryPlatform::Node> MemoryPlatform::NewNode(std::string bytes, bool writable) {
  auto node = std::make_shared<Node>();
  node->bytes = std::move(bytes);
  node->writable = writable;
  // Numbers start at 1 and are not reused, so a file put in place of another at the same path has
  // a different inode.
  node->inode = nextInode_++;
  node->lastWrite = Tick();
  return node;
}

std::unique_ptr<File> MemoryPlatform::Open(std::shared_ptr<Node> node, bool writing,
                                           const std::string& path) {
  return std::make_unique<MemoryFile>(*this, std::move(node), writing, path);
}

void MemoryPlatform::PutFile(const std::string& path, std::string bytes, bool writable) {
  // Replaces the node and not its bytes, so a file already open on the old node goes on reading
  // the old bytes.
  files_[path] = NewNode(std::move(bytes), writable);
}

bool MemoryPlatform::HasFile(const std::string& path) const { return files_.count(path) != 0; }

std::string MemoryPlatform::FileBytes(const std::string& path) const {
  auto it = files_.find(path);
  return it == files_.end() ? std::string() : it->second->bytes;
}

// The file pointer is emptied before the lookup, so a failed open leaves none behind; facts is
// then left as it was. The facts are a snapshot taken at opening, and facts may be null.
Status MemoryPlatform::OpenRead(const std::string& path, std::unique_ptr<File>* file,
                                FileFacts* facts) {
  file->reset();
  auto it = files_.find(path);
  if (it == files_.end()) return Status::Error(Failure::kNotFound, path);
  if (facts != nullptr) {
    facts->length = static_cast<int64_t>(it->second->bytes.size());
    facts->lastWrite = it->second->lastWrite;
    facts->timeKnown = true;
    facts->device = 1;
    facts->inode = it->second->inode;
  }
  *file = Open(it->second, false, path);
  return Status();
}

// Leaves path itself untouched: the new bytes go to a temporary name, and a RenameFile from there
// to path puts them in place. On failure both the file and tempPath are empty.
Status MemoryPlatform::CreateReplacement(const std::string& path, const std::string& modeFrom,
                                         std::unique_ptr<File>* file, std::string* tempPath) {
  file->reset();
  tempPath->clear();
  // A copy is writable only where the file it takes its mode from is.
  bool modeWritable = true;
  if (!modeFrom.empty()) {
    auto source = files_.find(modeFrom);
    if (source == files_.end()) return Status::Error(Failure::kNotFound, modeFrom);
    modeWritable = source->second->writable;
  }
  // A name ending in a separator is a directory, never a file to replace.
  if (path.empty() || path.back() == '/') return Status::Error(Failure::kNotRegular, path);
  bool writable = true;
  auto it = files_.find(path);
  if (it != files_.end()) {
    if (!it->second->writable) return Status::Error(Failure::kDenied, path);
    writable = it->second->writable;
  }
  std::string candidate;
  // Passes over names already in the map. For "/r/a" the first try is "/r/a.tmp-0", and if that
  // exists the next is "/r/a.tmp-1".
  do {
    candidate = path + ".tmp-" + std::to_string(nextTemp_++);
  } while (files_.count(candidate) != 0);
  // The writable flag does not stop the writing below, since Open ignores it; it is looked at when
  // a later CreateReplacement names this file as its target or its mode source.
  auto node = NewNode(std::string(), writable && modeWritable);
  files_[candidate] = node;
  *tempPath = candidate;
  *file = Open(std::move(node), true, candidate);
  return Status();
}

Status MemoryPlatform::RenameFile(const std::string& from, const std::string& to) {
  auto it = files_.find(from);
  if (it == files_.end()) return Status::Error(Failure::kNotFound, from);
  if (to.empty() || to.back() == '/') return Status::Error(Failure::kNotRegular, to);
  if (from == to) return Status();
  // The node is held here because the erase ends the life of the iterator. It moves as it is,
  // keeping its inode and time, and replaces a file already at the new name.
  std::shared_ptr<Node> node = it->second;
  files_.erase(it);
  files_[to] = std::move(node);
  return Status();
}

Status MemoryPlatform::LinkFile(const std::string& from, const std::string& to) {
  auto it = files_.find(from);
  if (it == files_.end()) return Status::Error(Failure::kNotFound, from);
  if (files_.count(to) != 0) return Status::Error(Failure::kExists, to);
  // Both names now share one node, so bytes written through either show under the other, and Stamp
  // gives the same inode for both.
  files_[to] = it->second;
  return Status();
}

Status MemoryPlatform::Unlink(const std::string& path) {
  return files_.erase(path) != 0 ? Status() : Status::Error(Failure::kNotFound, path);
}

PlaceCheck MemoryPlatform::CheckPlace(const std::string& path, PlaceUse /*use*/) {
  PlaceCheck check;
  // Matches the exact path; a listed folder does not affect the paths below it.
  if (auto it = untrusted.find(path); it != untrusted.end()) {
    check.distrust = it->second;
    check.path = path;
  }
  return check;
}

// Leaves *stamp alone when the file is missing. A tick is 100 ns, so a node stamped at kStartTime
// gives 1338768301 seconds as 1338768301000000000 ns.
Presence MemoryPlatform::Stamp(const std::string& path, FileStamp* stamp) {
  auto it = files_.find(path);
  if (it == files_.end()) return Presence::kMissing;
  const Node& node = *it->second;
  // The time in nanoseconds since 1970, as a POSIX stamp has it.
  const auto ns =
      (static_cast<int64_t>(node.lastWrite) - kSecondsFrom1601To1970 * kFileTimeTicksPerSecond) *
      100;
  *stamp = FileStamp{1, node.inode, static_cast<int64_t>(node.bytes.size()), ns, ns};
  return Presence::kFound;
}

// Returns null when the name is held, also when this same platform holds it. Destroying the guard
// frees the name; names in guardsHeldElsewhere stay until the test removes them.
std::unique_ptr<NamedGuard> MemoryPlatform::TakeGuard(const std::string& name, bool* alreadyHeld) {
  // A guard held already, here or elsewhere, cannot be taken again.
  *alreadyHeld = guardsHeldElsewhere.count(name) != 0 || heldGuards_->count(name) != 0;
  if (*alreadyHeld) return nullptr;
  heldGuards_->insert(name);
  return std::make_unique<MemoryGuard>(heldGuards_, name);
}

uint32_t MemoryPlatform::StartProgram(const std::string& command,
                                      const std::string& lastArgument) {
  // Nothing is started: the command and its last argument are recorded, and a blank
  // command has no program to find.
  startedPrograms.push_back(lastArgument.empty() ? command : command + " " + lastArgument);
  // A command that is empty or holds only blanks and tabs gives 2, any other gives 33; it has been
  // recorded in both cases.
  return command.find_first_not_of(" \t") == std::string::npos ? 2 : 33;
}

std::unique_ptr<CheckRunComponent> MemoryPlatform::CreateCheckRunComponent() {
  if (!componentAvailable) return nullptr;
  // Components made one after another write into the same log, so their calls appear there in one
  // sequence.
  return std::make_unique<MemoryComponent>(componentCalls);
}

}  // namespace talven::testing
