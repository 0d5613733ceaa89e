// The tree's byte-order coding against bytes written out by hand, and the text rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/Coding.h"
#include "base/Text.h"

namespace base {
namespace {

TEST(CodingTest, FixedWidthWordsAreLittleEndianAtAnyAlignment) {
  uint8_t buffer[1 + 8] = {};
  uint8_t* p = buffer + 1;  // unaligned on purpose
  EncodeFixed16(p, 0x1234);
  EXPECT_EQ(std::vector<uint8_t>(p, p + 2), (std::vector<uint8_t>{0x34, 0x12}));
  EXPECT_EQ(DecodeFixed16(p), 0x1234);
  EncodeFixed32(p, 0x89ABCDEFu);
  EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{0xEF, 0xCD, 0xAB, 0x89}));
  EXPECT_EQ(DecodeFixed32(p), 0x89ABCDEFu);
  EncodeFixed64(p, 0x0102030405060708ull);
  EXPECT_EQ(std::vector<uint8_t>(p, p + 8), (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(DecodeFixed64(p), 0x0102030405060708ull);
  EncodeBigEndian32(p, 0x89ABCDEFu);
  EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{0x89, 0xAB, 0xCD, 0xEF}));
  EXPECT_EQ(DecodeBigEndian32(p), 0x89ABCDEFu);
}

TEST(TextTest, TrimmedAndAsciiCase) {
  struct Case {
    std::string_view in, trimmed;
  } cases[] = {{"", ""}, {" \t\r\n", ""}, {"\x01 a b \x1f", "a b"}, {"中 ", "中"}, {"x", "x"}};
  for (const Case& c : cases) EXPECT_EQ(Trimmed(c.in), c.trimmed) << c.in;

  EXPECT_EQ(AsciiLowerCase("AbZ@[`{ 中Ä"), "abz@[`{ 中Ä");  // only A-Z change
  EXPECT_TRUE(EqualsIgnoringAsciiCase("TinyF1", "tinyf1"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("a", "ab"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("@", "`"));
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("HTTP://x", "http://"));
  EXPECT_FALSE(StartsWithIgnoringAsciiCase("htt", "http"));
}

}  // namespace
}  // namespace base
