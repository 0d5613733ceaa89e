// UTF-8 and UTF-16 helpers built on ICU's utf8.h / utf16.h macros.
#include "platform/UnicodeText.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>

namespace platform {

size_t ValidUtf8Prefix(std::string_view text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // Plain ASCII runs, eight bytes at a time.
    while (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      if (w & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const int32_t len = static_cast<int32_t>(std::min<size_t>(n - i, 4));
    int32_t k = 0;
    UChar32 c;
    U8_NEXT(p + i, k, len, c);
    if (c < 0) return i;
    i += static_cast<size_t>(k);
  }
  return n;
}

bool IsValidUtf8(std::string_view text) {
  return ValidUtf8Prefix(text) == text.size();
}

void AppendUtf8(std::string& out, uint32_t cp) {
  uint8_t buf[U8_MAX_LENGTH];
  int32_t n = 0;
  U8_APPEND_UNSAFE(buf, n, cp);
  out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

std::u16string Utf8ToUtf16(std::string_view text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const auto n = static_cast<int32_t>(text.size());
  std::u16string out;
  out.reserve(text.size());
  int32_t i = 0;
  while (i < n) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c < 0) {
      out += u'\uFFFD';
      i = start + 1;
      continue;
    }
    char16_t units[U16_MAX_LENGTH];
    int32_t k = 0;
    U16_APPEND_UNSAFE(units, k, c);
    out.append(units, static_cast<size_t>(k));
  }
  return out;
}

bool Utf16ToUtf8(std::u16string_view text, std::string& out) {
  out.clear();
  const auto n = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < n) {
    UChar32 c;
    U16_NEXT(text.data(), i, n, c);
    if (U_IS_SURROGATE(c)) return false;
    AppendUtf8(out, static_cast<uint32_t>(c));
  }
  return true;
}

}  // namespace platform
