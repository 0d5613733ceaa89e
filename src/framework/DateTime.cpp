// Date and time arithmetic of TDateTime and time stamps.
#include "framework/DateTime.h"

#include <cmath>
#include <cstdio>

#include "platform/LocalTime.h"

namespace framework {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int32_t m, int32_t d) {
  // The year is taken to start in March, so January and February belong to the previous one and a
  // leap day falls at the year's end.
  y -= m <= 2;
  // Rounds toward minus infinity for negative years, which plain division would not; an era is 400
  // years or 146097 days.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // The term (153 * n + 2) / 5 gives the days before month n counted from March: 0, 31, 61 and so
  // on.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Shifts day 0 from 1 March of year 0 to 1970-01-01. For that date era is 4 and doe 135080, so
  // 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years and eras.
void CivilFromDays(int64_t z, int32_t& y, int32_t& m, int32_t& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. The era's last day, 146096, becomes 145999 and
  // gives year 399, not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int32_t>(yoe + era * 400 + (m <= 2));
}

// 1970-01-01 is TDateTime 25569.
constexpr int64_t kUnixDateDelta = 25569;

bool IsLeap(int32_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  TTimeStamp s;
  // The fraction counts forward within the day even for negative values: -1.25 is 06:00 on the day
  // before day 0, so Time is 21600000 and Date 693593.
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
  // Mirrors DateTimeToTimeStamp: before day 0 the time is subtracted, so day -1 at 06:00 becomes
  // -1.25.
  value = days < 0 ? days - frac : days + frac;
  return true;
}

bool TryMSecsToTimeStamp(double msecs, TTimeStamp& stamp) {
  // The limit lies below 2^53, where a double still holds each whole millisecond, and the test
  // keeps llround within range.
  if (!std::isfinite(msecs) || msecs < 0 || msecs > 9e15) return false;
  const int64_t total = std::llround(msecs);
  const int64_t days = total / kMSecsPerDay;
  if (days > INT32_MAX) return false;
  stamp.Date = static_cast<int32_t>(days);
  stamp.Time = static_cast<int32_t>(total % kMSecsPerDay);
  return true;
}

double TimeStampToMSecs(const TTimeStamp& stamp) {
  // Computed in double, since days times 86400000 overflows 32 bits from day 25 on.
  return static_cast<double>(stamp.Date) * kMSecsPerDay + stamp.Time;
}

bool TryEncodeDate(int32_t year, int32_t month, int32_t day, TDateTime& value) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it is used as an index into kDays.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  const int32_t last = kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
  if (day > last) return false;
  value = static_cast<double>(DaysFromCivil(year, month, day) + kUnixDateDelta);
  return true;
}

bool TryEncodeTime(int32_t hour, int32_t minute, int32_t second, int32_t msec, TDateTime& value) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
      msec > 999)
    return false;
  // The 60.0 makes the whole sum a double; 06:00 gives 21600000 / 86400000 = 0.25.
  value = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMSecsPerDay;
  return true;
}

void DecodeDate(TDateTime value, int32_t& year, int32_t& month, int32_t& day) {
  // Goes through the stamp, as DecodeTime does, so a time that rounds up to midnight moves the
  // date as well and the two agree.
  const TTimeStamp s = DateTimeToTimeStamp(value);
  CivilFromDays(static_cast<int64_t>(s.Date) - kDateDelta - kUnixDateDelta, year, month, day);
}

void DecodeTime(TDateTime value, int32_t& hour, int32_t& minute, int32_t& second, int32_t& msec) {
  const int32_t t = DateTimeToTimeStamp(value).Time;
  // For 45296789 the four lines give 12, 34, 56 and 789.
  hour = t / 3600000;
  minute = t / 60000 % 60;
  second = t / 1000 % 60;
  msec = t % 1000;
}

TDateTime Now() {
  const platform::LocalTime t = platform::LocalNow();
  TDateTime date = 0, time = 0;
  TryEncodeDate(t.Year, t.Month, t.Day, date);
  // A leap second of 60 is lowered to 59; TryEncodeTime would refuse it and leave the time at
  // midnight.
  TryEncodeTime(t.Hour, t.Minute, std::min(t.Second, 59), t.MilliSecond, time);
  return date + time;
}

TDateTime Date() {
  return std::trunc(Now());
}

TDateTime Time() {
  // Both terms use one reading of the clock; two readings could fall on either side of midnight.
  const TDateTime now = Now();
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
  // Milliseconds are cut off, not rounded.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, n, s);
  return text;
}

std::string DateTimeToStr(TDateTime value) {
  // Tests for midnight to the millisecond, so 100 ms past it still prints 00:00:00.
  if (DateTimeToTimeStamp(value).Time == 0) return DateToStr(value);
  return DateToStr(value) + " " + TimeToStr(value);
}

bool TryStrToDateTime(const std::string& text, TDateTime& value) {
  int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0;
  char tail = 0;
  TDateTime date = 0, time = 0;
  // The final %c catches trailing text: a count of 6 means the text ended after the seconds, 7
  // that more followed. Once the shape fits, an impossible date or time fails without trying the
  // shorter forms.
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
