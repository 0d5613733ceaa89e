// Timers driven by hand, for tests: time moves only when the test calls
// Advance, and due ticks run inside that call in deadline order. One thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Timers.h"

namespace platform {

class ManualTimers : public Timers {
 public:
  ManualTimers();
  ~ManualTimers() override;

  std::unique_ptr<Timer> CreateTimer() override;

  // Milliseconds since this object was made.
  uint64_t Now() const;
  // Moves time on by ms, running every tick that falls due on the way (a
  // timer due several times ticks several times).
  void Advance(uint64_t ms);
  // Timers now running.
  int RunningCount() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform
