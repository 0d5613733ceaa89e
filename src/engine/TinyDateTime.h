// Dates and times in the form the database stores them: a date is a day number
// with 0001-01-01 as day 1, a time is a count of milliseconds since midnight,
// and a date and time is the double day number × 86400000 + milliseconds.
// Conversions to and from the calendar and the text forms "YYYY-MM-DD" and
// "HH:MM:SS[.mmm]", for years 1 to 9999.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr int64_t kMsPerDay = 86400000;
inline constexpr int32_t kFirstDayNumber = 1;       // 0001-01-01
inline constexpr int32_t kLastDayNumber = 3652059;  // 9999-12-31

// The calendar date of a day number; nullopt outside 0001-01-01 .. 9999-12-31.
std::optional<std::chrono::year_month_day> DateOfDayNumber(int64_t dayNumber);
// The day number of a date; nullopt for a date that does not exist (2023-02-31)
// or a year outside 1 .. 9999.
std::optional<int32_t> DayNumberOf(std::chrono::year_month_day date);

struct TDateTimeParts {
  int32_t DayNumber = 0;
  int32_t Ms = 0;  // 0 .. kMsPerDay - 1
};
// A stored date and time rounded to whole milliseconds and split into its day
// and its time; nullopt when it is not finite or its day is outside the years
// 1 .. 9999.
std::optional<TDateTimeParts> SplitDateTime(double stored);
// The stored form of a day and a time of that day.
double JoinDateTime(int32_t dayNumber, int32_t ms);

// "YYYY-MM-DD" with the year in four digits; empty outside the years 1 .. 9999.
std::string DateText(int64_t dayNumber);
// "HH:MM:SS", or "HH:MM:SS.mmm" withMs; empty outside 0 .. kMsPerDay - 1.
std::string TimeText(int64_t ms, bool withMs = false);

// "YYYY-MM-DD" to its day number; nullopt for any other text or an impossible date.
std::optional<int32_t> ParseDateText(std::string_view text);
// "HH:MM", "HH:MM:SS" or "HH:MM:SS.f" (one to three digits of a second) to
// milliseconds since midnight; nullopt for any other text or a time out of range.
std::optional<int32_t> ParseTimeText(std::string_view text);

}  // namespace engine
