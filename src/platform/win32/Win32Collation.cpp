// The Win32 backend of the collation: the system's linguistic comparison (CompareStringEx) for
// the user's default locale or a named one, with NORM_IGNORECASE for the case-blind mode.
// Texts are converted from UTF-8 once, at the call.
#include <string>

#include "base/Text.h"
#include "platform/Collation.h"
#include "platform/UnicodeText.h"
#include "platform/win32/Win32Api.h"

namespace platform {
namespace {

int ByteCompare(std::string_view a, std::string_view b) {
  const int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

class Win32Collation final : public Collation {
 public:
  // userDefault: the user's locale of the moment; else `locale` ("" is the invariant one).
  Win32Collation(bool userDefault, std::wstring locale)
      : userDefault_(userDefault), locale_(std::move(locale)) {}

  int Compare(std::string_view a, std::string_view b, bool ignoreCase) const override {
    const std::wstring wa = win32::Widen(a), wb = win32::Widen(b);
    if (wa.size() > INT32_MAX || wb.size() > INT32_MAX) return ByteCompare(a, b);
    const int r =
        CompareStringEx(userDefault_ ? LOCALE_NAME_USER_DEFAULT : locale_.c_str(),
                        ignoreCase ? NORM_IGNORECASE : 0, wa.c_str(), static_cast<int>(wa.size()),
                        wb.c_str(), static_cast<int>(wb.size()), nullptr, nullptr, 0);
    if (r == CSTR_LESS_THAN) return -1;
    if (r == CSTR_GREATER_THAN) return 1;
    // Equal (or refused): different texts stay apart by their bytes when one of them is not
    // well-formed, so equality still means "same text" for broken input too.
    if (r == 0 || (a != b && (!IsValidUtf8(a) || !IsValidUtf8(b)))) return ByteCompare(a, b);
    return 0;
  }

  std::string CaseKey(std::string_view text) const override {
    if (!IsValidUtf8(text) || text.size() > INT32_MAX / 4) return base::AsciiLowerCase(text);
    const std::wstring wide = win32::Widen(text);
    if (wide.empty()) return std::string();
    const wchar_t* locale = userDefault_ ? LOCALE_NAME_USER_DEFAULT : locale_.c_str();
    const DWORD flags = LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING;
    const int n = LCMapStringEx(locale, flags, wide.c_str(), static_cast<int>(wide.size()), nullptr,
                                0, nullptr, nullptr, 0);
    if (n <= 0) return std::string(text);
    std::wstring lower(static_cast<size_t>(n), L'\0');
    LCMapStringEx(locale, flags, wide.c_str(), static_cast<int>(wide.size()), lower.data(), n,
                  nullptr, nullptr, 0);
    return win32::Narrow(lower);
  }

 private:
  bool userDefault_;
  std::wstring locale_;
};

// "en_US.UTF-8@euro" -> "en-US"; "C", "POSIX", empty and names the system does not know ->
// the invariant locale.
std::wstring SystemLocaleName(std::string_view name) {
  const size_t cut = name.find_first_of(".@");
  if (cut != std::string_view::npos) name = name.substr(0, cut);
  if (name.empty() || name == "C" || name == "POSIX") return L"";
  std::wstring wide = win32::Widen(name);
  for (wchar_t& c : wide)
    if (c == L'_') c = L'-';
  if (!IsValidLocaleName(wide.c_str())) return L"";
  return wide;
}

}  // namespace

const Collation& UserCollation() {
  static const Win32Collation instance(true, L"");
  return instance;
}

std::unique_ptr<Collation> MakeCollation(std::string_view localeName) {
  return std::make_unique<Win32Collation>(false, SystemLocaleName(localeName));
}

}  // namespace platform
