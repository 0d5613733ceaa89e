// Day numbers and millisecond times to and from the calendar and their texts.
#include "engine/TinyDateTime.h"

#include <cmath>
#include <cstdio>

namespace engine {
namespace {

using std::chrono::day;
using std::chrono::days;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

// Day 1 (0001-01-01) counted from the clock's epoch.
constexpr days kDayOne = sys_days{year{1} / 1 / 1}.time_since_epoch();

// The value of exactly count decimal digits at text[pos], or -1.
int Digits(std::string_view text, size_t pos, size_t count) {
  // Lets callers pass positions beyond a short text: the seconds of "12:30:" come back as -1
  // instead of being read past the end.
  if (pos + count > text.size()) return -1;
  int v = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

}  // namespace

std::optional<year_month_day> DateOfDayNumber(int64_t dayNumber) {
  // Tested before the calendar arithmetic, so an extreme number cannot overflow it.
  if (dayNumber < kFirstDayNumber || dayNumber > kLastDayNumber) return std::nullopt;
  return year_month_day{sys_days{kDayOne + days{dayNumber - 1}}};
}

std::optional<int32_t> DayNumberOf(year_month_day date) {
  // ok() refuses dates such as 30 February, which sys_days would otherwise turn into a day in
  // March.
  if (!date.ok() || date.year() < year{1} || date.year() > year{9999}) return std::nullopt;
  return static_cast<int32_t>((sys_days{date}.time_since_epoch() - kDayOne).count() + 1);
}

std::optional<TDateTimeParts> SplitDateTime(double stored) {
  // NaN fails both comparisons below, so it has to be caught here.
  if (!std::isfinite(stored)) return std::nullopt;
  const double limit = (double{kLastDayNumber} + 1) * static_cast<double>(kMsPerDay);
  if (stored < 0 || stored >= limit) return std::nullopt;
  const int64_t total = std::llround(stored);
  const int64_t dayNumber = total / kMsPerDay;
  // Rounding can carry a value just under the limit into the day after the last, so the range is
  // checked again. Example: 90,000,000 gives day 1 and 3,600,000 ms, which is 01:00.
  if (dayNumber < kFirstDayNumber || dayNumber > kLastDayNumber) return std::nullopt;
  return TDateTimeParts{static_cast<int32_t>(dayNumber), static_cast<int32_t>(total % kMsPerDay)};
}

double JoinDateTime(int32_t dayNumber, int32_t ms) {
  // Whole milliseconds of days up to year 9999 stay far below 2^53, so the double holds them
  // exactly.
  return static_cast<double>(dayNumber) * static_cast<double>(kMsPerDay) + ms;
}

std::string DateText(int64_t dayNumber) {
  const auto date = DateOfDayNumber(dayNumber);
  if (!date) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date->year()),
                static_cast<unsigned>(date->month()), static_cast<unsigned>(date->day()));
  return text;
}

// Without withMs the fraction is cut, not rounded: 59,999 ms gives "00:00:59". A time outside one
// day gives an empty text.
std::string TimeText(int64_t ms, bool withMs) {
  if (ms < 0 || ms >= kMsPerDay) return {};
  const std::chrono::hh_mm_ss<std::chrono::milliseconds> t{std::chrono::milliseconds{ms}};
  char text[16];
  const int h = static_cast<int>(t.hours().count());
  const int m = static_cast<int>(t.minutes().count());
  const int s = static_cast<int>(t.seconds().count());
  if (withMs)
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", h, m, s,
                  static_cast<int>(t.subseconds().count()));
  else
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
  return text;
}

std::optional<int32_t> ParseDateText(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const int y = Digits(text, 0, 4), m = Digits(text, 5, 2), d = Digits(text, 8, 2);
  // Must come before the casts to unsigned, which would hide a -1.
  if (y < 0 || m < 0 || d < 0) return std::nullopt;
  return DayNumberOf(year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)});
}

// Takes HH:MM, HH:MM:SS, or the latter with one to three fraction digits.
std::optional<int32_t> ParseTimeText(std::string_view text) {
  if (text.size() < 5 || text[2] != ':') return std::nullopt;
  const int h = Digits(text, 0, 2), m = Digits(text, 3, 2);
  int s = 0, ms = 0;
  size_t pos = 5;
  if (pos < text.size()) {
    if (text[pos] != ':') return std::nullopt;
    s = Digits(text, pos + 1, 2);
    // Seconds are not checked yet; a -1 from Digits is refused by the range test at the end.
    pos += 3;
    if (pos < text.size()) {
      const size_t fraction = text.size() - pos - 1;
      if (text[pos] != '.' || fraction < 1 || fraction > 3) return std::nullopt;
      ms = Digits(text, pos + 1, fraction);
      // The final test does not look at ms, so a bad fraction must be refused here.
      if (ms < 0) return std::nullopt;
      // Scales the fraction to milliseconds: ".5" becomes 500 and ".05" becomes 50.
      for (size_t k = fraction; k < 3; ++k) ms *= 10;
    }
  }
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
  // Example: "01:02:03.5" gives 3723 seconds, so 3,723,500.
  return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

}  // namespace engine
