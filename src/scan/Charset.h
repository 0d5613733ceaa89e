// Decoding of page bytes to UTF-8: the charset is taken from a byte-order mark, then from a
// <meta charset> or http-equiv Content-Type declaration near the top of the page; without
// one, the bytes are UTF-8 when they are valid UTF-8 and windows-1252 otherwise.
#pragma once

#include <string>
#include <string_view>

namespace scan {

// The charset of the page bytes, as a converter name ("UTF-8", "UTF-16LE", "UTF-16BE",
// "windows-1252", or the declared one).
std::string DetectCharset(std::string_view bytes);

// The page text in UTF-8, without a byte-order mark; bytes that do not decode become U+FFFD.
// Raises EScanError when the page cannot be decoded at all.
std::string DecodePage(std::string_view bytes);

// The same text without a copy where the bytes are already UTF-8: returns a view of bytes
// or of storage, which receives the decoded text when a conversion is needed.
std::string_view DecodePage(std::string_view bytes, std::string& storage);

}  // namespace scan
