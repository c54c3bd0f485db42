#include "platform/read_ahead_posix.h"

#if TALVEN_HAVE_LIBURING

#include <fcntl.h>
#include <liburing.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <utility>
#include <vector>

#endif

namespace talven {

#if TALVEN_HAVE_LIBURING

namespace {

// The most bytes of a file read ahead: all of a small file; the first pieces of a large
// one, whose later reads the kernel's own read-ahead keeps ahead of.
constexpr size_t kFirstBytes = 256 << 10;

// A file opened ahead: its first bytes (have of them, or readError where that read failed)
// are served from memory, the rest read from the descriptor at the file's position.
class AheadFile : public File {
 public:
  AheadFile(int fd, std::string path, std::unique_ptr<uint8_t[]> bytes, size_t have,
            int readError)
      : fd_(fd), path_(std::move(path)), bytes_(std::move(bytes)), have_(have),
        readError_(readError) {}
  ~AheadFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  Status Read(void* buffer, size_t n, size_t* got) override {
    *got = 0;
    if (fd_ < 0) return SystemError(EBADF, path_);
    // A first read that failed fails the file's first read, as it would have done.
    if (readError_ != 0 && position_ == 0) return SystemError(readError_, path_);
    if (position_ < have_) {
      *got = std::min(n, have_ - position_);
      std::memcpy(buffer, bytes_.get() + position_, *got);
      position_ += *got;
      return Status();
    }
    ssize_t count;
    do {
      count = ::pread(fd_, buffer, n, static_cast<off_t>(position_));
    } while (count < 0 && errno == EINTR);
    if (count < 0) return SystemError(errno, path_);
    *got = static_cast<size_t>(count);
    position_ += *got;
    return Status();
  }
  Status Write(const void*, size_t, size_t* put) override {
    *put = 0;
    return SystemError(EBADF, path_);
  }
  Status SeekStart() override {
    if (fd_ < 0) return SystemError(EBADF, path_);
    position_ = 0;
    return Status();
  }
  Status Sync() override {
    if (fd_ < 0) return SystemError(EBADF, path_);
    return ::fsync(fd_) == 0 ? Status() : SystemError(errno, path_);
  }
  Status Close() override {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? Status() : SystemError(errno, path_);
  }

 private:
  int fd_;
  std::string path_;
  std::unique_ptr<uint8_t[]> bytes_;
  size_t have_;
  int readError_;
  size_t position_ = 0;
};

// Where one file is on its way: the steps of OpenRead, each a request of the queue.
enum class Step {
  kFree,
  kLookNamed,   // the status of the path itself (lstat)
  kLookTarget,  // where it is a link, of what it leads to (stat)
  kOpen,
  kLookOpened,  // the status of the open file (fstat)
  kRead,        // its first bytes
  kDone,        // waiting for Finish
};

struct Entry {
  Step step = Step::kFree;
  uint64_t tag = 0;
  const char* path = nullptr;
  struct statx look {};
  bool plain = false;  // the path itself names a regular file
  uint64_t namedDevice = 0;
  uint64_t namedInode = 0;
  int fd = -1;
  int error = 0;      // the open failed: why
  int readError = 0;  // the first read failed: why
  std::unique_ptr<uint8_t[]> bytes;
  size_t have = 0;
  FileFacts facts;
};

uint64_t DeviceOf(const struct statx& look) {
  return static_cast<uint64_t>(makedev(look.stx_dev_major, look.stx_dev_minor));
}

class QueuedReadAhead : public ReadAhead {
 public:
  explicit QueuedReadAhead(int depth) : entries_(static_cast<size_t>(depth)) {
    for (size_t i = entries_.size(); i > 0; --i) free_.push_back(i - 1);
  }
  ~QueuedReadAhead() override;

  // Sets up the queue; false where the kernel refuses it or lacks one of its requests.
  bool Init();

  bool HasRoom() const override { return !free_.empty(); }
  bool Busy() const override { return free_.size() < entries_.size(); }
  void Start(uint64_t tag, const char* path) override;
  bool Finish(uint64_t* tag, Status* status, std::unique_ptr<File>* file,
              FileFacts* facts) override;

 private:
  // Queues the request of entry i's step.
  void Request(size_t i);
  // The entry's request ended with result: the next step, or the end.
  void Advance(size_t i, int result);
  void End(size_t i, int error);
  // Submits what is queued and handles at least one result.
  bool Collect();

  struct io_uring ring_ {};
  bool ready_ = false;
  std::vector<Entry> entries_;
  std::vector<size_t> free_;
  std::deque<size_t> done_;
  size_t requests_ = 0;  // requests submitted or queued whose results are not yet handled
};

bool QueuedReadAhead::Init() {
  if (io_uring_queue_init(static_cast<unsigned>(entries_.size()), &ring_, 0) < 0) return false;
  ready_ = true;
  struct io_uring_probe* probe = io_uring_get_probe_ring(&ring_);
  const bool supported = probe != nullptr && io_uring_opcode_supported(probe, IORING_OP_STATX) &&
                         io_uring_opcode_supported(probe, IORING_OP_OPENAT) &&
                         io_uring_opcode_supported(probe, IORING_OP_READ);
  if (probe != nullptr) io_uring_free_probe(probe);
  return supported;
}

QueuedReadAhead::~QueuedReadAhead() {
  if (!ready_) return;
  // Every request still out is waited for; what they opened is closed with the entries.
  while (requests_ > 0) {
    struct io_uring_cqe* cqe = nullptr;
    const int waited = io_uring_submit_and_wait(&ring_, 1);
    if (waited < 0 && waited != -EINTR) break;
    while (io_uring_peek_cqe(&ring_, &cqe) == 0) {
      Entry& entry = entries_[static_cast<size_t>(io_uring_cqe_get_data64(cqe))];
      if (entry.step == Step::kOpen && cqe->res >= 0) entry.fd = cqe->res;
      io_uring_cqe_seen(&ring_, cqe);
      --requests_;
    }
  }
  for (Entry& entry : entries_) {
    if (entry.fd >= 0) ::close(entry.fd);
  }
  io_uring_queue_exit(&ring_);
}

void QueuedReadAhead::Start(uint64_t tag, const char* path) {
  const size_t i = free_.back();
  free_.pop_back();
  Entry& entry = entries_[i];
  entry.tag = tag;
  entry.path = path;
  entry.plain = false;
  entry.fd = -1;
  entry.error = 0;
  entry.readError = 0;
  entry.bytes.reset();
  entry.have = 0;
  entry.facts = FileFacts();
  entry.step = Step::kLookNamed;
  Request(i);
}

void QueuedReadAhead::Request(size_t i) {
  Entry& entry = entries_[i];
  // Each entry has one request out at a time, and the queue has room for one per entry.
  struct io_uring_sqe* sqe = io_uring_get_sqe(&ring_);
  if (sqe == nullptr) {
    io_uring_submit(&ring_);
    sqe = io_uring_get_sqe(&ring_);
  }
  if (sqe == nullptr) {
    End(i, EAGAIN);
    return;
  }
  constexpr unsigned kWanted = STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_INO |
                               STATX_SIZE | STATX_MTIME;
  switch (entry.step) {
    case Step::kLookNamed:
      io_uring_prep_statx(sqe, AT_FDCWD, entry.path, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
                          kWanted, &entry.look);
      break;
    case Step::kLookTarget:
      io_uring_prep_statx(sqe, AT_FDCWD, entry.path, AT_STATX_SYNC_AS_STAT, kWanted, &entry.look);
      break;
    case Step::kOpen:
      // As OpenRead opens: never blocking on a FIFO put in the file's place since the look.
      io_uring_prep_openat(sqe, AT_FDCWD, entry.path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                           0);
      break;
    case Step::kLookOpened:
      io_uring_prep_statx(sqe, entry.fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, kWanted,
                          &entry.look);
      break;
    case Step::kRead: {
      const size_t want = static_cast<size_t>(
          std::min<int64_t>(entry.facts.length, static_cast<int64_t>(kFirstBytes)));
      io_uring_prep_read(sqe, entry.fd, entry.bytes.get(), static_cast<unsigned>(want), 0);
      break;
    }
    case Step::kFree:
    case Step::kDone:
      return;
  }
  io_uring_sqe_set_data64(sqe, i);
  ++requests_;
}

void QueuedReadAhead::End(size_t i, int error) {
  Entry& entry = entries_[i];
  entry.error = error;
  if (error != 0 && entry.fd >= 0) {
    ::close(entry.fd);
    entry.fd = -1;
  }
  entry.step = Step::kDone;
  done_.push_back(i);
}

void QueuedReadAhead::Advance(size_t i, int result) {
  Entry& entry = entries_[i];
  switch (entry.step) {
    case Step::kLookNamed:
      if (result < 0) return End(i, -result);
      entry.plain = S_ISREG(entry.look.stx_mode);
      entry.namedDevice = DeviceOf(entry.look);
      entry.namedInode = entry.look.stx_ino;
      if (S_ISLNK(entry.look.stx_mode)) {
        entry.step = Step::kLookTarget;
        return Request(i);
      }
      [[fallthrough]];
    case Step::kLookTarget:
      if (result < 0) return End(i, -result);
      // Nothing but a regular file is opened: a device may act, a FIFO wait.
      if (!S_ISREG(entry.look.stx_mode)) return End(i, EISDIR);
      entry.step = Step::kOpen;
      return Request(i);
    case Step::kOpen:
      if (result < 0) return End(i, -result);
      entry.fd = result;
      entry.step = Step::kLookOpened;
      return Request(i);
    case Step::kLookOpened: {
      if (result < 0 || !S_ISREG(entry.look.stx_mode)) return End(i, EISDIR);
      const struct statx& st = entry.look;
      FileFacts& facts = entry.facts;
      facts.length = static_cast<int64_t>(st.stx_size);
      facts.device = DeviceOf(st);
      facts.inode = st.stx_ino;
      facts.timeKnown = UnixTimeToFileTime(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec,
                                           &facts.lastWrite);
      facts.mode = static_cast<uint32_t>(st.stx_mode & 07777);
      facts.owner = st.stx_uid;
      facts.group = st.stx_gid;
      facts.plainRegular =
          entry.plain && facts.device == entry.namedDevice && facts.inode == entry.namedInode;
      // An empty file is read by its reader, which must find its end at once; without memory
      // for the bytes the reader reads them all itself.
      if (facts.length > 0) {
        const size_t want = static_cast<size_t>(
            std::min<int64_t>(facts.length, static_cast<int64_t>(kFirstBytes)));
        entry.bytes.reset(new (std::nothrow) uint8_t[want]);
        if (entry.bytes) {
          entry.step = Step::kRead;
          return Request(i);
        }
      }
      return End(i, 0);
    }
    case Step::kRead:
      if (result < 0) {
        entry.readError = -result;
      } else {
        entry.have = static_cast<size_t>(result);
      }
      return End(i, 0);
    case Step::kFree:
    case Step::kDone:
      return;
  }
}

bool QueuedReadAhead::Collect() {
  int waited;
  do {
    waited = io_uring_submit_and_wait(&ring_, 1);
  } while (waited == -EINTR);
  if (waited < 0) return false;
  struct io_uring_cqe* cqe = nullptr;
  while (io_uring_peek_cqe(&ring_, &cqe) == 0) {
    const auto i = static_cast<size_t>(io_uring_cqe_get_data64(cqe));
    const int result = cqe->res;
    io_uring_cqe_seen(&ring_, cqe);
    --requests_;
    Advance(i, result);
  }
  return true;
}

bool QueuedReadAhead::Finish(uint64_t* tag, Status* status, std::unique_ptr<File>* file,
                             FileFacts* facts) {
  file->reset();
  while (done_.empty()) {
    if (requests_ == 0) return false;
    if (!Collect()) {
      // The queue itself failed: what is out is given up, each file as not opened.
      for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].step != Step::kFree && entries_[i].step != Step::kDone) End(i, EIO);
      }
      break;
    }
  }
  if (done_.empty()) return false;
  const size_t i = done_.front();
  done_.pop_front();
  Entry& entry = entries_[i];
  *tag = entry.tag;
  if (entry.error != 0) {
    *status = SystemError(entry.error, entry.path);
  } else {
    *status = Status();
    *facts = entry.facts;
    *file = std::make_unique<AheadFile>(entry.fd, entry.path, std::move(entry.bytes), entry.have,
                                        entry.readError);
    entry.fd = -1;
  }
  entry.bytes.reset();
  entry.step = Step::kFree;
  free_.push_back(i);
  return true;
}

}  // namespace

std::unique_ptr<ReadAhead> StartQueuedReadAhead(int depth) {
  if (depth < 1) return nullptr;
  auto reader = std::make_unique<QueuedReadAhead>(depth);
  if (!reader->Init()) return nullptr;
  return reader;
}

#else

std::unique_ptr<ReadAhead> StartQueuedReadAhead(int) { return nullptr; }

#endif

}  // namespace talven
