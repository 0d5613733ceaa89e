// Texts that other programs read as plain bytes in the system's 8-bit code page: the ANSI code
// page on Windows (double-byte in East Asian locales), UTF-8, this tree's own form, elsewhere.
// Thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// utf8 in the system code page; a character the code page does not have becomes '?'.
std::string ToSystemCodePage(std::string_view utf8);

// The length of the longest prefix of text (in the system code page) that has at most limit
// bytes and does not end inside a character.
std::size_t SystemCodePagePrefix(std::string_view text, std::size_t limit);

}  // namespace platform
