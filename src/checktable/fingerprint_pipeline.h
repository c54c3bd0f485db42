// Measures the listed files of a run, in list order, on the run's own thread or ahead of it
// on worker threads. Either way the run sees the same entries, results and codes in the
// same order; only when the files are opened and read differs.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "checktable/check_record.h"
#include "resources/error_code.h"

namespace talven {

struct Session;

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

class FingerprintPipeline {
 public:
  // Reads the next entry on the run's thread, in order: fills the records (the table's
  // record, for a check, and the record of the file to measure, fullPath set) and returns
  // the step; for kStop also *code. After kStop or kEnd it is not called again.
  using Source =
      std::function<PipelineStep(CheckRecord& stored, CheckRecord& file, ErrorCode* code)>;

  // storedHome and fileHome are the session's records where the run finds each entry.
  // With one worker (or fewer) nothing runs ahead: Next reads the entry into them and
  // Measure opens and measures the file there and then, leaving it open, as a run always
  // did.
  FingerprintPipeline(Session& session, int workers, int16_t blockSize, CheckRecord& storedHome,
                      CheckRecord& fileHome, Source source);
  // Stops the workers; every file still ahead is closed and its sums released.
  ~FingerprintPipeline();
  FingerprintPipeline(const FingerprintPipeline&) = delete;
  FingerprintPipeline& operator=(const FingerprintPipeline&) = delete;

  // The next entry, in order, now in the homes; *code is set for kStop.
  PipelineStep Next(ErrorCode* code);
  // The result of OpenCheckFile and FingerprintFile for the file of the entry that Next
  // returned as kMeasure. With one worker the file is left open when the open succeeded (the
  // caller closes fileHome.fd); with workers it was closed already and fd is -1.
  ErrorCode Measure();

 private:
  struct Slot {
    CheckRecord stored;
    CheckRecord file;
    PipelineStep step = PipelineStep::kEnd;
    ErrorCode code = kOk;
    bool done = false;  // guarded by mutex_
  };

  void Work();
  ErrorCode MeasureDetached(CheckRecord& file);

  Session& session_;
  const int16_t blockSize_;
  CheckRecord& storedHome_;
  CheckRecord& fileHome_;
  Source source_;
  bool sourceDone_ = false;
  ErrorCode frontCode_ = kOk;

  // With workers: the entries read ahead of the one the run works on, oldest first, at most
  // 2 per worker.
  size_t capacity_ = 0;
  std::deque<std::unique_ptr<Slot>> ahead_;

  std::mutex mutex_;
  std::condition_variable work_;      // a slot to measure, or the end
  std::condition_variable measured_;  // a slot measured
  std::deque<Slot*> pending_;         // guarded by mutex_
  bool stopping_ = false;             // guarded by mutex_
  std::vector<std::thread> threads_;
};

}  // namespace talven
