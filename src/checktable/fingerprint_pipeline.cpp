#include "checktable/fingerprint_pipeline.h"

#include <system_error>
#include <utility>

#include "checktable/check_record.h"
#include "settings/session.h"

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

FingerprintPipeline::FingerprintPipeline(Session& session, int workers, int16_t blockSize,
                                         CheckRecord& storedHome, CheckRecord& fileHome,
                                         Source source)
    : session_(session),
      blockSize_(blockSize),
      storedHome_(storedHome),
      fileHome_(fileHome),
      source_(std::move(source)) {
  if (workers <= 1) return;
  if (workers > kMaxFingerprintWorkers) workers = kMaxFingerprintWorkers;
  // Fewer threads than asked for, or none, still give the same run.
  try {
    for (int i = 0; i < workers; ++i) threads_.emplace_back(&FingerprintPipeline::Work, this);
  } catch (const std::system_error&) {
  }
  // At most two files per worker are ahead of the run. A worker reads through one buffer of
  // at most 1 MiB at a time and keeps only the sums of what it read (at most kMaxBlocks
  // bytes a file), so with at most kMaxFingerprintWorkers workers no more than 64 MiB of
  // file data is ever held ahead: the count bound is the memory bound.
  capacity_ = 2 * threads_.size();
}

FingerprintPipeline::~FingerprintPipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    pending_.clear();
  }
  work_.notify_all();
  // A worker finishes the file it measures, closing it; files not started were never
  // opened. The slots' records release their sums as they go.
  for (std::thread& thread : threads_) thread.join();
}

PipelineStep FingerprintPipeline::Next(ErrorCode* code) {
  if (threads_.empty()) {
    PipelineStep step = source_(storedHome_, fileHome_, &frontCode_);
    if (step == PipelineStep::kStop) *code = frontCode_;
    return step;
  }
  // Keep the workers busy: read entries ahead up to the bound, handing each file out.
  while (!sourceDone_ && ahead_.size() < capacity_) {
    auto slot = std::make_unique<Slot>();
    slot->step = source_(slot->stored, slot->file, &slot->code);
    if (slot->step == PipelineStep::kMeasure) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(slot.get());
      }
      work_.notify_one();
    } else {
      sourceDone_ = true;
    }
    ahead_.push_back(std::move(slot));
  }
  if (ahead_.empty()) return PipelineStep::kEnd;
  std::unique_ptr<Slot> front = std::move(ahead_.front());
  ahead_.pop_front();
  if (front->step == PipelineStep::kMeasure) {
    std::unique_lock<std::mutex> lock(mutex_);
    measured_.wait(lock, [&front] { return front->done; });
  }
  storedHome_ = std::move(front->stored);
  fileHome_ = std::move(front->file);
  frontCode_ = front->code;
  if (front->step == PipelineStep::kStop) *code = frontCode_;
  return front->step;
}

ErrorCode FingerprintPipeline::Measure() {
  if (threads_.empty()) {
    ErrorCode code = OpenCheckFile(session_, fileHome_);
    if (code == kOk) code = FingerprintFile(session_, fileHome_, blockSize_);
    return code;
  }
  // The worker left the time as the open found it; the zone is asked here, on the run's
  // thread, for the files whose time was taken, as measuring there would have.
  if (session_.settings.LocalFileTime == 1 && fileHome_.opened.timeKnown && fileHome_.size >= 0) {
    fileHome_.lastWrite = ToLocalFileTime(session_, fileHome_.lastWrite);
  }
  return frontCode_;
}

ErrorCode FingerprintPipeline::MeasureDetached(CheckRecord& file) {
  // Only the platform's file calls are made here, which may come from any thread.
  ErrorCode code = OpenCheckFile(session_, file);
  if (code != kOk) return code;
  code = FingerprintFileUtc(session_.platform, file, blockSize_);
  session_.platform.Close(file.fd);
  file.fd = -1;
  return code;
}

void FingerprintPipeline::Work() {
  for (;;) {
    Slot* slot = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      if (stopping_) return;
      slot = pending_.front();
      pending_.pop_front();
    }
    ErrorCode code = MeasureDetached(slot->file);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot->code = code;
      slot->done = true;
    }
    measured_.notify_all();
  }
}

}  // namespace talven
