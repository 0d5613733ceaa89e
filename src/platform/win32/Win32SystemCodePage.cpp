// The system code page on Windows: the ANSI code page, whose characters are one byte or a lead
// byte and a trail byte (or UTF-8, when the system is set to it).
#include "platform/SystemCodePage.h"
#include "platform/UnicodeText.h"
#include "platform/win32/Win32Api.h"

namespace platform {

std::string ToSystemCodePage(std::string_view utf8) {
  const std::wstring wide = win32::Widen(utf8);
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string(utf8.size(), '?');
  std::string text(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), size, text.data(), n, nullptr, nullptr);
  return text;
}

std::size_t SystemCodePagePrefix(std::string_view text, std::size_t limit) {
  if (GetACP() == CP_UTF8) return Utf8CharacterPrefix(text, limit);
  std::size_t length = 0;
  while (length < text.size()) {
    const bool lead = IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(text[length]));
    const std::size_t next = length + (lead ? 2 : 1);
    if (next > limit || next > text.size()) break;
    length = next;
  }
  return length;
}

}  // namespace platform
