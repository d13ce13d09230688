/*
 * Tests the engine's process-wide screen metrics and its date-time type. Both keep static state,
 * so the screen tests begin with a reset, and the clock tests clear the override they install
 * before the system clock is read. The system clock test sets a time zone through a scoped guard,
 * then turns the UTC and local readings into plain second counts, so that their difference is the
 * zone offset.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <cstdlib>
#include <ctime>
#include <korrin/core/datetime.hpp>
#include <korrin/core/log.hpp>
#include <korrin/core/screen.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace korrin {
namespace {


TEST(Screen, HeadlessDefaultIsPortraitPhone) {
  Screen::Reset();
  EXPECT_EQ(Screen::width(), 1080);
  EXPECT_EQ(Screen::height(), 1920);
  EXPECT_FLOAT_EQ(Screen::aspect(), 1080.0f / 1920.0f);
  EXPECT_GT(Screen::dpi(), 0.0f);
}

TEST(Screen, ResizeIsReportedAndBadSizesAreIgnored) {
  Screen::Reset();
  Screen::SetSize(1920, 1080);
  EXPECT_EQ(Screen::width(), 1920);
  EXPECT_EQ(Screen::height(), 1080);
  EXPECT_FLOAT_EQ(Screen::aspect(), 1920.0f / 1080.0f);

  LogCapture capture;
  // A minimised window reports zero: the last usable size stays so aspect() stays finite.
  const std::pair<int, int> bad[] = {{0, 0}, {800, 0}, {0, 600}, {-5, 600}};
  // A pair is refused as a whole: {800, 0} must not leave the width at 800. Each of the four pairs
  // logs one warning.
  for (auto [w, h] : bad) Screen::SetSize(w, h);
  EXPECT_EQ(capture.Count(LogLevel::Warning, "Screen"), 4);
  EXPECT_EQ(Screen::width(), 1920);
  EXPECT_EQ(Screen::height(), 1080);

  Screen::SetDpi(96.0f);
  EXPECT_FLOAT_EQ(Screen::dpi(), 96.0f);
  Screen::SetDpi(0.0f);
  Screen::SetDpi(-1.0f);
  EXPECT_FLOAT_EQ(Screen::dpi(), 96.0f);
  Screen::Reset();
  EXPECT_EQ(Screen::width(), Screen::kDefaultWidth);
}

// Sets TZ for the whole process and puts the former value back on destruction. tzset() follows
// each change so that the C library's zone data matches the environment.
class ScopedTz {
 public:
  explicit ScopedTz(const char* tz) {
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ScopedTz() {
    // An unset TZ must be unset again: an empty value would select UTC instead of the system's
    // zone.
    if (old_) ::setenv("TZ", old_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

// Reads the fields as if they were UTC, whatever TZ says, and drops the milliseconds. A local time
// of 03:00:00 on 1970-01-01 therefore gives 10800, not 0.
long long SecondsSinceEpoch(const DateTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  return static_cast<long long>(::timegm(&tm));
}

TEST(DateTime, OverrideFixesBothClocks) {
  DateTime::SetOverride(DateTime::FromParts(2024, 3, 9, 14, 5, 7, 250));
  const DateTime now = DateTime::Now();
  EXPECT_EQ(now, DateTime::UtcNow());
  EXPECT_EQ(now.year, 2024);
  EXPECT_EQ(now.month, 3);
  EXPECT_EQ(now.day, 9);
  EXPECT_EQ(now.millisecond, 250);
  EXPECT_EQ(now.dayOfWeek, 6);  // a Saturday
  EXPECT_EQ(now.ToString(), "2024-03-09 14:05:07.250");

  // A hand-filled value gets its weekday recomputed.
  DateTime t;
  t.year = 2000;
  t.month = 2;
  t.day = 29;
  // Deliberately wrong (0 is Sunday), so the check below passes only if the override recomputes
  // it.
  t.dayOfWeek = 0;
  DateTime::SetOverride(t);
  EXPECT_EQ(DateTime::Now().dayOfWeek, 2);  // a Tuesday

  // Clears the override, which would otherwise stay in force for later tests.
  DateTime::SetOverride(std::nullopt);
  EXPECT_FALSE(DateTime::Override().has_value());
  EXPECT_GE(DateTime::Now().year, 2024);
}

// Weekdays run from 0 for Sunday. The dates include one before 1970, the day after February in
// 1900 (not a leap year), and both ends of the year range.
TEST(DateTime, WeekdayOfKnownDates) {
  struct Case {
    int y, m, d, weekday;
  };
  const Case cases[] = {
      {1970, 1, 1, 4}, {1969, 12, 31, 3}, {1900, 3, 1, 4}, {2000, 2, 29, 2},
      {2024, 1, 1, 1}, {2038, 1, 19, 2},  {1, 1, 1, 1},    {9999, 12, 31, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    EXPECT_EQ(DateTime::FromParts(c.y, c.m, c.d).dayOfWeek, c.weekday);
  }
}

TEST(DateTime, InvalidFieldsAreRefusedByName) {
  struct Case {
    int y, mo, d, h, mi, s, ms;
    const char* field;
  };
  const Case cases[] = {
      {2024, 13, 1, 0, 0, 0, 0, "month"},  {2024, 0, 1, 0, 0, 0, 0, "month"},
      {2023, 2, 29, 0, 0, 0, 0, "day"},    {2024, 4, 31, 0, 0, 0, 0, "day"},
      {2024, 1, 1, 24, 0, 0, 0, "hour"},   {2024, 1, 1, 0, 60, 0, 0, "minute"},
      {2024, 1, 1, 0, 0, 61, 0, "second"}, {2024, 1, 1, 0, 0, 0, 1000, "millisecond"},
      {0, 1, 1, 0, 0, 0, 0, "year"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    try {
      DateTime::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
      // Reached only when nothing was thrown; the failure is non-fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
  }
  EXPECT_NO_THROW(DateTime::FromParts(2024, 2, 29, 23, 59, 59, 999));
  EXPECT_THROW(DateTime::SetOverride(DateTime{2024, 2, 30, 0, 0, 0, 0, 0}), std::invalid_argument);
  // A refused override must not be stored.
  EXPECT_FALSE(DateTime::Override().has_value());
}

TEST(DateTime, SystemClockInLocalAndUtc) {
  // Three hours east of UTC, no daylight saving: local = UTC + 3 h.
  ScopedTz tz("XYZ-3");
  // Read the bounds from the clock DateTime uses: std::time() runs on a coarser clock that can lag a
  // few milliseconds behind, which made this flaky at second boundaries.
  auto seconds = [] {
    return static_cast<long long>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  };
  const long long before = seconds();
  const DateTime utc = DateTime::UtcNow();
  const DateTime local = DateTime::Now();
  const long long after = seconds();

  EXPECT_GE(SecondsSinceEpoch(utc), before);
  EXPECT_LE(SecondsSinceEpoch(utc), after);
  const long long offset = SecondsSinceEpoch(local) - SecondsSinceEpoch(utc);
  EXPECT_GE(offset, 3 * 3600);
  // Local time is read after UTC, so a second may tick over in between: UTC at 100.9 s and local
  // at 101.1 s give an offset of 10801.
  EXPECT_LE(offset, 3 * 3600 + (after - before) + 1);
  EXPECT_GE(utc.millisecond, 0);
  EXPECT_LE(utc.millisecond, 999);
  EXPECT_EQ(utc.dayOfWeek, DateTime::FromParts(utc.year, utc.month, utc.day).dayOfWeek);
  // Each weekday is checked against its own date, since local time may already be on the next day.
  EXPECT_EQ(local.dayOfWeek, DateTime::FromParts(local.year, local.month, local.day).dayOfWeek);
}

}  // namespace
}  // namespace korrin
