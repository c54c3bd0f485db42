#include "checktable/fingerprint_pipeline.h"

#include <algorithm>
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

}  // namespace

FingerprintPipeline::FingerprintPipeline(Platform& platform, const MeasureOptions& options,
                                         Fingerprint& storedHome, Measurement& fileHome,
                                         Source source, Prepare prepare)
    : platform_(platform),
      blockSize_(options.blockSize),
      localTime_(options.localTime),
      storedHome_(storedHome),
      fileHome_(fileHome),
      source_(std::move(source)),
      prepare_(std::move(prepare)) {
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
}

void FingerprintPipeline::StartWorkers() {
  workersStarted_ = true;
  // Fewer threads than asked for still give the same run; with none, the run's thread
  // measures each file when it comes to it.
  try {
    for (int i = 0; i < workersWanted_; ++i) {
      threads_.emplace_back(&FingerprintPipeline::Work, this);
    }
  } catch (const std::system_error&) {
  }
}

FingerprintPipeline::~FingerprintPipeline() {
  stopping_.store(true);
  { std::lock_guard<std::mutex> lock(mutex_); }
  work_.notify_all();
  // A worker finishes the file it measures; files not claimed were never opened. The
  // ring's records release their sums with it.
  for (std::thread& thread : threads_) thread.join();
}

void FingerprintPipeline::Publish() {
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

void FingerprintPipeline::Fill() {
  while (!sourceDone_ && filled_ - front_ < capacity_) {
    Slot& slot = ring_[filled_ % capacity_];
    slot.stored.Clear();
    slot.file.Clear();
    slot.code = kOk;
    slot.done.store(false, std::memory_order_relaxed);
    slot.step = source_(slot.stored, slot.file, &slot.code);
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

void FingerprintPipeline::WaitFor(uint64_t index) {
  Slot& slot = ring_[index % capacity_];
  if (slot.done.load(std::memory_order_acquire)) return;
  std::unique_lock<std::mutex> lock(mutex_);
  // A worker that marks this slot done after the store below sees it and wakes this thread;
  // one that did so before, this thread sees done.
  waitingFor_.store(index);
  measured_.wait(lock, [&slot] { return slot.done.load(); });
  waitingFor_.store(kNotWaiting);
}

PipelineStep FingerprintPipeline::Next(ErrorCode* code) {
  if (!ring_) {
    PipelineStep step = source_(storedHome_, fileHome_, &frontCode_);
    if (step == PipelineStep::kStop) *code = frontCode_;
    if (step == PipelineStep::kMeasure && prepare_) prepare_(fileHome_);
    return step;
  }
  // Keep the workers busy: read entries ahead whenever a batch of slots is free.
  if (!sourceDone_ && (front_ == filled_ || capacity_ - (filled_ - front_) >= batch_)) Fill();
  Slot& slot = ring_[front_ % capacity_];
  if (front_ == filled_) {
    // The entry that ends the list or stops the run.
    std::swap(storedHome_, slot.stored);
    std::swap(fileHome_, slot.file);
    frontCode_ = slot.code;
    if (slot.step == PipelineStep::kStop) *code = frontCode_;
    return slot.step;
  }
  if (threads_.empty()) {
    // No worker could be started: this thread measures as a worker would have.
    slot.code = MeasureDetached(slot.file);
    slot.done.store(true, std::memory_order_relaxed);
  } else if (!slot.done.load(std::memory_order_acquire)) {
    // Sleep until a batch is measured rather than wake for every file; then for this one,
    // should it still be measured.
    WaitFor(std::min(front_ + batch_, filled_) - 1);
    WaitFor(front_);
  }
  ++front_;
  // Swapped, not moved: the slot takes the homes' records back, sums areas and all, for the
  // entry it is refilled with.
  std::swap(storedHome_, slot.stored);
  std::swap(fileHome_, slot.file);
  frontCode_ = slot.code;
  return PipelineStep::kMeasure;
}

ErrorCode FingerprintPipeline::Measure() {
  if (!ring_) {
    ErrorCode code = OpenCheckFile(platform_, fileHome_);
    if (code == kOk) code = FingerprintFile(platform_, fileHome_, blockSize_, localTime_);
    fileHome_.file.reset();
    return code;
  }
  // The worker left the time as the open found it; the zone is asked here, on the run's
  // thread, for the files whose time was taken, as measuring there would have.
  if (localTime_ && fileHome_.opened.timeKnown) {
    fileHome_.fingerprint.lastWrite = ToLocalFileTime(platform_, fileHome_.fingerprint.lastWrite);
  }
  return frontCode_;
}

ErrorCode FingerprintPipeline::MeasureDetached(Measurement& file) {
  // Only the platform's file calls are made here, which may come from any thread.
  if (prepare_) prepare_(file);
  ErrorCode code = OpenCheckFile(platform_, file);
  if (code != kOk) return code;
  code = FingerprintFileUtc(platform_, file, blockSize_);
  file.file.reset();
  return code;
}

void FingerprintPipeline::Work() {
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
    slot.code = MeasureDetached(slot.file);
    slot.done.store(true);
    // Nothing of the slot is touched from here on: the run's thread may refill it.
    if (waitingFor_.load() == index) {
      { std::lock_guard<std::mutex> lock(mutex_); }
      measured_.notify_one();
    }
  }
}

}  // namespace talven
