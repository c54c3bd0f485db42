/*
 * Answers file, guard, program and component calls from containers in memory. A path leads to a
 * shared node with the bytes, and a descriptor holds the same node with its own position, so Read
 * and Write never look at the path again. A replacement starts under a temporary name from
 * CreateReplacement, is filled by Write and takes its final name in RenameFile. One logical clock
 * stamps new nodes and writes.
 */
#include "memory_platform.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace talven::fuzzing {
namespace {

// 2012-06-04 00:05:01 UTC: every file made here is first stamped with it.
constexpr FileTime kStartTime =
    static_cast<FileTime>(1338768301 + kSecondsFrom1601To1970) * kFileTimeTicksPerSecond;

// Holds a guard's name for as long as the object lives. It shares ownership of the set, so the
// destructor can still erase the name after the platform is gone.
class MemoryGuard : public NamedGuard {
 public:
  MemoryGuard(std::shared_ptr<std::set<std::string>> held, std::string name)
      : held_(std::move(held)), name_(std::move(name)) {}
  ~MemoryGuard() override { held_->erase(name_); }

 private:
  std::shared_ptr<std::set<std::string>> held_;
  std::string name_;
};

// Logs its calls to a list it co-owns, so the "Release" entry of the destructor has a place to go
// even if the platform went first.
class MemoryComponent : public CheckRunComponent {
 public:
  explicit MemoryComponent(std::shared_ptr<std::vector<std::string>> calls)
      : calls_(std::move(calls)) {}
  ~MemoryComponent() override { calls_->push_back("Release"); }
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

MemoryPlatform::MemoryPlatform() : clock_(kStartTime) {}

// The clock moves on after the stamp is taken: the first node gets kStartTime, the next change one
// second later.
std::shared_ptr<MemoryPlatform::Node> MemoryPlatform::NewNode(std::string bytes, bool writable) {
  auto node = std::make_shared<Node>();
  node->bytes = std::move(bytes);
  node->writable = writable;
  node->inode = nextInode_++;
  node->lastWrite = clock_;
  clock_ += kFileTimeTicksPerSecond;
  return node;
}

MemoryPlatform::Descriptor* MemoryPlatform::Find(int fd) {
  auto it = descriptors_.find(fd);
  return it == descriptors_.end() ? nullptr : &it->second;
}

// Numbers count up and are not reused, so a descriptor already closed is not found, rather than
// reaching another file.
int MemoryPlatform::Open(std::shared_ptr<Node> node, bool writing) {
  int fd = nextFd_++;
  descriptors_[fd] = Descriptor{std::move(node), 0, writing};
  return fd;
}

void MemoryPlatform::PutFile(const std::string& path, std::string bytes, bool writable) {
  files_[path] = NewNode(std::move(bytes), writable);
}

bool MemoryPlatform::HasFile(const std::string& path) const { return files_.count(path) != 0; }

std::string MemoryPlatform::FileBytes(const std::string& path) const {
  auto it = files_.find(path);
  return it == files_.end() ? std::string() : it->second->bytes;
}

int MemoryPlatform::OpenRead(const std::string& path, FileFacts* facts) {
  auto it = files_.find(path);
  if (it == files_.end()) return -1;
  if (facts != nullptr) {
    facts->length = static_cast<int64_t>(it->second->bytes.size());
    facts->lastWrite = it->second->lastWrite;
    facts->timeKnown = true;
  }
  return Open(it->second, false);
}

int MemoryPlatform::CreateReplacement(const std::string& path, std::string* tempPath) {
  // Cleared before the checks, so a refused call leaves no temporary name behind.
  tempPath->clear();
  // A name ending in a separator is a directory, never a file to replace.
  if (path.empty() || path.back() == '/') return -1;
  bool writable = true;
  auto it = files_.find(path);
  if (it != files_.end()) {
    if (!it->second->writable) return -1;
    writable = it->second->writable;
  }
  // The counter is shared by all paths, and names already taken are skipped: with "/a.tmp-0"
  // present, a first call for "/a" gives "/a.tmp-1".
  std::string candidate;
  do {
    candidate = path + ".tmp-" + std::to_string(nextTemp_++);
  } while (files_.count(candidate) != 0);
  auto node = NewNode(std::string(), writable);
  // The map and the descriptor share this node, so bytes written show under the temporary name at
  // once.
  files_[candidate] = node;
  *tempPath = candidate;
  return Open(std::move(node), true);
}

bool MemoryPlatform::RenameFile(const std::string& from, const std::string& to) {
  auto it = files_.find(from);
  if (it == files_.end() || to.empty() || to.back() == '/') return false;
  if (from == to) return true;
  // Keeps the node alive across the erase. Its inode and time move with it, and a file already at
  // the target loses its name.
  std::shared_ptr<Node> node = it->second;
  files_.erase(it);
  files_[to] = std::move(node);
  return true;
}

int64_t MemoryPlatform::Read(int fd, void* buffer, size_t n) {
  Descriptor* d = Find(fd);
  if (d == nullptr || d->writing) return -1;
  const std::string& bytes = d->node->bytes;
  // The comparison keeps the unsigned subtraction from wrapping. With 10 bytes, position 8 and n
  // 5, 2 bytes are read, and the next call returns 0 for the end.
  size_t available = d->position < bytes.size() ? bytes.size() - d->position : 0;
  size_t count = std::min(n, available);
  if (count != 0) std::memcpy(buffer, bytes.data() + d->position, count);
  d->position += count;
  return static_cast<int64_t>(count);
}

int64_t MemoryPlatform::Write(int fd, const void* buffer, size_t n) {
  Descriptor* d = Find(fd);
  if (d == nullptr || !d->writing) return -1;
  std::string& bytes = d->node->bytes;
  // The file only grows here: writing 4 bytes at the start of a 10-byte file leaves the last 6 as
  // they were.
  if (bytes.size() < d->position + n) bytes.resize(d->position + n, '\0');
  if (n != 0) std::memcpy(bytes.data() + d->position, buffer, n);
  d->position += n;
  d->node->lastWrite = clock_;
  clock_ += kFileTimeTicksPerSecond;
  return static_cast<int64_t>(n);
}

bool MemoryPlatform::SeekStart(int fd) {
  Descriptor* d = Find(fd);
  if (d == nullptr) return false;
  d->position = 0;
  return true;
}

int MemoryPlatform::Close(int fd) { return descriptors_.erase(fd) != 0 ? 0 : -1; }

void MemoryPlatform::Unlink(const std::string& path) { files_.erase(path); }

// A missing file leaves *stamp untouched. A node stamped with kStartTime gives 1338768301000000000
// ns.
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

// Only the writable flag is taken from modeFrom, which must exist; path itself need not. The new
// node brings a new inode and time.
bool MemoryPlatform::ReplaceWholeFile(const std::string& path, const std::string& contents,
                                 const std::string& modeFrom) {
  auto source = files_.find(modeFrom);
  if (source == files_.end() || path.empty() || path.back() == '/') return false;
  files_[path] = NewNode(contents, source->second->writable);
  return true;
}

std::unique_ptr<NamedGuard> MemoryPlatform::TakeGuard(const std::string& name, bool* alreadyHeld) {
  // A guard held already, here or elsewhere, cannot be taken again.
  *alreadyHeld = guardsHeldElsewhere.count(name) != 0 || heldGuards_->count(name) != 0;
  if (*alreadyHeld) return nullptr;
  heldGuards_->insert(name);
  return std::make_unique<MemoryGuard>(heldGuards_, name);
}

// Probes by taking the guard: a free one is released again when probe goes out of scope. A guard
// taken through this same platform also counts as held.
bool MemoryPlatform::GuardHeldElsewhere(const std::string& name) {
  bool held = false;
  std::unique_ptr<NamedGuard> probe = TakeGuard(name, &held);
  return held;
}

uint32_t MemoryPlatform::StartProgram(const std::string& command,
                                      const std::string& lastArgument) {
  // Nothing is started: the command and its last argument are recorded, and a blank
  // command has no program to find.
  startedPrograms.push_back(lastArgument.empty() ? command : command + " " + lastArgument);
  return command.find_first_not_of(" \t") == std::string::npos ? 2 : 33;
}

std::unique_ptr<CheckRunComponent> MemoryPlatform::CreateCheckRunComponent() {
  if (!componentAvailable) return nullptr;
  return std::make_unique<MemoryComponent>(componentCalls);
}

}  // namespace talven::fuzzing
