// A clock that a test sets and moves by hand.
#pragma once

#include <cstdint>

#include "platform/Clock.h"

namespace platform {

class ManualClock : public Clock {
 public:
  int64_t UtcMilliseconds() const override { return utc_; }
  uint64_t SteadyMilliseconds() const override { return steady_; }

  void SetUtcMilliseconds(int64_t utc) { utc_ = utc; }
  // Moves both clocks on by ms.
  void Advance(uint64_t ms) {
    utc_ += static_cast<int64_t>(ms);
    steady_ += ms;
  }

 private:
  int64_t utc_ = 0;
  uint64_t steady_ = 0;
};

}  // namespace platform
