// The tree's byte-order coding against bytes written out by hand, and the text rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/Calendar.h"
#include "base/Coding.h"
#include "base/Text.h"

namespace base {
namespace {

// The written-out bytes pin the layout itself; a round trip alone would also pass if encoder and
// decoder shared the same wrong order.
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
  // The same value as in the 32-bit case above, so the expected bytes are exactly the reverse.
  EncodeBigEndian32(p, 0x89ABCDEFu);
  EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{0x89, 0xAB, 0xCD, 0xEF}));
  EXPECT_EQ(DecodeBigEndian32(p), 0x89ABCDEFu);
}

TEST(TextTest, TrimmedAndAsciiCase) {
  struct Case {
    std::string_view in, trimmed;
  } cases[] = {{"", ""}, {" \t\r\n", ""}, {"\x01 a b \x1f", "a b"}, {"中 ", "中"}, {"x", "x"}};
  // The cases show that control characters go along with blanks at both ends while inner blanks
  // stay, and that the bytes of a multi-byte character, all 0x80 or above, are not taken for
  // control characters.
  for (const Case& c : cases) EXPECT_EQ(Trimmed(c.in), c.trimmed) << c.in;

  // The characters @ [ ` { sit directly beside the two letter ranges, so a bound that is off by
  // one would show here.
  EXPECT_EQ(AsciiLowerCase("AbZ@[`{ 中Ä"), "abz@[`{ 中Ä");  // only A-Z change
  EXPECT_TRUE(EqualsIgnoringAsciiCase("TinyF1", "tinyf1"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("a", "ab"));
  // These two differ only by 0x20, just as "A" and "a" do, so a comparison that merely masks that
  // bit would wrongly match them.
  EXPECT_FALSE(EqualsIgnoringAsciiCase("@", "`"));
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("HTTP://x", "http://"));
  // A text shorter than the prefix must fail even though all of it matches.
  EXPECT_FALSE(StartsWithIgnoringAsciiCase("htt", "http"));
}

}  // namespace
}  // namespace base

// Day 1 is 1 January of year 1. Days 59 and 60 step from 28 February to 1 March in a common year,
// 730179 and 730180 cross a leap day, and day 0 falls back into year 0.
TEST(CalendarTest, DayNumbersAndDatesAgree) {
  struct Case {
    int64_t DayNumber;
    base::CivilDate Date;
  } const cases[] = {
      {1, {1, 1, 1}},           {59, {1, 2, 28}},          {60, {1, 3, 1}},
      {693594, {1899, 12, 30}}, {719163, {1970, 1, 1}},    {730179, {2000, 2, 29}},
      {730180, {2000, 3, 1}},   {3652059, {9999, 12, 31}}, {0, {0, 12, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.DayNumber);
    EXPECT_EQ(base::DayNumberOfDate(c.Date.Year, c.Date.Month, c.Date.Day), c.DayNumber);
    const base::CivilDate d = base::DateOfDayNumber(c.DayNumber);
    EXPECT_EQ(d.Year, c.Date.Year);
    EXPECT_EQ(d.Month, c.Date.Month);
    EXPECT_EQ(d.Day, c.Date.Day);
  }
}

TEST(CalendarTest, ValidDatesAndTimes) {
  EXPECT_TRUE(base::IsValidDate(2000, 2, 29));
  // 1900 divides by 100 but not by 400, so it has no leap day, unlike 2000.
  EXPECT_FALSE(base::IsValidDate(1900, 2, 29));
  EXPECT_TRUE(base::IsValidDate(2024, 2, 29));
  EXPECT_FALSE(base::IsValidDate(2023, 2, 29));
  EXPECT_FALSE(base::IsValidDate(2023, 4, 31));
  // Valid years run from 1 to 9999, narrower than the day-number conversion, which also handles
  // day 0 in year 0.
  EXPECT_FALSE(base::IsValidDate(0, 1, 1));
  EXPECT_FALSE(base::IsValidDate(10000, 1, 1));
  EXPECT_FALSE(base::IsValidDate(2023, 13, 1));
  EXPECT_FALSE(base::IsValidDate(2023, 1, 0));
  EXPECT_TRUE(base::IsValidTime(23, 59, 59, 999));
  EXPECT_FALSE(base::IsValidTime(24, 0, 0, 0));
  EXPECT_FALSE(base::IsValidTime(0, 60, 0, 0));
  EXPECT_FALSE(base::IsValidTime(0, 0, 0, 1000));
  // 13 h is 46800000 ms, 30 min 1800000, 15 s 15000; with 250 that makes 48615250.
  EXPECT_EQ(base::MsOfTime(13, 30, 15, 250), 48615250);
  const base::ClockTime t = base::TimeOfMs(48615250);
  EXPECT_EQ(t.Hour, 13);
  EXPECT_EQ(t.Minute, 30);
  EXPECT_EQ(t.Second, 15);
  EXPECT_EQ(t.MilliSecond, 250);
}
