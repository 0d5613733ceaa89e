// The system code page on Windows: texts converted to the ANSI code page, and prefixes that
// never end inside a double-byte character. Which cases apply depends on the code page the
// system (or Wine, from its locale) runs with.
#include <gtest/gtest.h>

#include <string>

#include "platform/SystemCodePage.h"
#include "platform/win32/Win32Api.h"

namespace platform {
namespace {

bool DoubleByteCodePage() {
  CPINFO info{};
  return GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 2;
}

TEST(Win32SystemCodePage, AsciiStaysAsItIs) {
  const std::string url = "http://host/dir/a b.swf?x=\"1\"";
  EXPECT_EQ(ToSystemCodePage(url), url);
  EXPECT_EQ(SystemCodePagePrefix(std::string(150, 'a'), 100), 100u);
  EXPECT_EQ(SystemCodePagePrefix("abc", 100), 3u);
}

TEST(Win32SystemCodePage, OtherCharactersTakeTheCodePagesForm) {
  const std::string text = ToSystemCodePage(
      "a\xe4\xbe\x8b"
      "b");  // a, U+4F8B, b
  if (GetACP() == CP_UTF8) {
    EXPECT_EQ(text,
              "a\xe4\xbe\x8b"
              "b");
  } else if (DoubleByteCodePage()) {
    ASSERT_EQ(text.size(), 4u);  // the character in two bytes
    EXPECT_TRUE(IsDBCSLeadByte(static_cast<BYTE>(text[1])));
  } else {
    EXPECT_EQ(text, "a?b");
  }
}

TEST(Win32SystemCodePage, APrefixNeverEndsInsideACharacter) {
  if (!DoubleByteCodePage()) GTEST_SKIP() << "the code page has single bytes only";
  const std::string character = ToSystemCodePage("\xe4\xbe\x8b");
  ASSERT_EQ(character.size(), 2u);
  const std::string text = std::string(99, 'a') + character + "b";  // the character at 99..100
  EXPECT_EQ(SystemCodePagePrefix(text, 100), 99u);
  EXPECT_EQ(SystemCodePagePrefix(text, 101), 101u);
  EXPECT_EQ(SystemCodePagePrefix(std::string(98, 'a') + character, 100), 100u);
}

}  // namespace
}  // namespace platform
