#include "verify/comparison.h"

#include <cstdio>

#include "checktable/seal_format.h"
#include "checktable/table_format.h"

namespace talven {
namespace {

constexpr int64_t kSecondsFrom1601To1900 = 9435484800LL;
constexpr int64_t kToleranceMinutes = 1440;

}  // namespace

Comparison Compare(const Fingerprint& stored, const Fingerprint& now, Platform& zone) {
  Comparison c;
  c.size = stored.size != now.size;
  c.time = FileTimesDiffer(zone, stored.lastWrite, now.lastWrite);
  // A different block count is a difference of the sums as well.
  c.sums = stored.sums != now.sums;
  return c;
}

std::vector<SealChange> CompareSeal(const SealRecord& sealed, bool digestTaken,
                                    const Sha256Digest& digest, const FileAttributes& found) {
  std::vector<SealChange> changes;
  auto octal = [](uint32_t mode) {
    char text[16];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return std::string(text);
  };
  const FileAttributes& was = sealed.attributes;
  if (!digestTaken || digest != sealed.digest) {
    changes.push_back({"digest", HexDigest(sealed.digest), digestTaken ? HexDigest(digest) : ""});
  }
  if (was.type != found.type) changes.push_back({"type", was.type, found.type});
  if (was.mode != found.mode) changes.push_back({"mode", octal(was.mode), octal(found.mode)});
  if (was.owner != found.owner) {
    changes.push_back({"owner", std::to_string(was.owner), std::to_string(found.owner)});
  }
  if (was.group != found.group) {
    changes.push_back({"group", std::to_string(was.group), std::to_string(found.group)});
  }
  if (was.target != found.target) changes.push_back({"target", was.target, found.target});
  if (was.windows != found.windows || was.attributes != found.attributes) {
    changes.push_back({"attributes", was.attributes, found.attributes});
  }
  return changes;
}

bool FileTimeSeconds(Platform& zone, FileTime time, int64_t* seconds) {
  // A FILETIME of 2^63 or more has no calendar form.
  if (time >= (FileTime{1} << 63)) return false;
  // The present offset may carry a time beyond the calendar (and past what 64 bits hold);
  // such a time has no calendar form either.
  int64_t shift = 0, local = 0;
  if (__builtin_mul_overflow(zone.UtcOffsetNow(), kFileTimeTicksPerSecond, &shift) ||
      __builtin_add_overflow(static_cast<int64_t>(time), shift, &local)) {
    return false;
  }
  // Before 1601 once the offset is applied: a year before 1900.
  if (local < 0) {
    *seconds = 0;
    return true;
  }
  int64_t whole = local / kFileTimeTicksPerSecond;  // milliseconds and below dropped
  // A calendar year before 1900 counts as 0 seconds. Every other time counts as its true
  // distance from 1970, also in the years 1900 to 1969 and after 3000, so that two times
  // compare by their real difference.
  *seconds = whole < kSecondsFrom1601To1900 ? 0 : whole - kSecondsFrom1601To1970;
  return true;
}

bool FileTimesDiffer(Platform& zone, FileTime stored, FileTime current) {
  if (stored == current) return false;
  int64_t storedSeconds = 0, currentSeconds = 0;
  // A time without a calendar form cannot be shown to match: it differs.
  if (!FileTimeSeconds(zone, stored, &storedSeconds) ||
      !FileTimeSeconds(zone, current, &currentSeconds)) {
    return true;
  }
  int64_t minutes = (currentSeconds - storedSeconds) / 60;
  if (minutes < 0) minutes = -minutes;
  int64_t bias = zone.DaylightBiasMinutes();
  if (bias < 0) bias = -bias;
  if (minutes == bias || minutes == 2 * bias) return false;
  return minutes > kToleranceMinutes;
}

}  // namespace talven
