// Strings of the automation layer: UTF-16 BSTRs from and to the UTF-8 of the rest.
#include "com/Types.h"

#include <unicode/unistr.h>

#include <cstdio>

namespace com {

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

}  // namespace com
