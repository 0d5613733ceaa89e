// A date and time of the wall clock, as the clock and the locale give them.
#pragma once

#include <cstdint>

#include "base/Calendar.h"

namespace platform {

struct LocalTime {
  int32_t Year = 0, Month = 0, Day = 0;  // month and day from 1
  int32_t Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

inline LocalTime MakeLocalTime(const base::CivilDate& date, const base::ClockTime& time) {
  LocalTime t;
  t.Year = date.Year;
  t.Month = date.Month;
  t.Day = date.Day;
  t.Hour = time.Hour;
  t.Minute = time.Minute;
  t.Second = time.Second;
  t.MilliSecond = time.MilliSecond;
  return t;
}

}  // namespace platform
