// Small text rules used all over the tree: "trimmed" (no characters at or below the space at
// either end) and ASCII letter case (only A-Z and a-z change; every other byte, UTF-8 included,
// stays as it is). Pure functions.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

namespace base {

// The text without its leading and trailing characters at or below ' ' (controls included).
inline std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

inline char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string AsciiLowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// Equal when ASCII letter case is ignored.
inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// Whether text begins with prefix when ASCII letter case is ignored.
inline bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// A message text from its pattern: each "%s" in turn takes the next argument; "%s" left over
// stay as they are, arguments left over are dropped.
inline std::string FormatText(std::string_view pattern,
                              std::initializer_list<std::string_view> args) {
  std::string out;
  auto next = args.begin();
  size_t at = 0;
  for (size_t hole; (hole = pattern.find("%s", at)) != std::string_view::npos && next != args.end();
       at = hole + 2, ++next) {
    out.append(pattern.substr(at, hole - at));
    out.append(*next);
  }
  out.append(pattern.substr(at));
  return out;
}

}  // namespace base
