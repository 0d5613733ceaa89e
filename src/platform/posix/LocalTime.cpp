// The local time through the C library's time-zone conversion.
#include "platform/LocalTime.h"

#include <sys/time.h>

#include <ctime>

namespace platform {

LocalTime LocalNow() {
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

}  // namespace platform
