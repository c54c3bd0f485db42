// Compare and FileTimesDiffer: the day's tolerance, the cut to whole seconds, the
// years without a true calendar reading, and the daylight bias of real time zones.
#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "test_support.h"
#include "runs/run_check.h"
#include "checktable/measurement.h"

namespace talven::testing {
namespace {

constexpr int64_t kTicks = 10000000;  // per second
constexpr int64_t kMinute = 60 * kTicks;

// The FILETIME of a UTC calendar time, plus extra 100-nanosecond ticks.
FileTime Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             int64_t ticks = 0) {
  using namespace std::chrono;
  const sys_days date = year_month_day{std::chrono::year(year), std::chrono::month(month),
                                       std::chrono::day(day)};
  const int64_t seconds = date.time_since_epoch().count() * 86400LL + hour * 3600LL +
                          minute * 60LL + second;
  return static_cast<FileTime>((seconds + 11644473600LL) * kTicks + ticks);
}

FileTime Plus(FileTime time, int64_t ticks) {
  return static_cast<FileTime>(static_cast<int64_t>(time) + ticks);
}

class FileTimesTest : public HarnessTest {
 protected:
  FileTimesTest() {
    platform.utcOffset = 0;
    platform.daylightBias = 0;
  }
};

struct TimeCase {
  const char* what;
  FileTime stored;
  FileTime current;
  int64_t utcOffsetSeconds;
  bool differ;
};

TEST_F(FileTimesTest, ToleranceOfADayOnWholeSeconds) {
  const FileTime noon = Utc(2012, 6, 4, 12);
  const TimeCase cases[] = {
      {"identical", noon, noon, 0, false},
      {"59 seconds later", noon, Plus(noon, 59 * kTicks), 0, false},
      {"1440 minutes later", noon, Plus(noon, 1440 * kMinute), 0, false},
      {"1440 minutes earlier", noon, Plus(noon, -1440 * kMinute), 0, false},
      {"1440 minutes 59 seconds later", noon, Plus(noon, 1440 * kMinute + 59 * kTicks), 0, false},
      {"1440 minutes 59.9999999 seconds later", noon, Plus(noon, 1440 * kMinute + 60 * kTicks - 1),
       0, false},
      {"1441 minutes later", noon, Plus(noon, 1441 * kMinute), 0, true},
      {"1441 minutes earlier", noon, Plus(noon, -1441 * kMinute), 0, true},
      // Each time is cut to its whole second before the distance is taken: 1440 minutes
      // 59.1 seconds apart become 1441 minutes.
      {"stored .9 s, current 1440 min 59.1 s later", Plus(noon, 9 * kTicks / 10),
       Plus(noon, 1441 * kMinute), 0, true},
      {"a year later", noon, Utc(2013, 6, 4, 12), 0, true},
      // An unreadable last-write time is stored as 0 (1601): far from any present time.
      {"zero against a present time", 0, noon, 0, true},
      {"the present offset moves both alike", noon, Plus(noon, 1441 * kMinute), 9 * 3600, true},
      {"the present offset moves both alike, same", noon, Plus(noon, 1440 * kMinute), -5 * 3600,
       false},
  };
  for (const TimeCase& c : cases) {
    platform.utcOffset = c.utcOffsetSeconds;
    EXPECT_EQ(FileTimesDiffer(session.platform, c.stored, c.current), c.differ) << c.what;
    EXPECT_EQ(FileTimesDiffer(session.platform, c.current, c.stored), c.differ) << c.what << " (swapped)";
  }
}

TEST_F(FileTimesTest, LocalYearBefore1900CountsAsZeroSeconds) {
  const TimeCase cases[] = {
      // 0 seconds against a true distance: different, however close the two times are.
      {"last second of 1899 against first of 1900", Utc(1899, 12, 31, 23, 59, 59), Utc(1900, 1, 1),
       0, true},
      // Two times before 1900 are both 0 seconds: the same, however far apart.
      {"1850 against 1860", Utc(1850, 3, 1), Utc(1860, 9, 1), 0, false},
      {"1601 against 1899", Utc(1601, 1, 1), Utc(1899, 12, 31, 23, 59, 59), 0, false},
      // The local calendar year decides, after the present offset is applied.
      {"UTC 1899 that is local 1900", Utc(1899, 12, 31, 23, 30), Utc(1900, 1, 1, 0, 30), 3600,
       false},
      {"UTC 1900 that is local 1899", Utc(1900, 1, 1, 0, 30), Utc(1900, 1, 1, 1, 31), -3600, true},
      {"before 1601 once shifted", Utc(1601, 1, 1, 0, 10), Utc(1700, 1, 1), -3600, false},
  };
  for (const TimeCase& c : cases) {
    platform.utcOffset = c.utcOffsetSeconds;
    EXPECT_EQ(FileTimesDiffer(session.platform, c.stored, c.current), c.differ) << c.what;
  }
}

// A time that has no calendar form at all (a FILETIME of 2^63 or more, or one the offset
// carries there) cannot be shown to match and counts as different; the years 1900 to 1969
// and after 3000 compare by their true distance, like any other.
TEST_F(FileTimesTest, TimesWithoutTrueCalendarReading) {
  const FileTime top = FileTime{1} << 63;
  const TimeCase cases[] = {
      {"1950, a day apart", Utc(1950, 6, 1), Utc(1950, 6, 2), 0, false},
      {"1950, a day and a minute apart", Utc(1950, 6, 1), Utc(1950, 6, 2, 0, 1), 0, true},
      {"across 1970", Utc(1969, 12, 31, 23, 0), Utc(1970, 1, 1, 0, 30), 0, false},
      {"1900 against 1969", Utc(1900, 1, 1), Utc(1969, 12, 31), 0, true},
      {"3001, an hour apart", Utc(3001, 5, 5, 10), Utc(3001, 5, 5, 11), 0, false},
      {"3001, 1441 minutes apart", Utc(3001, 5, 5, 10), Utc(3001, 5, 6, 10, 1), 0, true},
      {"end of 3000 against start of 3001", Utc(3000, 12, 31, 23, 59), Utc(3001, 1, 1, 0, 1), 0,
       false},
      {"2^63 and 2^63 + 1", top, top + 1, 0, true},
      {"2^63 against the largest valid time", top, top - 1, 0, true},
      {"all ones against zero", ~FileTime{0}, 0, 0, true},
      {"the offset carries a time past 2^63", top - 1, top - 2, 9 * 3600, true},
      {"the largest valid times, offset west", top - 1, top - 2, -9 * 3600, false},
  };
  for (const TimeCase& c : cases) {
    platform.utcOffset = c.utcOffsetSeconds;
    EXPECT_EQ(FileTimesDiffer(session.platform, c.stored, c.current), c.differ) << c.what;
  }
  // Equal times are never different, whatever they are.
  platform.utcOffset = 9 * 3600;
  for (FileTime t : {FileTime{0}, top - 1, top, ~FileTime{0}}) {
    EXPECT_FALSE(FileTimesDiffer(session.platform, t, t)) << t;
  }
}

TEST_F(FileTimesTest, DistanceOfOnceOrTwiceTheDaylightBiasIsTheSame) {
  const FileTime base = Utc(2012, 6, 4, 12);
  struct BiasCase {
    int bias;
    int64_t minutes;
    bool differ;
  } cases[] = {
      {780, 780, false},   {780, 1560, false}, {780, 1559, true},  {780, 1561, true},
      {-780, 1560, false}, {-780, 1561, true}, {900, 1800, false}, {900, 900, false},
      {900, 2700, true},   {60, 120, false},   {60, 1441, true},   {30, 1441, true},
      {0, 1441, true},     {0, 0, false},      {721, 1442, false}, {721, 1443, true},
  };
  for (const BiasCase& c : cases) {
    platform.daylightBias = c.bias;
    EXPECT_EQ(FileTimesDiffer(session.platform, base, Plus(base, c.minutes * kMinute)), c.differ)
        << "bias " << c.bias << ", " << c.minutes << " minutes later";
    EXPECT_EQ(FileTimesDiffer(session.platform, base, Plus(base, -c.minutes * kMinute)), c.differ)
        << "bias " << c.bias << ", " << c.minutes << " minutes earlier";
  }
}

// The daylight bias of real zones, which a POSIX process takes from TZ:
// file_times_posix_test.cpp. (A Windows process has the system's zone; wine, unlike
// Windows, takes it from TZ: see win32.zone.* in windows_tests.cmake.)

TEST_F(FileTimesTest, CompareJudgesEachFieldOnItsOwn) {
  auto record = [](int32_t size, FileTime time, std::initializer_list<uint8_t> sums) {
    auto r = std::make_unique<Fingerprint>();
    r->size = size;
    r->lastWrite = time;
    r->sums = sums;
    return r;
  };
  const FileTime t = Utc(2012, 6, 4, 12);
  struct {
    const char* what;
    std::unique_ptr<Fingerprint> stored, current;
    Comparison differs;
  } cases[] = {
      {"identical", record(40, t, {1, 2, 3}), record(40, t, {1, 2, 3}), {false, false, false}},
      {"size", record(40, t, {1, 2, 3}), record(41, t, {1, 2, 3}), {true, false, false}},
      {"time", record(40, t, {1, 2, 3}), record(40, Plus(t, 1441 * kMinute), {1, 2, 3}), {false, true, false}},
      {"first sum", record(40, t, {1, 2, 3}), record(40, t, {9, 2, 3}), {false, false, true}},
      {"last sum", record(40, t, {1, 2, 3}), record(40, t, {1, 2, 4}), {false, false, true}},
      {"block count", record(40, t, {1, 2}), record(40, t, {1, 2, 0}), {false, false, true}},
      {"two empty areas", record(0, t, {}), record(0, t, {}), {false, false, false}},
      {"all three", record(40, t, {1}), record(-1, 0, {1, 1}), {true, true, true}},
  };
  for (const auto& c : cases) {
    const Comparison found = Compare(*c.stored, *c.current, session.platform);
    EXPECT_EQ(found.size, c.differs.size) << c.what;
    EXPECT_EQ(found.time, c.differs.time) << c.what;
    EXPECT_EQ(found.sums, c.differs.sums) << c.what;
  }
}

}  // namespace
}  // namespace talven::testing
