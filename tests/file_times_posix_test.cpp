// The daylight bias of real zones through the POSIX platform, which takes the zone from TZ.
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "test_support.h"
#include "runs/run_check.h"

namespace talven::testing {
namespace {

constexpr int64_t kTicks = 10000000;  // per second
constexpr int64_t kMinute = 60 * kTicks;

// The FILETIME of a UTC calendar time.
FileTime Utc(int year, int month, int day, int hour) {
  using namespace std::chrono;
  const sys_days date = year_month_day{std::chrono::year(year), std::chrono::month(month),
                                       std::chrono::day(day)};
  return static_cast<FileTime>(
      (date.time_since_epoch().count() * 86400LL + hour * 3600LL + 11644473600LL) * kTicks);
}

FileTime Plus(FileTime time, int64_t ticks) {
  return static_cast<FileTime>(static_cast<int64_t>(time) + ticks);
}

// Sets TZ for the life of the object and restores the zone the process had before.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneScope() {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

 private:
  std::optional<std::string> saved_;
};

TEST(DaylightBias, RealZonesThroughThePosixPlatform) {
  struct {
    const char* zone;
    int bias;
  } cases[] = {
      {"UTC0", 0},
      {"JST-9", 0},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 60},
      {"EST5EDT,M3.2.0,M11.1.0", 60},
      // Southern hemisphere: daylight saving spans the turn of the year.
      {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", 30},
      {"AAA0BBB-13,M3.2.0,M11.1.0", 780},
  };
  std::unique_ptr<Platform> posixOwner = CreateNativePlatform();
  Platform& posix = *posixOwner;
  for (const auto& c : cases) {
    ZoneScope zone(c.zone);
    EXPECT_EQ(posix.DaylightBiasMinutes(), c.bias) << c.zone;
  }
}

TEST(UtcOffset, FollowsEachZoneLoadedAtOnceThoughTheSecondIsTheSame) {
  // Zones without daylight saving, so that the offset does not depend on the date; two
  // with the same name and another offset.
  const struct {
    const char* zone;
    int64_t offset;
  } cases[] = {{"UTC0", 0},          {"JST-9", 9 * 3600}, {"XXX5", -5 * 3600},
               {"XXX-5", 5 * 3600}, {"UTC0", 0},         {"JST-9", 9 * 3600}};
  std::unique_ptr<Platform> posix = CreateNativePlatform();
  for (const auto& c : cases) {
    ZoneScope zone(c.zone);
    EXPECT_EQ(posix->UtcOffsetNow(), c.offset) << c.zone;
    EXPECT_EQ(posix->UtcOffsetNow(), c.offset) << c.zone << ", asked again";
  }
}

TEST(DaylightBias, StepFiveDecidesInAZoneWithABiasAbove720Minutes) {
  TempDir dir;
  NativePlatformOptions options;
  options.guardDirectory = dir.path();
  std::unique_ptr<Platform> posixOwner = CreateNativePlatform(options);
  Platform& posix = *posixOwner;
  RunHarness session(posix);
  const FileTime base = Utc(2012, 6, 4, 12);
  {
    ZoneScope zone("AAA0BBB-13,M3.2.0,M11.1.0");
    ASSERT_EQ(posix.DaylightBiasMinutes(), 780);
    EXPECT_FALSE(FileTimesDiffer(session.platform, base, Plus(base, 780 * kMinute)));
    EXPECT_FALSE(FileTimesDiffer(session.platform, base, Plus(base, 1560 * kMinute)));
    EXPECT_FALSE(FileTimesDiffer(session.platform, base, Plus(base, 1560 * kMinute + 59 * kTicks)));
    EXPECT_TRUE(FileTimesDiffer(session.platform, base, Plus(base, 1561 * kMinute)));
    EXPECT_TRUE(FileTimesDiffer(session.platform, base, Plus(base, 1559 * kMinute)));
  }
  {
    // The same distance without daylight saving is beyond the day's tolerance.
    ZoneScope zone("UTC0");
    EXPECT_TRUE(FileTimesDiffer(session.platform, base, Plus(base, 1560 * kMinute)));
  }
  {
    ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_FALSE(FileTimesDiffer(session.platform, base, Plus(base, 60 * kMinute)));
    EXPECT_FALSE(FileTimesDiffer(session.platform, base, Plus(base, 1440 * kMinute)));
    EXPECT_TRUE(FileTimesDiffer(session.platform, base, Plus(base, 1441 * kMinute)));
  }
}

}  // namespace
}  // namespace talven::testing
