// Text forms of GUIDs and strings, and result-code checks.
#include "com/Types.h"
#include "base/Text.h"
#include "com/Messages.h"

#include <unicode/unistr.h>

#include <cstdio>

namespace com {

std::string GuidToString(const GUID& g) {
  char buf[39];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.Data1), static_cast<unsigned>(g.Data2),
                static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

BSTR ToBstr(std::string_view utf8) {
  const icu::UnicodeString s = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  return BSTR(reinterpret_cast<const char16_t*>(s.getBuffer()),
              static_cast<std::size_t>(s.length()));
}

std::string FromBstr(std::u16string_view utf16) {
  const icu::UnicodeString s(utf16.data(), static_cast<int32_t>(utf16.size()));
  std::string out;
  s.toUTF8String(out);
  return out;
}

void CheckHresult(HRESULT hr, std::string_view what) {
  if (Failed(hr)) {
    char code[16];
    std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(hr));
    throw EComError(hr, base::FormatText(kCallFailed, {what, code}));
  }
}

}  // namespace com
