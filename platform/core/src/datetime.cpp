/*
 * Produces calendar dates with a time of day, from the system clock or from given parts. One
 * process-wide override, when set, replaces the result of both Now and UtcNow. FromParts and
 * SetOverride go through Checked, which throws on a field out of range and works out the weekday
 * from the date; clock readings take theirs from the C library.
 */
#include "korrin/core/datetime.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace korrin {
namespace {

std::optional<DateTime>& OverrideSlot() {
  static std::optional<DateTime> value;
  return value;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// `m` must be 1..12, as it indexes the table.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
long long DaysFromCivil(int y, int m, int d) {
  // January and February count as the end of the year before, which puts the leap day last in the
  // shifted year.
  y -= m <= 2;
  // An era is 400 years, or 146097 days. The -399 makes the division round down for negative
  // years.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March: 1 April gives (153 + 2) / 5 + 1 - 1 = 31.
  const unsigned doy = (153 * static_cast<unsigned>(m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

int WeekdayOf(int y, int m, int d) {
  // The remainder is negative for early dates, hence the second modulo: 1969-12-27 is day -5, -1
  // becomes 6, a Saturday.
  long long days = DaysFromCivil(y, m, d);
  // 1970-01-01 was a Thursday (4).
  return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

void CheckField(const char* name, int value, int lo, int hi) {
  if (value < lo || value > hi) {
    throw std::invalid_argument("DateTime: " + std::string(name) + " " + std::to_string(value) + " is outside " +
                                std::to_string(lo) + ".." + std::to_string(hi));
  }
}

DateTime Checked(DateTime t) {
  CheckField("year", t.year, 1, 9999);
  CheckField("month", t.month, 1, 12);
  // Year and month are checked first because the length of the month depends on both.
  CheckField("day", t.day, 1, DaysInMonth(t.year, t.month));
  CheckField("hour", t.hour, 0, 23);
  CheckField("minute", t.minute, 0, 59);
  // 60 admits a leap second.
  CheckField("second", t.second, 0, 60);
  CheckField("millisecond", t.millisecond, 0, 999);
  t.dayOfWeek = WeekdayOf(t.year, t.month, t.day);
  return t;
}

DateTime FromSystemClock(bool local) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  int millis = static_cast<int>(ms % 1000);
  // Division truncates toward zero, so times before 1970 need a borrow: -1500 ms splits into -1 s
  // and -500 ms, then becomes -2 s and 500 ms.
  if (millis < 0) {
    millis += 1000;
    --secs;
  }
  std::tm tm{};
  // A failed conversion yields a default DateTime, not an exception.
  if ((local ? localtime_r(&secs, &tm) : gmtime_r(&secs, &tm)) == nullptr) return DateTime{};
  DateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.millisecond = millis;
  t.dayOfWeek = tm.tm_wday;
  return t;
}

}  // namespace

DateTime DateTime::Now() {
  // The override is returned as it stands, with no time zone shift between Now and UtcNow.
  if (const auto& o = OverrideSlot()) return *o;
  return FromSystemClock(true);
}

DateTime DateTime::UtcNow() {
  if (const auto& o = OverrideSlot()) return *o;
  return FromSystemClock(false);
}

void DateTime::SetOverride(std::optional<DateTime> value) {
  // Checked throws before the slot is written, so a bad value leaves the earlier override in
  // force; an empty one brings back the clock.
  if (value) value = Checked(*value);
  OverrideSlot() = value;
}

const std::optional<DateTime>& DateTime::Override() { return OverrideSlot(); }

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  DateTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.millisecond = millisecond;
  return Checked(t);
}

std::string DateTime::ToString() const {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month, day, hour, minute, second,
                millisecond);
  return buffer;
}

}  // namespace korrin
