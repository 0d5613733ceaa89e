// Date and time arithmetic of TDateTime and time stamps.
#include "framework/DateTime.h"

#include <cmath>
#include <cstdio>

#include "base/Calendar.h"

namespace framework {

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  TTimeStamp s;
  s.Time = static_cast<int32_t>(std::llround(std::fabs(value - std::trunc(value)) * kMSecsPerDay));
  s.Date = kDateDelta + static_cast<int32_t>(std::trunc(value));
  if (s.Time >= kMSecsPerDay) {  // rounding reached the next midnight
    s.Time -= kMSecsPerDay;
    s.Date += value < 0 ? -1 : 1;
  }
  return s;
}

bool TryTimeStampToDateTime(const TTimeStamp& stamp, TDateTime& value) {
  if (stamp.Time < 0 || stamp.Date <= 0) return false;
  const double days = static_cast<double>(stamp.Date) - kDateDelta;
  const double frac = static_cast<double>(stamp.Time) / kMSecsPerDay;
  value = days < 0 ? days - frac : days + frac;
  return true;
}

bool TryMSecsToTimeStamp(double msecs, TTimeStamp& stamp) {
  if (!std::isfinite(msecs) || msecs < 0 || msecs > 9e15) return false;
  const int64_t total = std::llround(msecs);
  const int64_t days = total / kMSecsPerDay;
  if (days > INT32_MAX) return false;
  stamp.Date = static_cast<int32_t>(days);
  stamp.Time = static_cast<int32_t>(total % kMSecsPerDay);
  return true;
}

double TimeStampToMSecs(const TTimeStamp& stamp) {
  return static_cast<double>(stamp.Date) * kMSecsPerDay + stamp.Time;
}

bool TryEncodeDate(int32_t year, int32_t month, int32_t day, TDateTime& value) {
  if (!base::IsValidDate(year, month, day)) return false;
  value = static_cast<double>(base::DayNumberOfDate(year, month, day) - kDateDelta);
  return true;
}

bool TryEncodeTime(int32_t hour, int32_t minute, int32_t second, int32_t msec, TDateTime& value) {
  if (!base::IsValidTime(hour, minute, second, msec)) return false;
  value = static_cast<double>(base::MsOfTime(hour, minute, second, msec)) / kMSecsPerDay;
  return true;
}

void DecodeDate(TDateTime value, int32_t& year, int32_t& month, int32_t& day) {
  const base::CivilDate d = base::DateOfDayNumber(DateTimeToTimeStamp(value).Date);
  year = d.Year;
  month = d.Month;
  day = d.Day;
}

void DecodeTime(TDateTime value, int32_t& hour, int32_t& minute, int32_t& second, int32_t& msec) {
  const base::ClockTime t = base::TimeOfMs(DateTimeToTimeStamp(value).Time);
  hour = t.Hour;
  minute = t.Minute;
  second = t.Second;
  msec = t.MilliSecond;
}

TDateTime Now(const platform::Clock& clock) {
  const platform::LocalTime t = clock.LocalNow();
  TDateTime date = 0, time = 0;
  TryEncodeDate(t.Year, t.Month, t.Day, date);
  TryEncodeTime(t.Hour, t.Minute, std::min(t.Second, 59), t.MilliSecond, time);
  return date + time;
}

TDateTime Date(const platform::Clock& clock) {
  return std::trunc(Now(clock));
}

TDateTime Time(const platform::Clock& clock) {
  const TDateTime now = Now(clock);
  return now - std::trunc(now);
}

std::string DateToStr(TDateTime value) {
  int32_t y, m, d;
  DecodeDate(value, y, m, d);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
  return text;
}

std::string TimeToStr(TDateTime value) {
  int32_t h, n, s, ms;
  DecodeTime(value, h, n, s, ms);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, n, s);
  return text;
}

std::string DateTimeToStr(TDateTime value) {
  if (DateTimeToTimeStamp(value).Time == 0) return DateToStr(value);
  return DateToStr(value) + " " + TimeToStr(value);
}

bool TryStrToDateTime(const std::string& text, TDateTime& value) {
  int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0;
  char tail = 0;
  TDateTime date = 0, time = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &m, &d, &h, &n, &s, &tail) == 6) {
    if (!TryEncodeDate(y, m, d, date) || !TryEncodeTime(h, n, s, 0, time)) return false;
    value = date + time;
    return true;
  }
  if (std::sscanf(text.c_str(), "%d-%d-%d%c", &y, &m, &d, &tail) == 3) {
    if (!TryEncodeDate(y, m, d, date)) return false;
    value = date;
    return true;
  }
  if (std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &n, &s, &tail) == 3) {
    if (!TryEncodeTime(h, n, s, 0, time)) return false;
    value = time;
    return true;
  }
  return false;
}

}  // namespace framework
