// The system code page of POSIX systems here: UTF-8, as the tree keeps its texts.
#include "platform/SystemCodePage.h"
#include "platform/UnicodeText.h"

namespace platform {

std::string ToSystemCodePage(std::string_view utf8) {
  return std::string(utf8);
}

std::size_t SystemCodePagePrefix(std::string_view text, std::size_t limit) {
  return Utf8CharacterPrefix(text, limit);
}

}  // namespace platform
