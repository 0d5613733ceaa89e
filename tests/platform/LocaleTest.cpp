// Locale services: the day-number arithmetic, the fixed-locale double, and the
// ICU backend under a chosen user locale.
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/DateTime.h"
#include "platform/doubles/FixedLocale.h"

namespace platform {
namespace {

TEST(DateTimeTest, DayNumbersRoundTrip) {
  int32_t day = 0;
  ASSERT_TRUE(TryEncodeDate(1, 1, 1, day));
  EXPECT_EQ(day, 1);
  ASSERT_TRUE(TryEncodeDate(1899, 12, 30, day));
  EXPECT_EQ(day, kDateDelta);
  ASSERT_TRUE(TryEncodeDate(1970, 1, 1, day));
  EXPECT_EQ(day, kUnixDateDelta);
  ASSERT_TRUE(TryEncodeDate(9999, 12, 31, day));
  EXPECT_EQ(day, 3652059);
  for (int32_t n = 1; n <= 3652059; n += 97) {
    const CivilDate c = CivilFromDayNumber(n);
    int32_t back = 0;
    ASSERT_TRUE(TryEncodeDate(c.Year, c.Month, c.Day, back)) << n;
    ASSERT_EQ(back, n);
  }
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, day));
  EXPECT_TRUE(TryEncodeDate(2024, 2, 29, day));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, day));
  EXPECT_FALSE(TryEncodeDate(10000, 1, 1, day));
  int32_t ms = 0;
  EXPECT_TRUE(TryEncodeTime(23, 59, 59, 999, ms));
  EXPECT_EQ(ms, 86399999);
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, ms));
  // any day number has a civil date, also far outside the calendar's years
  EXPECT_EQ(CivilFromDayNumber(INT32_MIN).Year < 0, true);
  EXPECT_EQ(CivilFromDayNumber(INT32_MAX).Year > 9999, true);
}

TEST(FixedLocaleTest, AnswersAsSet) {
  FixedLocale locale;
  EXPECT_EQ(locale.DecimalSeparator(), '.');
  EXPECT_FALSE(locale.MultiByte());
  EXPECT_EQ(locale.TrailBytes(0xB0), 0);
  locale.SetCharSet(FixedLocale::CharSet::kDoubleByte);
  EXPECT_EQ(locale.TrailBytes(0xB0), 1);
  EXPECT_EQ(locale.TrailBytes(0x80), 0);
  locale.SetCharSet(FixedLocale::CharSet::kUtf8);
  EXPECT_EQ(locale.TrailBytes(0xF0), 3);
  EXPECT_EQ(locale.TrailBytes(0xB0), 0);
  const auto d = locale.StrToDateTime("2000-01-02 03:04:05");
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(CivilFromDayNumber(d->Date).Day, 2);
  EXPECT_EQ(d->Time, 3 * 3600000 + 4 * 60000 + 5000);
  EXPECT_FALSE(locale.StrToDate("01/02/2000").has_value());
  EXPECT_EQ(locale.StrToTime("10:30")->Date, kDateDelta);
  EXPECT_LT(locale.TextCollation().Compare("B", "a", false), 0);
  EXPECT_EQ(locale.TextCollation().Compare("ab", "AB", true), 0);
}

// UserLocale() is built once per process, so this is the only test that asks for it.
TEST(IcuLocaleTest, FollowsTheUserLocale) {
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  const Locale& locale = UserLocale();
  EXPECT_EQ(locale.DecimalSeparator(), ',');
  EXPECT_FALSE(locale.TimeAMString().empty());
  EXPECT_FALSE(locale.TimePMString().empty());
  EXPECT_EQ(locale.TwoDigitYearCenturyWindow(), 50);
  const auto date = locale.StrToDate("31.12.1999");
  ASSERT_TRUE(date.has_value());
  const CivilDate c = CivilFromDayNumber(date->Date);
  EXPECT_EQ(c.Year * 10000 + c.Month * 100 + c.Day, 19991231);
  EXPECT_EQ(date->Time, 0);
  const auto time = locale.StrToTime("13:30:15");
  ASSERT_TRUE(time.has_value());
  EXPECT_EQ(time->Time, (13 * 3600 + 30 * 60 + 15) * 1000);
  EXPECT_EQ(time->Date, kDateDelta);
  const auto both = locale.StrToDateTime("31.12.1999, 13:30:15");
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->Date, date->Date);
  EXPECT_FALSE(locale.StrToDate("kein Datum").has_value());
  EXPECT_FALSE(locale.StrToDate("31.12.1999 und mehr").has_value());
  EXPECT_TRUE(locale.MultiByte());
  EXPECT_EQ(locale.TrailBytes(0xE4), 2);
  EXPECT_EQ(locale.TrailBytes('a'), 0);
  // the local clock: today's date as the C library sees it
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  int32_t today = 0;
  TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, today);
  EXPECT_LE(std::abs(locale.Now().Date - today), 1);
}

}  // namespace
}  // namespace platform
