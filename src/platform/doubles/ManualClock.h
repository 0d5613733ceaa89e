// A clock that a test sets and moves by hand.
#pragma once

#include <cstdint>

#include "platform/Clock.h"

namespace platform {

class ManualClock : public Clock {
 public:
  int64_t UtcMilliseconds() const override { return utc_; }
  uint64_t SteadyMilliseconds() const override { return steady_; }
  LocalTime LocalNow() const override { return local_; }

  void SetUtcMilliseconds(int64_t utc) { utc_ = utc; }
  // The local date and time stays where it is set (2026-06-15 10:30 at first).
  void SetLocalNow(const LocalTime& local) { local_ = local; }
  // Moves both clocks on by ms.
  void Advance(uint64_t ms) {
    utc_ += static_cast<int64_t>(ms);
    steady_ += ms;
  }

 private:
  int64_t utc_ = 0;
  uint64_t steady_ = 0;
  LocalTime local_{2026, 6, 15, 10, 30, 0, 0};
};

}  // namespace platform
