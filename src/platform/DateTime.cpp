// Civil-date arithmetic of the engine's time stamps.
#include "platform/DateTime.h"

namespace platform {

bool IsLeapYear(int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

CivilDate CivilFromDayNumber(int64_t dayNumber) {
  // Days since 0000-03-01 of the proleptic calendar, then whole 400-year eras.
  const int64_t z = dayNumber - kUnixDateDelta + 719468;
  // Division truncates toward zero, so negative z is shifted first to round down: z = -1 gives era
  // -1 and doe 146096, not a negative doe.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days so that each year counts 365; the last term keeps the final day of an
  // era, doe = 146096, in year 399 instead of 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March = 0, which puts the leap day at the end of the year; January and
  // February therefore belong to the next civil year.
  const int64_t mp = (5 * doy + 2) / 153;
  CivilDate c;
  c.Day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  c.Month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  c.Year = yoe + era * 400 + (c.Month <= 2 ? 1 : 0);
  return c;
}

bool TryEncodeDate(int64_t year, int64_t month, int64_t day, int32_t& dayNumber) {
  static constexpr int kDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                       {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  if (day > kDays[IsLeapYear(year) ? 1 : 0][month - 1]) return false;
  const int64_t y = month <= 2 ? year - 1 : year;
  const int64_t era = y / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = month > 2 ? month - 3 : month + 9;
  const int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 0001-01-01, y = 0, mp = 10 and doe = 306, so the result is 306 - 719468 + 719163 = 1.
  dayNumber = static_cast<int32_t>(era * 146097 + doe - 719468 + kUnixDateDelta);
  return true;
}

bool TryEncodeTime(int64_t hour, int64_t minute, int64_t second, int64_t msec, int32_t& ms) {
  if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 ||
      msec < 0 || msec >= 1000)
    return false;
  ms = static_cast<int32_t>(((hour * 60 + minute) * 60 + second) * 1000 + msec);
  return true;
}

}  // namespace platform
