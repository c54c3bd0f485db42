#include "platform/read_ahead.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/file_io.h"

namespace talven {
namespace {

// A file opened ahead: its first bytes (have of them) are served from memory, the rest read
// from the file, whose position is past them. A first read that failed fails the first read.
// Once moved back to the start, every byte is read from the file again.
class FirstBytesFile : public File {
 public:
  FirstBytesFile(std::unique_ptr<File> inner, std::unique_ptr<uint8_t[]> bytes, size_t have,
                 Status readStatus)
      : inner_(std::move(inner)), bytes_(std::move(bytes)), have_(have),
        readStatus_(std::move(readStatus)) {}

  Status Read(void* buffer, size_t n, size_t* got) override {
    *got = 0;
    if (!readStatus_.ok()) return readStatus_;
    if (position_ < have_) {
      *got = std::min(n, have_ - position_);
      std::memcpy(buffer, bytes_.get() + position_, *got);
      position_ += *got;
      return Status();
    }
    return inner_->Read(buffer, n, got);
  }
  Status Write(const void* buffer, size_t n, size_t* put) override {
    return inner_->Write(buffer, n, put);
  }
  Status SeekStart() override {
    Status status = inner_->SeekStart();
    if (status.ok()) {
      bytes_.reset();
      have_ = 0;
      position_ = 0;
      readStatus_ = Status();
    }
    return status;
  }
  Status Sync() override { return inner_->Sync(); }
  Status Close() override { return inner_->Close(); }
  bool TakeHeld(size_t n, const uint8_t** bytes) override {
    *bytes = nullptr;
    if (!readStatus_.ok() || position_ > have_ || have_ - position_ < n) return false;
    *bytes = bytes_.get() + position_;
    position_ += n;
    return true;
  }

 private:
  std::unique_ptr<File> inner_;
  std::unique_ptr<uint8_t[]> bytes_;
  size_t have_;
  Status readStatus_;
  size_t position_ = 0;
};

// After this many quick ones in a row the files are opened by the reader's owner again: on a
// warm cache a hand-off to another thread costs more than the open.
constexpr int kQuickOpensToStop = 64;

// The owner opens the files itself, when it comes to them, while they are quick to open;
// once one waited for the disk, the files are handed to the I/O threads as they are started,
// until they are quick again.
class ThreadedReadAhead : public ReadAhead {
 public:
  ThreadedReadAhead(FileSystem& fs, int depth, int threads, std::chrono::microseconds slowOpen)
      : fs_(fs), depth_(static_cast<size_t>(depth)), maxThreads_(static_cast<size_t>(threads)),
        slowOpen_(slowOpen), handOut_(slowOpen.count() <= 0) {}
  ~ThreadedReadAhead() override;

  bool HasRoom() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return order_.size() < depth_ && bytesAhead_ < kReadAheadBytes;
  }
  bool Busy() const override { return !order_.empty(); }
  void Start(uint64_t tag, const char* path) override;
  bool Finish(uint64_t* tag, Status* status, std::unique_ptr<File>* file,
              FileFacts* facts) override;

 private:
  struct Entry {
    uint64_t tag = 0;
    std::string path;
    Status status;  // the open's
    std::unique_ptr<File> file;
    FileFacts facts;
    std::unique_ptr<uint8_t[]> bytes;
    size_t have = 0;
    Status readStatus;  // the first read's
    bool finished = false;
    std::chrono::steady_clock::duration took{};  // the open and the first read
  };

  // Starts I/O threads for the files queued, up to the most, and wakes them.
  void HandOut(std::unique_lock<std::mutex>& lock);
  // Notes how long a file took to open and read: whether files are handed out from now on.
  void Note(std::chrono::steady_clock::duration took);

  // Opens the entry's file and reads its first bytes.
  void Open(Entry& entry);
  void Serve();

  FileSystem& fs_;
  const size_t depth_;
  const size_t maxThreads_;
  const std::chrono::microseconds slowOpen_;
  // The files started and not yet taken, first started first (the owner's thread only).
  std::deque<std::unique_ptr<Entry>> order_;
  bool handOut_;          // files are handed to the I/O threads as they are started
  int quickOpens_ = 0;    // quick ones in a row while they are

  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<Entry*> queued_;
  int64_t bytesAhead_ = 0;  // the lengths of the files opened and not yet taken
  size_t idle_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

ThreadedReadAhead::~ThreadedReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  // A thread finishes the file it opens; the files not taken close with the entries.
  for (std::thread& thread : threads_) thread.join();
}

void ThreadedReadAhead::Open(Entry& entry) {
  const auto start = std::chrono::steady_clock::now();
  struct Timer {
    Entry& entry;
    std::chrono::steady_clock::time_point start;
    ~Timer() { entry.took = std::chrono::steady_clock::now() - start; }
  } timer{entry, start};
  entry.status = fs_.OpenRead(entry.path, &entry.file, &entry.facts);
  if (!entry.status.ok() || entry.facts.length <= 0) return;
  // An empty file is read by its reader, which must find its end at once; without memory
  // for the bytes the reader reads them all itself.
  const size_t want = static_cast<size_t>(
      std::min<int64_t>(entry.facts.length, static_cast<int64_t>(kReadAheadFirstBytes)));
  entry.bytes.reset(new (std::nothrow) uint8_t[want]);
  if (!entry.bytes) return;
  entry.readStatus = ReadFully(*entry.file, entry.bytes.get(), want, &entry.have);
}

void ThreadedReadAhead::Start(uint64_t tag, const char* path) {
  auto owned = std::make_unique<Entry>();
  Entry& entry = *owned;
  entry.tag = tag;
  entry.path = path;
  order_.push_back(std::move(owned));
  std::unique_lock<std::mutex> lock(mutex_);
  queued_.push_back(&entry);
  if (handOut_) HandOut(lock);
}

void ThreadedReadAhead::HandOut(std::unique_lock<std::mutex>& lock) {
  // A thread more only where none is idle: a list of a few files starts few. Where none can
  // be started the owner opens each file when it comes to it.
  if (idle_ < queued_.size() && threads_.size() < maxThreads_) {
    try {
      threads_.emplace_back(&ThreadedReadAhead::Serve, this);
    } catch (const std::system_error&) {
    }
  }
  lock.unlock();
  work_.notify_all();
  lock.lock();
}

void ThreadedReadAhead::Note(std::chrono::steady_clock::duration took) {
  if (took >= slowOpen_) {
    quickOpens_ = 0;
    if (!handOut_) {
      handOut_ = true;
      std::unique_lock<std::mutex> lock(mutex_);
      HandOut(lock);
    }
  } else if (handOut_ && ++quickOpens_ >= kQuickOpensToStop) {
    handOut_ = false;
    quickOpens_ = 0;
  }
}

void ThreadedReadAhead::Serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    work_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
    --idle_;
    if (stopping_) return;
    Entry& entry = *queued_.front();
    queued_.pop_front();
    lock.unlock();
    Open(entry);
    lock.lock();
    if (entry.status.ok() && entry.facts.length > 0) bytesAhead_ += entry.facts.length;
    entry.finished = true;
    done_.notify_one();
  }
}

bool ThreadedReadAhead::Finish(uint64_t* tag, Status* status, std::unique_ptr<File>* file,
                               FileFacts* facts) {
  file->reset();
  if (order_.empty()) return false;
  std::unique_ptr<Entry> owned = std::move(order_.front());
  order_.pop_front();
  Entry& entry = *owned;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    auto queued = std::find(queued_.begin(), queued_.end(), &entry);
    if (queued != queued_.end()) {
      // No I/O thread has come to it: this thread opens it rather than wait for one.
      queued_.erase(queued);
      lock.unlock();
      Open(entry);
      entry.finished = true;
    } else {
      done_.wait(lock, [&entry] { return entry.finished; });
      if (entry.status.ok() && entry.facts.length > 0) bytesAhead_ -= entry.facts.length;
    }
  }
  Note(entry.took);
  *tag = entry.tag;
  *status = entry.status;
  if (entry.status.ok()) {
    *facts = entry.facts;
    *file = std::make_unique<FirstBytesFile>(std::move(entry.file), std::move(entry.bytes),
                                             entry.have, std::move(entry.readStatus));
  }
  return true;
}

}  // namespace

std::unique_ptr<ReadAhead> StartThreadedReadAhead(FileSystem& fs, int depth, int threads,
                                                  std::chrono::microseconds slowOpen) {
  if (depth < 1 || threads < 1) return nullptr;
  return std::make_unique<ThreadedReadAhead>(fs, depth, threads, slowOpen);
}

}  // namespace talven
