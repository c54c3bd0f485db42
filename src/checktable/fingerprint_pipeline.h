// Measures the listed files of a run, in list order, on the run's own thread or ahead of it
// on worker threads. Either way the run sees the same entries, results and codes in the
// same order; only when the files are opened and read differs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "checktable/measurement.h"
#include "resources/error_code.h"

namespace talven {

// The most workers a run uses, and the default when the environment says nothing and the
// process may use more processors.
constexpr int kMaxFingerprintWorkers = 64;
constexpr int kDefaultWorkerCap = 8;

// The workers for a run: TALVEN_THREADS as given (threadsVariable, may be null) when it is
// a whole number from 1 to kMaxFingerprintWorkers, else the processors the process may use,
// at most kDefaultWorkerCap, at least 1.
int FingerprintWorkersFor(const char* threadsVariable, int usableProcessors);

// What the next entry of a run is.
enum class PipelineStep {
  kMeasure,  // a file to measure: its record names it
  kStop,     // the run stops here with a code decided without measuring
  kEnd,      // the list or table has no more entries
};

// How a run measures its files.
struct MeasureOptions {
  int workers = 1;         // threads that open and measure files; 1: the run's own thread
  int16_t blockSize = 0;   // bytes per summed block
  bool localTime = false;  // last-write times shifted to the zone's local time
  // The entries the run expects (the list's length, the table's count); -1 when unknown. A
  // run of a few entries measures them on its own thread and sets up no workers.
  int64_t entries = -1;
};

class FingerprintPipeline {
 public:
  // Reads the next entry on the run's thread, in order: fills the records (the table's
  // record, for a check, and the record of the file to measure, fullPath set) and returns
  // the step; for kStop also *code. After kStop or kEnd it is not called again.
  using Source =
      std::function<PipelineStep(Fingerprint& stored, Measurement& file, ErrorCode* code)>;
  // Finishes an entry's record on the thread that measures it, right before the open (with
  // workers, on a worker): the source may leave there what needs no platform call, such as
  // joining a plain name to the settings directory. It must call nothing of the platform's.
  using Prepare = std::function<void(Measurement& file)>;

  // storedHome and fileHome are the run's records where it finds each entry.
  // With one worker (or fewer) nothing runs ahead: Next reads the entry into them and
  // Measure opens and measures the file there and then.
  FingerprintPipeline(Platform& platform, const MeasureOptions& options, Fingerprint& storedHome,
                      Measurement& fileHome, Source source, Prepare prepare = {});
  // Stops the workers; the sums of the entries still ahead are released.
  ~FingerprintPipeline();
  FingerprintPipeline(const FingerprintPipeline&) = delete;
  FingerprintPipeline& operator=(const FingerprintPipeline&) = delete;

  // The next entry, in order, now in the homes; *code is set for kStop.
  PipelineStep Next(ErrorCode* code);
  // The result of OpenCheckFile and FingerprintFile for the file of the entry that Next
  // returned as kMeasure. The file is closed once measured, on whichever thread measured it:
  // entries read ahead hold no open file, however many there are.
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
  // Sleeps until the slot of that index is measured.
  void WaitFor(uint64_t index);
  void Work();
  ErrorCode MeasureDetached(Measurement& file);

  Platform& platform_;
  const int16_t blockSize_;
  const bool localTime_;
  Fingerprint& storedHome_;
  Measurement& fileHome_;
  Source source_;
  Prepare prepare_;
  ErrorCode frontCode_ = kOk;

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
};

}  // namespace talven
