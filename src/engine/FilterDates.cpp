// The fixed date and time forms of filter texts.
#include "engine/FilterDates.h"

#include <cstdint>
#include <string>

#include "base/Text.h"

namespace engine {
namespace {

using framework::TTimeStamp;
using platform::Locale;

// Reads month/day/year dates and clock times from text and turns them into a day number and the
// milliseconds of the day. A Scanner walks the text once, its methods skipping blanks before each
// part and advancing only over what they match. The ScanFixed functions run it over a local time
// stamp and also demand the end of the text, so a failed read leaves the caller's result
// untouched.
bool EncodeDay(int64_t year, int64_t month, int64_t day, int32_t& dayNumber) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  framework::TDateTime value = 0;
  // The range check above keeps the casts exact; this call refuses days the month lacks, such as
  // February 30.
  if (!framework::TryEncodeDate(static_cast<int32_t>(year), static_cast<int32_t>(month),
                                static_cast<int32_t>(day), value))
    return false;
  dayNumber = static_cast<int32_t>(value) + framework::kDateDelta;
  return true;
}

bool EncodeMs(int64_t hour, int64_t minute, int64_t second, int64_t msec, int32_t& ms) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
      msec > 999)
    return false;
  // For example 13:30:00 is 810 minutes, or 48,600 seconds, and gives 48,600,000.
  ms = static_cast<int32_t>(((hour * 60 + minute) * 60 + second) * 1000 + msec);
  return true;
}

class Scanner {
 public:
  Scanner(std::string_view text, const Locale& locale) : text_(text), locale_(locale) {}

  bool AtEnd() {
    SkipBlanks();
    return pos_ >= text_.size();
  }

  // Digits up to a value of 1000 or more; digits counts them.
  bool Number(int32_t& value, int& digits) {
    SkipBlanks();
    value = 0;
    digits = 0;
    // Reading stops once the value reaches 1000, so it never exceeds 9999 and cannot overflow;
    // "12345" yields 1234 and leaves the 5 to fail the next match.
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9' && value < 1000) {
      value = value * 10 + (text_[pos_] - '0');
      ++pos_;
      ++digits;
    }
    return digits > 0;
  }

  bool Char(char c) {
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // A marker text compared without regard to ASCII case.
  bool Word(std::string_view word) {
    SkipBlanks();
    // A locale may have no marker text, and an empty word would match everywhere.
    if (word.empty() || !base::StartsWithIgnoringAsciiCase(text_.substr(pos_), word)) return false;
    pos_ += word.size();
    return true;
  }

  // -1 none, 0 before noon, 12 after.
  int AmPm() {
    if (Word(locale_.TimeAMString()) || Word("AM")) return 0;
    if (Word(locale_.TimePMString()) || Word("PM")) return 12;
    return -1;
  }

  bool Date(int32_t& day) {
    int32_t m, d, y;
    int digits;
    if (!Number(m, digits) || !Char('/') || !Number(d, digits) || !Char('/') || !Number(y, digits))
      return false;
    int64_t year = y;
    // The count of digits decides, not the value: "0099" is the year 99, while "99" goes into the
    // century window.
    if (digits <= 2) {
      const int64_t current = locale_.Now().Year;
      const int64_t start = current - locale_.TwoDigitYearCenturyWindow();
      // With the current year 2024 and a window of 50, start is 1974: 80 becomes 1980, while 30
      // becomes 1930, lies before start and moves to 2030.
      year += (start / 100) * 100;
      if (year < start) year += 100;
    }
    return EncodeDay(year, m, d, day);
  }

  bool Time(int32_t& ms) {
    // The marker may stand before or after the time, and the second place is tried only when the
    // first had none.
    int base = AmPm();
    int32_t hour, minute = 0, second = 0, msec = 0;
    int digits;
    if (!Number(hour, digits)) return false;
    if (Char(':')) {
      if (!Number(minute, digits)) return false;
      if (Char(':')) {
        if (!Number(second, digits)) return false;
        if (Char(locale_.DecimalSeparator()) && !Number(msec, digits)) return false;
      }
    }
    if (base < 0) base = AmPm();
    if (base >= 0) {
      // With a marker the hour runs from 1 to 12: 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes
      // 13.
      if (hour == 0 || hour > 12) return false;
      if (hour == 12) hour = 0;
      hour += base;
    }
    return EncodeMs(hour, minute, second, msec, ms);
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') ++pos_;
  }

  std::string_view text_;
  const Locale& locale_;
  size_t pos_ = 0;
};

}  // namespace

bool TimeStampOf(const platform::LocalTime& t, TTimeStamp& out) {
  TTimeStamp s;
  if (!EncodeDay(t.Year, t.Month, t.Day, s.Date) ||
      !EncodeMs(t.Hour, t.Minute, t.Second, t.MilliSecond, s.Time))
    return false;
  out = s;
  return true;
}

bool ScanFixedDate(std::string_view text, const Locale& locale, TTimeStamp& out) {
  Scanner s(text, locale);
  TTimeStamp t;
  if (!s.Date(t.Date) || !s.AtEnd()) return false;
  out = t;
  return true;
}

bool ScanFixedTime(std::string_view text, const Locale& locale, TTimeStamp& out) {
  Scanner s(text, locale);
  TTimeStamp t;
  if (!s.Time(t.Time) || !s.AtEnd()) return false;
  out = t;
  return true;
}

bool ScanFixedDateTime(std::string_view text, const Locale& locale, TTimeStamp& out) {
  Scanner s(text, locale);
  TTimeStamp t;
  if (!s.Date(t.Date)) return false;
  // The time part is optional, but once something follows the date it must be a complete time with
  // nothing after it.
  if (!s.AtEnd() && (!s.Time(t.Time) || !s.AtEnd())) return false;
  out = t;
  return true;
}

}  // namespace engine
