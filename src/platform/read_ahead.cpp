#include "platform/read_ahead.h"

#include <algorithm>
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

 private:
  std::unique_ptr<File> inner_;
  std::unique_ptr<uint8_t[]> bytes_;
  size_t have_;
  Status readStatus_;
  size_t position_ = 0;
};

class ThreadedReadAhead : public ReadAhead {
 public:
  ThreadedReadAhead(FileSystem& fs, int depth, int threads)
      : fs_(fs), depth_(static_cast<size_t>(depth)), maxThreads_(static_cast<size_t>(threads)) {}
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
  };

  // Opens the entry's file and reads its first bytes.
  void Open(Entry& entry);
  void Serve();

  FileSystem& fs_;
  const size_t depth_;
  const size_t maxThreads_;
  // The files started and not yet taken, first started first (the owner's thread only).
  std::deque<std::unique_ptr<Entry>> order_;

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
  // A thread more only where none is idle: a list of a few files starts few.
  if (idle_ == 0 && threads_.size() < maxThreads_) {
    try {
      threads_.emplace_back(&ThreadedReadAhead::Serve, this);
    } catch (const std::system_error&) {
    }
  }
  if (threads_.empty()) {
    // No thread could be started: the file is opened here and now.
    lock.unlock();
    Open(entry);
    lock.lock();
    if (entry.status.ok() && entry.facts.length > 0) bytesAhead_ += entry.facts.length;
    entry.finished = true;
    return;
  }
  queued_.push_back(&entry);
  lock.unlock();
  work_.notify_one();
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
    done_.wait(lock, [&entry] { return entry.finished; });
    if (entry.status.ok() && entry.facts.length > 0) bytesAhead_ -= entry.facts.length;
  }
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

std::unique_ptr<ReadAhead> StartThreadedReadAhead(FileSystem& fs, int depth, int threads) {
  if (depth < 1 || threads < 1) return nullptr;
  return std::make_unique<ThreadedReadAhead>(fs, depth, threads);
}

}  // namespace talven
