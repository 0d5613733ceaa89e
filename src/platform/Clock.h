// The time of day (in UTC and on the local wall clock) and the time since start-up, as the
// components read them.
#pragma once

#include <cstdint>

#include "platform/LocalTime.h"

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since 1970-01-01 00:00 UTC; may jump when the system time is set.
  virtual int64_t UtcMilliseconds() const = 0;
  // Milliseconds on a clock that never goes back, for measuring intervals.
  virtual uint64_t SteadyMilliseconds() const = 0;
  // The date and time now on the wall clock of the user's time zone.
  virtual LocalTime LocalNow() const = 0;
};

}  // namespace platform
