// Timers that never tick, the same on every system.
#include "platform/Timers.h"

namespace platform {
namespace {

class IdleTimer : public Timer {
 public:
  void Start(uint32_t, std::function<void()>) override { running_ = true; }
  void Stop() override { running_ = false; }
  bool Running() const override { return running_; }

 private:
  bool running_ = false;
};

class IdleTimerSource : public Timers {
 public:
  std::unique_ptr<Timer> CreateTimer() override { return std::make_unique<IdleTimer>(); }
};

}  // namespace

Timers& IdleTimers() {
  static IdleTimerSource timers;
  return timers;
}

}  // namespace platform
