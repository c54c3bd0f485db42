#include "platform/read_ahead_posix.h"

#include "platform/read_ahead.h"

#if TALVEN_HAVE_LIBURING

#include <liburing.h>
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

constexpr size_t kFirstBytes = kReadAheadFirstBytes;
constexpr int64_t kBytesAhead = kReadAheadBytes;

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
  bool TakeHeld(size_t n, const uint8_t** bytes) override {
    *bytes = nullptr;
    if (fd_ < 0 || (readError_ != 0 && position_ == 0)) return false;
    if (position_ > have_ || have_ - position_ < n) return false;
    *bytes = bytes_.get() + position_;
    position_ += n;
    return true;
  }

 private:
  int fd_;
  std::string path_;
  std::unique_ptr<uint8_t[]> bytes_;
  size_t have_;
  int readError_;
  size_t position_ = 0;
};

// Where one file is on its way.
enum class Step {
  kFree,
  kRead,  // opened, its first bytes being read
  kDone,  // waiting for Finish
};

struct Entry {
  Step step = Step::kFree;
  uint64_t tag = 0;
  const char* path = nullptr;
  Status status;  // the open's
  int fd = -1;
  int readError = 0;  // the first read failed: why
  std::unique_ptr<uint8_t[]> bytes;
  size_t have = 0;
  FileFacts facts;
};

// Opens each file on the thread that starts it, as OpenRead does (a look at the path, the
// open and a look at the open file cost little where the file system's records are in
// memory, and waiting for them in a queue would cost more than making them), and reads its
// first bytes through the queue, where waiting for the disk is what costs.
class QueuedReadAhead : public ReadAhead {
 public:
  explicit QueuedReadAhead(int depth)
      : entries_(static_cast<size_t>(depth)),
        submitBatch_(static_cast<unsigned>(std::max(1, depth / 4))) {
    for (size_t i = entries_.size(); i > 0; --i) free_.push_back(i - 1);
  }
  ~QueuedReadAhead() override;

  // Sets up the queue; false where the kernel refuses it or cannot read through it.
  bool Init();

  bool HasRoom() const override {
    return !failed_ && !free_.empty() && bytesAhead_ < kBytesAhead;
  }
  bool Busy() const override { return free_.size() < entries_.size(); }
  void Start(uint64_t tag, const char* path) override;
  bool Finish(uint64_t* tag, Status* status, std::unique_ptr<File>* file,
              FileFacts* facts) override;

 private:
  void End(size_t i) { entries_[i].step = Step::kDone; }
  // Submits what is queued and handles at least one result; false when the queue failed.
  bool Collect();

  struct io_uring ring_ {};
  bool ready_ = false;
  // The queue failed: the reads out are failed reads, their buffers kept until the queue
  // is gone, and no file is started any more.
  bool failed_ = false;
  std::vector<Entry> entries_;
  std::vector<size_t> free_;
  std::deque<size_t> order_;  // the entries started and not yet taken, first started first
  const unsigned submitBatch_;
  int64_t bytesAhead_ = 0;  // the lengths of the files opened and not yet taken
  size_t reads_ = 0;  // reads queued or submitted whose results are not yet handled
};

bool QueuedReadAhead::Init() {
  if (io_uring_queue_init(static_cast<unsigned>(entries_.size()), &ring_, 0) < 0) return false;
  ready_ = true;
  struct io_uring_probe* probe = io_uring_get_probe_ring(&ring_);
  const bool supported = probe != nullptr && io_uring_opcode_supported(probe, IORING_OP_READ);
  if (probe != nullptr) io_uring_free_probe(probe);
  return supported;
}

QueuedReadAhead::~QueuedReadAhead() {
  if (!ready_) return;
  // Every read still out is waited for (its buffer is the entry's), then every file not
  // taken is closed.
  while (reads_ > 0 && !failed_) {
    const int waited = io_uring_submit_and_wait(&ring_, 1);
    if (waited < 0 && waited != -EINTR) break;
    struct io_uring_cqe* cqe = nullptr;
    while (io_uring_peek_cqe(&ring_, &cqe) == 0) {
      io_uring_cqe_seen(&ring_, cqe);
      --reads_;
    }
  }
  io_uring_queue_exit(&ring_);
  for (Entry& entry : entries_) {
    if (entry.fd >= 0) ::close(entry.fd);
  }
}

void QueuedReadAhead::Start(uint64_t tag, const char* path) {
  const size_t i = free_.back();
  free_.pop_back();
  Entry& entry = entries_[i];
  entry.tag = tag;
  entry.path = path;
  entry.readError = 0;
  entry.bytes.reset();
  entry.have = 0;
  entry.facts = FileFacts();
  order_.push_back(i);
  entry.status = OpenRegularFile(path, &entry.fd, &entry.facts);
  if (entry.status.ok() && entry.facts.length > 0) bytesAhead_ += entry.facts.length;
  // An empty file is read by its reader, which must find its end at once; without memory
  // for the bytes (or room in the queue) the reader reads them all itself.
  if (!entry.status.ok() || entry.facts.length <= 0) return End(i);
  const size_t want =
      static_cast<size_t>(std::min<int64_t>(entry.facts.length, static_cast<int64_t>(kFirstBytes)));
  entry.bytes.reset(new (std::nothrow) uint8_t[want]);
  struct io_uring_sqe* sqe = entry.bytes ? io_uring_get_sqe(&ring_) : nullptr;
  if (sqe == nullptr) {
    entry.bytes.reset();
    return End(i);
  }
  io_uring_prep_read(sqe, entry.fd, entry.bytes.get(), static_cast<unsigned>(want), 0);
  io_uring_sqe_set_data64(sqe, i);
  entry.step = Step::kRead;
  ++reads_;
}

bool QueuedReadAhead::Collect() {
  int waited;
  do {
    waited = io_uring_submit_and_wait(&ring_, 1);
  } while (waited == -EINTR || waited == -EAGAIN || waited == -EBUSY);
  if (waited < 0) {
    failed_ = true;
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].step != Step::kRead) continue;
      entries_[i].readError = EIO;
      End(i);
    }
    return false;
  }
  struct io_uring_cqe* cqe = nullptr;
  while (io_uring_peek_cqe(&ring_, &cqe) == 0) {
    const auto i = static_cast<size_t>(io_uring_cqe_get_data64(cqe));
    const int result = cqe->res;
    io_uring_cqe_seen(&ring_, cqe);
    --reads_;
    Entry& entry = entries_[i];
    if (result == -EAGAIN) {
      // A kernel that would not wait for the disk on a file opened without blocking: the
      // file is read by its reader, from its start.
      entry.have = 0;
    } else if (result < 0) {
      entry.readError = -result;
    } else {
      entry.have = static_cast<size_t>(result);
    }
    End(i);
  }
  return true;
}

bool QueuedReadAhead::Finish(uint64_t* tag, Status* status, std::unique_ptr<File>* file,
                             FileFacts* facts) {
  file->reset();
  if (order_.empty()) return false;
  const size_t i = order_.front();
  if (entries_[i].step == Step::kDone) {
    // The reads started since the last submission go out once they are a quarter of the
    // queue, so that the queue is kept full while the files already read are measured,
    // and the disk is told of new requests a batch at a time, not one by one.
    if (io_uring_sq_ready(&ring_) >= submitBatch_) io_uring_submit(&ring_);
  } else {
    while (entries_[i].step != Step::kDone && Collect()) {
    }
  }
  order_.pop_front();
  Entry& entry = entries_[i];
  *tag = entry.tag;
  *status = entry.status;
  if (entry.status.ok()) {
    if (entry.facts.length > 0) bytesAhead_ -= entry.facts.length;
    *facts = entry.facts;
    std::unique_ptr<uint8_t[]> bytes;
    if (!failed_) bytes = std::move(entry.bytes);
    *file = std::make_unique<AheadFile>(entry.fd, entry.path, std::move(bytes), entry.have,
                                        entry.readError);
    entry.fd = -1;
  }
  if (!failed_) entry.bytes.reset();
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
