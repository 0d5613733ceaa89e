// UTF-8 and UTF-16 checks and conversions on ICU's code-unit macros, with the
// handling of ill-formed input each caller relies on. Pure functions, thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// How many continuation bytes a UTF-8 sequence that starts with `lead` has: 1 to 3, or 0 for
// a single byte or a byte that starts no sequence.
inline int Utf8TrailBytes(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

// Length of the longest well-formed UTF-8 prefix of `text`.
size_t ValidUtf8Prefix(std::string_view text);

// True when all of `text` is well-formed UTF-8 (no overlong forms, surrogates
// or values above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Appends the 1 to 4 byte UTF-8 form of `cp`. `cp` is not checked: a surrogate
// or a value above U+10FFFF is written in the same bit pattern.
void AppendUtf8(std::string& out, uint32_t cp);

// The length of the longest prefix of `text` that has at most `limit` bytes and does not end
// inside a UTF-8 character: a cut steps back over continuation bytes (10xxxxxx).
size_t Utf8CharacterPrefix(std::string_view text, size_t limit);

// UTF-8 to UTF-16; every byte that does not start a well-formed sequence
// becomes one U+FFFD and reading goes on at the next byte.
std::u16string Utf8ToUtf16(std::string_view text);

// UTF-16 to UTF-8 into `out`; false on an unpaired surrogate (`out` then holds
// the text before it).
bool Utf16ToUtf8(std::u16string_view text, std::string& out);

}  // namespace platform
