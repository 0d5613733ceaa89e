// TDateTime: a point in time as days since 30 December 1899, the fraction being
// the time of day; and its conversion to and from a time stamp (day number
// with 1 January of year 1 as day 1, and milliseconds since midnight).
#pragma once

#include <cstdint>
#include <string>

namespace framework {

using TDateTime = double;

inline constexpr int32_t kMSecsPerDay = 86400000;
// Day number of 30 December 1899, the day TDateTime 0 stands for.
inline constexpr int32_t kDateDelta = 693594;

struct TTimeStamp {
  int32_t Time = 0;  // milliseconds since midnight
  int32_t Date = 0;  // day number, 1 = 1 January of year 1
};

TTimeStamp DateTimeToTimeStamp(TDateTime value);
// False (value untouched) for a stamp with a negative time or a date before day 1.
bool TryTimeStampToDateTime(const TTimeStamp& stamp, TDateTime& value);
// Milliseconds since day 0 as a time stamp; false when out of range.
bool TryMSecsToTimeStamp(double msecs, TTimeStamp& stamp);
double TimeStampToMSecs(const TTimeStamp& stamp);

// False for a date outside 1..9999 or an impossible day.
bool TryEncodeDate(int32_t year, int32_t month, int32_t day, TDateTime& value);
bool TryEncodeTime(int32_t hour, int32_t minute, int32_t second, int32_t msec, TDateTime& value);
void DecodeDate(TDateTime value, int32_t& year, int32_t& month, int32_t& day);
void DecodeTime(TDateTime value, int32_t& hour, int32_t& minute, int32_t& second, int32_t& msec);

// The local date and time now, today's date, and the time of day now.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// "yyyy-mm-dd", "hh:nn:ss", and both (time left out when it is midnight).
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value);
// Reads the forms above back; false when text is not one of them.
bool TryStrToDateTime(const std::string& text, TDateTime& value);

}  // namespace framework
