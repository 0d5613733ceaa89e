// The POSIX services object.
#include "platform/posix/PosixServices.h"

#include <chrono>

namespace platform {

namespace {

// Gathers the backends of this process into one Services value. PosixServices calls each accessor
// and adds the timers its caller passes in; the clock and the idle timers are function-local
// statics, built on first use and shared by later callers. The idle timers suit a program without
// an event loop: they note whether they run and drop the callback.
class SystemClock : public Clock {
 public:
  int64_t UtcMilliseconds() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
  // Steady time has no fixed starting point, so use it for differences and not for dates.
  uint64_t SteadyMilliseconds() const override {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
};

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

Clock& PosixClock() {
  static SystemClock clock;
  return clock;
}

Timers& IdleTimers() {
  static IdleTimerSource timers;
  return timers;
}

Services PosixServices(Timers& timers) {
  return Services{PosixFileSystem(),
                  DefaultRegistry(),
                  DefaultWindowMessages(),
                  DefaultNamedEvents(),
                  DefaultProcessStarter(),
                  UserCollation(),
                  PosixClock(),
                  timers,
                  SystemModuleLoader(),
                  UserLocale()};
}

}  // namespace platform
