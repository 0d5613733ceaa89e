// Text conversions at the boundary of the Win32 backend.
#include "platform/UnicodeText.h"
#include "platform/win32/Win32Api.h"

namespace platform::win32 {

// Converts between the platform's UTF-8 texts and the UTF-16 of the system's wide calls, and turns
// system error codes into messages. Code units are copied one for one between the two wide string
// types, which relies on the equal sizes asserted here.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide texts are UTF-16 on this system");

std::wstring Widen(std::string_view text) {
  const std::u16string wide = Utf8ToUtf16(text);
  return std::wstring(wide.begin(), wide.end());
}

std::string Narrow(std::wstring_view text) {
  std::u16string wide(text.begin(), text.end());
  for (size_t i = 0; i < wide.size(); ++i) {
    const char16_t c = wide[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    // A pair such as D83D DE00 is stepped over whole; a lone half becomes U+FFFD, so Utf16ToUtf8
    // gets well-formed text.
    if (high && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      ++i;
    } else if (high || low) {
      wide[i] = u'\uFFFD';
    }
  }
  std::string out;
  Utf16ToUtf8(wide, out);
  return out;
}

std::string ErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n > 0 && buffer != nullptr ? std::wstring(buffer, n) : std::wstring();
  // FormatMessageW allocated this buffer itself, so it is released here once copied.
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.pop_back();
  if (text.empty()) return "system error " + std::to_string(code);
  return Narrow(text);
}

}  // namespace platform::win32
