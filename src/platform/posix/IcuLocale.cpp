// The user's locale on ICU: number and time texts, date and time parsing in
// the locale's short date and medium time styles, and the local clock. The
// tree's 8-bit texts are UTF-8, so the lead-byte test is UTF-8's. Built once;
// parsing is serialized, ICU date formats are not safe to share between threads.
// The clock is the C library's local time.
#include <unicode/udat.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/Calendar.h"
#include "platform/Locale.h"
#include "platform/UnicodeText.h"
#include "platform/posix/IcuLocaleName.h"

namespace platform {
namespace {

std::string ToUtf8(const UChar* text, int32_t length) {
  std::string out;
  if (length > 0)
    Utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(text), static_cast<size_t>(length)),
        out);
  return out;
}

char DecimalSeparatorOf(const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  UNumberFormat* nf = unum_open(UNUM_DECIMAL, nullptr, 0, locale.c_str(), nullptr, &status);
  if (U_FAILURE(status) || nf == nullptr) return '.';
  UChar symbol[8];
  const int32_t n = unum_getSymbol(nf, UNUM_DECIMAL_SEPARATOR_SYMBOL, symbol, 8, &status);
  unum_close(nf);
  // Only a one-byte separator can stand in 8-bit number texts.
  if (U_FAILURE(status) || n != 1 || symbol[0] >= 0x80) return '.';
  return static_cast<char>(symbol[0]);
}

struct DateFormatCloser {
  void operator()(UDateFormat* f) const { udat_close(f); }
};
using DateFormatPtr = std::unique_ptr<UDateFormat, DateFormatCloser>;

// Formats in UTC, so a parsed wall time maps straight to a day and a time of day.
DateFormatPtr OpenFormat(UDateFormatStyle time, UDateFormatStyle date, const std::string& locale) {
  static const UChar kUtc[] = {'U', 'T', 'C', 0};
  UErrorCode status = U_ZERO_ERROR;
  DateFormatPtr f(udat_open(time, date, locale.c_str(), kUtc, -1, nullptr, 0, &status));
  if (U_FAILURE(status)) return nullptr;
  return f;
}

class IcuLocale final : public Locale {
 public:
  IcuLocale()
      : decimalSeparator_(DecimalSeparatorOf(UserIcuLocale("LC_NUMERIC"))),
        collation_(UserCollation()) {
    const std::string timeLocale = UserIcuLocale("LC_TIME");
    date_ = OpenFormat(UDAT_NONE, UDAT_SHORT, timeLocale);
    time_ = OpenFormat(UDAT_MEDIUM, UDAT_NONE, timeLocale);
    shortTime_ = OpenFormat(UDAT_SHORT, UDAT_NONE, timeLocale);
    dateTime_ = OpenFormat(UDAT_MEDIUM, UDAT_SHORT, timeLocale);
    shortDateTime_ = OpenFormat(UDAT_SHORT, UDAT_SHORT, timeLocale);
    if (date_) {
      UErrorCode status = U_ZERO_ERROR;
      UChar text[64];
      int32_t n = udat_getSymbols(date_.get(), UDAT_AM_PMS, 0, text, 64, &status);
      if (U_SUCCESS(status)) am_ = ToUtf8(text, n);
      status = U_ZERO_ERROR;
      n = udat_getSymbols(date_.get(), UDAT_AM_PMS, 1, text, 64, &status);
      if (U_SUCCESS(status)) pm_ = ToUtf8(text, n);
    }
    if (am_.empty()) am_ = "AM";
    if (pm_.empty()) pm_ = "PM";
  }

  char DecimalSeparator() const override { return decimalSeparator_; }
  std::string TimeAMString() const override { return am_; }
  std::string TimePMString() const override { return pm_; }
  int TwoDigitYearCenturyWindow() const override { return 50; }

  std::optional<LocalTime> StrToDate(std::string_view text) const override {
    return Parse(date_.get(), text);
  }
  std::optional<LocalTime> StrToTime(std::string_view text) const override {
    auto t = Parse(time_.get(), text);
    if (!t) t = Parse(shortTime_.get(), text);
    if (t) {
      t->Year = 1899;
      t->Month = 12;
      t->Day = 30;
    }
    return t;
  }
  std::optional<LocalTime> StrToDateTime(std::string_view text) const override {
    for (UDateFormat* f : {dateTime_.get(), shortDateTime_.get(), date_.get()})
      if (auto t = Parse(f, text)) return t;
    return StrToTime(text);
  }

  bool MultiByte() const override { return true; }
  int TrailBytes(uint8_t lead) const override { return Utf8TrailBytes(lead); }
  // In UTF-8 the bytes A1..DF are never characters of their own.
  bool Japanese() const override { return false; }

  const Collation& TextCollation() const override { return collation_; }

 private:
  // The whole text (blanks around it aside) in the format f; nullopt otherwise.
  std::optional<LocalTime> Parse(UDateFormat* f, std::string_view text) const {
    if (f == nullptr) return std::nullopt;
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    if (text.empty() || text.size() > 256 || !IsValidUtf8(text)) return std::nullopt;
    const std::u16string wide = Utf8ToUtf16(text);
    UErrorCode status = U_ZERO_ERROR;
    int32_t pos = 0;
    std::lock_guard<std::mutex> hold(parseMutex_);
    const UDate ms = udat_parse(f, reinterpret_cast<const UChar*>(wide.data()),
                                static_cast<int32_t>(wide.size()), &pos, &status);
    if (U_FAILURE(status) || pos != static_cast<int32_t>(wide.size()) || !std::isfinite(ms))
      return std::nullopt;
    // Years 1 to 9999 only: 0001-01-01 is 62135596800 s before 1970-01-01.
    if (ms < -62135596800000.0 || ms >= 253402300800000.0) return std::nullopt;
    const int64_t total = static_cast<int64_t>(std::floor(ms));
    const int64_t days = total / base::kMsPerDay - (total % base::kMsPerDay < 0 ? 1 : 0);
    const base::CivilDate date = base::DateOfDayNumber(days + base::kUnixDayNumber);
    const base::ClockTime time = base::TimeOfMs(total - days * base::kMsPerDay);
    return MakeLocalTime(date, time);
  }

  char decimalSeparator_;
  std::string am_;
  std::string pm_;
  DateFormatPtr date_;
  DateFormatPtr time_;
  DateFormatPtr shortTime_;
  DateFormatPtr dateTime_;
  DateFormatPtr shortDateTime_;
  const Collation& collation_;
  mutable std::mutex parseMutex_;
};

}  // namespace

const Locale& UserLocale() {
  static const IcuLocale instance;
  return instance;
}

}  // namespace platform
