#pragma once
// Calendar date and wall-clock time, with an override so tests can fix the clock.
#include <optional>
#include <string>

namespace korrin {

struct DateTime {
  int year = 1970;
  int month = 1;        // 1..12
  int day = 1;          // 1..31
  int hour = 0;         // 0..23
  int minute = 0;       // 0..59
  int second = 0;       // 0..60 (60 only for a leap second the C library reports)
  int millisecond = 0;  // 0..999
  int dayOfWeek = 4;    // 0 = Sunday .. 6 = Saturday; 1970-01-01 was a Thursday

  // Current local time, or the override when one is set.
  static DateTime Now();
  // Current UTC time, or the override when one is set (the override is one fixed instant:
  // both functions return it unchanged).
  static DateTime UtcNow();

  // Fixes the clock for Now() and UtcNow(); std::nullopt returns to the system clock.
  // The fields are checked (std::invalid_argument naming the field) and dayOfWeek is
  // recomputed from the date, so a test only fills in the date and time.
  static void SetOverride(std::optional<DateTime> value);
  static const std::optional<DateTime>& Override();

  // Builds a checked value from its parts; dayOfWeek is derived.
  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int millisecond = 0);

  // "2024-03-09 14:05:07.250"
  std::string ToString() const;

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

}  // namespace korrin
