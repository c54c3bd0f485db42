#include "checktable/fingerprint_pipeline.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <system_error>
#include <utility>

#include "checktable/measurement.h"

namespace talven {

int FingerprintWorkersFor(const char* threadsVariable, int usableProcessors) {
  if (threadsVariable != nullptr && *threadsVariable != '\0') {
    int value = 0;
    const char* p = threadsVariable;
    for (; *p >= '0' && *p <= '9' && value <= kMaxFingerprintWorkers; ++p) {
      value = value * 10 + (*p - '0');
    }
    if (*p == '\0' && value >= 1 && value <= kMaxFingerprintWorkers) return value;
  }
  if (usableProcessors < 1) return 1;
  return usableProcessors < kDefaultWorkerCap ? usableProcessors : kDefaultWorkerCap;
}

namespace {

// The most entries read ahead of the run with workers. A slot holds the sums of at most two
// records (the table's and the file's, at most kMaxBlocks bytes each), so at most 16 MiB of
// sums are ever held ahead; each worker reads through one buffer of at most 256 KiB.
constexpr uint64_t kMaxSlotsAhead = 256;
// The most entries handed out at a time: enough that a wake-up costs little next to
// measuring the batch's small files.
constexpr uint64_t kMaxBatch = 32;
// A whole list of at most this many entries is measured on the run's thread: starting the
// workers would cost more than it saves.
constexpr int64_t kFewEntries = 4;
// How long the run's thread, missing the next result, sleeps for the rest of a batch before
// it waits for that one result alone: long enough that small files wake it once a batch, not
// once a file; short enough that a slow file later in the batch does not hold back the
// status texts of the files before it.
constexpr std::chrono::milliseconds kBatchWait{50};
// The files opened and read at once where the platform has readers of files ahead, shared out
// among the workers: on a cold cache a disk answers many requests in the time of a few, and
// an idle queue is time lost; on a warm one it costs only memory. Measured from 8 to 64 per
// worker on two cores (bench/RESULTS.md): 16 to 48 alike, fewer slower.
constexpr uint64_t kFilesInFlight = 48;


// The measuring of one run: on the run's thread, or ahead of it on workers through a ring of
// entries read ahead.
class Pipeline {
 public:
  // storedHome and fileHome are the run's records where it finds each entry.
  // With one worker (or fewer) nothing runs ahead: Next reads the entry into them and
  // Measure opens and measures the file there and then.
  Pipeline(Platform& platform, const MeasureOptions& options, Fingerprint& storedHome,
           Measurement& fileHome, const MeasureCalls& calls);
  // Stops the workers; the sums of the entries still ahead are released.
  ~Pipeline();
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // The next entry, in order; *code is set for kStop, and the homes then hold the entry.
  // For kMeasure, the entry's path is Path() until Measure takes its result.
  PipelineStep Next(ErrorCode* code);
  std::string_view Path() const;
  // The result of OpenCheckFile and FingerprintFile for the file of the entry that Next
  // returned as kMeasure, now in the homes. The file is closed once measured, on whichever
  // thread measured it: entries read ahead hold no open file, however many there are.
  ErrorCode Measure();

 private:
  // One entry read ahead. The run's thread fills it and publishes it; one worker claims it,
  // measures its file and marks it done; the run's thread takes the records out in order.
  struct Slot {
    Fingerprint stored;
    Measurement file;
    PipelineStep step = PipelineStep::kEnd;
    ErrorCode code = kOk;
    std::atomic<bool> done{false};
  };

  // Reads entries into free slots and publishes them to the workers, a batch at a time.
  void Fill();
  // Starts the workers; called with the first entries handed out.
  void StartWorkers();
  // Makes the filled slots claimable, waking an idle worker if there is one.
  void Publish();
  // Sleeps until the slot of that index is measured, or at most limit where one is given.
  void WaitFor(uint64_t index, const std::chrono::milliseconds* limit = nullptr);
  void Work();
  // A worker where the platform reads files ahead: it keeps the reader's queue full with the
  // published slots, takes whichever file it opened first and measures it.
  void WorkAhead();
  // Opens and measures a file in UTC, and closes it; only the platform's file calls are
  // made, which may come from any thread.
  ErrorCode MeasureDetached(Measurement& file, ReadBuffer& buffer);
  // Measures a file that is open, and closes it.
  ErrorCode MeasureOpened(Measurement& file, ReadBuffer& buffer);
  // Marks the slot measured, waking the run's thread where it waits for it.
  void MarkDone(uint64_t index);

  Platform& platform_;
  const int16_t blockSize_;
  const bool localTime_;
  const bool digest_;
  Fingerprint& storedHome_;
  Measurement& fileHome_;
  const MeasureCalls& calls_;
  ReadBuffer buffer_;  // the run's thread's, where it measures

  // With workers: a ring of slots. Slots [front_, published_) are measured or being measured
  // (or waiting for a worker), [published_, filled_) read but not yet handed out. The entry
  // that ends the list or stops the run (sourceDone_) sits in slot filled_ and is never
  // published. The run's thread hands out entries batch_ at a time, so that a worker is woken
  // at most once a batch, and waits for a measurement only when the next result in list
  // order is missing.
  std::unique_ptr<Slot[]> ring_;
  uint64_t capacity_ = 0;  // slots in the ring
  uint64_t batch_ = 1;
  uint64_t front_ = 0;   // run's thread only
  uint64_t filled_ = 0;  // run's thread only
  bool sourceDone_ = false;

  // Each on a cache line of its own: the run's thread writes the first, the workers the
  // second.
  alignas(64) std::atomic<uint64_t> published_{0};
  alignas(64) std::atomic<uint64_t> claimed_{0};  // slots below are taken by a worker
  std::atomic<int> idle_{0};                      // workers asleep for want of slots
  // The slot whose result the run's thread sleeps for; kNotWaiting when it does not sleep.
  static constexpr uint64_t kNotWaiting = ~uint64_t{0};
  std::atomic<uint64_t> waitingFor_{kNotWaiting};
  std::atomic<bool> stopping_{false};

  std::mutex mutex_;                  // only for sleeping and waking
  std::condition_variable work_;      // slots published, or the end
  std::condition_variable measured_;  // the slot the run waits for is measured
  int workersWanted_ = 0;
  bool workersStarted_ = false;
  std::vector<std::thread> threads_;

  // The files each worker's reader of files ahead keeps in flight, where the platform has
  // such readers.
  int readAheadDepth_ = 1;
};

Pipeline::Pipeline(Platform& platform, const MeasureOptions& options, Fingerprint& storedHome,
                   Measurement& fileHome, const MeasureCalls& calls)
    : platform_(platform),
      blockSize_(options.blockSize),
      localTime_(options.localTime),
      digest_(options.digest),
      storedHome_(storedHome),
      fileHome_(fileHome),
      calls_(calls) {
  int workers = options.workers;
  // The ring of a few hundred records is not even made for a list known to be short.
  if (workers <= 1 || (options.entries >= 0 && options.entries <= kFewEntries)) return;
  if (workers > kMaxFingerprintWorkers) workers = kMaxFingerprintWorkers;
  // Two batches per worker in the ring: one being measured, one waiting.
  const auto count = static_cast<uint64_t>(workers);
  batch_ = std::clamp<uint64_t>(kMaxSlotsAhead / (2 * count), 1, kMaxBatch);
  capacity_ = 2 * count * batch_;
  ring_ = std::make_unique<Slot[]>(capacity_);
  // The workers start with the first entries handed out: a run over an empty list starts
  // none.
  workersWanted_ = workers;
  // The files in flight are shared out among the workers, each keeping at most a batch.
  readAheadDepth_ = static_cast<int>(
      std::clamp<uint64_t>(kFilesInFlight / count, 1, batch_));
}

void Pipeline::StartWorkers() {
  workersStarted_ = true;
  // Fewer threads than asked for still give the same run; with none, the run's thread
  // measures each file when it comes to it.
  try {
    for (int i = 0; i < workersWanted_; ++i) {
      threads_.emplace_back(&Pipeline::WorkAhead, this);
    }
  } catch (const std::system_error&) {
  }
}

Pipeline::~Pipeline() {
  stopping_.store(true);
  { std::lock_guard<std::mutex> lock(mutex_); }
  work_.notify_all();
  // A worker finishes the file it measures; files not claimed were never opened. The
  // ring's records release their sums with it.
  for (std::thread& thread : threads_) thread.join();
}

void Pipeline::Publish() {
  if (!workersStarted_) {
    if (sourceDone_ && filled_ <= static_cast<uint64_t>(kFewEntries)) {
      workersStarted_ = true;  // none: Next measures each file as a worker would have
    } else {
      StartWorkers();
    }
  }
  published_.store(filled_);
  if (idle_.load() > 0) {
    { std::lock_guard<std::mutex> lock(mutex_); }
    work_.notify_one();
  }
}

void Pipeline::Fill() {
  while (!sourceDone_ && filled_ - front_ < capacity_) {
    Slot& slot = ring_[filled_ % capacity_];
    slot.stored.Clear();
    slot.file.Clear();
    slot.code = kOk;
    slot.done.store(false, std::memory_order_relaxed);
    slot.step = calls_.next(slot.stored, slot.file, &slot.code);
    if (slot.step != PipelineStep::kMeasure) {
      // It stays in its slot, unpublished, until the run comes to it.
      sourceDone_ = true;
      break;
    }
    ++filled_;
    if (filled_ - published_.load(std::memory_order_relaxed) >= batch_) Publish();
  }
  if (filled_ != published_.load(std::memory_order_relaxed)) Publish();
}

void Pipeline::WaitFor(uint64_t index, const std::chrono::milliseconds* limit) {
  Slot& slot = ring_[index % capacity_];
  if (slot.done.load(std::memory_order_acquire)) return;
  std::unique_lock<std::mutex> lock(mutex_);
  // A worker that marks this slot done after the store below sees it and wakes this thread;
  // one that did so before, this thread sees done.
  waitingFor_.store(index);
  auto measured = [&slot] { return slot.done.load(); };
  if (limit != nullptr) {
    measured_.wait_for(lock, *limit, measured);
  } else {
    measured_.wait(lock, measured);
  }
  waitingFor_.store(kNotWaiting);
}

PipelineStep Pipeline::Next(ErrorCode* code) {
  if (!ring_) {
    PipelineStep step = calls_.next(storedHome_, fileHome_, code);
    return step;
  }
  // Keep the workers busy: read entries ahead whenever a batch of slots is free.
  if (!sourceDone_ && (front_ == filled_ || capacity_ - (filled_ - front_) >= batch_)) Fill();
  Slot& slot = ring_[front_ % capacity_];
  if (front_ == filled_) {
    // The entry that ends the list or stops the run.
    std::swap(storedHome_, slot.stored);
    std::swap(fileHome_, slot.file);
    if (slot.step == PipelineStep::kStop) *code = slot.code;
    return slot.step;
  }
  return PipelineStep::kMeasure;
}

std::string_view Pipeline::Path() const {
  // The run's thread wrote the path before it published the slot; a worker only reads it.
  return ring_ ? ring_[front_ % capacity_].file.path : fileHome_.path;
}

ErrorCode Pipeline::Measure() {
  ErrorCode code = kOk;
  if (!ring_) {
    code = MeasureDetached(fileHome_, buffer_);
  } else {
    Slot& slot = ring_[front_ % capacity_];
    if (threads_.empty()) {
      // No worker could be started: this thread measures as a worker would have.
      slot.code = MeasureDetached(slot.file, buffer_);
      slot.done.store(true, std::memory_order_relaxed);
    } else if (!slot.done.load(std::memory_order_acquire)) {
      // Sleep for the rest of the batch rather than wake for every file (a while at most),
      // then for this one, should it still be measured.
      WaitFor(std::min(front_ + batch_, filled_) - 1, &kBatchWait);
      WaitFor(front_);
    }
    ++front_;
    // Swapped, not moved: the slot takes the homes' records back, sums areas and all, for
    // the entry it is refilled with.
    std::swap(storedHome_, slot.stored);
    std::swap(fileHome_, slot.file);
    code = slot.code;
  }
  // Files are measured in UTC wherever they are; the zone is asked here, on the run's
  // thread, for the files whose time was taken.
  if (localTime_) ToLocalTime(platform_, fileHome_);
  return code;
}

ErrorCode Pipeline::MeasureDetached(Measurement& file, ReadBuffer& buffer) {
  ErrorCode code = OpenCheckFile(platform_, file);
  if (code != kOk) return code;
  return MeasureOpened(file, buffer);
}

ErrorCode Pipeline::MeasureOpened(Measurement& file, ReadBuffer& buffer) {
  Sha256* digest = nullptr;
  if (digest_) {
    digest = buffer.Digest();
    if (digest == nullptr) {
      file.file.reset();
      return kErrNoMemory;
    }
    NoteAttributes(platform_, file);
  }
  const ErrorCode code = FingerprintFile(file, blockSize_, buffer, digest);
  file.file.reset();
  return code;
}

void Pipeline::Work() {
  ReadBuffer buffer;  // this worker's own
  for (;;) {
    uint64_t index = claimed_.load(std::memory_order_relaxed);
    for (;;) {
      if (stopping_.load()) return;
      if (index < published_.load()) {
        if (claimed_.compare_exchange_weak(index, index + 1)) break;
        continue;
      }
      std::unique_lock<std::mutex> lock(mutex_);
      // The run's thread publishes, then looks for idle workers; this one counts itself
      // idle, then looks for slots: one of the two sees the other.
      idle_.fetch_add(1);
      work_.wait(lock, [this] { return stopping_.load() || claimed_.load() < published_.load(); });
      idle_.fetch_sub(1);
      index = claimed_.load(std::memory_order_relaxed);
    }
    Slot& slot = ring_[index % capacity_];
    slot.code = MeasureDetached(slot.file, buffer);
    MarkDone(index);
  }
}

void Pipeline::MarkDone(uint64_t index) {
  ring_[index % capacity_].done.store(true);
  // Nothing of the slot is touched from here on: the run's thread may refill it.
  if (waitingFor_.load() == index) {
    { std::lock_guard<std::mutex> lock(mutex_); }
    measured_.notify_one();
  }
}

void Pipeline::WorkAhead() {
  // This worker's own reader: the workers share no queue, and so no lock, only the count of
  // slots claimed.
  std::unique_ptr<ReadAhead> reader = platform_.StartReadAhead(readAheadDepth_);
  if (!reader) return Work();
  ReadBuffer buffer;  // this worker's own
  for (;;) {
    if (stopping_.load()) return;
    // Claims published slots while the reader has room, and starts their files.
    uint64_t index = claimed_.load(std::memory_order_relaxed);
    while (reader->HasRoom() && index < published_.load()) {
      if (!claimed_.compare_exchange_weak(index, index + 1)) continue;
      Slot& slot = ring_[index % capacity_];
      if (slot.file.path.empty()) {
        // A name that no path could be formed from fails without an open.
        slot.code = MeasureDetached(slot.file, buffer);
        MarkDone(index);
      } else {
        reader->Start(index, slot.file.path.c_str());
      }
      index = claimed_.load(std::memory_order_relaxed);
    }
    Status status;
    std::unique_ptr<File> file;
    FileFacts facts;
    if (reader->Finish(&index, &status, &file, &facts)) {
      Slot& slot = ring_[index % capacity_];
      slot.code = TakeOpenedFile(slot.file, status, std::move(file), facts);
      if (slot.code == kOk) slot.code = MeasureOpened(slot.file, buffer);
      MarkDone(index);
      continue;
    }
    // A reader that takes no more files: the worker opens the rest itself.
    if (!reader->HasRoom()) {
      reader.reset();
      return Work();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // As in Work: the run's thread publishes, then looks for idle workers.
    idle_.fetch_add(1);
    work_.wait(lock, [this] { return stopping_.load() || claimed_.load() < published_.load(); });
    idle_.fetch_sub(1);
  }
}

}  // namespace

PipelineStep MeasureInOrder(Platform& platform, const MeasureOptions& options,
                            Fingerprint& storedHome, Measurement& fileHome,
                            const MeasureCalls& calls, ErrorCode* code) {
  Pipeline pipeline(platform, options, storedHome, fileHome, calls);
  for (;;) {
    PipelineStep step = pipeline.Next(code);
    if (step != PipelineStep::kMeasure) return step;
    if (!calls.onEntry(pipeline.Path())) return step;
    if (!calls.onResult(pipeline.Measure())) return step;
  }
}

}  // namespace talven
