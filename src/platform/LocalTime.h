// The local wall-clock time of the user's time zone.
#pragma once

#include <cstdint>

namespace platform {

struct LocalTime {
  int32_t Year = 0, Month = 0, Day = 0;  // month and day from 1
  int32_t Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

LocalTime LocalNow();

}  // namespace platform
