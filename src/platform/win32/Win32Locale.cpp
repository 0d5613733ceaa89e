// The Win32 backend of the locale services: the user's locale as the system keeps it
// (GetLocaleInfoEx), the system's conversion of date and time texts (VarDateFromStr for the
// user's locale), the user's collation and the local time (GetLocalTime). Texts in the tree
// are UTF-8, so the lead-byte rules are UTF-8's.
#include <cmath>

#include "base/Calendar.h"
#include "platform/Collation.h"
#include "platform/LocalTime.h"
#include "platform/Locale.h"
#include "platform/UnicodeText.h"
#include "platform/win32/Win32Api.h"

// After the system's headers: VarDateFromStr and its flags.
#include <oleauto.h>

namespace platform {
namespace {

std::string LocaleText(LCTYPE type, const char* fallback) {
  wchar_t text[64];
  const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, text, 64);
  if (n <= 1) return fallback;
  return win32::Narrow(std::wstring_view(text, static_cast<size_t>(n - 1)));
}

// An automation date (days since 1899-12-30, the fraction the time of day, which counts
// forward from midnight also for days before that) as a local time.
LocalTime FromAutomationDate(double date) {
  const double whole = std::trunc(date);
  int64_t ms = std::llround(std::fabs(date - whole) * 86400000.0);
  int64_t day = static_cast<int64_t>(whole);
  if (ms >= 86400000) {  // rounded up to the next midnight
    ms -= 86400000;
    day += date < 0 ? -1 : 1;
  }
  const base::CivilDate civil = base::DateOfDayNumber(day + base::kDateDelta);
  const base::ClockTime time = base::TimeOfMs(ms);
  return MakeLocalTime(civil, time);
}

class Win32Locale final : public Locale {
 public:
  Win32Locale()
      : decimalSeparator_(LocaleText(LOCALE_SDECIMAL, ".")),
        am_(LocaleText(LOCALE_S1159, "AM")),
        pm_(LocaleText(LOCALE_S2359, "PM")) {}

  char DecimalSeparator() const override {
    return decimalSeparator_.size() == 1 ? decimalSeparator_[0] : '.';
  }
  std::string TimeAMString() const override { return am_; }
  std::string TimePMString() const override { return pm_; }
  int TwoDigitYearCenturyWindow() const override { return 50; }

  std::optional<LocalTime> StrToDate(std::string_view text) const override {
    auto t = Parse(text, VAR_DATEVALUEONLY);
    if (t) t->Hour = t->Minute = t->Second = t->MilliSecond = 0;
    return t;
  }
  std::optional<LocalTime> StrToTime(std::string_view text) const override {
    auto t = Parse(text, VAR_TIMEVALUEONLY);
    if (t) {
      t->Year = 1899;
      t->Month = 12;
      t->Day = 30;
    }
    return t;
  }
  std::optional<LocalTime> StrToDateTime(std::string_view text) const override {
    return Parse(text, 0);
  }

  bool MultiByte() const override { return true; }
  int TrailBytes(uint8_t lead) const override { return Utf8TrailBytes(lead); }
  // In UTF-8 the bytes A1..DF are never characters of their own.
  bool Japanese() const override { return false; }

  const Collation& TextCollation() const override { return UserCollation(); }

 private:
  // The whole text (blanks around it aside) as the system reads it; nullopt otherwise.
  static std::optional<LocalTime> Parse(std::string_view text, ULONG flags) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    if (text.empty() || text.size() > 256 || !IsValidUtf8(text)) return std::nullopt;
    std::wstring wide = win32::Widen(text);
    DATE date = 0;
    if (FAILED(VarDateFromStr(wide.data(), LOCALE_USER_DEFAULT, flags, &date))) return std::nullopt;
    // Years 100 to 9999 are all an automation date holds.
    if (!std::isfinite(date) || date < -657434.0 || date >= 2958466.0) return std::nullopt;
    return FromAutomationDate(date);
  }

  std::string decimalSeparator_;
  std::string am_;
  std::string pm_;
};

}  // namespace

const Locale& UserLocale() {
  static const Win32Locale instance;
  return instance;
}

}  // namespace platform
