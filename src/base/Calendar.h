// The calendar arithmetic every date and time form is built on: the proleptic Gregorian
// calendar counted in day numbers (0001-01-01 is day 1), and times of day counted in
// milliseconds since midnight. The checked forms accept the years 1 to 9999 only.
#pragma once

#include <cstdint>

namespace base {

inline constexpr int32_t kMsPerDay = 86400000;
inline constexpr int32_t kFirstDayNumber = 1;       // 0001-01-01
inline constexpr int32_t kLastDayNumber = 3652059;  // 9999-12-31
// The day number of 1899-12-30 (day 0 of the double date and time form) and of 1970-01-01.
inline constexpr int32_t kDateDelta = 693594;
inline constexpr int32_t kUnixDayNumber = 719163;

struct CivilDate {
  int32_t Year = 0, Month = 0, Day = 0;  // month and day from 1
};

struct ClockTime {
  int32_t Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

constexpr bool IsLeapYear(int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr int32_t DaysInMonth(int64_t year, int64_t month) {
  constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

// True for a date that exists in the years 1 to 9999.
constexpr bool IsValidDate(int64_t year, int64_t month, int64_t day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

// The day number of a date, unchecked (any year, negative ones included).
constexpr int64_t DayNumberOfDate(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + kUnixDayNumber;
}

// The date of a day number, unchecked.
constexpr CivilDate DateOfDayNumber(int64_t dayNumber) {
  const int64_t z = dayNumber - kUnixDayNumber + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  CivilDate d;
  d.Day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  d.Month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  d.Year = static_cast<int32_t>(yoe + era * 400 + (d.Month <= 2));
  return d;
}

// True for a time of day 00:00:00.000 .. 23:59:59.999.
constexpr bool IsValidTime(int64_t hour, int64_t minute, int64_t second, int64_t msec) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 &&
         msec >= 0 && msec <= 999;
}

// Milliseconds since midnight of a time of day, unchecked.
constexpr int32_t MsOfTime(int64_t hour, int64_t minute, int64_t second, int64_t msec) {
  return static_cast<int32_t>(((hour * 60 + minute) * 60 + second) * 1000 + msec);
}

// The time of day of a count of milliseconds since midnight (0 .. kMsPerDay - 1).
constexpr ClockTime TimeOfMs(int64_t ms) {
  ClockTime t;
  t.Hour = static_cast<int32_t>(ms / 3600000);
  t.Minute = static_cast<int32_t>(ms / 60000 % 60);
  t.Second = static_cast<int32_t>(ms / 1000 % 60);
  t.MilliSecond = static_cast<int32_t>(ms % 1000);
  return t;
}

}  // namespace base
