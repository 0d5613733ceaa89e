// UTF-8 / UTF-16 helpers: well-formedness, the one-U+FFFD-per-bad-byte rule and
// unpaired surrogates, checked against byte sequences written out by hand.
#include "platform/UnicodeText.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(UnicodeTextTest, ValidityFollowsTheStrictForm) {
  struct Case {
    std::string_view text;
    size_t validPrefix;
  };
  const Case cases[] = {
      {"", 0},
      {"plain ascii text, longer than eight", 35},
      {"a\xC3\xA9z", 4},
      {"\xE4\xB8\xAD\xF0\x9F\x98\x80", 7},
      {"ab\xC0\x80", 2},          // overlong NUL
      {"ab\xE0\x80\xAF", 2},      // overlong '/'
      {"\xED\xA0\x80", 0},        // surrogate
      {"x\xF4\x90\x80\x80", 1},   // above U+10FFFF
      {"xy\xF8\x88\x80\x80", 2},  // five-byte lead
      {"abc\xE4\xB8", 3},         // cut short
      {"abcdefgh\x80", 8},        // lone continuation after an ASCII run
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(ValidUtf8Prefix(c.text), c.validPrefix);
    EXPECT_EQ(IsValidUtf8(c.text), c.validPrefix == c.text.size());
  }
}

TEST(UnicodeTextTest, AppendUtf8WritesEveryValueInItsBitPattern) {
  const std::pair<uint32_t, std::string_view> cases[] = {
      {0x00, std::string_view("\0", 1)},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD800, "\xED\xA0\x80"},  // a lone surrogate is not refused
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& [cp, bytes] : cases) {
    std::string out = "<";
    AppendUtf8(out, cp);
    EXPECT_EQ(out, "<" + std::string(bytes)) << std::hex << cp;
  }
}

TEST(UnicodeTextTest, Utf8ToUtf16ReplacesEachBadByte) {
  EXPECT_EQ(Utf8ToUtf16("a\xC3\xA9\xF0\x9F\x98\x80"), u"a\u00E9\U0001F600");
  // A sequence cut short gives one U+FFFD per byte, not one for the whole run.
  EXPECT_EQ(Utf8ToUtf16("\xE4\xB8z"), u"\uFFFD\uFFFDz");
  EXPECT_EQ(Utf8ToUtf16("\xC0\x80"), u"\uFFFD\uFFFD");
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80!"), u"\uFFFD\uFFFD\uFFFD!");
  EXPECT_EQ(Utf8ToUtf16("\xFF"), u"\uFFFD");
}

TEST(UnicodeTextTest, Utf16ToUtf8RefusesUnpairedSurrogates) {
  std::string out;
  ASSERT_TRUE(Utf16ToUtf8(u"a\u00E9\U0001F600", out));
  EXPECT_EQ(out, "a\xC3\xA9\xF0\x9F\x98\x80");
  ASSERT_TRUE(Utf16ToUtf8(std::u16string_view(u"a\0b", 3), out));
  EXPECT_EQ(out, std::string("a\0b", 3));
  const std::u16string bad[] = {
      {u'a', char16_t(0xD800)},
      {char16_t(0xD800), u'a'},
      {char16_t(0xDC00)},
      {char16_t(0xDC00), char16_t(0xD800)},
  };
  for (const std::u16string& text : bad) EXPECT_FALSE(Utf16ToUtf8(text, out));
}

}  // namespace
}  // namespace platform
