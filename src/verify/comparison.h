// What a check finds: one file's stored fingerprint against the file as it is now, and the
// run's total over all of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/digest.h"
#include "platform/platform.h"
#include "resources/error_code.h"

namespace talven {

struct Fingerprint;
struct SealRecord;
struct FileAttributes;

// Which of a file's measured facts differ from its record. Each is judged on its own; what
// the record does not carry is not compared.
struct Comparison {
  bool size = false;
  bool time = false;
  bool sums = false;

  bool Differs() const { return size || time || sums; }
  bool operator==(const Comparison&) const = default;
};

// The stored record against the current one: the sizes, the last-write times
// (FileTimesDiffer, with the zone's daylight bias) and the block sums, where a different
// block count is a difference of the sums as well.
Comparison Compare(const Fingerprint& stored, const Fingerprint& now, Platform& zone);

// One fact of the seal that differs from the file as it is now: its name as the seal spells
// it (digest, type, mode, owner, group, target, attributes) and its value there and now.
struct SealChange {
  std::string what;
  std::string sealed;
  std::string found;
  bool operator==(const SealChange&) const = default;
};

// The facts of the seal's record that differ from those of the file measured now, in the
// seal's order (digest first). A digest not taken (digestTaken false) differs.
std::vector<SealChange> CompareSeal(const SealRecord& sealed, bool digestTaken,
                                    const Sha256Digest& digest, const FileAttributes& found);

// True when two last-write times count as different: more than a day apart, once both are
// cut to the whole second, unless the distance is exactly once or twice the zone's
// daylight bias.
bool FileTimesDiffer(Platform& zone, FileTime stored, FileTime current);

// The whole seconds that FileTimesDiffer compares for one time: the local calendar time
// read as standard time. Returns false for a time that has no calendar form (a FILETIME
// of 2^63 or more, or one that the local offset moves outside the calendar).
bool FileTimeSeconds(Platform& zone, FileTime time, int64_t* seconds);

// How a check ended, as its report's total line tells it.
struct Total {
  enum class Kind {
    kPassed,   // every file compared, none differs
    kDiffers,  // a file differs
    kStopped,  // the run stopped on code
  };
  Kind kind = Kind::kPassed;
  ErrorCode code = kOk;  // kStopped: the code that stopped the run
  // kStopped after the run went through its table: the files it could not read (code is
  // the first one's error).
  int32_t notChecked = 0;

  static constexpr Total Passed() { return {}; }
  static constexpr Total Differs() { return {Kind::kDiffers, kOk}; }
  static constexpr Total Stopped(ErrorCode code, int32_t notChecked = 0) {
    return {Kind::kStopped, code, notChecked};
  }
  bool operator==(const Total&) const = default;
};

}  // namespace talven
