// UTF-8 and UTF-16 helpers. Well-formed UTF-8 is what the Unicode standard allows (table 3-7):
// no overlong forms, no surrogates, nothing above U+10FFFF.
#include "platform/UnicodeText.h"

#include <algorithm>

#include <cstring>

namespace platform {
namespace {

// Decodes the sequence at p[i] (i < n); returns its length and sets cp, or 0 when the bytes
// there do not start a well-formed sequence.
size_t DecodeUtf8(const uint8_t* p, size_t i, size_t n, uint32_t& cp) {
  const uint8_t lead = p[i];
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  size_t len = 0;
  uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    // The narrowed second-byte ranges shut out what the lead byte alone cannot: after E0 and F0
    // the overlong forms, after ED the surrogates D800 to DFFF, and after F4 values above 10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Reached by stray continuation bytes, by C0 and C1, which could only start overlong forms,
    // and by F5 and above.
    return 0;
  }
  // Must come before the continuation bytes are read; a sequence cut off by the end of the text
  // counts as ill-formed.
  if (n - i < len) return 0;
  if (p[i + 1] < low || p[i + 1] > high) return 0;
  // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
  // for four.
  uint32_t c = lead & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    if (k > 1 && (p[i + k] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[i + k] & 0x3F);
  }
  cp = c;
  return len;
}

void AppendUtf16(std::u16string& out, uint32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // U+1F600 leaves 0xF600, whose upper ten bits 0x3D give D83D and whose lower ten bits 0x200
    // give DE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

}  // namespace

size_t ValidUtf8Prefix(std::string_view text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // Plain ASCII runs, eight bytes at a time.
    while (i + 8 <= n) {
      uint64_t w;
      // Copying avoids an unaligned read. A set top bit in any of the eight bytes ends the fast
      // run, whatever the byte order; the decoder below then takes one character and the fast run
      // is tried again.
      std::memcpy(&w, p + i, 8);
      if (w & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    uint32_t cp = 0;
    const size_t len = DecodeUtf8(p, i, n, cp);
    if (len == 0) return i;
    i += len;
  }
  return n;
}

bool IsValidUtf8(std::string_view text) {
  return ValidUtf8Prefix(text) == text.size();
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ((cp >> 18) & 0x07));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u16string Utf8ToUtf16(std::string_view text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  std::u16string out;
  // Enough for any input: one to three bytes yield one unit, four bytes yield two, and a bad byte
  // yields one.
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    uint32_t cp = 0;
    const size_t len = DecodeUtf8(p, i, n, cp);
    if (len == 0) {
      out += u'\uFFFD';
      // Skips one byte, not the whole failed sequence, so a valid character after it is kept: E2
      // 82 41 gives two U+FFFD and then "A".
      ++i;
      continue;
    }
    AppendUtf16(out, cp);
    i += len;
  }
  return out;
}

bool Utf16ToUtf8(std::u16string_view text, std::string& out) {
  out.clear();
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // The reverse of AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
      // The extra increment consumes the low surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return false;
    }
    AppendUtf8(out, c);
  }
  return true;
}

size_t Utf8CharacterPrefix(std::string_view text, size_t limit) {
  size_t length = std::min(text.size(), limit);
  // text[length] is the first byte cut off, so it is read only when something is cut. For the
  // bytes C3 A9 and a limit of 1 it is A9, a continuation byte, and the result drops to 0.
  if (length < text.size()) {
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  return length;
}

}  // namespace platform
