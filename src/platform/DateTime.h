// The engine's time stamp (a day number counted from 0001-01-01 as day 1 and
// the milliseconds since midnight) with its civil-date arithmetic. Pure
// functions, thread-safe.
#pragma once

#include <cstdint>

namespace platform {

// Day number of 1899-12-30, the zero point of the date-time values.
inline constexpr int32_t kDateDelta = 693594;
// Day number of 1970-01-01.
inline constexpr int32_t kUnixDateDelta = 719163;
inline constexpr int32_t kMSecsPerDay = 86400000;

struct TimeStamp {
  int32_t Date = 0;  // day number, 0001-01-01 = 1
  int32_t Time = 0;  // milliseconds since midnight
};

struct CivilDate {
  int64_t Year = 0;
  int32_t Month = 0;
  int32_t Day = 0;
};

// The proleptic Gregorian date of any day number (years outside 1..9999 included).
CivilDate CivilFromDayNumber(int64_t dayNumber);
// The day number of a civil date; false (and dayNumber untouched) unless the
// year is 1..9999, the month 1..12 and the day within the month.
bool TryEncodeDate(int64_t year, int64_t month, int64_t day, int32_t& dayNumber);
// Milliseconds since midnight; false unless hour < 24, minute < 60,
// second < 60 and msec < 1000.
bool TryEncodeTime(int64_t hour, int64_t minute, int64_t second, int64_t msec, int32_t& ms);
bool IsLeapYear(int64_t year);

}  // namespace platform
