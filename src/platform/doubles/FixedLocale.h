// FixedLocale: a Locale whose every answer is set by the test: separators and
// AM/PM texts, a double-byte or UTF-8 character set, a fixed clock, the
// collation, and date and time conversions in one fixed "yyyy-mm-dd hh:nn:ss"
// form standing in for the locale's own.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/Locale.h"

namespace platform {

class FixedLocale : public Locale {
 public:
  enum class CharSet {
    kSingleByte,  // every byte a character
    kDoubleByte,  // bytes 81..FE lead a two-byte character
    kUtf8,
  };

  // Defaults: ".", "AM"/"PM", window 50, single-byte, not Japanese, byte-order
  // collation (case-blind for ASCII letters), now = 2026-06-15 10:30:00.
  FixedLocale();

  FixedLocale& SetDecimalSeparator(char c) {
    decimalSeparator_ = c;
    return *this;
  }
  FixedLocale& SetAmPm(std::string am, std::string pm) {
    am_ = std::move(am);
    pm_ = std::move(pm);
    return *this;
  }
  FixedLocale& SetCharSet(CharSet set) {
    charSet_ = set;
    return *this;
  }
  FixedLocale& SetJapanese(bool on) {
    japanese_ = on;
    return *this;
  }
  FixedLocale& SetNow(const LocalTime& now) {
    now_ = now;
    return *this;
  }
  // A collation owned by this locale, used from then on.
  FixedLocale& SetCollation(std::unique_ptr<Collation> collation);

  char DecimalSeparator() const override { return decimalSeparator_; }
  std::string TimeAMString() const override { return am_; }
  std::string TimePMString() const override { return pm_; }
  int TwoDigitYearCenturyWindow() const override { return 50; }
  // "yyyy-mm-dd", "hh:nn[:ss]" and "yyyy-mm-dd hh:nn[:ss]" (ranges checked by the caller).
  std::optional<LocalTime> StrToDate(std::string_view text) const override;
  std::optional<LocalTime> StrToTime(std::string_view text) const override;
  std::optional<LocalTime> StrToDateTime(std::string_view text) const override;
  bool MultiByte() const override { return charSet_ != CharSet::kSingleByte; }
  int TrailBytes(uint8_t lead) const override;
  bool Japanese() const override { return japanese_; }
  const Collation& TextCollation() const override { return *collation_; }
  LocalTime Now() const override { return now_; }

  // Byte order of the texts; ignoring case folds the ASCII letters only.
  static std::unique_ptr<Collation> ByteOrderCollation();

 private:
  char decimalSeparator_ = '.';
  std::string am_ = "AM";
  std::string pm_ = "PM";
  CharSet charSet_ = CharSet::kSingleByte;
  bool japanese_ = false;
  LocalTime now_;
  std::unique_ptr<Collation> collation_;
};

}  // namespace platform
