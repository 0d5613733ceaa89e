// Locale services of the platform layer: the number and time texts of the
// user's locale, its date and time conversions, the lead-byte test of its
// character set, its collation and the current local time. Locale is the
// interface handed to the code that needs them; UserLocale() is the
// operating-system backend, FixedLocale (doubles) a settable stand-in for tests.
// Implementations are immutable after creation and may be shared between threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Collation.h"
#include "platform/LocalTime.h"

namespace platform {

class Locale {
 public:
  virtual ~Locale() = default;

  // The single-byte decimal separator of numbers ("." or ",").
  virtual char DecimalSeparator() const = 0;
  // The texts that mark a time of day before and after noon.
  virtual std::string TimeAMString() const = 0;
  virtual std::string TimePMString() const = 0;
  // Two-digit years are placed in the 100 years ending this many years after
  // the current year minus 100 (so with 50: from current year - 50 on).
  virtual int TwoDigitYearCenturyWindow() const = 0;

  // The locale's conversions of a whole text; nullopt when the locale rejects it.
  // A date has the time 0:00; a time alone the date 1899-12-30.
  virtual std::optional<LocalTime> StrToDate(std::string_view text) const = 0;
  virtual std::optional<LocalTime> StrToTime(std::string_view text) const = 0;
  // A date, a date followed by a time, or a time alone.
  virtual std::optional<LocalTime> StrToDateTime(std::string_view text) const = 0;

  // True when the character set has characters of more than one byte.
  virtual bool MultiByte() const = 0;
  // The number of bytes that follow `lead` in its character (0 when `lead`
  // begins no multi-byte character).
  virtual int TrailBytes(uint8_t lead) const = 0;
  // True for a Japanese locale, where single bytes A1..DF hex are characters too.
  virtual bool Japanese() const = 0;

  // The locale-aware comparison of texts.
  virtual const Collation& TextCollation() const = 0;
  // The current local date and time.
  virtual LocalTime Now() const = 0;
};

// The user's locale (LC_ALL, then the category's variable, then LANG).
// Lives for the process.
const Locale& UserLocale();

}  // namespace platform
