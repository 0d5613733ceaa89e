/*
 * Checks the conversions between calendar dates, day numbers, times in milliseconds, their texts
 * and the double that joins a day with a time. Day 1 is 0001-01-01, the last day is 9999-12-31,
 * and a time runs from 0 to kMsPerDay - 1. Input outside these ranges raises nothing here: parsing
 * and splitting give an empty optional, formatting gives an empty text.
 */
#include "engine/TinyDateTime.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

using namespace std::chrono;

TEST(TinyDateTimeTest, DayNumbersAndTheCalendar) {
  const struct {
    int32_t dayNumber;
    year_month_day date;
    const char* text;
  } cases[] = {
      {1, year{1} / 1 / 1, "0001-01-01"},
      {693594, year{1899} / 12 / 30, "1899-12-30"},
      {719163, year{1970} / 1 / 1, "1970-01-01"},
      {730179, year{2000} / 2 / 29, "2000-02-29"},
      {kLastDayNumber, year{9999} / 12 / 31, "9999-12-31"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateOfDayNumber(c.dayNumber), c.date) << c.text;
    EXPECT_EQ(DayNumberOf(c.date), c.dayNumber) << c.text;
    EXPECT_EQ(DateText(c.dayNumber), c.text);
    EXPECT_EQ(ParseDateText(c.text), c.dayNumber) << c.text;
  }
  // 0 and kLastDayNumber + 1 are the nearest misses on either side of the valid range.
  for (int64_t outside : {int64_t{0}, int64_t{-1}, int64_t{kLastDayNumber} + 1}) {
    EXPECT_EQ(DateOfDayNumber(outside), std::nullopt) << outside;
    EXPECT_EQ(DateText(outside), "") << outside;
  }
  EXPECT_EQ(DayNumberOf(year{0} / 12 / 31), std::nullopt);
  EXPECT_EQ(DayNumberOf(year{10000} / 1 / 1), std::nullopt);
}

TEST(TinyDateTimeTest, TextsRefuseWhatIsNotExactlyADateOrTime) {
  // Widths are fixed, so 2021-1-01 fails for one missing digit and a trailing space is refused
  // too. 1900-02-29 fails because 1900 was not a leap year.
  for (const char* bad : {"2023-02-31", "2021-02-30", "1900-02-29", "0000-01-01", "2021-13-01",
                          "2021-00-10", "2021-1-01", "21-01-01", "2021-01-01 ", "2021/01/01", ""})
    EXPECT_EQ(ParseDateText(bad), std::nullopt) << bad;

  // Digits after the point are a decimal fraction, not a count of milliseconds: .5 adds 500 and
  // .05 adds 50. 01:02:03 is 3600000 + 120000 + 3000 = 3723000.
  const struct {
    const char* text;
    int32_t ms;
  } times[] = {{"00:00", 0},
               {"01:02:03", 3723000},
               {"23:59:59.999", 86399999},
               {"12:00:00.5", 43200500},
               {"12:00:00.05", 43200050}};
  for (const auto& t : times) EXPECT_EQ(ParseTimeText(t.text), t.ms) << t.text;
  for (const char* bad : {"24:00", "12:60", "12:00:60", "12:00:00.1234", "12:00:00.", "1:00",
                          "12:00:5", "12:00:00x", "-1:00"})
    EXPECT_EQ(ParseTimeText(bad), std::nullopt) << bad;

  EXPECT_EQ(TimeText(3723000), "01:02:03");
  EXPECT_EQ(TimeText(3723004, true), "01:02:03.004");
  EXPECT_EQ(TimeText(kMsPerDay), "");
  EXPECT_EQ(TimeText(-1), "");
}

TEST(TinyDateTimeTest, DateTimesSplitAtWholeMilliseconds) {
  const double stored = JoinDateTime(693594, 1000);
  // The value is about 6e13, below 2^53, so the double holds it exactly and plain equality works.
  EXPECT_EQ(stored, 693594.0 * 86400000 + 1000);
  const auto parts = SplitDateTime(stored + 0.4);  // rounded to the millisecond
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->DayNumber, 693594);
  EXPECT_EQ(parts->Ms, 1000);
  const auto lastMs = SplitDateTime(JoinDateTime(kLastDayNumber, kMsPerDay - 1));
  ASSERT_TRUE(lastMs);
  EXPECT_EQ(lastMs->Ms, kMsPerDay - 1);
  // NaN fails every ordered comparison, so a test for only "too small" or "too large" would let it
  // through.
  for (double outside :
       {0.0, -1.0, JoinDateTime(kLastDayNumber + 1, 0), std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()})
    EXPECT_FALSE(SplitDateTime(outside)) << outside;
}

}  // namespace
}  // namespace engine
