// The POSIX services object.
#include "platform/posix/PosixServices.h"

#include <sys/time.h>

#include <chrono>
#include <ctime>

namespace platform {

namespace {

class SystemClock : public Clock {
 public:
  int64_t UtcMilliseconds() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
  uint64_t SteadyMilliseconds() const override {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  // Through the C library's time-zone conversion.
  LocalTime LocalNow() const override {
    timeval now{};
    ::gettimeofday(&now, nullptr);
    std::tm parts{};
    const time_t seconds = now.tv_sec;
    ::localtime_r(&seconds, &parts);
    LocalTime t;
    t.Year = parts.tm_year + 1900;
    t.Month = parts.tm_mon + 1;
    t.Day = parts.tm_mday;
    t.Hour = parts.tm_hour;
    t.Minute = parts.tm_min;
    t.Second = parts.tm_sec;
    t.MilliSecond = static_cast<int32_t>(now.tv_usec / 1000);
    return t;
  }
};

}  // namespace

Clock& PosixClock() {
  static SystemClock clock;
  return clock;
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
