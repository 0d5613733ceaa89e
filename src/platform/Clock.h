// The time of day and the time since start-up, as the components read them.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since 1970-01-01 00:00 UTC; may jump when the system time is set.
  virtual int64_t UtcMilliseconds() const = 0;
  // Milliseconds on a clock that never goes back, for measuring intervals.
  virtual uint64_t SteadyMilliseconds() const = 0;
};

}  // namespace platform
