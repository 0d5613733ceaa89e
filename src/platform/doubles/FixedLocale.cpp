// The settable locale double.
#include "platform/doubles/FixedLocale.h"

#include <algorithm>

#include "base/Text.h"
#include "platform/UnicodeText.h"

namespace platform {
namespace {

// Compares texts byte by byte and reads dates and times in one fixed form. The three conversions
// share small readers that take the text and a position, move the position past what they accept,
// and return false at the first mismatch. A conversion succeeds only if the readers also used up
// the whole text.
class ByteCollation final : public Collation {
 public:
  int Compare(std::string_view a, std::string_view b, bool ignoreCase) const override {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      // Unsigned bytes put 80..FF after ASCII; as signed chars, E9 would be negative and sort
      // before 'A'.
      unsigned char x = static_cast<unsigned char>(a[i]);
      unsigned char y = static_cast<unsigned char>(b[i]);
      if (ignoreCase) {
        x = static_cast<unsigned char>(base::AsciiLower(static_cast<char>(x)));
        y = static_cast<unsigned char>(base::AsciiLower(static_cast<char>(y)));
      }
      if (x != y) return x < y ? -1 : 1;
    }
    // The common part is equal here, so the shorter text sorts first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }
  std::string CaseKey(std::string_view text) const override { return base::AsciiLowerCase(text); }
};

// Reads an unsigned number of exactly `digits` digits (at least 1 up to `digits` when
// `exact` is false) at text[pos].
bool ReadNumber(std::string_view text, size_t& pos, size_t digits, bool exact, int32_t& value) {
  size_t n = 0;
  value = 0;
  // Stops after the allowed digits even if more follow: "123" with a limit of 2 gives 12 and
  // leaves pos on the 3. On failure pos may already have moved.
  while (pos < text.size() && n < digits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++n;
  }
  return exact ? n == digits : n > 0;
}

bool ReadDate(std::string_view text, size_t& pos, LocalTime& t) {
  // The length check must come before text[pos++], which reads the separator and steps over it in
  // one go.
  if (!ReadNumber(text, pos, 4, true, t.Year) || pos >= text.size() || text[pos++] != '-')
    return false;
  if (!ReadNumber(text, pos, 2, false, t.Month) || pos >= text.size() || text[pos++] != '-')
    return false;
  return ReadNumber(text, pos, 2, false, t.Day);
}

bool ReadTime(std::string_view text, size_t& pos, LocalTime& t) {
  if (!ReadNumber(text, pos, 2, false, t.Hour) || pos >= text.size() || text[pos++] != ':')
    return false;
  if (!ReadNumber(text, pos, 2, false, t.Minute)) return false;
  if (pos < text.size() && text[pos] == ':') {
    ++pos;
    if (!ReadNumber(text, pos, 2, false, t.Second)) return false;
  }
  return true;
}

// Gives a text that holds only a time the date 1899-12-30.
LocalTime TimeAlone() {
  LocalTime t;
  t.Year = 1899;
  t.Month = 12;
  t.Day = 30;
  return t;
}

}  // namespace

FixedLocale::FixedLocale() : collation_(ByteOrderCollation()) {}

FixedLocale& FixedLocale::SetCollation(std::unique_ptr<Collation> collation) {
  collation_ = std::move(collation);
  return *this;
}

std::unique_ptr<Collation> FixedLocale::ByteOrderCollation() {
  return std::make_unique<ByteCollation>();
}

int FixedLocale::TrailBytes(uint8_t lead) const {
  switch (charSet_) {
    case CharSet::kSingleByte:
      return 0;
    case CharSet::kDoubleByte:
      return lead >= 0x81 && lead <= 0xFE ? 1 : 0;
    case CharSet::kUtf8:
      return Utf8TrailBytes(lead);
  }
  return 0;
}

std::optional<LocalTime> FixedLocale::StrToDate(std::string_view text) const {
  size_t pos = 0;
  LocalTime t;
  if (ReadDate(text, pos, t) && pos == text.size()) return t;
  return std::nullopt;
}

std::optional<LocalTime> FixedLocale::StrToTime(std::string_view text) const {
  size_t pos = 0;
  LocalTime t = TimeAlone();
  if (ReadTime(text, pos, t) && pos == text.size()) return t;
  return std::nullopt;
}

std::optional<LocalTime> FixedLocale::StrToDateTime(std::string_view text) const {
  size_t pos = 0;
  LocalTime t;
  if (ReadDate(text, pos, t)) {
    if (pos == text.size()) return t;
    // After a date only one space and a full time will do, so "2026-06-15 " yields nothing.
    if (text[pos++] == ' ' && ReadTime(text, pos, t) && pos == text.size()) return t;
    return std::nullopt;
  }
  // Starts again from the beginning: "10:30" fails as a date for want of four digits, then reads
  // as a time.
  return StrToTime(text);
}

}  // namespace platform
