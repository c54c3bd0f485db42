// Measures the listed files of a run, in list order, on the run's own thread or ahead of it
// on worker threads. Either way the run sees the same entries, results and codes in the
// same order; only when the files are opened and read differs.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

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
  // Each file's SHA-256 is taken from the same reads, and its attributes noted.
  bool digest = false;
};

// What a run does with its entries, each called on the run's own thread, in list order.
struct MeasureCalls {
  // Reads the next entry into the records (the table's record, for a check, and the record
  // of the file to measure, its full path set) and returns the step; for kStop also *code.
  // Makes no call after kStop or kEnd.
  std::function<PipelineStep(Fingerprint& stored, Measurement& file, ErrorCode* code)> next;
  // The run comes to the entry at path, before its result is taken (with workers it may be
  // measured already, or being measured): false stops the run before the result.
  std::function<bool(std::string_view path)> onEntry;
  // The result of OpenCheckFile and FingerprintFile for the entry, now in the run's records
  // (the file closed, the time made local where asked): false stops the run.
  std::function<bool(ErrorCode code)> onResult;
};

// Takes the entries of next one by one, measures their files and hands each result to the
// run in list order; the run's records storedHome and fileHome hold each entry in turn.
// Returns the step it ended on: kEnd after the last entry, kStop where next stopped the
// run (*code then says why; the records hold that entry), kMeasure where onEntry or
// onResult did. Files read ahead but not taken are never opened, or are closed; with one
// worker nothing is read ahead. Either way each file's result is taken after its onEntry.
PipelineStep MeasureInOrder(Platform& platform, const MeasureOptions& options,
                            Fingerprint& storedHome, Measurement& fileHome,
                            const MeasureCalls& calls, ErrorCode* code);

}  // namespace talven
