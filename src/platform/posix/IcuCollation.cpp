// The POSIX backend of the collation: ICU. Each instance owns two opened collators (case-sensitive
// and case-blind); ucol_strcollUTF8 only reads them, so concurrent Compare calls are safe.
#include "platform/Collation.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "base/Text.h"
#include "platform/UnicodeText.h"
#include "platform/posix/IcuLocaleName.h"

namespace platform {
namespace {

int ByteCompare(std::string_view a, std::string_view b) {
  const int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

struct CollatorCloser {
  void operator()(UCollator* c) const { ucol_close(c); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

CollatorPtr OpenCollator(const std::string& locale, UColAttributeValue strength) {
  UErrorCode status = U_ZERO_ERROR;
  CollatorPtr c(ucol_open(locale.c_str(), &status));
  if (U_FAILURE(status) || !c) {
    throw std::runtime_error("cannot open the collation for locale '" + locale +
                             "': " + u_errorName(status));
  }
  ucol_setStrength(c.get(), strength);
  return c;
}

class IcuCollation final : public Collation {
 public:
  explicit IcuCollation(const std::string& locale)
      : locale_(locale),
        exact_(OpenCollator(locale, UCOL_TERTIARY)),
        caseless_(OpenCollator(locale, UCOL_SECONDARY)) {}

  int Compare(std::string_view a, std::string_view b, bool ignoreCase) const override {
    // Lengths above INT32_MAX cannot be handed to ICU; such texts are not linguistic data.
    if (a.size() > INT32_MAX || b.size() > INT32_MAX) return ByteCompare(a, b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(ignoreCase ? caseless_.get() : exact_.get(),
                                                a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                static_cast<int32_t>(b.size()), &status);
    if (U_FAILURE(status)) return ByteCompare(a, b);
    if (r == UCOL_LESS) return -1;
    if (r == UCOL_GREATER) return 1;
    // ICU reads every ill-formed sequence as U+FFFD, which would make different broken
    // texts equal; keep them apart by their bytes so equality still means "same text".
    if (a != b && (!IsValidUtf8(a) || !IsValidUtf8(b))) return ByteCompare(a, b);
    return 0;
  }

 private:
  std::string CaseKey(std::string_view text) const override {
    if (!IsValidUtf8(text) || text.size() > INT32_MAX / 4) return base::AsciiLowerCase(text);
    std::string key;
    const std::u16string wide = Utf8ToUtf16(text);
    // Lower-casing may lengthen a text (at most threefold per unit).
    std::u16string lower(wide.size() * 3 + 1, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n =
        u_strToLower(reinterpret_cast<UChar*>(lower.data()), static_cast<int32_t>(lower.size()),
                     reinterpret_cast<const UChar*>(wide.data()), static_cast<int32_t>(wide.size()),
                     locale_.c_str(), &status);
    if (U_FAILURE(status) ||
        !Utf16ToUtf8(std::u16string_view(lower.data(), static_cast<size_t>(n)), key))
      key.assign(text);
    return key;
  }

 private:
  std::string locale_;
  CollatorPtr exact_;
  CollatorPtr caseless_;
};

}  // namespace

const Collation& UserCollation() {
  static const IcuCollation instance(UserIcuLocale("LC_COLLATE"));
  return instance;
}

std::unique_ptr<Collation> MakeCollation(std::string_view localeName) {
  return std::make_unique<IcuCollation>(IcuLocaleFromPosix(localeName));
}

}  // namespace platform
