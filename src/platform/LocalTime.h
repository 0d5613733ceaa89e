// A date and time of the wall clock, as the clock and the locale give them.
#pragma once

#include <cstdint>

namespace platform {

struct LocalTime {
  int32_t Year = 0, Month = 0, Day = 0;  // month and day from 1
  int32_t Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

}  // namespace platform
